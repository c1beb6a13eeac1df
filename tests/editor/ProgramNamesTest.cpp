#include "EditorRig.h"
#include "support/LibraryPrograms.h"
#include "windows/library/LibraryFile.h"

#include <gtest/gtest.h>

// Names as a musician types them, and names from another program's files:
// every page shows a name as it is stored, the same bytes the same way, and
// what the synthesizer gets is what the pages showed.

using namespace ProgramImage;

namespace
{
NameBytes nameBytesAt (const juce::uint8* program)
{
    NameBytes bytes {};
    std::copy_n (program + kNameOffset, kNameLength, bytes.begin());
    return bytes;
}

NameBytes nameBytesOf (const Block& image)
{
    return nameBytesAt (image.data());
}

Block withNameBytes (Block image, const NameBytes& bytes)
{
    std::copy (bytes.begin(), bytes.end(), image.begin() + kNameOffset);
    return image;
}

// 16 bytes as another program wrote them, zeros among them.
NameBytes foreignBytes (const char* bytes, size_t length)
{
    NameBytes name {};
    std::copy_n (bytes, juce::jmin (length, name.size()), name.begin());
    return name;
}

struct ProgramNames : testing::Test, EditorRig
{
    void SetUp() override
    {
        ASSERT_NE (main, nullptr);
        main->handleAsyncUpdate();
    }

    WriteSnd& openWritePage (int bank, int program)
    {
        hub().selectProgram (bank, program, false, false);
        main->handleAsyncUpdate();
        main->kwsButtonClicked (AppBar::kWrite);
        return *main->getWritePage();
    }

    void renameOnWritePage (WriteSnd& page, const juce::String& typed)
    {
        page.openRenameBox();
        page.getRenameBox()->getTextEditor().setText (typed);
        page.getRenameBox()->getOkButton().notifyListeners();
    }
};
} // namespace

// What the musician types on the write page is shown as the synthesizer will
// show it before WRITE, and WRITE puts exactly that there.
TEST_F (ProgramNames, ATypedNameShowsOnTheWritePageAsItIsWritten)
{
    struct Case
    {
        const char* what;
        juce::String typed;
        const char* shown; // trailing blanks aside
    };
    const Case cases[] = {
        { "a slash", "Pad w/ LFO", "Pad w/ LFO" },
        { "a dot", "Mr. Fat", "Mr. Fat" },
        { "accents", juce::String::fromUTF8 ("Caf\xc3\xa9 M\xc3\xbc\xc3\x9f"), "Caf  M" },
        { "Greek", juce::String::fromUTF8 ("\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1"), "" },
        { "Japanese", juce::String::fromUTF8 ("\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf"), "" },
        { "longer than 16", "Twenty Characters!!!", "Twenty Character" },
    };

    int program = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& page = openWritePage (0, ++program);
        renameOnWritePage (page, c.typed);
        EXPECT_EQ (page.getDisplay().getNameText().trimEnd(), c.shown) << "before WRITE";

        page.getWriteButton().notifyListeners();
        ASSERT_TRUE (waitUntil ([&] { return nameBytesOf (synth->getProgram (0, program)) == encodeName (c.typed); }));
        EXPECT_EQ (readName (nameBytesOf (synth->getProgram (0, program)).data()).trimEnd(), c.shown);
        EXPECT_EQ (page.getDisplay().getNameText().trimEnd(), c.shown) << "after WRITE";
        EXPECT_TRUE (drainUntil ([&] { return main->getProgramDisplay().getNameText().trimEnd() == c.shown; }));
        main->showWritePage (false);
    }
}

