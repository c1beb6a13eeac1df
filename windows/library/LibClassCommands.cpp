/*
 * Carries out the library page's commands: button clicks, the LOAD menu, imports, Save as, rename,
 * delete and add, and the answers to the overlay questions they raise. Each question is one row of
 * a table holding its dialog id, kind, text and button labels; ask() shows a row in a single
 * overlay that is reused, and the answer comes back through the textMsg handlers, which find the
 * row again by id and kind. An import first fills the model's import buffer, then importReady
 * either applies it at once or asks whether to append. A Save as asked before replacing or
 * clearing carries the follow-up as an AfterSave and runs it only after a written result.
 */
#include "windows/library/LibClass.h"

#include "core/VellixAudioProcessor.h"
#include "core/storage/FileMan.h"

namespace
{
// One question as the overlay shows it; an answer is matched to its question by dialogId and kind
// together.
struct QuestionRow
{
    LibClass::Question question;
    int dialogId, kind;
    const char* message; // empty: built from the program's name
    const char* accept;  // button 1201
    const char* decline; // button 1200
    const char* cancel;  // button 1202
};

// Rows follow the order of the Question enum, because rowOf indexes this array by the enumerator's
// value: Question::remove is 3 and reads the fourth row, 1024 / 0. The append and saveThenReplace
// rows share dialog id 256 and differ only in kind, which is why answers are matched on both.
constexpr QuestionRow questionRows[] = {
    { LibClass::Question::append, 256, 5, "Append Programs?", "YES", "NO", "CANCEL" },
    { LibClass::Question::saveThenReplace, 256, 6, "Save the Current Library?", "YES", "NO", "CANCEL" },
    { LibClass::Question::saveThenClear, 768, 6, "Save Current Library?", "YES", "NO", "CANCEL" },
    { LibClass::Question::remove, 1024, 0, "", "OK", "", "CANCEL" },
    { LibClass::Question::rename, 1280, 0, "", "OK", "", "CANCEL" },
    { LibClass::Question::add, 1536, 0, "Program name:", "OK", "", "CANCEL" },
    { LibClass::Question::notice, 0, 0, "", "", "OK", "" },
};

// No bound check; valid only for the seven Question values, which match the seven rows.
const QuestionRow& rowOf (LibClass::Question q)
{
    return questionRows[(size_t) q];
}

// Nothing for an answer to a question this page never asks.
std::optional<LibClass::Question> questionOf (int dialogId, int kind)
{
    // The first row with both the same id and the same kind wins; no two rows share that pair.
    for (const auto& row : questionRows)
        if (row.dialogId == dialogId && row.kind == kind)
            return row.question;
    return {};
}

// The name an added program gets when the user leaves the name field empty.
constexpr const char* kNoName = "Untitled";
} // namespace

int LibClass::dialogIdOf (Question q) noexcept { return rowOf (q).dialogId; }
int LibClass::kindOf (Question q) noexcept { return rowOf (q).kind; }

void LibClass::ask (Question q, const juce::String& message, const juce::String& text, int category)
{
    // The overlay is made on the first question, added as a hidden child and listened to, then
    // reused for every later one.
    if (question == nullptr)
    {
        question = std::make_unique<TextInputCont>();
        addChildComponent (*question);
        question->addListener (this);
    }

    const auto& row = rowOf (q);
    // Only rename and add take typed text, so only they pass a category to the overlay; every
    // other question passes -1.
    const bool withText = q == Question::rename || q == Question::add;
    question->getTextField().setVisible (withText);
    // The overlay covers the whole page and is brought in front of the list and buttons without
    // taking keyboard focus.
    question->setBounds (getLocalBounds());
    question->setVisible (true);
    question->toFront (false);
    // A caller's message replaces the row's. The labels go to setup in the order cancel, accept,
    // decline, not in the row's field order.
    question->setup ((message.isNotEmpty() ? message : juce::String (row.message)).trimEnd(), text, row.cancel,
                     row.accept, row.decline, withText ? category : -1, row.dialogId, row.kind);
}

void LibClass::closeQuestion()
{
    // Dismisses without destroying, so the next ask reuses the same overlay.
    if (question != nullptr)
        question->dismiss();
}

//==============================================================================
void LibClass::libButtonClicked (LibBut*, int id)
{
    switch (id)
    {
        case kLoadId: showLoadMenu(); break;
        case kSaveId: saveLibraryAs (AfterSave::nothing); break;
        case kClearAllId:
            // Clearing an empty library asks nothing; a library with programs first offers a save.
            if (list->getModel().getLibrary().isEmpty())
                list->clearLibrary();
            else
                ask (Question::saveThenClear);
            break;
        case kApplyId: applySelectedProgram(); break;
        case kRenameId: renameSelected(); break;
        case kDeleteId: deleteSelected(); break;
        case kAddCurrentId: addCurrentProgram(); break;
        default: break; // DONE: the window hides itself
    }
    // Runs after every click, DONE and unknown ids included. A command that finishes later, such
    // as Save as, updates the buttons again itself.
    updateButtons();
}

