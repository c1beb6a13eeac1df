/*
 * Carries out the PRESET BANK page's commands. A button click either acts at once, opens a menu,
 * or opens a dialog; a menu choice opens a file browser whose chosen path goes to a save or load
 * handler, and failures come back as a notice over the page. Preset names, categories and program
 * blocks are read and written only under the hub's image lock, held for a copy. The question
 * overlay and the set-current dialog are each made on first use and then reused, while a new
 * FileMan replaces the old one on each browse.
 */
#include "windows/library/Plugin_Bank.h"

#include "core/VellixAudioProcessor.h"
#include "core/storage/FileMan.h"
#include "core/storage/SharedStore.h"

namespace
{
// The load menu offers the hub's banks 0 to 2 as item ids kLoadHardwareBankA to kLoadHardwareBankA
// + 2.
constexpr int kNumHardwareBanks = 3;
constexpr int kLoadFxPresetDialog = 11, kLoadFxBankDialog = 10, kLoadProgramBankDialog = 3;
constexpr int kSaveFxPresetDialog = 111, kSaveFxBankDialog = 110;
const char* const kBankFileDefaultName = "Mopho Preset Bank";
// Off the page, where the set-current dialog is put while hidden.
const juce::Rectangle<int> parkedBounds { -100, -100, 50, 50 };
} // namespace

juce::String Plugin_Bank::currentPresetName() const
{
    // The index is read before the lock is taken, so the lock covers only the name copy; trimEnd
    // drops the blanks names are padded with.
    const int current = processor.getCurrentProgram();
    const juce::SpinLock::ScopedLockType sl (processor.getHub().getImageLock());
    return processor.getHostBank().getProgramName (current).trimEnd();
}

void Plugin_Bank::libButtonClicked (LibBut*, int id)
{
    // Every branch falls through to updateButtons, so the buttons follow whatever the command
    // changed; Done only sets kCloseRequest and tells the change listeners.
    switch (id)
    {
        case kDoneId:
            changeCode = kCloseRequest;
            sendChangeMessage();
            break;
        case kRenameId: renameSelected(); break;
        case kApplyId:
            // Apply with no selected preset does nothing.
            if (hasSelectedPreset())
                processor.setCurrentProgram (list->getSelectedPreset());
            break;
        case kSaveId: showMenu (buildSaveMenu(), kSaveButton, &Plugin_Bank::handleSaveMenu); break;
        case kLoadId: showMenu (buildLoadMenu(), kLoadButton, &Plugin_Bank::handleLoadMenu); break;
        case kSetCurrentId: showSetCurrent(); break;
        default: break;
    }
    updateButtons();
}

//==============================================================================
juce::PopupMenu Plugin_Bank::buildSaveMenu() const
{
    juce::PopupMenu menu;
    // The item names the current preset as it is when the menu is built, not when it is chosen.
    menu.addItem (kSavePresetFile, "Save " + currentPresetName() + " Preset as");
    menu.addItem (kSaveBankFile, "Save Preset Bank as");
    return menu;
}

juce::PopupMenu Plugin_Bank::buildLoadMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (kLoadPresetFile, "Load Single Preset File");
    menu.addItem (kLoadBankFile, "Load Preset Bank File");
    menu.addSeparator();
    menu.addItem (kLoadProgramBankFile, "Load Program Bank From File");
    menu.addSeparator();
    // A bank the hub does not return gets no item, so its id cannot come back from the menu.
    for (int bank = 0; bank < kNumHardwareBanks; ++bank)
        if (auto* b = processor.getHub().getBank (bank))
            menu.addItem (kLoadHardwareBankA + bank, "Load From " + b->getBankName());
    return menu;
}

void Plugin_Bank::showMenu (const juce::PopupMenu& menu, int buttonIndex, void (Plugin_Bank::*handler) (int))
{
    // The menu is copied so the page's look and feel can be set on it. The SafePointer drops the
    // choice if the page was deleted while the menu was open, and a dismissed menu sends 0, which
    // both handlers ignore.
    auto shown = menu;
    shown.setLookAndFeel (&getLookAndFeel());
    juce::Component::SafePointer<Plugin_Bank> safeThis (this);
    shown.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (buttons[(size_t) buttonIndex].get()),
                         [safeThis, handler] (int itemId) {
                             if (safeThis != nullptr)
                                 (safeThis.getComponent()->*handler) (itemId);
                         });
}

