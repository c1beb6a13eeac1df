/*
 * Turns the controller's outgoing requests into MIDI for the synthesizer's port and, for pitch
 * bend and the mod wheel, for the host as well. NRPNs go on the stored channel, notes and wheels
 * on the channel they are given, and host parameter indices map onto controller, poly pressure,
 * pitch bend or channel pressure messages. The send queue remembers the last NRPN it sent, so
 * changing the channel must forget it. A program edit first writes the edit buffer byte, then
 * sends its NRPN if it has one, then tells the UI.
 */
#include "core/midi/MidiCntrState.h"

#include "core/HostParameters.h"
#include "core/midi/MophoSysEx.h"

void MidiCntrState::resetNrpnCache()
{
    ports->getSendQueue().forgetNrpn();
}

// The channel is 1-based and clamped, so 0 becomes 1 and 20 becomes 16. The cache is reset even
// when the channel does not change.
void MidiCntrState::setMidiChannel (int channel) noexcept
{
    // The synthesizer on the new channel has seen no parameter number yet.
    midiChannel = juce::jlimit (1, 16, channel);
    resetNrpnCache();
}

void MidiCntrState::sendNrpn (int number, int value)
{
    ports->sendNrpn (midiChannel, number, value, false);
}

void MidiCntrState::sendHostNrpn (int number, int value)
{
    ports->sendHostNrpn (midiChannel, number, value, getMidiDelayInForce());
}

void MidiCntrState::sendNrpnNow (int number, int value)
{
    // This differs from sendNrpn only in the last flag it passes to the ports.
    ports->sendNrpn (midiChannel, number, value, true);
}

void MidiCntrState::sendNoteOn (int channel, int note, int velocity)
{
    // Notes outside 0..127 are dropped. Channel and velocity are passed through unchecked.
    if (note >= 0 && note <= 127)
        ports->sendNoteOn (channel, note, velocity);
}

void MidiCntrState::sendNoteOff (int channel, int note)
{
    if (note >= 0 && note <= 127)
        ports->sendNoteOff (channel, note);
}

void MidiCntrState::sendPitchBend (int channel, int value)
{
    // In the VST2 form the bend is also sent to the host as raw bytes; otherwise it is queued as a
    // host parameter change. The port gets it in both cases.
    if (vst2Form)
    {
        if (channel >= 1 && channel <= 16)
        {
            // The 14-bit value is split low 7 bits first, so 8192 on channel 1 gives E0, 00, 40 in
            // hex.
            const juce::uint8 bend[] = { (juce::uint8) (0xE0 | (channel - 1)), (juce::uint8) (value & 0x7F), (juce::uint8) ((value >> 7) & 0x7F) };
            forwardToHost (bend, 3);
        }
    }
    else
    {
        queueControllerChange (HostParameter::kPitchBend, value);
    }

    ports->sendPitchBend (channel, value);
}

void MidiCntrState::sendModWheel (int channel, int value)
{
    if (vst2Form)
    {
        // These range checks apply only to the bytes sent to the host. The port gets the value
        // unchecked.
        if (channel >= 1 && channel <= 16 && value >= 0 && value <= 127)
        {
            const juce::uint8 wheel[] = { (juce::uint8) (0xB0 | (channel - 1)), MophoSysEx::kModWheel, (juce::uint8) value };
            forwardToHost (wheel, 3);
        }
    }
    else
    {
        queueControllerChange (HostParameter::kModWheel, value);
    }

    ports->sendController (channel, MophoSysEx::kModWheel, value);
}

void MidiCntrState::sendControllerParameter (int index, int value)
{
    using namespace HostParameter;

    // Indices below kProgram are not MIDI parameters and are ignored, as is any index above
    // kChannelPressure.
    if (index < kProgram)
        return;

    if (index == kProgram)
    {
        // A bank outside A-C names no program: nothing is selected.
        if (getBank (currentHardwareBank) != nullptr)
        {
            currentHardwareProgram = value;
            selectProgramFromHost (currentHardwareBank, value, kAfterHost);
        }
    }
    else if (index == kBank)
    {
        // This only records the bank. Nothing is sent until a program index arrives.
        currentHardwareBank = value;
    }
    else if (index <= kChannelPressure)
    {
        // The host's automation leaves with its block and, when it comes
        // faster than the cable carries, as its latest value.
        const auto status = [this] (int type) { return (juce::uint8) (type | juce::jlimit (0, 15, midiChannel - 1)); };
        const auto low = [] (int v) { return (juce::uint8) (v & 0x7F); };
        const double delay = getMidiDelayInForce();

        if (index <= kLastController)
        {
            // The controller number is the index's offset from kFirstController, so
            // kFirstController + 7 with value 100 on channel 1 gives B0, 07, 64 in hex.
            const juce::uint8 cc[] = { status (0xB0), low (index - kFirstController), low (value) };
            ports->sendHostController (cc, 3, delay);
            if (index == kModWheel)
                postEvent (kUiController, midiChannel, MophoSysEx::kModWheel, value);
        }
        else if (index <= kLastPolyPressure)
        {
            const juce::uint8 pressure[] = { status (0xA0), low (index - kFirstPolyPressure), low (value) };
            ports->sendHostController (pressure, 3, delay);
        }
        else if (index == kPitchBend)
        {
            const juce::uint8 bend[] = { status (0xE0), low (value), low (value >> 7) };
            ports->sendHostController (bend, 3, delay);
            // The UI gets the bend scaled to 0..127, so 8192 shows as 64 and 16383 as 127.
            postEvent (kUiPitchBend, midiChannel, 0, value / 128);
        }
        else
        {
            const juce::uint8 pressure[] = { status (0xD0), low (value) };
            ports->sendHostController (pressure, 2, delay);
        }
    }
}

void MidiCntrState::setProgramParameter (int position, int value)
{
    // Positions outside the program image are ignored, so nothing is written or sent.
    if (position < 0 || position >= ProgramImage::kSize)
        return;

    setEditBufferByte (position, value);

    if (parameterTables.sendsOwnNrpn (position))
        sendHostNrpn (parameterTables.getNrpn (position), value);

    postEvent (kUiProgramByteChanged, 0, position, value);
}