void LibClass::showLoadMenu()
{
    juce::PopupMenu menu;
    menu.addItem (kLoadLibraryFile, "From Library File");
    menu.addItem (kLoadProgramBankFile, "From Program Bank File");
    menu.addSeparator();
    // Banks 0 to 2 get item ids 100, 101 and 102, so handleLoadMenu gets the bank back as itemId -
    // kLoadBankA. A bank the hub does not return gets no item.
    for (int bank = 0; bank < 3; ++bank)
        if (auto* b = processor.getHub().getBank (bank))
            menu.addItem (kLoadBankA + bank, b->getBankName());
    menu.addSeparator();
    menu.addItem (kLoadPresetBank, "Import from FX Preset Bank");
    menu.setLookAndFeel (&getLookAndFeel());

    // The menu answers later; the SafePointer makes a choice that arrives after the page was
    // deleted do nothing.
    juce::Component::SafePointer<LibClass> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (buttons[(size_t) kLoadButton].get()),
                        [safeThis] (int itemId) {
                            if (safeThis != nullptr)
                                safeThis->handleLoadMenu (itemId);
                        });
}

void LibClass::handleLoadMenu (int itemId)
{
    juce::Component::SafePointer<LibClass> safeThis (this);
    // Makes the completion for one file kind. The kind is carried to importFinished so that a
    // failure notice can name the kind of file expected.
    const auto whenImported = [safeThis] (const char* kind) {
        return [safeThis, kind] (const juce::String& path, LibraryModel::ImportResult result) {
            if (safeThis != nullptr)
                safeThis->importFinished (path, result, kind);
        };
    };

    // The two file imports finish later through the completion; the bank and preset imports below
    // finish before this method returns.
    if (itemId == kLoadLibraryFile)
        list->loadLibraryFileForImport (whenImported (FileMan::kLibraryFileKind));
    else if (itemId == kLoadProgramBankFile)
        list->importProgramBankFile (whenImported (FileMan::kProgramBankFileKind));
    else if (itemId == kLoadPresetBank)
        importFromPresetBank();
    else if (auto* bank = processor.getHub().getBank (itemId - kLoadBankA))
        importFromBankCopy (*bank);
    else
        return;

    updateButtons();
}

void LibClass::importFromBankCopy (const Bank_Program& bank)
{
    // The MIDI thread may be writing a received bank: copy it whole under the
    // image lock, and sort out duplicates after.
    Bank_Program copy ({});
    {
        // The lock is held only while the slots are copied.
        const juce::SpinLock::ScopedLockType sl (processor.getHub().getImageLock());
        for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
            copy.setProgramBlock (slot, bank.getProgramBlock (slot));
    }
    // The duplicate search runs on the copy, outside the locked section.
    list->getModel().importFromBank (copy, Bank_Program::kNumPrograms);
    importReady();
}

void LibClass::importFromPresetBank()
{
    importFromBankCopy (processor.getHostBank());
}

void LibClass::importFinished (const juce::String& path, LibraryModel::ImportResult result, const char* kind)
{
    // Only programs goes on to the append question. noPrograms and any other result end in a
    // notice, with the library unchanged.
    if (result == LibraryModel::ImportResult::programs)
        importReady();
    else if (result == LibraryModel::ImportResult::noPrograms)
        ask (Question::notice, FileMan::shownFileName (path) + " holds no program to append.");
    else
        ask (Question::notice, FileMan::notLoadedMessage (path, kind));
    updateButtons();
}

void LibClass::importReady()
{
    // An empty library is replaced without asking (append false). Otherwise the user is asked, and
    // a No there leads on to the question about saving first.
    if (list->getModel().getLibrary().isEmpty())
        list->applyImport (false);
    else
        ask (Question::append);
    updateButtons();
}

//==============================================================================
void LibClass::saveLibraryAs (AfterSave then)
{
    // A reply that arrives after the page was deleted is dropped through the SafePointer.
    juce::Component::SafePointer<LibClass> safeThis (this);
    // A cancelled dialog calls back not at all, so nothing follows it.
    list->saveLibraryAs ([safeThis, then] (const juce::File& file, LibraryFile::WriteResult result) {
        if (safeThis != nullptr)
            safeThis->saveLibraryFinished (then, result, file);
    });
}

void LibClass::saveLibraryFinished (AfterSave then, const LibraryFile::WriteResult& result, const juce::File& file)
{
    updateButtons();

    // Only a failed write shows a notice. nothingToWrite ends silently, but like a failure it
    // stops the follow-up below.
    if (result == LibraryFile::WriteResult::failed)
        ask (Question::notice, FileMan::notSavedMessage (file.getFullPathName(), result.failure));

    // Replacing or clearing a library that did not reach its file would lose it.
    if (result != LibraryFile::WriteResult::written)
        return;

    if (then == AfterSave::replaceWithImport)
        list->applyImport (false);
    else if (then == AfterSave::clearLibrary)
        list->clearLibrary();
    updateButtons();
}

