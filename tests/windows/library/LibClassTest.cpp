/*
 * Drives the library page LibClass through its confirm questions, load sources and saves, on a
 * processor set up by SynthRig. The LibraryPage fixture places the page as the window does, fills
 * its library from numbered programs, stages imports, and answers the showing question by turning
 * a Question into the dialog id and kind that the page's accept, decline and cancel handlers take.
 * Each ask function sets up the library and calls the page method that raises one question,
 * returning which one, so table-driven tests can pair every question with every answer and check
 * the program count and any follow-up question. Further tests cover each question's texts and
 * buttons, saves that fail, categories and button visibility.
 */
#include "core/VellixAudioProcessor.h"
#include "support/FileLimit.h"
#include "support/LibraryPrograms.h"
#include "support/SynthRig.h"
#include "windows/library/LibClass.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using Q = LibClass::Question;

// Each answer maps to one page handler in answer: accept to textMsgAccepted, decline to
// textMsgDeclined, cancel to textMsgCancelled.
enum class Answer
{
    accept,
    decline,
    cancel
};

// The page as the window places it, with nothing asked yet.
struct LibraryPage : testing::Test, SynthRig
{
    LibraryPage()
    {
        page = std::make_unique<LibClass> (*processor);
        // Tests later expect a showing question to cover exactly the page's local bounds, so the
        // page needs a real size.
        page->setBounds (0, 50, 1000, 528);
    }

    // A reference into the list's model, so assigning to it replaces the library the page works
    // on.
    ProgramBlock& library() { return page->getList().getModel().getLibrary(); }

    void fill (int programs)
    {
        library() = numberedLibrary (programs);
        // Assigning the library leaves the rows as they were; the rebuild makes the list show
        // every new program.
        page->getList().rebuildList (KwsFile::kAllCategories);
    }

    // Programs that no numbered library holds, in the import buffer.
    void importThree()
    {
        // Three records of ProgramImage::kSize bytes each, from seeds 1000 to 1002, parsed from
        // offset 0, give the append question 3 programs to offer.
        juce::MemoryBlock records;
        for (int seed = 1000; seed < 1003; ++seed)
            records.append (libraryProgram (seed).getData(), (size_t) ProgramImage::kSize);
        page->getList().getModel().parseLibraryData (records, 0);
    }

    void answer (Q q, Answer a)
    {
        // The page handlers take a dialog id and kind rather than a Question, so both are derived
        // from it here.
        const int id = LibClass::dialogIdOf (q), kind = LibClass::kindOf (q);
        if (a == Answer::accept)
            page->textMsgAccepted (id, kind);
        else if (a == Answer::decline)
            page->textMsgDeclined (id, kind);
        else
            page->textMsgCancelled (id, kind);
    }

    juce::String visibleCaption (int answerId) const
    {
        auto& button = page->getQuestion()->getButton (answerId);
        // A hidden button reads as "-", which lets the caption table mark the buttons a question
        // does not offer.
        return button.isVisible() ? button.getCaption() : juce::String ("-");
    }

    std::unique_ptr<LibClass> page;
};

// Brings the page to the question; returns it.
using Arrange = std::function<Q (LibraryPage&)>;

Q askAppend (LibraryPage& p)
{
    // Two programs in the library and three waiting in the import buffer; importReady then asks
    // whether to append.
    p.fill (2);
    p.importThree();
    p.page->importReady();
    return Q::append;
}

Q askSaveThenReplace (LibraryPage& p)
{
    askAppend (p);
    // Declining the append moves on to asking whether to save before the import replaces the
    // library.
    p.answer (Q::append, Answer::decline);
    return Q::saveThenReplace;
}

Q askSaveThenClear (LibraryPage& p)
{
    p.fill (2);
    // The Clear button's clear-all item asks whether to save first.
    p.page->libButtonClicked (&p.page->getButton (LibClass::kClearButton), LibClass::kClearAllId);
    return Q::saveThenClear;
}

Q askRemove (LibraryPage& p)
{
    p.fill (3);
    p.page->getList().selectRow (1);
    p.page->deleteSelected();
    return Q::remove;
}

Q askRename (LibraryPage& p)
{
    p.fill (3);
    p.page->getList().selectRow (1);
    p.page->renameSelected();
    // Setting the text field stands in for the user typing the new name before answering.
    p.page->getQuestion()->getTextField().setText ("Renamed");
    return Q::rename;
}

