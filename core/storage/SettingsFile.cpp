/*
 * Locates the settings folder and its fixed-name files, and reads and writes them: the settings
 * list as "^|value|^" text, the others as whole blocks. Every write goes through
 * SharedStore::replace. A folder set with setSettingsFolderOverride wins over the user's
 * application-data folder; with neither usable, every file is an empty File and reads return
 * nothing.
 */
#include "core/storage/SettingsFile.h"

#include "core/storage/SharedStore.h"

namespace
{
const char* const kFolderName = "Hollenvar";
const char* const kEntryStart = "^|";
const char* const kEntryEnd = "|^";
constexpr int kShortestSettingsText = 6;

// A function-local static, built on its first call; empty until setSettingsFolderOverride sets it.
juce::File& folderOverride()
{
    static juce::File folder;
    return folder;
}

// Rejects the default File, whose path is empty, which is what the lookups below return when no
// folder exists.
bool isUsablePath (const juce::File& file)
{
    return file != juce::File() && file.getFullPathName().isNotEmpty();
}

} // namespace

juce::File getSettingsFolder()
{
    if (isUsablePath (folderOverride()))
        return folderOverride();

    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    // Without a user folder the files have nowhere safe to go: they are then
    // neither read nor written.
    if (! isUsablePath (appData))
        return {};

    return appData.getChildFile (kFolderName);
}

static juce::File fileInSettingsFolder (const char* name)
{
    const auto folder = getSettingsFolder();
    return isUsablePath (folder) ? folder.getChildFile (name) : juce::File();
}

juce::File getGlobalSettingsFile() { return fileInSettingsFolder ("mphedstd.dat"); }
juce::File getBankDataFile() { return fileInSettingsFolder ("dataDsk.mph"); }
juce::File getPortSettingsFile() { return fileInSettingsFolder ("mhdplports.dat"); }
juce::File getDefaultLibraryFile() { return fileInSettingsFolder ("mkbLib.m_l"); }

void setSettingsFolderOverride (const juce::File& folder)
{
    folderOverride() = folder;
}

juce::StringArray parseSettingsText (const juce::String& text)
{
    juce::StringArray entries;
    int i = 0;

    while (i < text.length())
    {
        // Each pass takes the next start and end marker from i; "^|a|^^|b|^" gives "a" (start 0,
        // end 3, i becomes 4), then "b" (start 5, end 8), then stops at i = 9.
        const int a = text.indexOf (i, kEntryStart);
        const int b = text.indexOf (i, kEntryEnd);

        if (a < 0 || b < 1)
            break;

        // An end marker closer than two characters after the start yields an empty entry.
        entries.add (b >= a + 2 ? text.substring (a + 2, b) : juce::String());
        i = b + 1;
    }

    return entries;
}

juce::String buildSettingsText (juce::StringArray entries)
{
    juce::String text;

    for (const auto& entry : entries)
        text << kEntryStart << entry << kEntryEnd;

    return text;
}

juce::String readSettingsText (const juce::File& file)
{
    if (! isUsablePath (file) || ! file.existsAsFile())
        return {};

    const auto text = file.loadFileAsString();
    return text.length() < kShortestSettingsText ? juce::String() : text;
}

juce::Result writeTextFile (const juce::String& text, const juce::File& file)
{
    juce::String withCrLf;
    juce::juce_wchar previous = 0;

    for (auto c : text)
    {
        // An existing CR LF is left as it is, so text already in CR LF is not doubled.
        if (c == '\n' && previous != '\r')
            withCrLf << '\r';
        withCrLf << juce::String::charToString (c);
        previous = c;
    }

    const juce::MemoryBlock utf8 (withCrLf.toRawUTF8(), withCrLf.getNumBytesAsUTF8());
    return SharedStore::replace (file, utf8.getData(), utf8.getSize());
}

juce::Result writeBlockToFile (const juce::MemoryBlock& block, const juce::File& file)
{
    return SharedStore::replace (file, block.getData(), block.getSize());
}

juce::MemoryBlock readFileToBlock (const juce::File& file)
{
    juce::MemoryBlock block;

    if (! isUsablePath (file) || ! file.existsAsFile())
        return block;

    // One block of the file's size: a library runs to megabytes, and growing
    // a buffer as the stream reads would copy it over and over.
    juce::FileInputStream in (file);
    const auto length = in.getTotalLength();
    // An empty file, or one longer than int can count, gives an empty block.
    if (in.openedOk() && length > 0 && length <= std::numeric_limits<int>::max())
    {
        block.setSize ((size_t) length);
        // A short read shrinks the block to the bytes read, and a failed read (negative) empties
        // it.
        block.setSize ((size_t) juce::jmax (0, in.read (block.getData(), (int) length)));
    }

    return block;
}
