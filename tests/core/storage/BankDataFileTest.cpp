/*
 * Checks how a MidiCntrState instance loads and saves the three-bank data file. A fresh instance
 * falls back to the factory banks, and each whole 256-byte program found in the file is taken
 * while only the rest come from the factory. Saves run through SharedSaver, so tests wait for it
 * to go idle before reading the disk. A full image is 98331 bytes: a 14-byte header, three
 * 32768-byte banks and a 13-byte trailer. The helpers build images whose slots can be recognised
 * and compare an instance's banks against fresh factory copies.
 */
#include "core/storage/SharedSaver.h"
#include "core/midi/MidiCntrState.h"
#include "core/storage/BankDataFile.h"
#include "core/storage/SettingsFile.h"
#include "support/FileLimit.h"
#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

namespace
{
// Builds a new bank loaded with factory bank index (0 to 2 here), so each comparison uses an
// untouched copy rather than the instance's own bank.
std::unique_ptr<Bank_Program> factoryBank (int index)
{
    auto bank = std::make_unique<Bank_Program> ("Factory");
    bank->loadFactoryBank (index);
    return bank;
}

// True only if all kNumPrograms slots of the instance's bank equal the factory bank byte for byte;
// the first mismatch returns false.
bool holdsFactoryBank (const MidiCntrState& hub, int index)
{
    const auto factory = factoryBank (index);
    for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
        if (hub.getBank (index)->getProgramBlock (slot) != factory->getProgramBlock (slot))
            return false;
    return true;
}

// An image whose every bank slot is recognisable: slot s of bank n holds n * 128 + s in byte 0.
juce::MemoryBlock patternImage (size_t size)
{
    // The block starts zero-filled, so only byte 0 of each slot carries the pattern. The 0x7F mask
    // keeps it a 7-bit value: bank 1 slot 5 gives 133 & 0x7F = 5. Offsets at or past size are
    // skipped, so a short image simply holds fewer marked slots.
    juce::MemoryBlock image (size, true);
    auto* bytes = static_cast<juce::uint8*> (image.getData());
    for (int bank = 0; bank < 3; ++bank)
        for (int slot = 0; slot < 128; ++slot)
            if (const auto at = (size_t) (BankDataFile::bankOffset (bank) + slot * 256); at < size)
                bytes[at] = (juce::uint8) ((bank * 128 + slot) & 0x7F);
    return image;
}

// Checks byte 0 of all 128 slots of one bank against the value patternImage wrote there.
bool holdsPattern (const MidiCntrState& hub, int bank)
{
    for (int slot = 0; slot < 128; ++slot)
        if (hub.getBank (bank)->getProgramBlock (slot)[0] != ((bank * 128 + slot) & 0x7F))
            return false;
    return true;
}
} // namespace

TEST (BankDataFile, FirstStartUsesTheFactoryBanksAndSavesThemAtShutdown)
{
    {
        // The instance is made and dropped in its own scope, so its shutdown save is queued before
        // the wait below.
        MidiCntrState hub;
        for (int bank = 0; bank < 3; ++bank)
            EXPECT_TRUE (holdsFactoryBank (hub, bank)) << bank;
    }
    SharedSaver::process().waitUntilIdle();

    juce::MemoryBlock saved;
    ASSERT_TRUE (getBankDataFile().loadFileAsData (saved));
    // 98331 = 14 + 3 × 32768 + 13, and the 13-byte trailer starts at 98318.
    ASSERT_EQ (saved.getSize(), 98331u);

    const auto* bytes = static_cast<const char*> (saved.getData());
    EXPECT_EQ (juce::String (bytes, 14), "*Mopho  Data >");
    EXPECT_EQ (juce::String (bytes + 98318, 13), "< Mopho  Data");

    const auto bankB = factoryBank (1);
    // Bank B starts at 14 + 32768, and slot 5 lies 5 × 256 bytes further in.
    EXPECT_EQ (0, memcmp (bytes + 14 + 32768 + 5 * 256, bankB->getProgramBlock (5).data(), 256));
}

