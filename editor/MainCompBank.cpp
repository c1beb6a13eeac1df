/*
 * Shows and hides the bank page and the write page over the editor, and carries out a write. The
 * bank page is built once and toggled by switchPage. The write page is built afresh each time it
 * opens and destroyed when it closes. Both pages report to MainComp as change listeners: button
 * clicks reach handleBankAndWriteButton and page codes reach handleBankPageChange. A write copies
 * the edit buffer, puts in the page's name and category, stores it in the chosen bank slot, sends
 * it as a dump and selects that slot.
 */
#include "editor/MainComp.h"

#include "editor/ProgramCategoryNames.h"

#include <algorithm>

namespace
{
// Where the program editor shows above the bank page, in design units.
constexpr float kEditorAboveBankHeight = 164.0f;
// Each page is laid out to end this many units above drawerTop().
constexpr int kBankPageBottomGap = 24, kWritePageBottomGap = 23;
} // namespace

void MainComp::createBankPage()
{
    bankPage = std::make_unique<BankComp> (hub);
    addChildComponent (*bankPage);
    bankPage->getOkButton().addChangeListener (this);
    bankPage->addChangeListener (this);
}

void MainComp::destroyBankPage()
{
    bankPage.reset();
}

void MainComp::switchPage (int which, bool show, int autoCloseMs)
{
    // The write page is handled first, and while it is shown every other switch is ignored,
    // including the rest of this call.
    if (which == kWritePageSwitch)
        showWritePage (show);
    if (writePageShown)
        return;

    if (which == kAboutSwitch)
    {
        showAbout (show, autoCloseMs);
    }
    else if (which == kMidiSetupSwitch)
    {
        showMidiSetup (show);
    }
    else if (which == kBankPageSwitch)
    {
        closeKeyboardDrawer();
        // Opening or closing the bank page from the sequencer view switches to program view first.
        if (viewMode == kSequencerView)
            setViewMode (kProgramView);

        bankPageShown = show;
        if (show)
        {
            bankPage->showFromModel();
            // Over the pages, but under whatever opens over it later.
            bankPage->setAlwaysOnTop (false);
            bankPage->setAlwaysOnTop (true);
        }
        else
        {
            // When hidden, the page is cut down to a small box under the app bar, because
            // layoutBankAndWritePages sizes it only while it is shown.
            bankPage->setBounds (0, AppBar::kHeight, 10, 10);
        }
        bankPage->setVisible (show);
        layoutChildren();
    }
}

void MainComp::showWritePage (bool show)
{
    closeKeyboardDrawer();
    setWritePageShown (show);

    if (! show)
    {
        writePage.reset();
        return;
    }

    // If the page is already open it is kept as it is, so its chosen slot and edited name survive
    // a second request to show it.
    if (writePage != nullptr)
        return;

    // The name and category come from the edit buffer's own bytes, and the destination starts at
    // the hardware's current bank and program.
    const auto image = hub.getEditBufferImage();
    const int bank = hub.getCurrentHardwareBank(), program = hub.getCurrentHardwareProgram();
    ProgramImage::NameBytes name {};
    std::copy_n (image.begin() + ProgramImage::kNameOffset, ProgramImage::kNameLength, name.begin());
    writePage = std::make_unique<WriteSnd> (hub, bank, program, name, image[(size_t) ProgramImage::kCategoryOffset]);
    addChildComponent (*writePage);
    // Over every page, the bank and MIDI setup pages among them.
    writePage->setAlwaysOnTop (true);
    writePage->addChangeListener (this);
    writePage->getWriteButton().addChangeListener (this);
    writePage->getCancelButton().addChangeListener (this);
    // The grid row is the destination program, so the slot that will be written is highlighted
    // from the start.
    writePage->getGrid().setSelectedRow (writePage->getDestinationProgram());
    writePage->layout (getWidth(), drawerTop() - kWritePageBottomGap);
    writePage->setVisible (true);
}

