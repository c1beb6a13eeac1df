/*
 * Routes MIDI from the device. Channel messages become queued controller changes and UI events,
 * and notes are time-stamped into the device input buffer for the host. Controllers in the NRPN
 * number-then-data sequence assemble into program parameters or globals, and anything else goes to
 * SysEx assembly. With vst2Form set, a separate path runs instead: when synthToHostThru is on it
 * hands most non-SysEx messages to the host untouched, and it selects programs itself. The NRPN
 * bytes persist between calls, so the parts must arrive in order, with data entry LSB last.
 */
#include "core/midi/MidiCntrState.h"

#include "core/HostParameters.h"
#include "core/midi/MophoSysEx.h"

using namespace MophoSysEx;

void MidiCntrState::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (size <= 0)
        return;

    midiInActivity.mark();
    const int status = data[0];
    // Every message's first byte reaches the SysEx assembler, on both paths, before any branch
    // returns.
    sysEx.notice (data[0]);

    if (vst2Form)
    {
        handleIncomingMidiMessageVst2 (message);
        return;
    }

    // Channel voice statuses give 1 to 16 (0x93 gives 4); system messages give 0.
    const int channel = status >= 0x80 && status < 0xF0 ? (status & 0x0F) + 1 : 0;

    if (message.isNoteOn())
    {
        handleDeviceChannelMessage (message);
        postEvent (kUiNoteOn, channel, data[1], data[2]);
    }
    else if (message.isNoteOff())
    {
        handleDeviceChannelMessage (message);
        postEvent (kUiNoteOff, channel, data[1], 0);
    }
    else if (message.isPitchWheel())
    {
        handleDeviceChannelMessage (message);
        postEvent (kUiPitchBend, channel, 0, data[2]);
    }
    else if (message.isAftertouch() || message.isChannelPressure())
    {
        handleDeviceChannelMessage (message);
    }
    else if (message.isProgramChange())
    {
        // After a bank select to no bank of ours, a program change names no
        // program we hold: it is ignored.
        const int bank = currentHardwareBank;
        if (getBank (bank) == nullptr)
            return;

        const int program = data[1] & 0x7F;
        currentHardwareProgram = program;
        handleDeviceChannelMessage (message);
        resetNrpnCache();
        {
            // Taken as takeInBankImage takes it when it replaces a slot, so the slot cannot change
            // while it is copied into the edit buffer.
            const juce::SpinLock::ScopedLockType sl (imageLock);
            if (hostBank != nullptr)
                loadEditBufferFromSlot (bank, program);
        }
        postEvent (kUiEditBufferReplaced, 0, 0, 0);
    }
    else if (message.isController())
    {
        const int controller = data[1];
        const int value = data[2];

        switch (controller)
        {
            case 0:
                break;
            case kModWheel:
                handleDeviceChannelMessage (message);
                postEvent (kUiController, channel, kModWheel, value);
                break;
            case kBankSelect:
                // Kept even for a bank we do not hold, so that the program changes after it are
                // ignored.
                currentHardwareBank = value;
                resetNrpnCache();
                if (getBank (value) != nullptr)
                    handleDeviceChannelMessage (message);
                break;
            default:
                // Controllers that are not NRPN parts are dropped here: the return value is not
                // used.
                takeNrpnController (controller, value);
                break;
        }
    }
    else
    {
        assembleSysEx (data, size);
    }
}

void MidiCntrState::resetNrpnInput() noexcept
{
    // 255 lies outside the 7-bit range a controller value gives. A data entry before any new
    // number then yields 255*128+255 = 32895, beyond the program parameter range.
    nrpnNumberMsb = 255;
    nrpnNumberLsb = 255;
}

bool MidiCntrState::takeNrpnController (int controller, int value)
{
    switch (controller)
    {
        case kNrpnNumberMsb: nrpnNumberMsb = (juce::uint8) value; return true;
        case kNrpnNumberLsb: nrpnNumberLsb = (juce::uint8) value; return true;
        case kDataEntryMsb:  nrpnValueMsb = (juce::uint8) value; return true;
        // Only this part completes a parameter. A data entry MSB alone waits, and the value uses
        // whatever LSB and number were last received.
        case kDataEntryLsb:
            nrpnValueLsb = (juce::uint8) value;
            completeNrpn();
            return true;
        default:
            return false;
    }
}

