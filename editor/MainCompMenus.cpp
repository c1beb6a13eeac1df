/*
 * Builds and answers the editor's popup menus: edit, file, send, MIDI channel, program select,
 * category, per-program, bank presets, bank files and bank transfers. Each menu has a build
 * function that fills a juce::PopupMenu with ids from its own enum. A show function anchors it to
 * a button, the channel label or the mouse, and a handle function acts on the chosen id. showMenu
 * opens every menu asynchronously, so the handler runs after the menu closes and only while
 * MainComp still exists. Bank, program and transfer ids are offsets from a first id; isIdIn tests
 * them and subtraction turns them back into indexes.
 */
#include "editor/MainComp.h"

#include "core/VellixAudioProcessor.h"
#include "core/storage/SettingsFile.h"
#include "editor/ProgramCategoryNames.h"

namespace
{
constexpr int kNumChannels = 16;
constexpr int kNumBanks = MidiCntrState::kNumHardwareBanks;
constexpr int kNumPrograms = Bank_Program::kNumPrograms;

// Item ids, menu by menu.
enum EditMenuId : int { kEditCopy = 1, kEditPaste = 2 };
enum FileMenuId : int { kFileLoadProgram = 1, kFileSaveProgram = 2, kFileAbout = 3 };
enum SendMenuId : int { kSendCurrent = 1, kSendHostProgram = 2 };
// Program items start at 1000 and bank items at 100000, so id 1003 selects program 3 and id 100002
// selects bank 2.
enum ProgramSelectId : int { kSelectFirstProgram = 1000, kSelectFirstBank = 100000 };
enum ProgramMenuId : int { kProgramCopy = 1, kProgramPaste = 2, kProgramSave = 3, kProgramLoad = 4 };
// Factory items run upward from 100, just after kBankInitialise, so id 101 loads factory bank 1.
enum BankMenuId : int { kBankInitialise = 99, kBankFirstFactory = 100 };
enum BankFileMenuId : int { kBankFirstLoad = 100, kBankFirstSave = 200 };
// Receive ids run from 1 and transmit ids from 100, with 200 and 300 for all banks. The
// single-bank ranges stay apart only while kNumBanks is at most 99.
enum BankTransferMenuId : int
{
    kFirstReceive = 1,
    kReceiveAll = 200,
    kFirstTransmit = 100,
    kTransmitAll = 300
};

// File dialog modes.
constexpr int kLoadProgramMode = 1, kLoadBankMode = 3, kSaveProgramMode = 101, kSaveBankMode = 103;

juce::String bankLetter (int bank)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + bank));
}

juce::String nameOf (const ProgramImage::Block& image)
{
    return ProgramImage::readName (ProgramImage::toArray (image), ProgramImage::kNameOffset);
}

bool isIdIn (int id, int first, int count)
{
    // The range is half-open: with first 100 and count 4, ids 100 to 103 pass and 104 fails.
    return id >= first && id < first + count;
}

juce::PopupMenu::Options attachedTo (juce::Component* target)
{
    return juce::PopupMenu::Options().withTargetComponent (target);
}
} // namespace

void MainComp::showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& where, std::function<void (MainComp&, int)> handler)
{
    // Every menu takes the editor's look and feel.
    menu.setLookAndFeel (look.get());

    juce::Component::SafePointer<MainComp> safeThis (this);
    // JUCE passes 0 when the menu is dismissed. No handler here acts on 0, since every id the
    // handlers check is 1 or more.
    menu.showMenuAsync (where, [safeThis, handler] (int itemId) {
        if (safeThis != nullptr)
            handler (*safeThis, itemId);
    });
}

//==============================================================================
juce::PopupMenu MainComp::buildEditMenu()
{
    juce::PopupMenu menu;
    menu.addItem (kEditCopy, "Copy Program: " + nameOf (hub.getEditBufferImage()));
    menu.addItem (kEditPaste, "Paste " + getClipboardName());
    return menu;
}

void MainComp::showEditMenu()
{
    showMenu (buildEditMenu(), attachedTo (appBar->findButton (AppBar::kEdit)), &MainComp::handleEditMenu);
}

