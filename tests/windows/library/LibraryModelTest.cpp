/*
 * Tests ProgramBlock, a list of 256-byte programs, and LibraryModel, which holds a library beside
 * a separate import buffer. Programs come from the support helpers and are compared byte for byte,
 * and a duplicate is a program whose every byte matches. Imports come from library data, library
 * files, bank files of SysEx program dumps and a Bank_Program; they fill the import buffer and
 * reach the library only through applyImport, which appends or replaces.
 */
#include "core/model/Bank_Program.h"
#include "support/LibraryPrograms.h"
#include "support/ProgramDumps.h"
#include "windows/library/LibraryModel.h"

#include <gtest/gtest.h>

namespace
{
// Overwrites the name field from kNameOffset with the given raw byte values; later name bytes stay
// as the helper made them.
juce::MemoryBlock withNameBytes (std::initializer_list<int> bytes)
{
    auto program = libraryProgram (1, 0, "");
    int i = 0;
    for (auto b : bytes)
        static_cast<juce::uint8*> (program.getData())[ProgramImage::kNameOffset + i++] = (juce::uint8) b;
    return program;
}

// Each dump's first two image bytes hold its index in 7-bit halves, so dump 130 holds 2 and 1 and
// reads back as 2 + 128 × 1; the 0x55 after every dump makes the reader pass over bytes outside
// dumps.
juce::String bankFileOfDumps (int count, const char* name)
{
    std::vector<juce::uint8> file;
    for (int i = 0; i < count; ++i)
    {
        ProgramImage::Block image {};
        image[0] = (juce::uint8) (i & 0x7F);
        image[1] = (juce::uint8) (i >> 7);
        const auto dump = buildProgramDump (0, i & 0x7F, image);
        file.insert (file.end(), dump.begin(), dump.end());
        file.push_back (0x55); // garbage between the dumps
    }
    return fileOfBytes (juce::MemoryBlock (file.data(), file.size()), name).getFullPathName();
}
} // namespace