void Plugin_Bank::browse (char kind, int mode, const juce::String& defaultName, std::function<void (const juce::String&)> chosen)
{
    // The callback reads the path through a reference to this FileMan, which fileMan keeps until
    // the next browse replaces it.
    fileMan = std::make_unique<FileMan>();
    auto& files = *fileMan;
    juce::Component::SafePointer<Plugin_Bank> safeThis (this);
    files.browseForFile (kind, mode, defaultName, [safeThis, &files, chosen] (bool confirmed) {
        // A cancelled dialog or an empty path calls nothing, and a deleted page is never reached,
        // which is why the chosen callbacks use safeThis unchecked.
        if (safeThis != nullptr && confirmed && files.getChosenPath().isNotEmpty())
            chosen (files.getChosenPath());
    });
}

void Plugin_Bank::handleSaveMenu (int itemId)
{
    juce::Component::SafePointer<Plugin_Bank> safeThis (this);
    if (itemId == kSavePresetFile)
        browse ('c', kSaveFxPresetDialog, currentPresetName(), [safeThis] (const juce::String& path) {
            safeThis->reportSave (safeThis->saveFxPreset (path), path);
        });
    else if (itemId == kSaveBankFile)
        browse ('c', kSaveFxBankDialog, kBankFileDefaultName, [safeThis] (const juce::String& path) {
            safeThis->reportSave (safeThis->saveFxBank (path), path);
        });
    updateButtons();
}

// A successful save shows nothing; a failed one shows the path and the reason taken from the
// result.
void Plugin_Bank::reportSave (const juce::Result& written, const juce::String& path)
{
    // A file that could not be written must not pass for saved.
    if (written.failed())
        tell (FileMan::notSavedMessage (path, SharedStore::reasonOf (written)));
    updateButtons();
}

juce::Result Plugin_Bank::saveFxPreset (const juce::String& path)
{
    return processor.saveProgramStateFile (path);
}

juce::Result Plugin_Bank::saveFxBank (const juce::String& path)
{
    return processor.saveBankStateFile (path);
}

void Plugin_Bank::loadFxPreset (const juce::String& path)
{
    // The page itself only repaints; on a refused file it shows the notice for the preset file
    // kind.
    if (! processor.loadProgramStateFile (path))
        tell (FileMan::notLoadedMessage (path, FileMan::kFxPresetFileKind));
    list->repaint();
}

void Plugin_Bank::loadFxBank (const juce::String& path)
{
    if (! processor.loadBankStateFile (path))
        tell (FileMan::notLoadedMessage (path, FileMan::kFxBankFileKind));
    list->repaint();
}

void Plugin_Bank::loadProgramBankFile (const juce::String& path)
{
    // False here means the file held no program dump, and the presets are left untouched.
    if (! list->loadProgramBankFileAt (path))
        tell (FileMan::notLoadedMessage (path, FileMan::kProgramBankFileKind));
    list->repaint();
    updateButtons();
}

void Plugin_Bank::importHardwareBank (int bank)
{
    // Up to a whole bank is offered; storeProgramsIntoPresets caps it at the host preset count and
    // fills presets from 0.
    if (auto* b = processor.getHub().getBank (bank))
        list->storeProgramsIntoPresets (*b, Bank_Program::kNumPrograms);
}

void Plugin_Bank::handleLoadMenu (int itemId)
{
    juce::Component::SafePointer<Plugin_Bank> safeThis (this);
    if (itemId == kLoadPresetFile)
        browse ('b', kLoadFxPresetDialog, {}, [safeThis] (const juce::String& path) { safeThis->loadFxPreset (path); });
    else if (itemId == kLoadBankFile)
        browse ('b', kLoadFxBankDialog, {}, [safeThis] (const juce::String& path) { safeThis->loadFxBank (path); });
    else if (itemId == kLoadProgramBankFile)
        browse ('b', kLoadProgramBankDialog, {}, [safeThis] (const juce::String& path) { safeThis->loadProgramBankFile (path); });
    else if (juce::isPositiveAndBelow (itemId - kLoadHardwareBankA, kNumHardwareBanks))
        importHardwareBank (itemId - kLoadHardwareBankA);

    list->repaint();
    updateButtons();
}

//==============================================================================
void Plugin_Bank::renameSelected()
{
    // Rename without a selected preset does nothing.
    if (! hasSelectedPreset())
        return;

    const int preset = list->getSelectedPreset();
    juce::String name;
    int category = 0;
    {
        // Name and category are copied under one lock hold; a negative category is shown as 0.
        const juce::SpinLock::ScopedLockType sl (processor.getHub().getImageLock());
        name = processor.getHostBank().getProgramName (preset);
        category = juce::jmax (0, processor.getHostBank().getCategory (preset));
    }

    showQuestion().getTextField().setVisible (true);
    // The untrimmed name fills the field while the title shows it trimmed; the preset index is the
    // last value, and textMsgAccepted uses kind as that index.
    question->setup ("Rename " + name.trimEnd() + ":", name, "CANCEL", "OK", "", category, kRenameDialogId, preset);
}