void MainComp::handleEditMenu (int itemId)
{
    if (itemId == kEditCopy)
        copyProgram (false, 0, 0);
    else if (itemId == kEditPaste)
        pasteProgram (false, 0, 0);
}

juce::PopupMenu MainComp::buildFileMenu()
{
    juce::PopupMenu menu;
    menu.addItem (kFileLoadProgram, "Load Single Program");
    menu.addItem (kFileSaveProgram, "Save " + nameOf (hub.getEditBufferImage()));
    menu.addSeparator();
    menu.addItem (kFileAbout, "About");
    return menu;
}

void MainComp::showFileMenu()
{
    showMenu (buildFileMenu(), attachedTo (appBar->findButton (AppBar::kFile)), &MainComp::handleFileMenu);
}

void MainComp::handleFileMenu (int itemId)
{
    // Whatever was chosen, the host's program index names a program from now on.
    if (hub.getCurrentHostProgram() < 0)
        hub.setCurrentHostProgram (0);

    if (itemId == kFileLoadProgram)
        fileDialog ('b', kLoadProgramMode, {}, [this] (const juce::String& path) { return loadProgramFile (path, false, 0, 0); });
    else if (itemId == kFileSaveProgram)
        fileDialog ('c', kSaveProgramMode, nameOf (hub.getEditBufferImage()),
                    [this] (const juce::String& path) { return saveProgramFile (path, false, 0, 0); });
    else if (itemId == kFileAbout && ! writePageShown)
        showAbout (getAboutPanel() == nullptr, 0);
}

juce::PopupMenu MainComp::buildSendMenu()
{
    // A negative host program index is set to 0 first, so the FX Bank item can name a program.
    if (hub.getCurrentHostProgram() < 0)
        hub.setCurrentHostProgram (0);

    juce::PopupMenu menu;
    menu.addItem (kSendCurrent, "Current Preset: " + nameOf (hub.getEditBufferImage()));
    menu.addItem (kSendHostProgram, "FX Bank Preset: " + processor.getHostBank().getProgramName (hub.getCurrentHostProgram()));
    return menu;
}

void MainComp::showSendMenu()
{
    showMenu (buildSendMenu(), attachedTo (appBar->findButton (AppBar::kSend)), &MainComp::handleSendMenu);
}

void MainComp::handleSendMenu (int itemId)
{
    if (itemId == kSendCurrent)
        refreshFromCurrentProgram();
    else if (itemId == kSendHostProgram)
        hub.recallHostProgram();
    else
        return;

    // Both items end with the edit buffer being sent, after either storing the current preset
    // again or recalling the host program.
    hub.sendEditBuffer();
}

//==============================================================================
juce::PopupMenu MainComp::buildChannelMenu()
{
    juce::PopupMenu menu;
    for (int channel = 1; channel <= kNumChannels; ++channel)
        menu.addItem (channel, "Channel " + juce::String (channel));
    return menu;
}

void MainComp::showChannelMenu()
{
    showMenu (buildChannelMenu(), attachedTo (&appBar->getChannelLabel()), &MainComp::handleChannelMenu);
}

void MainComp::handleChannelMenu (int itemId)
{
    if (itemId < 1 || itemId > kNumChannels)
        return;

    hub.setMidiChannel (itemId);

    auto& settings = hub.getSettings();
    // Pads the settings list with "0" until the channel slot exists: with 2 entries and slot 4,
    // three entries are added before the set.
    while (settings.size() <= kSlotMidiChannel)
        settings.add ("0");
    settings.set (kSlotMidiChannel, juce::String (itemId));

    appBar->getChannelLabel().setLabelText ("Chan: " + juce::String (itemId));
}

//==============================================================================
juce::PopupMenu MainComp::buildProgramSelectMenu()
{
    // The current bank is ticked, and only its program names are listed.
    const int current = hub.getCurrentHardwareBank();

    juce::PopupMenu menu;
    for (int bank = 0; bank < kNumBanks; ++bank)
        menu.addItem (kSelectFirstBank + bank, hub.getBank (bank)->getBankName(), true, bank == current);
    menu.addSeparator();

    // The names come from a copy of the bank; if no copy is returned, the menu lists banks only.
    if (const auto names = hub.copyBank (current))
        for (int program = 0; program < kNumPrograms; ++program)
            menu.addItem (kSelectFirstProgram + program, names->getProgramName (program));

    return menu;
}

