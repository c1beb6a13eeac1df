/*
 * Carries out the app bar's commands and routes change messages from child components to the
 * handler that owns them. Button clicks arrive through kwsButtonClicked or kwsButtonChanged.
 * Change broadcasts pass through a chain of handlers in changeListenerCallback, each returning
 * true when the source is its own. The clipboard holds one program copied from a bank slot or the
 * edit buffer, and clipboardValid says whether it holds one. File loads and saves go through
 * fileMan and report failures on the app bar, while a bank transfer pairs a progress overlay with
 * the hub's transfer and is ended through endTransfer.
 */
#include "editor/MainComp.h"

#include "core/VellixAudioProcessor.h"
#include "core/midi/MophoSysEx.h"
#include "core/storage/SettingsFile.h"
#include "editor/ProgramCategoryNames.h"

void MainComp::kwsButtonClicked (int buttonId)
{
    switch (buttonId)
    {
        case AppBar::kRecv:
            hub.sendDumpRequest (MophoSysEx::kRequestEditBuffer, 0, 0);
            break;

        case AppBar::kMidi:
            // Toggles the MIDI setup page, showing it when none exists; the click is ignored while
            // the write page is open.
            if (! writePageShown)
                showMidiSetup (midiSetup == nullptr);
            break;

        case AppBar::kProgramView:
        case AppBar::kSequencerView:
            setViewMode (buttonId);
            break;

        case AppBar::kEdit:
            showEditMenu();
            break;

        case AppBar::kFile:
            showFileMenu();
            break;

        case AppBar::kSend:
            showSendMenu();
            break;

        case AppBar::kBank:
            switchPage (kBankPageSwitch, ! bankPageShown);
            break;

        case AppBar::kWrite:
            // WRITE opens the page when none exists and closes it otherwise.
            switchPage (kWritePageSwitch, writePage == nullptr);
            break;

        default:
            break;
    }
}

void MainComp::kwsButtonChanged (KwsBut* sender)
{
    // Cancel ends the transfer only while the hub still has one running; otherwise the click falls
    // through to the other handlers.
    if (transferOverlay != nullptr && sender == &transferOverlay->getCancelButton() && hub.isTransferBusy())
        endTransfer();
    else if (handleBankAndWriteButton (sender))
        return;
    else if (sender == &editorPanel->getSequencerButton() || sender == &seqPanel->getProgramButton())
        kwsButtonClicked (sender->getId());
}

void MainComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &appBar->getToolButton())
        openLibraryWindow();
    else if (source == &appBar->getChannelLabel())
    {
        showChannelMenu();
    }
    else if (source == programDisplay.get())
    {
        if (programDisplay->getClickZone() == LCD_Comp::kZoneNumber)
            showProgramSelectMenu();
        else if (programDisplay->getClickZone() == LCD_Comp::kZoneCategory)
            showCategoryChooser();
    }
    else if (source == keyboardDrawer.get())
    {
        // Toggled off and on so the drawer is raised again above siblings that are also always on
        // top.
        keyboardDrawer->setAlwaysOnTop (false);
        keyboardDrawer->setAlwaysOnTop (true);
    }
    else if (! handleOverlayChange (source) && ! handleBankPageChange (source) && ! handleSectionEditorChange (source)
             && ! handleSequencerChange (source))
        handleMidiSetupChange (source);
}

void MainComp::setViewMode (int mode)
{
    // The track editor is left on every view change, including a change to the view already shown.
    leaveTrackEditor();
    viewMode = mode;
    layoutChildren();
}

//==============================================================================
juce::String MainComp::getClipboardName() const
{
    return clipboardValid ? clipboard->getName() : juce::String();
}

namespace
{
// The program a command works on: a bank slot, or the edit buffer.
std::optional<ProgramImage::Block> programOf (MidiCntrState& hub, bool fromBank, int bank, int program)
{
    // With fromBank false, bank and program are ignored; callers treat an empty result as nothing
    // to act on.
    return fromBank ? hub.getProgramImage (bank, program) : hub.getEditBufferImage();
}
} // namespace

void MainComp::copyProgram (bool fromBank, int bank, int program)
{
    const auto image = programOf (hub, fromBank, bank, program);
    // When there is no program, the old clipboard and its valid flag stay as they were.
    if (! image)
        return;

    clipboard = std::make_unique<DSI_Program>();
    clipboard->setProgram (ProgramImage::toArray (*image));
    clipboardValid = true;
    // The edit buffer is then stored again through storeProgram with the bank flag off, as the
    // Send menu's current-preset item also does.
    refreshFromCurrentProgram();
}