TEST (BankDataFile, EveryWholeProgramComesFromTheFileAndOnlyTheRestFromTheFactory)
{
    struct Case
    {
        size_t size;
        int wholeSlots[3];
    };
    // Each size maps to the number of whole slots per bank. For 90000 bytes, 90000 − 14 − 65536 =
    // 24450 bytes are left for bank C, which is 95 whole slots. For 98317, 32767 bytes are left,
    // one short of slot 127's end, so 127. A 1000-byte file gives none at all while 1001 gives
    // three.
    const Case cases[] = {
        { 0, { 0, 0, 0 } },
        { 1000, { 0, 0, 0 } }, // too short to be bank data at all
        { 1001, { 3, 0, 0 } },
        { 14 + 32768, { 128, 0, 0 } },
        { 14 + 2 * 32768 + 100, { 128, 128, 0 } },
        { 90000, { 128, 128, 95 } }, // an interrupted copy
        { 98317, { 128, 128, 127 } },
        { 98318, { 128, 128, 128 } },
        { 98331, { 128, 128, 128 } },
        { 200000, { 128, 128, 128 } },
    };

    for (const auto& c : cases)
    {
        // The file must be written before the instance exists, since the instance reads it when it
        // is constructed.
        writeSettingsFile (getBankDataFile(), patternImage (c.size).getData(), c.size);

        MidiCntrState hub;

        for (int bank = 0; bank < 3; ++bank)
        {
            const auto factory = factoryBank (bank);
            for (int slot = 0; slot < 128; ++slot)
            {
                const auto block = hub.getBank (bank)->getProgramBlock (slot);
                // Slots before the cut hold the pattern byte. The slot the file ends inside, and
                // every slot after it, must equal the factory program exactly.
                if (slot < c.wholeSlots[bank])
                    ASSERT_EQ (block[0], (bank * 128 + slot) & 0x7F) << c.size << " bytes, bank " << bank << " slot " << slot;
                else
                    ASSERT_EQ (block, factory->getProgramBlock (slot)) << c.size << " bytes, bank " << bank << " slot " << slot;
            }
        }
    }
}

namespace
{
juce::MemoryBlock withTail (juce::MemoryBlock image)
{
    image.append ("a later version's", 17);
    return image;
}

juce::MemoryBlock withGarbageHeader (juce::MemoryBlock image)
{
    memcpy (image.getData(), "garbage garbag", 14);
    return image;
}
} // namespace

TEST (BankDataFile, AnInstanceThatChangedNothingLeavesAShortOrDamagedFileAsItIs)
{
    // Each file is one that an instance which changed nothing must not rewrite: cut short, too
    // short to use, longer than a full image, or with a damaged header.
    const juce::MemoryBlock files[] = {
        patternImage (90000), // an interrupted copy
        patternImage (500),   // too short to be bank data
        withTail (patternImage (98331)),
        withGarbageHeader (patternImage (98331)),
    };

    for (const auto& file : files)
    {
        writeSettingsFile (getBankDataFile(), file.getData(), file.getSize());
        {
            // The instance is made and dropped with no change, so any write at shutdown would show
            // up as a difference below.
            MidiCntrState hub;
        }
        SharedSaver::process().waitUntilIdle();
        EXPECT_EQ (readFileToBlock (getBankDataFile()), file) << file.getSize() << " bytes";
    }
}