Q askAdd (LibraryPage& p)
{
    // Runs on the fixture's empty library, so accepting adds the current program as the only one.
    p.page->addCurrentProgram();
    return Q::add;
}

Q askAlreadyThere (LibraryPage& p)
{
    askAdd (p);
    // After the add is accepted, adding the same current program again shows a notice instead of
    // the add question.
    p.answer (Q::add, Answer::accept);
    p.page->addCurrentProgram();
    return Q::notice;
}
} // namespace

TEST_F (LibraryPage, EveryAnswerDoesWhatItsRowSays)
{
    struct Case
    {
        const char* name;
        Arrange arrange;
        Answer answer;
        int programsAfter;
        std::optional<Q> askedAfter;
    };
    // YES on a save question opens the save dialog; until it is confirmed
    // and written, the library stays as it is.
    const Case cases[] = {
        { "append YES appends", askAppend, Answer::accept, 5, {} },
        { "append NO asks to save", askAppend, Answer::decline, 2, Q::saveThenReplace },
        { "append CANCEL", askAppend, Answer::cancel, 2, {} },
        { "save-replace YES waits for the save", askSaveThenReplace, Answer::accept, 2, {} },
        { "save-replace NO replaces", askSaveThenReplace, Answer::decline, 3, {} },
        { "save-replace CANCEL", askSaveThenReplace, Answer::cancel, 2, {} },
        { "save-clear YES waits for the save", askSaveThenClear, Answer::accept, 2, {} },
        { "save-clear NO clears", askSaveThenClear, Answer::decline, 0, {} },
        { "save-clear CANCEL", askSaveThenClear, Answer::cancel, 2, {} },
        { "delete OK", askRemove, Answer::accept, 2, {} },
        { "delete NO", askRemove, Answer::decline, 3, {} },
        { "delete CANCEL", askRemove, Answer::cancel, 3, {} },
        { "rename OK", askRename, Answer::accept, 3, {} },
        { "rename CANCEL", askRename, Answer::cancel, 3, {} },
        { "add OK", askAdd, Answer::accept, 1, {} },
        { "add CANCEL", askAdd, Answer::cancel, 0, {} },
        { "notice OK", askAlreadyThere, Answer::decline, 1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh page per case, so no question or list state from the previous case remains.
        page = std::make_unique<LibClass> (*processor);
        page->setBounds (0, 50, 1000, 528);

        const auto q = c.arrange (*this);
        ASSERT_TRUE (page->getQuestion() != nullptr && page->getQuestion()->isVisible());
        answer (q, c.answer);

        // Append YES gives 2 + 3 = 5; save-replace NO replaces the 2 with the 3 imported; the
        // notice has only one button, reached through decline.
        EXPECT_EQ (library().getNumPrograms(), c.programsAfter);
        const bool showing = page->getQuestion()->isVisible();
        EXPECT_EQ (showing, c.askedAfter.has_value());
        if (! showing)
        {
            // A closed question is parked off the page at (-100, -100) with size 50 by 50.
            EXPECT_EQ (page->getQuestion()->getBounds(), juce::Rectangle<int> (-100, -100, 50, 50));
        }
        if (c.askedAfter)
        {
            EXPECT_EQ (page->getQuestion()->getMessage(), "Save the Current Library?");
        }
    }
}

TEST_F (LibraryPage, QuestionsShowTheirTextsAndButtons)
{
    struct Case
    {
        Arrange arrange;
        juce::String message, accept, decline, cancel;
        bool textField;
    };
    // The delete and rename messages hold the selected name, Program, padded with spaces to 16
    // characters.
    const auto padded = juce::String ("Program").paddedRight (' ', 16);
    const Case cases[] = {
        { askAppend, "Append Programs?", "YES", "NO", "CANCEL", false },
        { askSaveThenReplace, "Save the Current Library?", "YES", "NO", "CANCEL", false },
        { askSaveThenClear, "Save Current Library?", "YES", "NO", "CANCEL", false },
        { askRemove, "Delete " + padded + " ?", "OK", "-", "CANCEL", false },
        { askRename, ("Rename " + padded + ":"), "OK", "-", "CANCEL", true },
        { askAdd, "Program name:", "OK", "-", "CANCEL", true },
        { askAlreadyThere, {}, "-", "OK", "-", false }, // the message names the current program
    };

    for (const auto& c : cases)
    {
        page = std::make_unique<LibClass> (*processor);
        page->setBounds (0, 50, 1000, 528);
        c.arrange (*this);
        SCOPED_TRACE (c.message);

        // Adding applied the program, so the current one is the program just added.
        const auto message = c.message.isNotEmpty() ? c.message
                                                    : processor->getHostBank().getEditBufferName().trimEnd()
                                                          + " Program already exists in the library.";
        auto& q = *page->getQuestion();
        EXPECT_EQ (q.getMessage(), message);
        // Captions are checked by answer id, giving "-" wherever that button is hidden.
        EXPECT_EQ (visibleCaption (TextInputCont::kAcceptId), c.accept);
        EXPECT_EQ (visibleCaption (TextInputCont::kDeclineId), c.decline);
        EXPECT_EQ (visibleCaption (TextInputCont::kCancelId), c.cancel);
        EXPECT_EQ (q.getTextField().isVisible(), c.textField);
        // The category box is expected exactly when the text field is shown, on rename and on add.
        EXPECT_EQ (q.isCategoryBoxShown(), c.textField);
        EXPECT_EQ (q.getBounds(), page->getLocalBounds());
    }
}

TEST_F (LibraryPage, EveryLoadSourceFillsAnEmptyLibraryWithoutAQuestion)
{
    const std::pair<const char*, std::function<void (LibraryPage&)>> sources[] = {
        { "bank A", [] (LibraryPage& p) { p.page->handleLoadMenu (LibClass::kLoadBankA); } },
        { "bank B", [] (LibraryPage& p) { p.page->handleLoadMenu (LibClass::kLoadBankA + 1); } },
        { "bank C", [] (LibraryPage& p) { p.page->handleLoadMenu (LibClass::kLoadBankA + 2); } },
        { "preset bank", [] (LibraryPage& p) { p.page->handleLoadMenu (LibClass::kLoadPresetBank); } },
        { "library file", [] (LibraryPage& p) {
             const auto file = fileOfBytes (LibraryFile::buildImage (numberedLibrary (4)));
             p.page->getList().getModel().importLibraryFile (file);
             p.page->importReady();
         } },
    };

    for (const auto& [name, load] : sources)
    {
        SCOPED_TRACE (name);
        // A fresh page per source, so each load meets an empty library and no question is
        // expected.
        page = std::make_unique<LibClass> (*processor);
        load (*this);

        EXPECT_GT (library().getNumPrograms(), 0);
        EXPECT_TRUE (page->getQuestion() == nullptr);
        // Save must be visible once the library holds programs.
        EXPECT_TRUE (page->getButton (LibClass::kSaveButton).isVisible());
    }
}

TEST_F (LibraryPage, AReplaceOrClearFollowsOnlyASaveThatWasWritten)
{
    struct Case
    {
        LibClass::AfterSave then;
        LibraryFile::WriteResult result;
        int programsAfter;
    };
    const Case cases[] = {
        { LibClass::AfterSave::replaceWithImport, LibraryFile::WriteResult::written, 3 },
        { LibClass::AfterSave::replaceWithImport, LibraryFile::WriteResult::failed, 2 },
        { LibClass::AfterSave::clearLibrary, LibraryFile::WriteResult::written, 0 },
        { LibClass::AfterSave::clearLibrary, LibraryFile::WriteResult::failed, 2 },
    };

    for (const auto& c : cases)
    {
        // Refilling and re-importing each case restores 2 programs plus 3 waiting, since a written
        // case replaces or clears them.
        fill (2);
        importThree();
        // Calls the save's completion directly with each result, without writing: replace then
        // gives the 3 imported and clear gives 0, while a failed save leaves the 2.
        page->saveLibraryFinished (c.then, c.result, getSettingsFolder().getChildFile ("mine.m_l"));
        EXPECT_EQ (library().getNumPrograms(), c.programsAfter);
    }
}

TEST_F (LibraryPage, ASaveAsThatCannotBeWrittenSaysWhyAndKeepsTheLibrary)
{
    const auto file = getSettingsFolder().getChildFile ("mine.m_l");

    for (const auto then : { LibClass::AfterSave::nothing, LibClass::AfterSave::clearLibrary })
    {
        fill (2);
        {
            // While fullDisk is in scope the test expects the library write to fail, so
            // writeLibraryFile reports failure and the page must say why.
            ScopedFileSizeLimit fullDisk (100);
            page->saveLibraryFinished (then, page->getList().writeLibraryFile (file), file);
        }

        ASSERT_NE (page->getQuestion(), nullptr);
        EXPECT_TRUE (page->getQuestion()->isVisible());
        // The message names the file and the reason; the clear that would follow is skipped, and
        // no file is left behind.
        EXPECT_EQ (page->getQuestion()->getMessage(), "Could not save mine.m_l: File too large.");
        EXPECT_EQ (library().getNumPrograms(), 2);
        EXPECT_FALSE (file.exists());
    }
}

TEST_F (LibraryPage, AnEmptyNameAddsUntitledAndAByteAbove127KeepsItsCategory)
{
    // Category byte 200 is above 127; the category box keeps the value 200 even though it shows no
    // text for it.
    hub().setEditBufferByte (ProgramImage::kCategoryOffset, 200);
    page->addCurrentProgram();

    auto& q = *page->getQuestion();
    EXPECT_TRUE (q.isCategoryBoxShown());
    EXPECT_EQ (q.getCategory(), 200);
    EXPECT_EQ (q.getCategoryText(), "");

    // An empty name becomes "Untitled" padded to 16 characters, and the program keeps category
    // 200.
    q.getTextField().setText ({});
    page->textMsgAccepted (LibClass::dialogIdOf (Q::add), LibClass::kindOf (Q::add));

    ASSERT_EQ (library().getNumPrograms(), 1);
    EXPECT_EQ (library().getProgramName (0), "Untitled        ");
    EXPECT_EQ (library().getCategory (0), 200);
}

TEST_F (LibraryPage, SelectingARowMakesItTheCurrentProgram)
{
    fill (4);
    // Selecting row 2 copies its bytes into the edit buffer, so the current image equals the
    // library data, and Rename and Delete appear.
    page->getList().selectRow (2);

    const auto* selected = library().getProgramData (2);
    const auto current = hub().getEditBufferImage();
    EXPECT_TRUE (std::equal (current.begin(), current.end(), selected));
    EXPECT_TRUE (page->getButton (LibClass::kRenameButton).isVisible());
    EXPECT_TRUE (page->getButton (LibClass::kDeleteButton).isVisible());
}

TEST_F (LibraryPage, RenamingSwitchesTheListToTheLastChosenCategory)
{
    fill (30);
    page->categorySelected (3);
    page->categorySelected (LibClass::kCategoryCount);
    page->getList().selectRow (0);
    page->renameSelected();
    page->getQuestion()->getTextField().setText ("Moved");
    // Menu item 3 + 1 picks category 3 for program 0; accepting switches the list to that
    // category, titled Strings, whose rows are program 0 plus the existing 3 and 29 of 30.
    page->getQuestion()->handleCategoryMenu (3 + 1);
    page->textMsgAccepted (LibClass::dialogIdOf (Q::rename), LibClass::kindOf (Q::rename));

    EXPECT_EQ (library().getProgramName (0), "Moved           ");
    EXPECT_EQ (page->getList().getFilterMode(), KwsFile::kOneCategory);
    EXPECT_EQ (page->getTitleLabel().getText(), "Strings");
    EXPECT_EQ (page->getList().getRowCount(), 3); // programs 0, 3 and 29
}

TEST_F (LibraryPage, AFilterThatListsNothingHidesSaveAndClear)
{
    fill (2); // categories 0 and 1
    // Category 5 lists nothing, so Save, Clear and Apply hide while Load and Add stay.
    page->categorySelected (5);

    EXPECT_FALSE (page->getButton (LibClass::kSaveButton).isVisible());
    EXPECT_FALSE (page->getButton (LibClass::kClearButton).isVisible());
    EXPECT_TRUE (page->getButton (LibClass::kLoadButton).isVisible());
    EXPECT_TRUE (page->getButton (LibClass::kAddButton).isVisible());
    EXPECT_FALSE (page->getButton (LibClass::kApplyButton).isVisible());
}