void MainComp::showProgramSelectMenu()
{
    showMenu (buildProgramSelectMenu(), EditorLook::menuAtMouse (*programDisplay), &MainComp::handleProgramSelectMenu);
}

void MainComp::handleProgramSelectMenu (int itemId)
{
    // Choosing a bank keeps the program number, and choosing a program keeps the bank: from B:5,
    // picking bank A selects A:5.
    int bank = hub.getCurrentHardwareBank(), program = hub.getCurrentHardwareProgram();

    if (isIdIn (itemId, kSelectFirstBank, kNumBanks))
        bank = itemId - kSelectFirstBank;
    else if (isIdIn (itemId, kSelectFirstProgram, kNumPrograms))
        program = itemId - kSelectFirstProgram;
    else
        return;

    hub.takeInBankDataFile();
    hub.selectProgram (bank, program, true, true);
}

void MainComp::showCategoryChooser()
{
    juce::Component::SafePointer<MainComp> safeThis (this);
    showCategoryMenu (*programDisplay, *look, [safeThis] (int category) {
        if (safeThis != nullptr)
            safeThis->handleCategoryChoice (category);
    });
}

void MainComp::handleCategoryChoice (int category)
{
    // Category indexes outside 0 to kNumProgramCategories - 1 are dropped.
    if (! juce::isPositiveAndBelow (category, kNumProgramCategories))
        return;

    processor.changeProgramParameter (ProgramImage::kCategoryOffset, category, true, true);
    // The display shows the byte read back from the edit buffer, not the category that was chosen.
    const int stored = hub.getEditBufferByte (ProgramImage::kCategoryOffset);
    programDisplay->setCategory (stored, getCategoryName (stored));
}

//==============================================================================
juce::PopupMenu MainComp::buildProgramMenu (int bank, int program)
{
    juce::PopupMenu menu;
    const auto image = hub.getProgramImage (bank, program);
    // A slot with no image gives an empty menu; showProgramMenu does not open a menu in that case.
    if (! image)
        return menu;

    menu.addItem (kProgramCopy, "Copy Program: " + nameOf (*image));
    menu.addItem (kProgramPaste, "Paste " + getClipboardName());
    menu.addSeparator();
    menu.addItem (kProgramSave, "Save " + nameOf (*image));
    menu.addItem (kProgramLoad, "Load Program ");
    return menu;
}

void MainComp::showProgramMenu (int bank, int program)
{
    // Bank and program are captured in the handler, so the slot that was clicked is the one acted
    // on even if the grid's selection moves while the menu is open.
    if (hub.getProgramImage (bank, program))
        showMenu (buildProgramMenu (bank, program), EditorLook::menuAtMouse (bankPage->getGrid()),
                  [bank, program] (MainComp& m, int id) { m.handleProgramMenu (bank, program, id); });
}

void MainComp::handleProgramMenu (int bank, int program, int itemId)
{
    // The image is read again when an item is chosen; if the slot gives no image, the choice is
    // dropped.
    const auto image = hub.getProgramImage (bank, program);
    if (! image)
        return;

    if (itemId == kProgramCopy)
        copyProgram (true, bank, program);
    else if (itemId == kProgramPaste)
        pasteProgram (true, bank, program);
    else if (itemId == kProgramSave)
        fileDialog ('c', kSaveProgramMode, nameOf (*image),
                    [this, bank, program] (const juce::String& path) { return saveProgramFile (path, true, bank, program); });
    else if (itemId == kProgramLoad)
        fileDialog ('b', kLoadProgramMode, {},
                    [this, bank, program] (const juce::String& path) { return loadProgramFile (path, true, bank, program); });
}