void MainComp::pasteProgram (bool toBank, int bank, int program)
{
    if (clipboardValid)
        hub.storeProgram (toBank, bank, program, clipboard->getProgramBlock());
}

void MainComp::refreshFromCurrentProgram()
{
    hub.storeProgram (false, 0, 0, hub.getEditBufferImage());
}

//==============================================================================
bool MainComp::loadProgramFile (const juce::String& path, bool toBank, int bank, int program)
{
    if (! fileMan.loadSingleProgramFile (path))
    {
        appBar->showNotice (FileMan::notLoadedMessage (path, FileMan::kProgramFileKind));
        return false;
    }

    hub.storeProgram (toBank, bank, program, fileMan.getCurrentProgram().getProgramBlock());
    return true;
}

bool MainComp::loadBankFile (const juce::String& path, int bank)
{
    // This check comes before the file is read, so a bank that does not exist fails without any
    // notice on the app bar.
    if (hub.getBank (bank) == nullptr)
        return false;

    if (! fileMan.loadProgramDumpFile (path))
    {
        appBar->showNotice (FileMan::notLoadedMessage (path, FileMan::kProgramBankFileKind));
        return false;
    }

    const auto& dumps = fileMan.getCurrentProgram().getProgramBytes();
    // The dumps are copied into a MemoryBlock, which is handed to loadProgramDumps inside
    // changeBank.
    const juce::MemoryBlock block (dumps.begin(), (size_t) dumps.size());
    hub.changeBank (bank, [&block] (Bank_Program& b) { b.loadProgramDumps (block); });
    return true;
}

bool MainComp::saveProgramFile (const juce::String& path, bool fromBank, int bank, int program)
{
    const auto image = programOf (hub, fromBank, bank, program);
    // The program is saved as an edit-buffer dump whether it came from a bank slot or the edit
    // buffer; an empty optional returns false with no notice.
    return image && saveOrSayWhy (path, ProgramImage::buildEditBufferDump (*image));
}

bool MainComp::saveBankFile (const juce::String& path, int bank)
{
    // The bank as it stands now, whatever arrives while its dumps are built.
    const auto copy = hub.copyBank (bank);
    return copy != nullptr && saveOrSayWhy (path, copy->buildProgramDumps (bank));
}

bool MainComp::saveOrSayWhy (const juce::String& path, const ByteArray& bytes)
{
    // What was to be saved stays in the editor and the banks either way.
    if (fileMan.saveFile (path, bytes))
        return true;

    appBar->showNotice (FileMan::notSavedMessage (path, fileMan.getSaveFailure()));
    return false;
}

void MainComp::fileDialog (char kind, int mode, const juce::String& name, std::function<bool (const juce::String&)> act)
{
    juce::Component::SafePointer<MainComp> safeThis (this);
    // The name is trimmed before it is offered. act runs only when the dialog is confirmed and
    // MainComp still exists, and its result is ignored.
    fileMan.browseForFile (kind, mode, name.trim(), [safeThis, act] (bool confirmed) {
        if (safeThis != nullptr && confirmed)
            act (safeThis->fileMan.getChosenPath());
    });
}

//==============================================================================
void MainComp::startTransfer (int operation, int startBank)
{
    // Only one transfer runs at a time: a second start while the overlay exists does nothing, and
    // the hub is not started either.
    if (transferOverlay != nullptr)
        return;

    transferOverlay = std::make_unique<ProgBar> (getWidth(), getWidth(), getHeight());
    addAndMakeVisible (*transferOverlay);
    transferOverlay->setAlwaysOnTop (true);
    transferOverlay->getCancelButton().addChangeListener (this);
    // The overlay enters modal state without taking keyboard focus.
    transferOverlay->enterModalState (false);

    hub.startTransfer (operation, startBank);
}

void MainComp::endTransfer()
{
    // The hub's transfer ends even when no overlay is showing.
    hub.endTransfer();

    if (transferOverlay == nullptr)
        return;

    // CANCEL may be what called: the overlay, and the button with it, is
    // deleted once the button's own call has returned.
    transferOverlay->close();
    closedOverlay = std::move (transferOverlay);

    juce::Component::SafePointer<MainComp> safeThis (this);
    juce::MessageManager::callAsync ([safeThis] {
        if (safeThis != nullptr)
            safeThis->closedOverlay.reset();
    });
}