TextInputCont& Plugin_Bank::showQuestion()
{
    if (question == nullptr)
    {
        // Added hidden once; each call then covers the whole page and brings it to the front.
        question = std::make_unique<TextInputCont>();
        addChildComponent (*question);
        question->addListener (this);
    }

    question->setBounds (getLocalBounds());
    question->setVisible (true);
    question->toFront (false);
    return *question;
}

void Plugin_Bank::tell (const juce::String& message)
{
    // OK is the overlay's decline button, which only dismisses it.
    showQuestion().getTextField().setVisible (false);
    // The notice's id is kNoticeDialogId, so textMsgAccepted ignores it.
    question->setup (message, {}, "", "", "OK", -1, kNoticeDialogId, 0);
}

void Plugin_Bank::closeQuestion()
{
    if (question != nullptr)
        question->dismiss();
}

void Plugin_Bank::textMsgAccepted (int dialogId, int kind)
{
    // Only the rename dialog acts, and its kind must be a host preset index, so a stale or foreign
    // dialog changes nothing.
    if (dialogId != kRenameDialogId || ! juce::isPositiveAndBelow (kind, VellixAudioProcessor::kNumHostPrograms)
        || question == nullptr)
        return;

    closeQuestion();
    const auto text = question->getText();
    {
        const juce::SpinLock::ScopedLockType sl (processor.getHub().getImageLock());
        auto& bank = processor.getHostBank();
        // An empty text keeps the name, yet the category chosen still applies.
        if (text.isNotEmpty())
            bank.setProgramName (kind, text);
        bank.setCategory (kind, question->getCategory());
    }
    list->repaint();
    updateButtons();
}

void Plugin_Bank::textMsgDeclined (int, int)
{
    closeQuestion();
}

void Plugin_Bank::textMsgCancelled (int, int)
{
    closeQuestion();
}

//==============================================================================
void Plugin_Bank::showSetCurrent()
{
    // Made with the processor on first use and kept, hidden and parked, between uses.
    if (setCurrentDialog == nullptr)
    {
        setCurrentDialog = std::make_unique<TextSetCurCont> (processor);
        addChildComponent (*setCurrentDialog);
        setCurrentDialog->addListener (this);
    }

    setCurrentDialog->getNameField().setVisible (true);
    setCurrentDialog->setBounds (getLocalBounds());
    setCurrentDialog->setVisible (true);
    setCurrentDialog->toFront (false);
    // setup runs after the dialog is placed and shown.
    setCurrentDialog->setup();
}

void Plugin_Bank::setCurrentAccepted (int targetPreset)
{
    // An out-of-range target, or no dialog, changes nothing.
    if (setCurrentDialog == nullptr || ! juce::isPositiveAndBelow (targetPreset, VellixAudioProcessor::kNumHostPrograms))
        return;

    // The name is read before setCurrentCancelled hides and parks the dialog.
    const auto name = setCurrentDialog->getNameField().getText();
    setCurrentCancelled();

    {
        const juce::SpinLock::ScopedLockType sl (processor.getHub().getImageLock());
        auto& bank = processor.getHostBank();
        // Copying the edit buffer, renaming the copy and storing it into the target all happen in
        // one lock hold, so the audio thread sees the old program or the new one, never a mix.
        auto program = bank.getEditBufferBlock();
        // The edit buffer's name left as shown keeps its bytes; an empty one
        // becomes 16 blanks, as program names are padded.
        const auto codes = ProgramImage::renamed (program.data() + ProgramImage::kNameOffset, name);
        std::copy (codes.begin(), codes.end(), program.begin() + ProgramImage::kNameOffset);
        bank.setProgramBlock (targetPreset, program);
    }

    // The program change runs after the lock is released; selectRow does nothing if the row is
    // already selected.
    processor.setCurrentProgram (targetPreset);
    list->selectRow (targetPreset);
    list->repaint();
    updateButtons();
}

void Plugin_Bank::setCurrentCancelled()
{
    if (setCurrentDialog == nullptr)
        return;

    setCurrentDialog->setVisible (false);
    setCurrentDialog->setBounds (parkedBounds);
}
