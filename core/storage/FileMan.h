#pragma once

#include "core/model/DSI_Program.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Chooses files and reads Mopho program and bank files. The dialogs are
// asynchronous (no modal loop inside a host); what happens with the chosen
// file is a plain function of its path, so it can be called without a dialog.
class FileMan : public juce::Component
{
public:
    FileMan();
    ~FileMan() override;

    void setFileMode (int mode, const juce::String& defaultName);
    const juce::String& getTitle() const noexcept { return title; }
    const juce::StringArray& getPatterns() const noexcept { return patterns; }
    juce::String getPatternString() const;

    // kind 'b' opens, 'c' saves. The callback gets true when the user
    // confirmed a file, whose full path is then getChosenPath().
    void browseForFile (char kind, int mode, const juce::String& defaultName, std::function<void (bool)> done);
    const juce::String& getChosenPath() const noexcept { return chosenPath; }

    // A saved file gets the mode's first extension unless it ends in one of
    // the mode's own, so that the mode's load dialog lists it.
    static juce::File withSaveExtension (const juce::File& chosen, const juce::StringArray& patterns);
    // What a save dialog of the mode set last proposes for a program's, a
    // bank's or a library's name: a file in the settings folder, whatever
    // the name holds, with the mode's extension.
    juce::File proposedSaveFile (const juce::String& name) const;

    ByteArray readWholeFile (const juce::String& path);
    static ByteArray extractFirstSysEx (ByteArray bytes);

    bool loadProgramDumpFile (const juce::String& path);
    bool loadSingleProgramFile (const juce::String& path);
    void browseAndLoadBankFile (std::function<void (bool)> done);
    void browseAndLoadProgramFile (std::function<void (bool)> done);

    // The whole file becomes the bytes; an old file is replaced only once
    // the new one is completely written. False when nothing was written, and
    // getSaveFailure() then says why.
    bool saveFile (const juce::String& path, const ByteArray& bytes);
    const juce::String& getSaveFailure() const noexcept { return saveFailure; }

    // What the user reads when a file they chose is not of the kind asked
    // for, or could not be saved: both name the file.
    static constexpr const char* kProgramFileKind = "a program file";
    static constexpr const char* kProgramBankFileKind = "a program bank file";
    static constexpr const char* kLibraryFileKind = "a program library file";
    static constexpr const char* kFxPresetFileKind = "an FX preset file";
    static constexpr const char* kFxBankFileKind = "an FX preset bank file";
    static juce::String notLoadedMessage (const juce::String& path, const char* kind);
    static juce::String notSavedMessage (const juce::String& path, const juce::String& reason);
    // A file's name as a message shows it: a long one is shortened in its
    // middle, so that what the message says after it stays in sight.
    static juce::String shownFileName (const juce::String& path);
    static constexpr int kShownFileNameLength = 24;

    // The program made by the last load (the collected dumps after a bank load).
    DSI_Program& getCurrentProgram() noexcept { return *currentProgram; }

    static constexpr int kShortestProgramFile = 10;

private:
    ByteArray readBuffer;
    juce::String chosenPath, title, saveFailure;
    juce::StringArray patterns;
    std::unique_ptr<DSI_Program> currentProgram;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileMan)
};