void MainComp::writeProgram()
{
    if (writePage == nullptr)
        return;

    const int bank = writePage->getDestinationBank(), program = writePage->getDestinationProgram();
    auto image = hub.getEditBufferImage();
    // The program's own name bytes unless the page renamed it: WRITE puts on
    // the synthesizer the name that Send would.
    const auto& name = writePage->getNameBytes();
    std::copy (name.begin(), name.end(), image.begin() + ProgramImage::kNameOffset);
    image[(size_t) ProgramImage::kCategoryOffset] = (juce::uint8) writePage->getCategory();

    // Stored here whatever becomes of the dump; the page says when it never left.
    hub.storeProgram (true, bank, program, image);
    // sent is false when the dump could not go out, and showWriteResult reports that; the store
    // above has happened in either case.
    const bool sent = hub.sendProgramDump (bank, program, image);
    // The slot written is the program in hand now, as on the synthesizer's own panel.
    hub.selectProgram (bank, program, false, false);

    writePage->getGrid().repaint();
    writePage->getDisplay().setAll (bank, program, writePage->getCategory(), writePage->getDisplay().getNameText(),
                                    getCategoryName (writePage->getCategory()));
    writePage->showWriteResult (sent);
}

void MainComp::handleBankPageCode (int code)
{
    auto& grid = bankPage->getGrid();

    switch (code)
    {
        case kBankPageProgramMenu: showProgramMenu (grid.getSelectedBank(), grid.getSelectedProgram()); break;
        case kBankPagePresets: showBankMenu (bankPage->getMenuButton (code)); break;
        case kBankPageFile: showBankFileMenu (bankPage->getMenuButton (code)); break;
        case kBankPageMidi: showBankTransferMenu (bankPage->getMenuButton (code)); break;
        case kBankPageUseLoadedData: hub.setUseLoadedData (! hub.isUseLoadedData()); break;
        default: break;
    }
}

bool MainComp::handleBankAndWriteButton (KwsBut* sender)
{
    if (sender == &bankPage->getOkButton())
    {
        // OK acts like the app bar's BANK button, which toggles the page shut because it is
        // showing.
        kwsButtonClicked (AppBar::kBank);
        return true;
    }

    if (writePage == nullptr)
        return false;

    if (sender == &writePage->getWriteButton())
    {
        writeProgram();
        return true;
    }

    if (sender == &writePage->getCancelButton())
    {
        showWritePage (false);
        return true;
    }

    return false;
}

bool MainComp::handleBankPageChange (juce::ChangeBroadcaster* source)
{
    if (source == bankPage.get())
    {
        handleBankPageCode (bankPage->getCode());
        return true;
    }

    // Changes from the write page are claimed without any action, so the later handlers in
    // changeListenerCallback never see them.
    return writePage != nullptr && source == writePage.get();
}

void MainComp::followBankContents()
{
    auto& grid = bankPage->getGrid();
    // The grid is refilled with its current list mode and parameter, so the view stays as the user
    // left it while the bank data changes.
    grid.fillList (grid.getListMode(), grid.getListParameter());
    if (writePage != nullptr)
        writePage->getGrid().repaint();
}

void MainComp::layoutBankAndWritePages()
{
    if (bankPage != nullptr && bankPageShown)
    {
        // In program view the editor panel shrinks to a fixed design height, scaled to the editor,
        // so it stays visible above the bank page.
        if (viewMode == kProgramView && editorPanel != nullptr)
            editorPanel->setBounds (0, AppBar::kHeight, getWidth(), EditorLook::scaled (kEditorAboveBankHeight, hub.getEditorScale()));
        bankPage->layout (getWidth(), drawerTop() - kBankPageBottomGap);
    }

    if (writePage != nullptr)
        writePage->layout (getWidth(), drawerTop() - kWritePageBottomGap);
}