//==============================================================================
void LibClass::textMsgAccepted (int dialogId, int kind)
{
    const auto q = questionOf (dialogId, kind);
    // An answer to a question this page never asks is ignored, and the overlay stays open.
    if (! q)
        return;

    // Add reads the typed name and category and adds the program before closing. It returns early
    // because addCurrentNamed updates the buttons itself.
    if (*q == Question::add)
    {
        addCurrentNamed (question->getText(), question->getCategory());
        closeQuestion();
        return;
    }

    closeQuestion();
    switch (*q)
    {
        // Yes to append keeps the library and puts the import after it.
        case Question::append: list->applyImport (true); break;
        // Yes to saving runs Save as first; the replace or clear waits for saveLibraryFinished and
        // a written file.
        case Question::saveThenReplace: saveLibraryAs (AfterSave::replaceWithImport); break;
        case Question::saveThenClear: saveLibraryAs (AfterSave::clearLibrary); break;
        case Question::remove: list->deleteSelected(); break;
        case Question::rename: applyRename(); break;
        case Question::add:
        case Question::notice: break;
    }
    updateButtons();
}

void LibClass::textMsgDeclined (int dialogId, int kind)
{
    const auto q = questionOf (dialogId, kind);
    closeQuestion();

    // No to append does not drop the import: it asks whether to save before replacing. No to
    // saving replaces or clears without saving. The notice's OK sits in the decline slot (1200),
    // so here it only closes the overlay.
    if (q == Question::append)
        ask (Question::saveThenReplace);
    else if (q == Question::saveThenReplace)
        list->applyImport (false);
    else if (q == Question::saveThenClear)
        list->clearLibrary();
    updateButtons();
}

void LibClass::textMsgCancelled (int, int)
{
    // Cancelling leaves the library and the import buffer as they are.
    closeQuestion();
}

//==============================================================================
void LibClass::renameSelected()
{
    // Needs at least one row and a selected program. The overlay opens holding the program's
    // current name and category for editing.
    if (list->getRowCount() == 0 || ! hasSelectedProgram())
        return;

    const auto& library = list->getModel().getLibrary();
    const int index = list->getSelectedLibraryIndex();
    const auto name = library.getProgramName (index);
    ask (Question::rename, "Rename " + name + ":", name, library.getCategory (index));
}

void LibClass::applyRename()
{
    // An empty name leaves the program unchanged.
    if (question == nullptr || ! hasSelectedProgram())
        return;

    const auto text = question->getText();
    if (text.isEmpty())
        return;

    list->renameProgram (list->getSelectedLibraryIndex(), text, question->getCategory());

    // Re-selects the current filter category so that the rows follow the program's new name and
    // category.
    categorySelected (list->getFilterCategory());
    list->repaint();
}

void LibClass::deleteSelected()
{
    // Only asks here; the program is deleted when the answer comes back to textMsgAccepted.
    if (list->getRowCount() == 0 || ! hasSelectedProgram())
        return;

    ask (Question::remove, "Delete " + list->getModel().getLibrary().getProgramName (list->getSelectedLibraryIndex()) + " ?");
}

juce::String LibClass::currentProgramName() const
{
    return processor.getHostBank().getEditBufferName().trimEnd();
}

void LibClass::addCurrentProgram()
{
    const auto image = processor.getHub().getEditBufferImage();
    // A duplicate is found by the program's bytes, not by its name. An exact copy already in the
    // library gets a notice instead of the name question.
    if (list->getModel().getLibrary().findProgram (image.data()))
    {
        ask (Question::notice, currentProgramName() + " Program already exists in the library.");
        return;
    }

    // Unsigned: a byte of 128 or more is a category the box shows empty, not a hidden box.
    const int category = image[ProgramImage::kCategoryOffset];
    // An empty message lets the row's prompt show. The field starts with the current name, and the
    // box starts with the image's category.
    ask (Question::add, {}, currentProgramName(), category);
}

void LibClass::addCurrentNamed (const juce::String& name, int category)
{
    // The chosen category goes into a fresh copy of the edit buffer, so the stored program can
    // differ from the edit buffer in that byte.
    auto image = processor.getHub().getEditBufferImage();
    // The conversion keeps the low eight bits: -1 would be stored as 255.
    image[ProgramImage::kCategoryOffset] = (juce::uint8) category;

    // An empty name is stored as the placeholder name.
    list->addProgram (name.isEmpty() ? juce::String (kNoName) : name, juce::MemoryBlock (image.data(), image.size()));
    updateButtons();
}
