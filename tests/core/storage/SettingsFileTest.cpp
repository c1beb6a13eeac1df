/*
 * Covers the global settings text file and its ^|entry|^ format. On load, a MidiCntrState instance
 * takes at most fifty entries and pads short lists; too few entries fall back to the defaults and
 * ask for the help page, and a bad MIDI channel is replaced. Saves through SharedSaver write the
 * whole 82-entry list, or leave the old file if they fail. It also checks writeTextFile's line
 * endings and that the settings, bank and port files follow a redirected settings folder.
 */
#include "core/storage/SharedSaver.h"
#include "core/midi/MidiCntrState.h"
#include "core/storage/SettingsFile.h"
#include "support/FileLimit.h"
#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

namespace
{
// repeatedString is static, so the text is nine set entries followed by 41 zeros, fifty entries in
// all.
const juce::String defaultsText = "^|3.0.0|^^|-1|^^|-1|^^|-1|^^|100|^^|0|^^||^^||^^|1|^"
                                  + juce::String ("^|0|^").repeatedString ("^|0|^", 41);

// Builds text of count entries valued 1000, 1001 and so on, so each entry's index is its value
// minus 1000.
juce::String entries (int count)
{
    juce::StringArray list;
    for (int i = 0; i < count; ++i)
        list.add (juce::String (1000 + i));
    return buildSettingsText (list);
}
} // namespace

TEST (SettingsFile, ParsesEntriesBetweenMarkers)
{
    struct Case
    {
        const char* text;
        juce::StringArray expected;
    };
    // Entries sit between ^| and |^. Text outside them is ignored, an empty pair gives an empty
    // entry, and an entry with no closing marker is dropped.
    const Case cases[] = {
        { "^|a|^^|b|^", { "a", "b" } },
        { "^|a|^^||^^|c|^", { "a", "", "c" } },
        { "junk^|a|^ more junk ^|b|^tail", { "a", "b" } },
        { "^|a|^^|unterminated", { "a" } },
        { "", {} },
        { "no markers at all", {} },
        { "|^^|x|^", {} }, // an end marker at the very start ends the scan
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseSettingsText (c.text), c.expected) << c.text;

    EXPECT_EQ (buildSettingsText ({ "3.0.0", "", "7" }), "^|3.0.0|^^||^^|7|^");
}

TEST (SettingsFile, FirstStartWritesTheDefaults)
{
    // This only counts as a first start if no settings file exists yet.
    ASSERT_FALSE (getGlobalSettingsFile().exists());

    MidiCntrState hub;
    SharedSaver::process().waitUntilIdle();

    // The file gets the fifty default entries, while the instance holds 82, with its last slot
    // defaulting to 0.
    EXPECT_EQ (getGlobalSettingsFile().loadFileAsString(), defaultsText);
    EXPECT_EQ (hub.getSettings().size(), 82);
    EXPECT_EQ (hub.getSettings()[0], "3.0.0");
    EXPECT_EQ (hub.getSettings()[8], "1");
    EXPECT_EQ (hub.getSettings()[81], "0");
    EXPECT_FALSE (hub.isHelpPageRequested());
}

TEST (SettingsFile, TooFewEntriesGiveTheDefaultsAndAskForHelp)
{
    // Zero, one and two complete entries are all too few; the last text's second entry has no
    // closing marker.
    for (const char* text : { "^|9|^^|9|^", "^|9|^", "abc", "", "^|9|^^|9" })
    {
        SharedSaver::process().waitUntilIdle(); // the last round's instance is gone
        getGlobalSettingsFile().replaceWithText (text);

        MidiCntrState hub;
        SharedSaver::process().waitUntilIdle();

        EXPECT_TRUE (hub.isHelpPageRequested()) << text;
        EXPECT_EQ (hub.getSettings()[4], "100") << text;
        EXPECT_EQ (hub.getSettings().size(), 82);
        EXPECT_EQ (getGlobalSettingsFile().loadFileAsString(), text) << "kept until the next save";
    }
}

TEST (SettingsFile, TakesAtMostFiftyEntriesAndSavesTheWholeList)
{
    // With sixty entries, only the first fifty (1000 to 1049) are taken, and slot 50 onwards keep
    // their default of 0.
    writeSettingsFile (getGlobalSettingsFile(), entries (60));
    {
        MidiCntrState hub;

        ASSERT_EQ (hub.getSettings().size(), 82);
        EXPECT_EQ (hub.getSettings()[49], "1049");
        EXPECT_EQ (hub.getSettings()[50], "0");
        EXPECT_FALSE (hub.isHelpPageRequested());
        hub.getSettings().set (kSlotClock, "1"); // a change, written at close
    }
    SharedSaver::process().waitUntilIdle();

    // The save writes the whole 82-entry list, keeping the file's first fifty entries and the one
    // change.
    const auto saved = parseSettingsText (getGlobalSettingsFile().loadFileAsString());
    ASSERT_EQ (saved.size(), 82);
    EXPECT_EQ (saved[0], "1000");
    EXPECT_EQ (saved[kSlotClock], "1");
    EXPECT_EQ (saved[50], "0");
    EXPECT_EQ (saved[81], "0");
}