juce::PopupMenu MainComp::buildBankMenu()
{
    juce::PopupMenu factory;
    for (int k = 0; k < kNumBanks; ++k)
        factory.addItem (kBankFirstFactory + k, "Bank " + bankLetter (k));

    juce::PopupMenu menu;
    menu.addSubMenu ("Factory Presets ", factory);
    menu.addSeparator();
    menu.addItem (kBankInitialise, "Initialize Program Bank " + bankLetter (hub.getCurrentHardwareBank()));
    return menu;
}

void MainComp::showBankMenu (juce::Component& button)
{
    showMenu (buildBankMenu(), attachedTo (&button), &MainComp::handleBankMenu);
}

void MainComp::handleBankMenu (int itemId)
{
    // Into the bank shown, so any factory bank can fill any bank.
    const int bank = hub.getCurrentHardwareBank();

    if (itemId == kBankInitialise)
        hub.changeBank (bank, [] (Bank_Program& b) { b.initialiseBank(); });
    else if (isIdIn (itemId, kBankFirstFactory, kNumBanks))
        hub.changeBank (bank, [itemId] (Bank_Program& b) { b.loadFactoryBank (itemId - kBankFirstFactory); });
}

juce::PopupMenu MainComp::buildBankFileMenu()
{
    juce::PopupMenu menu;
    for (int k = 0; k < kNumBanks; ++k)
        menu.addItem (kBankFirstLoad + k, "Load Program Bank To Bank " + bankLetter (k));
    menu.addSeparator();
    for (int k = 0; k < kNumBanks; ++k)
        menu.addItem (kBankFirstSave + k, "Save Program Bank " + bankLetter (k));
    return menu;
}

void MainComp::showBankFileMenu (juce::Component& button)
{
    showMenu (buildBankFileMenu(), attachedTo (&button), &MainComp::handleBankFileMenu);
}

void MainComp::handleBankFileMenu (int itemId)
{
    // Load and save ids are offsets from 100 and 200: id 202 saves bank C.
    if (isIdIn (itemId, kBankFirstLoad, kNumBanks))
    {
        const int bank = itemId - kBankFirstLoad;
        fileDialog ('b', kLoadBankMode, {}, [this, bank] (const juce::String& path) { return loadBankFile (path, bank); });
    }
    else if (isIdIn (itemId, kBankFirstSave, kNumBanks))
    {
        const int bank = itemId - kBankFirstSave;
        // The save dialog offers the bank's name.
        fileDialog ('c', kSaveBankMode, hub.getBank (bank)->getBankName(),
                    [this, bank] (const juce::String& path) { return saveBankFile (path, bank); });
    }
}

juce::PopupMenu MainComp::buildBankTransferMenu()
{
    juce::PopupMenu receive, transmit;
    for (int k = 0; k < kNumBanks; ++k)
    {
        receive.addItem (kFirstReceive + k, "Bank " + bankLetter (k));
        transmit.addItem (kFirstTransmit + k, "Bank " + bankLetter (k));
    }

    juce::PopupMenu menu;
    menu.addSubMenu ("Receive Program Bank ", receive);
    menu.addItem (kReceiveAll, "Receive All Banks");
    menu.addSeparator();
    menu.addSubMenu ("Transmit Program Bank ", transmit);
    menu.addItem (kTransmitAll, "Transmit All Banks");
    return menu;
}

void MainComp::showBankTransferMenu (juce::Component& button)
{
    showMenu (buildBankTransferMenu(), attachedTo (&button), &MainComp::handleBankTransferMenu);
}

void MainComp::handleBankTransferMenu (int itemId)
{
    // Single-bank items carry the bank index, and all-bank items start at bank 0: id 3 receives
    // bank C.
    if (isIdIn (itemId, kFirstReceive, kNumBanks))
        startTransfer (MidiCntrState::kReceiveOneBank, itemId - kFirstReceive);
    else if (itemId == kReceiveAll)
        startTransfer (MidiCntrState::kReceiveAllBanks, 0);
    else if (isIdIn (itemId, kFirstTransmit, kNumBanks))
        startTransfer (MidiCntrState::kTransmitOneBank, itemId - kFirstTransmit);
    else if (itemId == kTransmitAll)
        startTransfer (MidiCntrState::kTransmitAllBanks, 0);
}
