#pragma once

#include "core/storage/SharedStore.h"

#include <cstring>

// A file of the settings folder, written as another instance or an earlier
// session left it: under the lock the plug-in's saves take, so that it never
// lands between a save's read of the file and its rename over it.
// Nothing written, as for a plain replace, deletes the file.
inline bool writeSettingsFile (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    const SharedStore::Lock lock (file.getParentDirectory());
    if (size == 0)
        return file.deleteFile();
    return SharedStore::replace (file, data, size).wasOk();
}

inline bool writeSettingsFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    return writeSettingsFile (file, bytes.getData(), bytes.getSize());
}

inline bool writeSettingsFile (const juce::File& file, const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return writeSettingsFile (file, utf8, std::strlen (utf8));
}