TEST (SettingsFile, ShortListsArePaddedToFifty)
{
    // Three entries, one of them empty: the empty one stays empty, and the rest up to index 49
    // become 0.
    writeSettingsFile (getGlobalSettingsFile(), "^|3.0.0|^^||^^|5|^");

    MidiCntrState hub;

    EXPECT_EQ (hub.getSettings()[1], "");
    EXPECT_EQ (hub.getSettings()[2], "5");
    EXPECT_EQ (hub.getSettings()[49], "0");
    EXPECT_EQ (hub.getSettings().size(), 82);
}

TEST (SettingsFile, MidiChannelOutsideOneToSixteenBecomesOne)
{
    // Each pair is the text stored in the channel slot and the channel it must become.
    // Out-of-range and non-numeric text give 1, and the slot's text is rewritten to match.
    const std::pair<const char*, int> cases[] = { { "0", 1 }, { "17", 1 }, { "16", 16 }, { "x", 1 }, { "5", 5 } };

    for (auto [slot, channel] : cases)
    {
        SharedSaver::process().waitUntilIdle(); // the last round's instance is gone
        juce::StringArray list;
        for (int i = 0; i < 50; ++i)
            list.add ("0");
        list.set (kSlotMidiChannel, slot);
        writeSettingsFile (getGlobalSettingsFile(), buildSettingsText (list));

        MidiCntrState hub;

        EXPECT_EQ (hub.getMidiChannel(), channel) << slot;
        EXPECT_EQ (hub.getSettings()[kSlotMidiChannel], juce::String (channel)) << slot;
    }
}

TEST (SettingsFile, SavingAfterTheFileVanishedKeepsTheUsersSettings)
{
    MidiCntrState hub;
    hub.getSettings().set (kSlotMidiChannel, "9");
    hub.getSettings().set (kSlotClock, "1");

    // The file vanishes between load and save, and the save must still write the instance's own
    // list.
    getGlobalSettingsFile().deleteFile();
    hub.loadOrSaveSettings (MidiCntrState::kSaveSettings);
    SharedSaver::process().waitUntilIdle();

    const auto saved = parseSettingsText (getGlobalSettingsFile().loadFileAsString());
    ASSERT_EQ (saved.size(), 82);
    EXPECT_EQ (saved[kSlotMidiChannel], "9");
    EXPECT_EQ (saved[kSlotClock], "1");
    EXPECT_EQ (hub.getSettings()[kSlotMidiChannel], "9");
}

TEST (SettingsFile, FailedSaveLeavesTheOldFile)
{
    MidiCntrState hub;
    SharedSaver::process().waitUntilIdle();
    const auto before = getGlobalSettingsFile().loadFileAsString();
    hub.getSettings().set (kSlotMidiChannel, "9");

    {
        // With writes held to 16 bytes, less than the settings text, the save fails.
        const ScopedFileSizeLimit diskFull (16);
        hub.loadOrSaveSettings (MidiCntrState::kSaveSettings);
        SharedSaver::process().waitUntilIdle();
    }

    EXPECT_EQ (getGlobalSettingsFile().loadFileAsString(), before);
    EXPECT_EQ (getSettingsFolder().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary file left behind";
}

TEST (SettingsFile, GarbageFilesLoadWithoutHarm)
{
    juce::Random random (42);

    for (int trial = 0; trial < 50; ++trial)
    {
        // Seed 42 gives up to 399 random bytes. Every even trial adds two entries and a dangling
        // start marker, so the parser also meets partial entries.
        juce::MemoryBlock garbage ((size_t) random.nextInt (400));
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        if (trial % 2 == 0)
            garbage.append ("^|1|^^|2|^^|", 12); // a few markers among the noise
        writeSettingsFile (getGlobalSettingsFile(), garbage.getData(), garbage.getSize());

        MidiCntrState hub;

        EXPECT_EQ (hub.getSettings().size(), 82);
        // Whatever was read, the channel must land in 1 to 16.
        EXPECT_GE (hub.getMidiChannel(), 1);
        EXPECT_LE (hub.getMidiChannel(), 16);
    }
}

TEST (SettingsFile, WriteTextFileTurnsLoneLineFeedsIntoCrLf)
{
    const auto file = getSettingsFolder().getChildFile ("text.txt");

    // The lone \n becomes \r\n, while the existing \r\n is not doubled.
    ASSERT_TRUE (writeTextFile ("a\nb\r\nc", file));

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(), "a\r\nb\r\nc");
}

TEST (SettingsFile, FolderCanBeRedirectedAndFilesFollow)
{
    const auto folder = getSettingsFolder();
    EXPECT_EQ (getGlobalSettingsFile(), folder.getChildFile ("mphedstd.dat"));
    EXPECT_EQ (getBankDataFile(), folder.getChildFile ("dataDsk.mph"));
    EXPECT_EQ (getPortSettingsFile(), folder.getChildFile ("mhdplports.dat"));

    // An empty override falls back to the default folder under the user's application data.
    // Restoring the test folder afterwards keeps the later tests inside it.
    setSettingsFolderOverride ({});
    EXPECT_EQ (getSettingsFolder(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Hollenvar"));
    setSettingsFolderOverride (folder);
}
