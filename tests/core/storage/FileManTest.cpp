/*
 * Exercises FileMan's loading and naming. It covers single-program files in several SysEx shapes,
 * bank files of consecutive program dumps, the extension a mode adds on save, and the title and
 * patterns each mode sets. Each case writes its bytes to a file in the settings folder and hands
 * FileMan the path. A bank file's dumps are then fed to Bank_Program::loadProgramDumps to check
 * the slot order. The random-bytes test checks only that loading returns and that accepted dumps
 * add up to 300 bytes each.
 */
#include "core/model/Bank_Program.h"
#include "core/storage/FileMan.h"
#include "core/storage/SettingsFile.h"
#include "support/ProgramDumps.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<juce::uint8>;

Bytes editBufferDump (juce::uint8 fill)
{
    const auto dump = ProgramImage::buildEditBufferDump (imageFilledWith (fill));
    return Bytes (dump.begin(), dump.end());
}

Bytes programDump (juce::uint8 fill)
{
    return buildProgramDump (0, 0, imageFilledWith (fill));
}

// Overwrites the named file each time, so successive cases reuse one path.
juce::String fileWith (const Bytes& bytes, const char* name = "file.syx")
{
    const auto file = getSettingsFolder().getChildFile (name);
    file.replaceWithData (bytes.data(), bytes.size());
    return file.getFullPathName();
}

Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST (FileMan, SingleProgramFiles)
{
    struct Case
    {
        const char* name;
        Bytes file;
        bool loads;
    };

    // Erasing one byte of the 298-byte edit-buffer dump leaves a first message one byte short.
    auto shortFirst = editBufferDump (0x11);
    shortFirst.erase (shortFirst.begin() + 5); // a 297-byte first message
    auto noEnd = editBufferDump (0x11);
    noEnd.pop_back();
    // F0, 254 bytes of 0x22 and F7 make a 256-byte message with no dump header.
    Bytes rawImage { 0xF0 };
    rawImage.resize (255, 0x22);
    rawImage.push_back (0xF7);

    // Junk before the first F0 is skipped. A malformed first message fails the whole file, even
    // with a valid dump right after it.
    const Case cases[] = {
        { "edit-buffer dump", editBufferDump (0x33), true },
        { "leading junk", Bytes { 1, 2, 3, 0x90 } + editBufferDump (0x33), true },
        { "program dump", programDump (0x33), true },
        { "nine bytes", Bytes { 0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7 }, false },
        { "no F7", noEnd, false },
        { "297-byte first message", shortFirst + editBufferDump (0x33), false },
        { "256-byte message", rawImage, true },
        { "empty", Bytes {}, false },
    };

    for (const auto& c : cases)
    {
        FileMan files;
        EXPECT_EQ (files.loadSingleProgramFile (fileWith (c.file)), c.loads) << c.name;
        // The 256-byte message and the empty file are skipped here, so only files holding a
        // 0x33-filled dump have their loaded image checked.
        if (c.loads && c.file.size() > 256)
            EXPECT_EQ (files.getCurrentProgram().getProgramBlock(), imageFilledWith (0x33)) << c.name;
    }

    FileMan files;
    // A folder, an empty path and a missing file are each refused.
    EXPECT_FALSE (files.loadSingleProgramFile (getSettingsFolder().getFullPathName()));
    EXPECT_FALSE (files.loadSingleProgramFile (""));
    EXPECT_FALSE (files.loadSingleProgramFile (getSettingsFolder().getChildFile ("missing.m_p").getFullPathName()));
}

