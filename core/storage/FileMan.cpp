/*
 * Maps a dialog mode number to a title and wildcard patterns, runs an asynchronous JUCE file
 * chooser with them, and turns the chosen path into a loaded DSI_Program or a written file.
 * setFileMode must run before a dialog or proposedSaveFile, since both read the title and patterns
 * it leaves; browseForFile calls it itself. Loads go through readWholeFile, which refills the
 * member readBuffer that loadProgramDumpFile and loadSingleProgramFile then read directly. The
 * message helpers build the text shown when a load or save fails, naming the file shortened to
 * kShownFileNameLength.
 */
#include "core/storage/FileMan.h"

#include "core/storage/SettingsFile.h"
#include "core/storage/SharedStore.h"

namespace
{
// One dialog kind: its mode number, the title shown, and the patterns it lists; the first pattern
// gives the extension a save adds.
struct FileDialogMode
{
    int mode;
    const char* title;
    std::initializer_list<const char*> patterns;
};

// What a save proposes for a name that leaves nothing to call the file.
const char* const kUnnamedFile = "Untitled";

// Modes 1-11 open, 101-111 save, 200-201 create; a number absent here keeps the title set before
// and leaves no patterns, so the dialog lists every file ("*").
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

    // Each entry whose number matches adds its patterns, and the title is that of the last match.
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
    // Mode 1 gives "*.m_p;*.syx".
    return patterns.isEmpty() ? juce::String ("*") : patterns.joinIntoString (";");
}

juce::File FileMan::withSaveExtension (const juce::File& chosen, const juce::StringArray& patterns)
{
    // As the load dialogs match their patterns, whatever the case: "Mr. Fat"
    // or "Vol.2 Pad" has none of ours, and a name with one of them (".syx")
    // keeps it.
    const auto name = chosen.getFileName();
    for (const auto& pattern : patterns)
        if (name.matchesWildcard (pattern, true))
            return chosen;

    if (patterns.isEmpty())
        return chosen;

    // substring (1) drops the pattern's "*": "Pad" under "*.m_p" becomes "Pad.m_p", while
    // "Bank.SYX" under mode 3 matches "*.syx" regardless of case and is kept.
    return juce::File (chosen.getFullPathName() + patterns[0].substring (1));
}

juce::File FileMan::proposedSaveFile (const juce::String& name) const
{
    // A slash would lead into a folder, and "." or ".." out of this one.
    auto fileName = name.replaceCharacters ("/\\", "--").trim();
    // "a/b" becomes "a-b"; an empty name, "." or ".." holds nothing once its dots are removed, so
    // it becomes "Untitled".
    if (fileName.removeCharacters (".").isEmpty())
        fileName = kUnnamedFile;

    return withSaveExtension (getSettingsFolder().getChildFile (fileName), patterns);
}

void FileMan::browseForFile (char kind, int mode, const juce::String& defaultName, std::function<void (bool)> done)
{
    setFileMode (mode, {});

    // Any kind but 'b' or 'c' opens no dialog and reports false at once.
    if (kind != 'b' && kind != 'c')
    {
        if (done)
            done (false);
        return;
    }

    const auto folder = getSettingsFolder();
    const bool saving = kind == 'c';
    // A save starts at a proposed file in the settings folder, an open at the folder itself; the
    // chooser is kept in a member so that it outlives launchAsync until the callback.
    chooser = std::make_unique<juce::FileChooser> (title, saving ? proposedSaveFile (defaultName) : folder, getPatternString());

    const auto flags = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                    | juce::FileBrowserComponent::warnAboutOverwriting
                              : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    // The callback may come after this FileMan is deleted; it then returns without calling done.
    juce::Component::SafePointer<FileMan> safeThis (this);
    chooser->launchAsync (flags, [safeThis, saving, done] (const juce::FileChooser& fc) {
        if (safeThis == nullptr)
            return;

        const auto result = fc.getResult();
        // A cancelled dialog gives an empty File, so confirmed is false and chosenPath keeps its
        // earlier value.
        const bool confirmed = result != juce::File();

        if (confirmed)
            safeThis->chosenPath = (saving ? withSaveExtension (result, safeThis->patterns) : result).getFullPathName();

        if (done)
            done (confirmed);
    });
}

ByteArray FileMan::readWholeFile (const juce::String& path)
{
    // Cleared on every call, so a relative or empty path leaves it empty, and callers that read
    // readBuffer see only this file.
    readBuffer.clearQuick();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return readBuffer;

    const auto block = readFileToBlock (juce::File (path));
    readBuffer.addArray (static_cast<const juce::uint8*> (block.getData()), (int) block.getSize());
    return readBuffer;
}

ByteArray FileMan::extractFirstSysEx (ByteArray bytes)
{
    // Copies from the first start marker through the first end marker after it; a start with no
    // end after it gives an empty array.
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
    // Replaced before reading, so a failed bank load leaves an empty program; it succeeds when at
    // least one dump was collected.
    currentProgram = std::make_unique<DSI_Program>();
    readWholeFile (path);

    // Files shorter than kShortestProgramFile (10 bytes), an unreadable path included, are
    // rejected.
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

    // Only a found message replaces the current program; a rejected file keeps the one before.
    currentProgram = std::make_unique<DSI_Program>();
    return currentProgram->loadFromSysEx (message);
}

void FileMan::browseAndLoadBankFile (std::function<void (bool)> done)
{
    // Mode 3 is the bank dialog; done gets true only when a file was confirmed and loaded.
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

    // Empty bytes are reported as no file chosen, and nothing is written.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || bytes.isEmpty())
    {
        saveFailure = "no file was chosen";
        return false;
    }

    const auto written = writeBlockToFile (juce::MemoryBlock (bytes.begin(), (size_t) bytes.size()), juce::File (path));
    // On failure getSaveFailure() holds SharedStore's reason.
    if (written.failed())
        saveFailure = SharedStore::reasonOf (written);
    return written.wasOk();
}

juce::String FileMan::shownFileName (const juce::String& path)
{
    const auto name = juce::File (path).getFileName();
    // A 30-character name keeps 15 characters, an ellipsis and the last 8 (tail = 24 / 3), 24 in
    // all.
    if (name.length() <= kShownFileNameLength)
        return name;

    // The end keeps the extension, which tells the files apart.
    const int tail = kShownFileNameLength / 3;
    return name.substring (0, kShownFileNameLength - tail - 1) + juce::String::charToString (0x2026)
         + name.substring (name.length() - tail);
}

juce::String FileMan::notLoadedMessage (const juce::String& path, const char* kind)
{
    return "Not loaded: " + shownFileName (path) + " is not " + kind + ".";
}

juce::String FileMan::notSavedMessage (const juce::String& path, const juce::String& reason)
{
    const auto name = shownFileName (path);
    // Without a reason the message ends at the name, with no colon.
    return reason.isEmpty() ? "Could not save " + name + "." : "Could not save " + name + ": " + reason + ".";
}