void MidiCntrState::completeNrpn()
{
    // Number MSB 2 and LSB 10 give 266, below 380, so they reach a program parameter.
    const int number = nrpnNumberMsb.load() * 128 + nrpnNumberLsb.load();
    const int value = nrpnValueMsb * 128 + nrpnValueLsb;

    // The send queue hears of every completed number, before the range checks and even if none of
    // them matches.
    ports->getSendQueue().nrpnValueChangedOnSynthesizer (number);

    if (number >= 0 && number < 380)
    {
        queueControllerChange (nrpnToParam (number), value);
    }
    else if (const int slot = globalNrpnToSlot (number); slot >= 0)
    {
        storeGlobal (slot, value);
        postEvent (kUiGlobalReceived, 0, 0, slot);
    }
}

void MidiCntrState::handleDeviceChannelMessage (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();

    if (message.isNoteOnOrOff())
    {
        // Stamped in milliseconds; processHostMidi keeps only the last 500 ms of these and spreads
        // them over its block.
        addToDeviceInputBuffer (message, juce::Time::getMillisecondCounter());
        return;
    }

    // Pitch bend is queued as its full 14-bit value (0 to 16383), while the UI event carries only
    // data[2].
    if (message.isController())
        queueControllerChange (HostParameter::forController (data[1]), data[2]);
    else if (message.isAftertouch())
        queueControllerChange (HostParameter::forPolyPressure (data[1]), data[2]);
    else if (message.isChannelPressure())
        queueControllerChange (HostParameter::kChannelPressure, data[1]);
    else if (message.isPitchWheel())
        queueControllerChange (HostParameter::kPitchBend, message.getPitchWheelValue());
    else if (message.isProgramChange())
        queueControllerChange (HostParameter::kProgram, data[1]);
}

void MidiCntrState::assembleSysEx (const juce::uint8* data, int size)
{
    // A message may arrive in pieces; add returns true only once a whole one is assembled.
    if (sysEx.add (data, size))
        handleSysEx (sysEx.getMessage(), sysEx.getMessageSize());
}

void MidiCntrState::forwardToHost (const juce::uint8* data, int size)
{
    // Uses the same buffer and clock as device notes, so processHostMidi places these in the host
    // block the same way.
    deviceInputBuffer.push (data, size, juce::Time::getMillisecondCounter());
}

void MidiCntrState::handleIncomingMidiMessageVst2 (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    const int status = data[0];
    const int kind = status & 0xF0;
    const int channel = status >= 0x80 && status < 0xF0 ? (status & 0x0F) + 1 : 0;
    // Read once, so every check below sees the same setting.
    const bool thru = synthToHostThru;

    // With the switch on, everything but SysEx and the controllers the model
    // itself reads goes to the host untouched.
    if (thru && status != ProgramImage::kSysExStart)
    {
        const bool modelController = kind == 0xB0 && size >= 3 && isModelController (data[1]);
        // A first byte below 0x80 is not a status and goes on to SysEx assembly.
        if (! modelController && status >= 0x80)
        {
            forwardToHost (data, size);
            return;
        }
    }

    if (kind == 0x90 && size >= 3 && data[2] > 0)
    {
        postEvent (kUiNoteOn, channel, data[1], data[2]);
    }
    else if ((kind == 0x80 || kind == 0x90) && size >= 3)
    {
        postEvent (kUiNoteOff, channel, data[1], 0);
    }
    else if (kind == 0xE0 && size >= 3)
    {
        postEvent (kUiPitchBend, channel, 0, data[2]);
    }
    else if (kind == 0xC0 && size >= 2)
    {
        currentHardwareProgram = data[1] & 0x7F;
        resetNrpnCache();
        selectProgram (currentHardwareBank, currentHardwareProgram, false, false);
    }
    else if (kind == 0xB0 && size >= 3)
    {
        const int value = data[2];

        switch (data[1])
        {
            case kModWheel:
                postEvent (kUiController, channel, kModWheel, value);
                break;
            case kBankSelect:
                if (value != currentHardwareBank && getBank (value) != nullptr)
                {
                    currentHardwareBank = value;
                    resetNrpnCache();
                    selectProgram (value, currentHardwareProgram, false, false);
                }
                // With thru on, reaching here means bank select counts as a model controller, so
                // it is both acted on and forwarded.
                if (thru)
                    forwardToHost (data, size);
                break;
            default:
                if (! takeNrpnController (data[1], value) && thru)
                    forwardToHost (data, size);
                break;
        }
    }
    else
    {
        assembleSysEx (data, size);
    }
}