TEST (BankDataFile, AChangeKeepsEveryWholeProgramOfTheFileAndWhatFollowsItsEnd)
{
    struct Case
    {
        juce::MemoryBlock file;
        int wholeSlotsOfC;
        juce::MemoryBlock tail;
    };
    // The 90000-byte file keeps 95 whole programs of bank C. The file with 17 extra bytes keeps
    // all 128 and must still hold those bytes after the 98331-byte image.
    const Case cases[] = {
        { patternImage (90000), 95, {} },
        { withTail (patternImage (98331)), 128, juce::MemoryBlock ("a later version's", 17) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getSize());
        writeSettingsFile (getBankDataFile(), c.file.getData(), c.file.getSize());
        {
            MidiCntrState hub;
            // Renaming program 0 of bank A is a change, so this instance writes the file when it
            // goes.
            hub.changeBank (0, [] (Bank_Program& bank) { bank.setProgramName (0, "Changed"); });
        }
        SharedSaver::process().waitUntilIdle();

        const auto saved = readFileToBlock (getBankDataFile());
        // The save writes the full image, plus whatever the file held past its end.
        ASSERT_EQ (saved.getSize(), 98331 + c.tail.getSize());
        const auto* bytes = static_cast<const juce::uint8*> (saved.getData());
        const auto factoryC = factoryBank (2);
        int fromFile = 0, fromFactory = 0;
        for (int slot = 0; slot < 128; ++slot)
        {
            const auto* program = bytes + BankDataFile::bankOffset (2) + slot * 256;
            // Slots kept from the file are counted by their pattern byte, and slots refilled with
            // the exact factory program are counted separately; both counts must match the case's
            // split.
            fromFile += slot < c.wholeSlotsOfC && program[0] == ((2 * 128 + slot) & 0x7F) ? 1 : 0;
            fromFactory += slot >= c.wholeSlotsOfC && memcmp (program, factoryC->getProgramBlock (slot).data(), 256) == 0 ? 1 : 0;
        }
        EXPECT_EQ (fromFile, c.wholeSlotsOfC) << "programs of bank C kept from the file";
        EXPECT_EQ (fromFactory, 128 - c.wholeSlotsOfC) << "factory programs where the file held none";
        if (! c.tail.isEmpty())
            EXPECT_EQ (0, memcmp (bytes + 98331, c.tail.getData(), c.tail.getSize()));
    }
}

TEST (BankDataFile, DamagedHeaderStillLoads)
{
    // Only the 14 header bytes are overwritten, and all bank bytes stay as patterned.
    auto image = patternImage (98331);
    memcpy (image.getData(), "garbage garbag", 14);
    writeSettingsFile (getBankDataFile(), image.getData(), image.getSize());

    MidiCntrState hub;

    for (int bank = 0; bank < 3; ++bank)
        EXPECT_TRUE (holdsPattern (hub, bank));
}

TEST (BankDataFile, ShortBankIsWrittenAtFullLength)
{
    Bank_Program a ("A"), b ("B"), c ("C");
    a.loadFactoryBank (0);
    // As the checks below show, build pads bank B with zeros after its third byte and still places
    // bank C at its usual offset.
    b.setProgram (0, { 1, 2, 3 }); // three bytes only
    c.loadFactoryBank (2);

    const auto image = BankDataFile::build (a, b, c);

    ASSERT_EQ (image.getSize(), 98331u);
    const auto* bytes = static_cast<const juce::uint8*> (image.getData());
    EXPECT_EQ (bytes[BankDataFile::bankOffset (1) + 2], 3);
    EXPECT_EQ (bytes[BankDataFile::bankOffset (1) + 3], 0);
    EXPECT_EQ (0, memcmp (bytes + BankDataFile::bankOffset (2), c.getProgramBlock (0).data(), 256));
}

TEST (BankDataFile, FailedSaveLeavesTheOldFile)
{
    const auto image = patternImage (98331);
    writeSettingsFile (getBankDataFile(), image.getData(), image.getSize());
    MidiCntrState hub;
    hub.changeBank (0, [] (Bank_Program& bank) { bank.setProgramName (0, "Changed"); });
    SharedSaver::process().waitUntilIdle(); // the start's own saves, whose temporary files would count

    {
        // With file size held to 4096 bytes, less than the 98331-byte image, the save reports
        // failure.
        const ScopedFileSizeLimit diskFull (4096);
        EXPECT_FALSE (hub.saveBankDataFile());
    }

    juce::MemoryBlock onDisk;
    getBankDataFile().loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, image);
    // The wildcard counts only names starting with a dot, which leaves out the settings and bank
    // files themselves.
    EXPECT_EQ (getSettingsFolder().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0) << "no temporary file left behind";
}

TEST (BankDataFile, GarbageFilesLoadWithoutHarm)
{
    // A fixed seed gives the same 20 files on every run. Their sizes run from 0 to 119999 bytes,
    // both below and above a full image.
    juce::Random random (3);

    for (int trial = 0; trial < 20; ++trial)
    {
        juce::MemoryBlock garbage ((size_t) random.nextInt (120000));
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        writeSettingsFile (getBankDataFile(), garbage.getData(), garbage.getSize());

        MidiCntrState hub;

        for (int bank = 0; bank < 3; ++bank)
            EXPECT_EQ (hub.getBank (bank)->getNumBytes(), Bank_Program::kBankBytes);
    }
}
