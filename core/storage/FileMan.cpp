#include "core/storage/FileMan.h"

#include "core/storage/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
struct FileDialogMode
{
    int mode;
    const char* title;
    std::initializer_list<const char*> patterns;
};

const FileDialogMode fileDialogModes[] = {
    { 1, "Load Single Mopho Program", { "*.m_p", "*.syx" } },
    { 2, "Load Mopho Main Settings", { "*.m_m", "*.syx" } },
    { 3, "Load Mopho Program Bank", { "*.m_b", "*.syx" } },
    { 4, "Load Program Library", { "*.m_l" } },
    { 5, "Load Sequence Templates", { "*.m_s" } },
    { 6, "Load Mopho Data", { "*.mph" } },
    { 7, "Load Sysex File", { "*.syx" } },
    { 10, "Load FX Preset Bank", { "*.fxb" } },
    { 11, "Load FX Preset", { "*.fxp" } },
    { 101, "Save Mopho Program", { "*.m_p", "*.syx" } },
    { 102, "Save Mopho Main Settings", { "*.m_m", "*.syx" } },
    { 103, "Save Mopho Program Bank", { "*.m_b", "*.syx" } },
    { 104, "Save Mopho Program Library", { "*.m_l" } },
    { 105, "Save Sequence Templates", { "*.m_s" } },
    { 106, "Save Mopho Data", { "*.mph" } },
    { 110, "Save FX Preset Bank", { "*.fxb" } },
    { 111, "Save FX Preset", { "*.fxp" } },
    { 200, "Create Cubase Patchname File", { "*.txt" } },
    { 201, "Create Cakewalk Instrument", { "*.ins" } },
};
} // namespace

FileMan::FileMan() : currentProgram (std::make_unique<DSI_Program>())
{
}

FileMan::~FileMan() = default;

void FileMan::setFileMode (int mode, const juce::String&)
{
    patterns.clear();

    for (const auto& entry : fileDialogModes)
    {
        if (entry.mode == mode)
        {
            title = entry.title;
            for (auto* pattern : entry.patterns)
                patterns.add (pattern);
        }
    }
}

juce::String FileMan::getPatternString() const
{
    return patterns.isEmpty() ? juce::String ("*") : patterns.joinIntoString (";");
}

juce::File FileMan::withSaveExtension (const juce::File& chosen, const juce::StringArray& patterns)
{
    // ".x" is no extension of ours: the mode's one is added after it.
    if (chosen.getFileExtension().length() >= 3 || patterns.isEmpty())
        return chosen;

    return juce::File (chosen.getFullPathName() + patterns[0].substring (1));
}

void FileMan::browseForFile (char kind, int mode, const juce::String& defaultName, std::function<void (bool)> done)
{
    setFileMode (mode, {});

    if (kind != 'b' && kind != 'c')
    {
        if (done)
            done (false);
        return;
    }

    const auto folder = getSettingsFolder();
    const bool saving = kind == 'c';
    chooser = std::make_unique<juce::FileChooser> (title, saving ? folder.getChildFile (defaultName) : folder, getPatternString());

    const auto flags = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                    | juce::FileBrowserComponent::warnAboutOverwriting
                              : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    juce::Component::SafePointer<FileMan> safeThis (this);
    chooser->launchAsync (flags, [safeThis, saving, done] (const juce::FileChooser& fc) {
        if (safeThis == nullptr)
            return;

        const auto result = fc.getResult();
        const bool confirmed = result != juce::File();

        if (confirmed)
            safeThis->chosenPath = (saving ? withSaveExtension (result, safeThis->patterns) : result).getFullPathName();

        if (done)
            done (confirmed);
    });
}

ByteArray FileMan::readWholeFile (const juce::String& path)
{
    readBuffer.clearQuick();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return readBuffer;

    const auto block = readFileToBlock (juce::File (path));
    readBuffer.addArray (static_cast<const juce::uint8*> (block.getData()), (int) block.getSize());
    return readBuffer;
}