TEST (ProgramBlock, DisplayNameReadsTheBytesAsEveryOtherPageDoes)
{
    struct Case
    {
        std::initializer_list<int> bytes;
        juce::String shown;
    };
    // Codes 0x0A, 0x80, 0, 31 and 127 show as spaces, 126 as a tilde, 0xE9 and 0xFF as é and ÿ,
    // and each name shows padded to 16 characters.
    const Case cases[] = {
        { { 'P', 'a', 'd', 0x0A, 0x80, 'x' }, "Pad  x          " },
        { { 'B', 'a', 's', 's', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ' }, "Bass            " },
        { { 31, 32, 126, 127, 0xE9, 0xFF, 0 }, juce::String::fromUTF8 ("  ~ \xc3\xa9\xc3\xbf         ") },
    };

    for (const auto& c : cases)
    {
        const auto program = withNameBytes (c.bytes);
        EXPECT_EQ (libraryOf ({ program }).getProgramName (0), c.shown);

        Bank_Program bank ("A");
        bank.initialiseBank();
        // The same 256 bytes placed in a hardware bank must give that bank the same name.
        bank.setProgramBlock (0, ProgramImage::toBlock (ByteArray (static_cast<const juce::uint8*> (program.getData()), ProgramImage::kSize)));
        EXPECT_EQ (bank.getProgramName (0), c.shown) << "as the preset list and the host read it";
    }
}

TEST (ProgramBlock, NameWritingKeepsCodesTwentyToOneFiftyNine)
{
    struct Case
    {
        juce::String name;
        std::vector<int> stored; // the first bytes; the rest are spaces
    };
    // The stored codes show which characters survive: 19 and 160 become spaces while 20 and 159
    // stay, the euro sign becomes a space, and a 19-letter name is cut to its first 16.
    const Case cases[] = {
        { "Lead", { 'L', 'e', 'a', 'd', ' ' } },
        { juce::String::charToString (19) + juce::String::charToString (20), { ' ', 20, ' ' } },
        { juce::String::charToString (159) + juce::String::charToString (160) + juce::String::charToString (0x20AC), { 159, ' ', ' ' } },
        { "ABCDEFGHIJKLMNOPQRS", { 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P' } },
    };

    for (const auto& c : cases)
    {
        auto block = libraryOf ({ libraryProgram (1, 4, "Old name here!!!") });
        block.setProgramName (0, c.name);
        const auto* name = block.getProgramData (0) + ProgramImage::kNameOffset;

        for (int i = 0; i < ProgramImage::kNameLength; ++i)
            EXPECT_EQ (name[i], i < (int) c.stored.size() ? c.stored[(size_t) i] : ' ') << c.name << " at " << i;
        // Category 4 surviving shows that the 16-byte name write stops at the name field.
        EXPECT_EQ (block.getCategory (0), 4) << "the name never spills into other bytes";
    }
}

TEST (ProgramBlock, IdenticalMeansAllBytesEqual)
{
    // The twin differs from program 5 only in its last byte, index 255.
    auto twin = libraryProgram (5);
    static_cast<juce::uint8*> (twin.getData())[255] = 1;
    auto block = libraryOf ({ libraryProgram (5) });

    EXPECT_TRUE (block.findProgram (static_cast<const juce::uint8*> (libraryProgram (5).getData())));
    EXPECT_FALSE (block.findProgram (static_cast<const juce::uint8*> (twin.getData())));
    EXPECT_FALSE (block.appendIfNew (libraryProgram (5)));
    EXPECT_FALSE (block.appendIfNew (juce::MemoryBlock (255, true))) << "only whole programs";
    EXPECT_TRUE (block.appendIfNew (twin));
    EXPECT_EQ (block.getNumPrograms(), 2);

    block.removeProgram (0);
    // Index 7 is out of range, so only the first removal changes the count.
    block.removeProgram (7);
    EXPECT_EQ (block.getNumPrograms(), 1);
    EXPECT_EQ (block.copyProgram (0), twin);
    // Reads past the end give category -1 and an empty copy.
    EXPECT_EQ (block.getCategory (3), -1);
    EXPECT_TRUE (block.copyProgram (3).isEmpty());
}

TEST (LibraryModel, CountsOnlyCategoriesBelowThirty)
{
    LibraryModel model;
    // The seed category × 3 plus the current count keeps the two category-0 programs different;
    // only 0, 0, 25, 26 and 29 are below 30, hence the total of 5.
    for (int category : { 0, 0, 25, 26, 29, 30, 31, 255 })
        model.getLibrary().append (libraryProgram (category * 3 + model.getLibrary().getNumPrograms(), category).getData(), 1);

    model.countCategories();

    int total = 0;
    for (int c = 0; c < LibraryModel::kNumCountedCategories; ++c)
        total += model.getCategoryCount (c);
    EXPECT_EQ (model.getCategoryCount (0), 2);
    EXPECT_EQ (model.getCategoryCount (25), 1);
    EXPECT_EQ (model.getCategoryCount (29), 1);
    EXPECT_EQ (model.getCategoryCount (30), 0);
    EXPECT_EQ (total, 5);
}

TEST (LibraryModel, AppendAddsAgainWhatTheLibraryHoldsAndReplaceNeedsAnImport)
{
    LibraryModel model;
    model.getLibrary() = libraryOf ({ libraryProgram (1), libraryProgram (2) });

    EXPECT_FALSE (model.applyImport (false)) << "an empty import changes nothing";
    EXPECT_EQ (model.getLibrary().getNumPrograms(), 2);

    // The import holds programs 2 and 3; appending does not check against the library, so program
    // 2 appears twice among the four.
    model.parseLibraryData (libraryOf ({ libraryProgram (2), libraryProgram (3) }).getData(), 0);
    EXPECT_TRUE (model.applyImport (true));
    EXPECT_EQ (model.getLibrary().getNumPrograms(), 4);
    EXPECT_EQ (model.getLibrary().copyProgram (2), libraryProgram (2));

    // Replacing turns the library into the import's two programs, 2 then 3.
    EXPECT_TRUE (model.applyImport (false)) << "the import is kept for another merge";
    EXPECT_EQ (model.getLibrary().getNumPrograms(), 2);
    EXPECT_EQ (model.getLibrary().copyProgram (1), libraryProgram (3));
}

TEST (LibraryModel, DataWithoutAWholeRecordLeavesTheImportAsItWas)
{
    LibraryModel model;
    model.parseLibraryData (libraryOf ({ libraryProgram (1) }).getData(), 0);

    // Neither block holds a whole record past kRecordsOffset, so the earlier single-program import
    // stands.
    model.parseLibraryData (juce::MemoryBlock (268), LibraryFile::kRecordsOffset);
    model.parseLibraryData (juce::MemoryBlock (5), LibraryFile::kRecordsOffset);
    EXPECT_EQ (model.getImportBuffer().getNumPrograms(), 1);

    model.importLibraryFile (fileOfBytes (juce::MemoryBlock (268)));
    EXPECT_EQ (model.getImportBuffer().getNumPrograms(), 0) << "a chosen file empties the import first";
    // Importing a folder finds nothing, so the emptied import leaves applyImport nothing to apply.
    model.importLibraryFile (getSettingsFolder());
    EXPECT_FALSE (model.applyImport (true));
}

TEST (LibraryModel, AddingNamesTheProgramAndSkipsOneAlreadyThere)
{
    LibraryModel model;
    // The second call's program differs only in its old name; once renamed Warm Pad it equals the
    // first and is skipped.
    EXPECT_TRUE (model.addProgram ("Warm Pad", libraryProgram (9, 24, "Unnamed")));
    EXPECT_FALSE (model.addProgram ("Warm Pad", libraryProgram (9, 24, "Other")));
    EXPECT_TRUE (model.addProgram ("Cold Pad", libraryProgram (9, 24, "Unnamed")));
    EXPECT_FALSE (model.addProgram ("Short", juce::MemoryBlock (100, true)));

    ASSERT_EQ (model.getLibrary().getNumPrograms(), 2);
    EXPECT_EQ (model.getLibrary().getProgramName (0), "Warm Pad        ");
    EXPECT_EQ (model.getLibrary().getProgramName (1), "Cold Pad        ");
}

TEST (LibraryModel, BankFileImportsItsFirst128Dumps)
{
    struct Case
    {
        int dumps, imported;
    };
    // A bank file yields at most 128 programs: 130 dumps import 128, and a file with no dumps
    // still empties the import that held program 77.
    const Case cases[] = { { 5, 5 }, { 128, 128 }, { 130, 128 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        LibraryModel model;
        model.parseLibraryData (libraryOf ({ libraryProgram (77) }).getData(), 0);
        const auto path = bankFileOfDumps (c.dumps, "bank.m_b");

        EXPECT_EQ (model.importProgramBankFile (path) == LibraryModel::ImportResult::programs, c.dumps > 0);
        const auto& imported = model.getImportBuffer();
        ASSERT_EQ (imported.getNumPrograms(), c.imported) << c.dumps << " dumps";

        for (int p = 0; p < c.imported; ++p)
            EXPECT_EQ (imported.getProgramData (p)[0] + 128 * imported.getProgramData (p)[1], p) << "in file order";
    }
}

TEST (LibraryModel, HardwareBankImportsItsDistinctPrograms)
{
    Bank_Program bank ("A");
    bank.initialiseBank();
    for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
    {
        ProgramImage::Block image;
        // Slot 9 copies slot 5, so 127 distinct programs remain and import index 9 holds the
        // program from slot 10.
        const auto program = libraryProgram (slot == 9 ? 5 : slot);
        std::memcpy (image.data(), program.getData(), image.size());
        bank.setProgramBlock (slot, image);
    }

    LibraryModel model;
    model.importFromBank (bank, Bank_Program::kNumPrograms);

    const auto& imported = model.getImportBuffer();
    ASSERT_EQ (imported.getNumPrograms(), 127);
    EXPECT_EQ (imported.copyProgram (5), libraryProgram (5));
    EXPECT_EQ (imported.copyProgram (9), libraryProgram (10)) << "the second copy of slot 5 was dropped";
}
