/*
 * Turns the hub's queued UI events into updates of the app bar, the program display, the MIDI
 * setup page and the transfer overlay. The hub's callbacks only set eventsWaiting.
 * handleAsyncUpdate takes all queued codes at once and hands each in turn to handleUiEvent, which
 * switches on the code's type and reads its position and value fields. Events that touch a page or
 * overlay do nothing when that page or overlay is not open.
 */
#include "editor/MainComp.h"

#include "core/storage/SharedStore.h"
#include "editor/ProgramCategoryNames.h"

void MainComp::midiCntrStateChanged (MidiCntrState*)
{
    eventsWaiting = true;
}

void MainComp::stateCommandPosted()
{
    eventsWaiting = true;
}

void MainComp::handleAsyncUpdate()
{
    // Events are handled in the order takeEvents returns them.
    for (const auto code : hub.takeEvents())
        handleUiEvent (code);
}

void MainComp::handleUiEvent (juce::int64 code)
{
    switch (UiEventCode::type (code))
    {
        case kUiProgramByteChanged:
            // Only the low byte of each field names a position and a value.
            showProgramByte (UiEventCode::position (code) & 0xFF, UiEventCode::value (code) & 0xFF);
            break;

        case kUiHostProgramSelected:
            followCurrentPreset();
            break;

        case kUiEditBufferReplaced:
            refreshAll();
            break;

        case kUiSynthOnLine:
            appBar->getStatusLabel().setLabelText (kOnLineText);
            if (midiSetup != nullptr)
            {
                midiSetup->getStatusLabel().setLabelText (kOnLineText);
                if (auto* panel = midiSetup->getGlobalPanel())
                    panel->repaint();
            }
            break;

        case kUiGlobalReceived:
            if (midiSetup != nullptr)
                if (auto* panel = midiSetup->getGlobalPanel())
                    panel->repaintRow (UiEventCode::value (code) & 0x7F);
            break;

        case kUiSynthOffLine:
            appBar->getStatusLabel().setLabelText (kOffLineText);
            if (midiSetup != nullptr)
                midiSetup->getStatusLabel().setLabelText (kOffLineText);
            break;

        case kUiController:
        case kUiPitchBend:
            followWheels (code);
            break;

        case kUiTransferProgress:
            if (transferOverlay != nullptr)
            {
                const int bank = UiEventCode::position (code) & 0xFF, program = UiEventCode::value (code) & 0xFF;
                // The overlay's progress is the program number, with text such as B:5 for bank 1,
                // program 4.
                transferOverlay->setProgress (program, programText (bank, program));
            }
            break;

        case kUiTransferStopped:
            if (transferOverlay != nullptr)
                transferOverlay->showStopped (programText (UiEventCode::position (code) & 0xFF, UiEventCode::value (code) & 0xFF));
            break;

        case kUiHostSysExRefused:
            showRefusedHostSysEx();
            break;

        case kUiPortMissing:
            showPortsState (MidiCntrState::PortsState::missing);
            break;

        case kUiPortOpening:
            showPortsState (MidiCntrState::PortsState::opening);
            break;

        case kUiPortBack:
            showPortsState (MidiCntrState::PortsState::open);
            break;

        case kUiTransferLost:
            if (transferOverlay != nullptr)
            {
                // value minus one is a running index over all banks. With N programs per bank, a
                // value of N + 1 gives index N, which is bank 1, program 0, shown as B:1. A value
                // of zero gives an empty text.
                const int done = UiEventCode::value (code) - 1;
                transferOverlay->showPortLost (done < 0 ? juce::String() : programText (done / Bank_Program::kNumPrograms, done % Bank_Program::kNumPrograms));
            }
            break;

        case kUiSaveFailed:
            showSaveFailure (UiEventCode::value (code));
            break;

        case kUiBankContentsChanged:
            followBankContents();
            break;

        case kUiBankTransferFinished:
            // A finished transfer closes the overlay only if it is still open; endTransfer also
            // ends the hub's transfer.
            if (transferOverlay != nullptr)
                endTransfer();
            break;

        default:
            // The other events reach pages that are not built yet.
            break;
    }
}

juce::String MainComp::programText (int bank, int program)
{
    // Builds a bank letter counted from A and a program number counted from one: bank 2, program 0
    // gives C:1.
    return juce::String::charToString ((juce::juce_wchar) ('A' + bank)) + ":" + juce::String (program + 1);
}

void MainComp::showRefusedHostSysEx()
{
    // takeRefusedHostSysEx gives the refused size, and a size of zero or less shows nothing.
    if (const int size = hub.takeRefusedHostSysEx(); size > 0)
        appBar->showNotice ("DAW SysEx of " + juce::String (size) + " bytes not sent");
}

void MainComp::showPortsState (MidiCntrState::PortsState state)
{
    // The port lamps follow every state change. The missing and opening notices name the ports,
    // and the open state clears the notice.
    followPortLamps();
    if (state == MidiCntrState::PortsState::missing)
        appBar->showNotice ("MIDI port missing: " + hub.getMissingPorts(), 0);
    else if (state == MidiCntrState::PortsState::opening)
        appBar->showNotice ("MIDI port opening: " + hub.getOpeningPorts(), 0);
    else
        appBar->hideNotice();
}

void MainComp::showSaveFailure (int file)
{
    static const char* const what[] = { "Banks not saved: ", "Settings not saved: ", "MIDI ports not saved: ",
                                        "Shared files not locked: " };
    // The message table must keep one entry per failure index up to kNoSharedLock; any other index
    // is ignored.
    static_assert (std::size (what) == MidiCntrState::kNoSharedLock + 1);
    if (file < 0 || file > MidiCntrState::kNoSharedLock)
        return;

    // The bar has room for the reason, not for the folder's path.
    if (const auto failure = hub.takeSaveFailure (file); failure.failed())
        appBar->showNotice (juce::String (what[file]) + SharedStore::reasonOf (failure));
}

void MainComp::refreshAll()
{
    // Redraws every editor area from the edit buffer and from the hardware's current bank and
    // program.
    ++refreshCount;
    editorPanel->refreshControls();
    sectionEditor->refreshShownControls();
    seqPanel->refreshFromProgram();

    const auto image = hub.getEditBufferImage();
    const int category = image[(size_t) ProgramImage::kCategoryOffset];
    programDisplay->setAll (hub.getCurrentHardwareBank(), hub.getCurrentHardwareProgram(), category,
                            ProgramImage::readName (ProgramImage::toArray (image), ProgramImage::kNameOffset),
                            getCategoryName (category));
    repaint();
}
