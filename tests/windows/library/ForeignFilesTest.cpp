#include "core/VellixAudioProcessor.h"
#include "core/storage/FileMan.h"
#include "support/LibraryPrograms.h"
#include "support/ProgramDumps.h"
#include "support/SynthRig.h"
#include "windows/library/LibClass.h"
#include "windows/library/Plugin_Bank.h"

#include <gtest/gtest.h>

// Files the user picks on the library window's pages: each reader takes the
// files of its own kind, as this plug-in writes them, and refuses any other,
// saying so and leaving the presets and the library as they were.

namespace
{
enum Reader
{
    fxPreset,            // PRESET BANK: "Load Single Preset File"
    fxBank,              // PRESET BANK: "Load Preset Bank File"
    presetsFromBankFile, // PRESET BANK: "Load Program Bank From File"
    libraryFile,         // LIBRARY: "From Library File"
    libraryFromBankFile, // LIBRARY: "From Program Bank File"
    kNumReaders
};

const char* const kindRead[] = { FileMan::kFxPresetFileKind, FileMan::kFxBankFileKind, FileMan::kProgramBankFileKind,
                                 FileMan::kLibraryFileKind, FileMan::kProgramBankFileKind };

enum class Outcome
{
    takes,
    refuses,
    nothingToAppend
};

struct ForeignFiles : testing::Test, SynthRig
{
    ForeignFiles()
    {
        // Files of every kind as this plug-in writes them, from presets and a
        // library unlike the ones the readers then meet.
        presets = std::make_unique<Plugin_Bank> (*processor);
        for (int preset = 0; preset < VellixAudioProcessor::kNumHostPrograms; ++preset)
            processor->getHostBank().setProgramBlock (preset, imageFilledWith ((juce::uint8) (preset % 90 + 1)));
        presets->saveFxPreset (path ("ours.fxp"));
        presets->saveFxBank (path ("ours.fxb"));
        Bank_Program factory ("A");
        factory.loadFactoryBank (0);
        write ("ours.m_b", factory.buildProgramDumps (0));
        LibraryFile::write (numberedLibrary (3), folder.getChildFile ("ours.m_l"));

        for (int preset = 0; preset < VellixAudioProcessor::kNumHostPrograms; ++preset)
            processor->getHostBank().setProgramBlock (preset, imageFilledWith (200));

        // Another plug-in's preset bank: a header of its own, 40 KB.
        juce::MemoryBlock foreign (40000);
        juce::Random random (40);
        random.fillBitsRandomly (foreign.getData(), foreign.getSize());
        foreign.copyFrom ("CcnK", 0, 4);
        write ("other.fxb", foreign);

        write ("fxb renamed.m_l", bytesOf ("ours.fxb"));
        write ("cut.fxb", cut (bytesOf ("ours.fxb"), 1));
        write ("cut.fxp", cut (bytesOf ("ours.fxp"), 1));
        write ("cut.m_l", cut (bytesOf ("ours.m_l"), 100));
        auto empty = LibraryFile::makeLibraryFileHeader();
        empty.append (LibraryFile::makeLibraryFileTrailer().getData(), (size_t) LibraryFile::kTrailerSize);
        write ("empty.m_l", empty);
    }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }
    juce::MemoryBlock bytesOf (const char* name) const { return readFileToBlock (folder.getChildFile (name)); }
    void write (const char* name, const ByteArray& bytes) { write (name, juce::MemoryBlock (bytes.begin(), (size_t) bytes.size())); }
    void write (const char* name, const juce::MemoryBlock& bytes) { folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()); }

    static juce::MemoryBlock cut (juce::MemoryBlock bytes, size_t by)
    {
        bytes.setSize (bytes.getSize() - by);
        return bytes;
    }

    juce::MemoryBlock presetState()
    {
        juce::MemoryBlock chunk;
        processor->getStateInformation (chunk);
        return chunk;
    }

    // Reads the file as the reader's menu item does once its dialog has
    // chosen it, and says what the user then sees.
    Outcome read (Reader reader, const juce::String& file)
    {
        if (reader == libraryFile || reader == libraryFromBankFile)
        {
            LibClass page (*processor);
            auto& model = page.getList().getModel();
            model.getLibrary() = numberedLibrary (1);
            page.importFinished (file,
                                 reader == libraryFile ? model.importLibraryFile (juce::File (file))
                                                       : model.importProgramBankFile (file),
                                 kindRead[reader]);

            const auto message = page.getQuestion() != nullptr ? page.getQuestion()->getMessage() : juce::String();
            if (message == "Append Programs?")
                return Outcome::takes;
            EXPECT_EQ (model.getLibrary().getNumPrograms(), 1) << "the library as it was";
            EXPECT_EQ (model.getImportBuffer().getNumPrograms(), 0) << "nothing to append later";
            if (message == juce::File (file).getFileName() + " holds no program to append.")
                return Outcome::nothingToAppend;
            EXPECT_EQ (message, FileMan::notLoadedMessage (file, kindRead[reader]));
            return Outcome::refuses;
        }

        Plugin_Bank page (*processor);
        const auto before = presetState();
        if (reader == fxPreset)
            page.loadFxPreset (file);
        else if (reader == fxBank)
            page.loadFxBank (file);
        else
            page.loadProgramBankFile (file);

        const auto message = page.getQuestion() != nullptr && page.getQuestion()->isVisible() ? page.getQuestion()->getMessage()
                                                                                                : juce::String();
        if (message.isEmpty() && presetState() != before)
            return Outcome::takes;
        EXPECT_EQ (presetState(), before) << "the presets as they were";
        EXPECT_EQ (message, FileMan::notLoadedMessage (file, kindRead[reader]));
        return Outcome::refuses;
    }

    juce::File folder = getSettingsFolder().getChildFile ("picked");
    std::unique_ptr<Plugin_Bank> presets;
};
} // namespace

TEST_F (ForeignFiles, EachReaderTakesTheFilesOfItsKindAndRefusesAnyOtherSayingSo)
{
    constexpr auto T = Outcome::takes, R = Outcome::refuses, N = Outcome::nothingToAppend;

    struct Case
    {
        const char* file;
        Outcome outcomes[kNumReaders]; // by Reader
    };

    const Case cases[] = {
        // the files this plug-in writes
        { "ours.fxp", { T, R, R, R, R } },
        { "ours.fxb", { R, T, R, R, R } },
        { "ours.m_b", { R, R, T, R, T } },
        { "ours.m_l", { R, R, R, T, R } },
        // files of another kind, or cut short
        { "other.fxb", { R, R, R, R, R } },
        { "fxb renamed.m_l", { R, T, R, R, R } }, // what it holds counts, not its name
        { "cut.fxb", { R, R, R, R, R } },
        { "cut.fxp", { R, R, R, R, R } },
        { "cut.m_l", { R, R, R, R, R } },
        // a library file with no program in it
        { "empty.m_l", { R, R, R, N, R } },
    };

    for (const auto& c : cases)
        for (int reader = 0; reader < kNumReaders; ++reader)
        {
            // Each reader meets the presets and the library as the fixture made them.
            for (int preset = 0; preset < VellixAudioProcessor::kNumHostPrograms; ++preset)
                processor->getHostBank().setProgramBlock (preset, imageFilledWith (200));
            EXPECT_EQ (read ((Reader) reader, path (c.file)), c.outcomes[reader]) << c.file << " in reader " << reader;
        }
}