TEST (FileMan, BankFilesFillSlotsInOrder)
{
    struct Case
    {
        int dumps;
        bool garbage;
        int slotsFilled;
    };

    // 130 dumps fill only the 128 slots, and a file with no dump fails to load. The short F0 12 F7
    // 00 message between dumps must be passed over without taking a slot.
    for (const auto& c : { Case { 128, false, 128 }, Case { 5, true, 5 }, Case { 130, true, 128 }, Case { 0, true, 0 } })
    {
        // Two junk bytes come ahead of the first dump.
        Bytes file { 0x01, 0x02 };
        for (int k = 0; k < c.dumps; ++k)
        {
            file = file + programDump ((juce::uint8) (k % 100));
            if (c.garbage)
                file = file + Bytes { 0xF0, 0x12, 0xF7, 0x00 };
        }

        FileMan files;
        const bool loaded = files.loadProgramDumpFile (fileWith (file, "bank.m_b"));
        ASSERT_EQ (loaded, c.dumps > 0) << c.dumps;
        if (! loaded)
            continue;

        Bank_Program bank ("Loaded");
        // The bank is reset first, so unfilled slots can be recognised by their default name.
        bank.initialiseBank();
        const auto& dumps = files.getCurrentProgram().getProgramBytes();
        bank.loadProgramDumps (juce::MemoryBlock (dumps.begin(), (size_t) dumps.size()));

        EXPECT_EQ (bank.getNumBytes(), Bank_Program::kBankBytes);
        for (int slot = 0; slot < 128; ++slot)
        {
            if (slot < c.slotsFilled)
                ASSERT_EQ (bank.getProgramBlock (slot), imageFilledWith ((juce::uint8) (slot % 100))) << slot;
            else
                ASSERT_EQ (bank.getProgramName (slot), "Untitled        ") << slot;
        }
    }
}

TEST (FileMan, SavedNamesGetTheModesExtension)
{
    FileMan files;
    const auto folder = getSettingsFolder();

    // Mode 104 saves with .m_l, which is added unless the name already ends in it. Bank1.M_L shows
    // that the match ignores case.
    files.setFileMode (104, {});
    // Only the mode's own extensions count as one.
    const std::pair<const char*, const char*> cases[] = {
        { "Bank1", "Bank1.m_l" },           { "Bank1.xyz", "Bank1.xyz.m_l" }, { "Bank1.x", "Bank1.x.m_l" },
        { "Mr. Fat", "Mr. Fat.m_l" },       { "Vol.2 Pad", "Vol.2 Pad.m_l" }, { "Bank1.m_l", "Bank1.m_l" },
        { "Bank1.M_L", "Bank1.M_L" },
    };
    for (auto [typed, saved] : cases)
        EXPECT_EQ (FileMan::withSaveExtension (folder.getChildFile (typed), files.getPatterns()), folder.getChildFile (saved)) << typed;

    // Mode 110 switches the added extension to .fxb.
    files.setFileMode (110, {});
    EXPECT_EQ (FileMan::withSaveExtension (folder.getChildFile ("Presets"), files.getPatterns()), folder.getChildFile ("Presets.fxb"));
}

TEST (FileMan, ModesGiveTitlesAndPatterns)
{
    FileMan files;

    files.setFileMode (1, {});
    EXPECT_EQ (files.getTitle(), "Load Single Mopho Program");
    EXPECT_EQ (files.getPatternString(), "*.m_p;*.syx");

    // Mode 8 has no entry of its own, so the pattern falls back to * while the title stays from
    // mode 1.
    files.setFileMode (8, {});
    EXPECT_EQ (files.getTitle(), "Load Single Mopho Program") << "an unknown mode keeps the title";
    EXPECT_EQ (files.getPatternString(), "*");

    files.setFileMode (11, {});
    EXPECT_EQ (files.getTitle(), "Load FX Preset");
    EXPECT_EQ (files.getPatternString(), "*.fxp");
}

TEST (FileMan, RandomFilesLoadOrAreRefusedWithoutHarm)
{
    juce::Random random (17);

    for (int trial = 0; trial < 200; ++trial)
    {
        // Files are up to 1199 bytes, and about a quarter of the bytes are F0 or F7, so the
        // loaders meet many message starts and ends.
        Bytes file ((size_t) random.nextInt (1200));
        for (auto& b : file)
            b = (juce::uint8) (random.nextInt (4) == 0 ? (random.nextBool() ? 0xF0 : 0xF7) : random.nextInt (256));
        const auto path = fileWith (file);

        FileMan files;
        files.loadSingleProgramFile (path);
        // Each accepted dump adds exactly 300 bytes, so the byte total and the count must agree.
        // The result of loadSingleProgramFile is not checked.
        if (files.loadProgramDumpFile (path))
            EXPECT_EQ (files.getCurrentProgram().getProgramBytes().size(), files.getCurrentProgram().getDumpCount() * 300);
    }
}