ByteArray FileMan::extractFirstSysEx (ByteArray bytes)
{
    const int start = bytes.indexOf (ProgramImage::kSysExStart);
    if (start < 0)
        return {};

    for (int end = start + 1; end < bytes.size(); ++end)
    {
        if (bytes[end] == ProgramImage::kSysExEnd)
        {
            ByteArray message;
            message.addArray (bytes, start, end - start + 1);
            return message;
        }
    }

    return {};
}

bool FileMan::loadProgramDumpFile (const juce::String& path)
{
    currentProgram = std::make_unique<DSI_Program>();
    readWholeFile (path);

    if (readBuffer.size() < kShortestProgramFile)
        return false;

    return currentProgram->collectProgramDumps (juce::MemoryBlock (readBuffer.begin(), (size_t) readBuffer.size())) > 0;
}

bool FileMan::loadSingleProgramFile (const juce::String& path)
{
    readWholeFile (path);

    if (readBuffer.size() < kShortestProgramFile)
        return false;

    const auto message = extractFirstSysEx (readBuffer);
    if (message.isEmpty())
        return false;

    currentProgram = std::make_unique<DSI_Program>();
    return currentProgram->loadFromSysEx (message);
}

void FileMan::browseAndLoadBankFile (std::function<void (bool)> done)
{
    browseForFile ('b', 3, {}, [this, done] (bool confirmed) {
        const bool loaded = confirmed && loadProgramDumpFile (chosenPath);
        if (done)
            done (loaded);
    });
}

void FileMan::browseAndLoadProgramFile (std::function<void (bool)> done)
{
    browseForFile ('b', 1, {}, [this, done] (bool confirmed) {
        const bool loaded = confirmed && loadSingleProgramFile (chosenPath);
        if (done)
            done (loaded);
    });
}

bool FileMan::saveFile (const juce::String& path, const ByteArray& bytes)
{
    saveFailure.clear();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || bytes.isEmpty())
    {
        saveFailure = "no file was chosen";
        return false;
    }

    const juce::File file (path);
    if (writeBlockToFile (juce::MemoryBlock (bytes.begin(), (size_t) bytes.size()), file))
        return true;

    saveFailure = describeWriteFailure (file, (size_t) bytes.size());
    return false;
}

juce::String FileMan::describeWriteFailure (const juce::File& file, size_t size)
{
    if (file.isDirectory())
        return "it is a folder";

    const auto folder = file.getParentDirectory();
    if (const auto made = folder.createDirectory(); made.failed())
        return made.getErrorMessage();

    // The same write once more, beside the file, where the system's error
    // is not lost inside the stream that made the first.
    const auto probe = folder.getNonexistentChildFile (".save-check", ".tmp", false);
    const int handle = ::open (probe.getFullPathName().toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (handle < 0)
        return std::strerror (errno);

    const std::vector<char> zeros (juce::jmin (size, (size_t) 65536));
    int error = 0;
    for (size_t left = size; left > 0 && error == 0;)
    {
        const auto written = ::write (handle, zeros.data(), juce::jmin (left, zeros.size()));
        if (written <= 0)
            error = written < 0 ? errno : ENOSPC;
        else
            left -= (size_t) written;
    }
    if (error == 0 && ::fsync (handle) != 0)
        error = errno;

    ::close (handle);
    probe.deleteFile();
    return error != 0 ? juce::String (std::strerror (error)) : juce::String ("the disk did not take it");
}

juce::String FileMan::notLoadedMessage (const juce::String& path, const char* kind)
{
    return "Not loaded: " + juce::File (path).getFileName() + " is not " + kind + ".";
}

juce::String FileMan::notSavedMessage (const juce::String& path, const juce::String& reason)
{
    return "Could not save " + juce::File (path).getFileName() + ": " + reason + ".";
}