// A program from another program's file, its name bytes as that program left
// them: one reading on every page and in the host, and Send and WRITE put
// the same bytes on the synthesizer.
TEST_F (ProgramNames, AForeignNameReadsTheSameEverywhereAndReachesTheSynthesizerAsItIs)
{
    struct Case
    {
        const char* what;
        NameBytes bytes;
        juce::String shown;
    };
    const Case cases[] = {
        { "Latin-1 letters", foreignBytes ("Caf\xE9 M\xFCller", 11), juce::String::fromUTF8 ("Caf\xc3\xa9 M\xc3\xbcller") },
        { "a zero inside", foreignBytes ("AB\0CD", 5), "ABCD" },
        { "control codes", foreignBytes ("\x01Lead\x0A\x85\x9F\x7F!", 10), " Lead    !" },
        { "the upper half", foreignBytes ("\xA0\xBF\xC0\xFF", 4), juce::String::fromUTF8 ("\xc2\xa0\xc2\xbf\xc3\x80\xc3\xbf") },
    };

    auto& presets = presetBankPage();
    auto& library = libraryPage();
    int program = 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto image = withNameBytes (hub().getEditBufferImage(), c.bytes);
        processor->getHostBank().setProgramBlock (3, image);
        library.getList().getModel().getLibrary() = libraryOf ({ juce::MemoryBlock (image.data(), image.size()) });
        library.getList().rebuildList (KwsFile::kAllCategories);
        library.getList().selectRow (0);

        // The pages and the host.
        EXPECT_EQ (processor->getProgramName (3), c.shown) << "host";
        EXPECT_EQ (library.getList().getModel().getLibrary().getProgramName (0), c.shown) << "library list";
        library.deleteSelected();
        EXPECT_EQ (library.getQuestion()->getMessage(), ("Delete " + c.shown + " ?").trimEnd());
        library.textMsgCancelled (0, 0);
        library.renameSelected();
        EXPECT_EQ (library.getQuestion()->getMessage(), "Rename " + c.shown + ":");
        library.textMsgCancelled (0, 0);
        presets.getList().selectRow (3);
        presets.libButtonClicked (&presets.getButton (3), 1203); // RENAME
        EXPECT_EQ (presets.getQuestion()->getMessage(), "Rename " + c.shown.trimEnd() + ":") << "preset list";
        presets.textMsgCancelled (0, 0);

        // The destination chosen first: choosing a slot loads it into the editor.
        hub().selectProgram (1, ++program, false, false);
        main->handleAsyncUpdate();
        hub().storeProgram (false, 0, 0, image);
        main->kwsButtonClicked (AppBar::kWrite);
        auto& page = *main->getWritePage();
        EXPECT_EQ (page.getDisplay().getNameText(), c.shown) << "write page";

        // Send, then WRITE without a rename.
        main->handleSendMenu (1);
        ASSERT_TRUE (waitUntil ([&] { return nameBytesOf (synth->getEditBuffer()) == c.bytes; })) << "Send";
        page.getWriteButton().notifyListeners();
        ASSERT_TRUE (waitUntil ([&] { return synth->getProgram (1, program) == image; })) << "WRITE";
        main->showWritePage (false);
    }
}

// RENAME, then OK to change only the category, on a library file another
// program wrote: the names stay byte for byte, in the library and in the
// file it is saved to; so does a preset's RENAME, the host's, and ADD CURRENT.
TEST_F (ProgramNames, ARenameThatLeavesTheNameAsShownKeepsItsBytes)
{
    const NameBytes names[] = {
        foreignBytes ("Caf\xE9 M\xFCller\0\0\0\0\0", 16),
        foreignBytes ("\x01\x1F\x80\x9F\xA0\xFFName\x7F\x0A\x0D\x09\0\0", 16),
        foreignBytes ("Plain Name      ", 16),
    };

    ProgramBlock foreign;
    for (int i = 0; i < 3; ++i)
    {
        auto program = libraryProgram (i, 2);
        std::copy (names[i].begin(), names[i].end(), static_cast<juce::uint8*> (program.getData()) + kNameOffset);
        foreign.append (program.getData(), 1);
    }
    const auto file = fileOfBytes (LibraryFile::buildImage (foreign), "other program's.m_l");

    auto& library = libraryPage();
    ASSERT_EQ (library.getList().getModel().importLibraryFile (file), LibraryModel::ImportResult::programs);
    library.getList().applyImport (false);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        library.categorySelected (LibClass::kCategoryCount); // LIST ALL
        library.getList().selectRow (i);
        library.renameSelected();
        auto* question = library.getQuestion();
        question->handleCategoryMenu (1 + 5); // category 5, the name as it stands
        question->libButtonClicked (&question->getButton (1201), 1201);

        auto expected = foreign.copyProgram (i);
        static_cast<juce::uint8*> (expected.getData())[kCategoryOffset] = 5;
        EXPECT_EQ (library.getList().getModel().getLibrary().copyProgram (i), expected);
    }

    // Saved as SAVE writes it; under the lock, as the page's own saves run.
    const auto saved = fileOfBytes (library.getList().getModel().buildLibraryFileImage(), "saved again.m_l");
    const auto readBack = LibraryFile::read (saved);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (nameBytesAt (readBack.getProgramData (i)), names[i]) << i;

    // The preset bank's RENAME and the host's program name, left as shown.
    auto& presets = presetBankPage();
    const auto image = withNameBytes (hub().getEditBufferImage(), names[1]);
    processor->getHostBank().setProgramBlock (7, image);
    presets.getList().selectRow (7);
    presets.libButtonClicked (&presets.getButton (3), 1203);
    presets.getQuestion()->libButtonClicked (&presets.getQuestion()->getButton (1201), 1201);
    EXPECT_EQ (nameBytesOf (processor->getHostBank().getProgramBlock (7)), names[1]) << "preset RENAME";
    processor->changeProgramName (7, processor->getProgramName (7).trimEnd());
    EXPECT_EQ (nameBytesOf (processor->getHostBank().getProgramBlock (7)), names[1]) << "host";

    // ADD CURRENT with the name offered.
    hub().storeProgram (false, 0, 0, withNameBytes (hub().getEditBufferImage(), names[0]));
    library.addCurrentProgram();
    library.getQuestion()->libButtonClicked (&library.getQuestion()->getButton (1201), 1201);
    const auto& programs = library.getList().getModel().getLibrary();
    EXPECT_EQ (nameBytesAt (programs.getProgramData (programs.getNumPrograms() - 1)), names[0]) << "ADD CURRENT";
}
