/*
 * Keeps the plug-in's lists of MIDI inputs and outputs in step with the device layer, closes
 * ports, and turns each send into bytes for the send queue. A list is rebuilt only when the layer
 * reports a different count, order, name or identifier, and entries that still match are reused so
 * their open ports survive. Every send reaches the queue only while outputOpen is set, and marked
 * lights the activity mark just for messages the queue accepted.
 */
#include "core/midi/MIDI_PORTS_Control.h"

namespace
{
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (const auto& d : devices)
        names.add (d.name);
    return names;
}
} // namespace

MIDI_PORTS_Control::MIDI_PORTS_Control (std::shared_ptr<MidiDeviceLayer> deviceLayer, ActivityMark& sentMark)
    : layer (std::move (deviceLayer)), sent (sentMark)
{
}

MIDI_PORTS_Control::~MIDI_PORTS_Control()
{
    // The queue stops before any port closes, so no delivery can reach an output that is being
    // released.
    sendQueue.stop();

    if (selectedInput >= 0)
        closeDevice (true, selectedInput);

    if (selectedOutput >= 0)
        closeDevice (false, selectedOutput);

    inputEntries.clear();
    outputEntries.clear();
}

bool MIDI_PORTS_Control::compareDeviceLists (const juce::Array<juce::MidiDeviceInfo>& available, bool input) const
{
    const auto& entries = input ? inputEntries : outputEntries;

    // The comparison is positional: the same devices in a new order count as a change and cause a
    // rebuild.
    if (available.size() != entries.size())
        return true;

    for (int i = 0; i < available.size(); ++i)
        if (available[i].name != entries[i]->info.name || available[i].identifier != entries[i]->info.identifier)
            return true;

    return false;
}

void MIDI_PORTS_Control::rebuildDeviceList (bool input)
{
    const auto available = input ? layer->getAvailableInputs() : layer->getAvailableOutputs();

    if (! compareDeviceLists (available, input))
        return;

    auto& entries = getEntries (input);
    juce::ReferenceCountedArray<MidiDeviceListEntry> rebuilt;

    for (const auto& device : available)
    {
        MidiDeviceListEntry::Ptr entry;

        // A device that is still present keeps its old entry and whatever it holds open. If two
        // entries match, the last one wins.
        for (auto* existing : entries)
            if (existing->info.name == device.name && existing->info.identifier == device.identifier)
                entry = existing;

        rebuilt.add (entry != nullptr ? entry : MidiDeviceListEntry::Ptr (new MidiDeviceListEntry (device)));
    }

    // After the swap, rebuilt holds the old list and releases it on return. An entry no longer
    // listed loses its last reference there, which closes its ports.
    entries.swapWith (rebuilt);
}

void MIDI_PORTS_Control::closeDevice (bool input, int index)
{
    // The array's operator[] gives null for an index outside it, such as -1, so the flags below
    // are still cleared when there is no entry.
    auto* entry = getEntries (input)[index].get();

    if (input)
    {
        // The flag drops first, so sends on other threads see the port as closed before it is torn
        // down.
        inputOpen = false;
        if (entry != nullptr && entry->input != nullptr)
        {
            entry->input->stop();
            entry->input.reset();
        }
    }
    else
    {
        outputOpen = false;
        // The queue stops before the output it delivers to is destroyed.
        sendQueue.stop();
        if (entry != nullptr)
            entry->output.reset();
    }
}

void MIDI_PORTS_Control::refreshInputNames()
{
    inputNames = namesOf (layer->getAvailableInputs());
}

void MIDI_PORTS_Control::refreshOutputNames()
{
    outputNames = namesOf (layer->getAvailableOutputs());
}

MidiOutputPort* MIDI_PORTS_Control::getOpenOutput() const noexcept
{
    // The flag is checked first: selectedOutput may still be set while the port is closed.
    if (! outputOpen)
        return nullptr;

    if (auto* entry = outputEntries[selectedOutput].get())
        return entry->output.get();

    return nullptr;
}

//==============================================================================
namespace
{
bool isSendableChannel (int channel)
{
    // Channel 0 passes the check because statusByte clamps it: 0 gives jlimit(0, 15, -1) = 0, that
    // is channel 1.
    return channel >= 0 && channel <= 16;
}

juce::uint8 statusByte (juce::uint8 type, int channel)
{
    return (juce::uint8) (type | juce::jlimit (0, 15, channel - 1));
}
} // namespace

void MIDI_PORTS_Control::sendChannelMessage (juce::uint8 type, int channel, int data1, int data2, int size)
{
    // With size 2, only the status byte and data1 leave. For example, program 5 on channel 3 sends
    // C2 05.
    const juce::uint8 bytes[] = { statusByte (type, channel), (juce::uint8) (data1 & 0x7F), (juce::uint8) (data2 & 0x7F) };
    marked (outputOpen && sendQueue.push (bytes, size));
}

void MIDI_PORTS_Control::sendProgramChange (int channel, int program)
{
    // Only the program is checked here. Any channel is clamped into 1-16, so channel 20 sends on
    // 16.
    if (program >= 0 && program <= 127)
        sendChannelMessage (0xC0, channel, program, 0, 2);
}

void MIDI_PORTS_Control::sendController (int channel, int controller, int value)
{
    if (isSendableChannel (channel))
        sendChannelMessage (0xB0, channel, controller, value, 3);
}

void MIDI_PORTS_Control::sendPitchBend (int channel, int value)
{
    // The 14-bit value goes low seven bits first. For example, 8192 sends 00 40, the centre.
    if (isSendableChannel (channel))
        sendChannelMessage (0xE0, channel, value & 0x7F, (value >> 7) & 0x7F, 3);
}

void MIDI_PORTS_Control::sendNoteOn (int channel, int note, int velocity)
{
    if (isSendableChannel (channel))
        sendChannelMessage (0x90, channel, note, juce::jmin (velocity, 127), 3);
}

void MIDI_PORTS_Control::sendNoteOff (int channel, int note)
{
    if (isSendableChannel (channel))
        sendChannelMessage (0x80, channel, note, 0, 3);
}

void MIDI_PORTS_Control::sendChannelPressure (int channel, int value)
{
    if (isSendableChannel (channel))
        sendChannelMessage (0xD0, channel, value, 0, 2);
}

void MIDI_PORTS_Control::sendPolyPressure (int channel, int note, int value)
{
    if (isSendableChannel (channel))
        sendChannelMessage (0xA0, channel, note, value, 3);
}

bool MIDI_PORTS_Control::marked (bool handedOver) noexcept
{
    if (handedOver)
        sent.mark();
    return handedOver;
}

bool MIDI_PORTS_Control::sendInHostBlock (const juce::uint8* bytes, int size, int samplePosition, bool latest)
{
    return marked (outputOpen && (latest ? sendQueue.pushValueInBlock (bytes, size, samplePosition)
                                         : sendQueue.pushInBlock (bytes, size, samplePosition)));
}

bool MIDI_PORTS_Control::sendAfterHost (const juce::uint8* bytes, int size, double delayMs)
{
    return marked (outputOpen && sendQueue.pushAfterHost (bytes, size, delayMs));
}

bool MIDI_PORTS_Control::sendNrpn (int channel, int number, int value, bool whole)
{
    return marked (outputOpen && sendQueue.setNrpn (channel, number, value, whole));
}

bool MIDI_PORTS_Control::sendHostNrpn (int channel, int number, int value, double delayMs)
{
    return marked (outputOpen && sendQueue.setHostNrpn (channel, number, value, delayMs));
}

bool MIDI_PORTS_Control::sendHostController (const juce::uint8* bytes, int size, double delayMs)
{
    return marked (outputOpen && sendQueue.setHostController (bytes, size, delayMs));
}

bool MIDI_PORTS_Control::sendSysEx (const juce::uint8* bytes, int size, bool stored)
{
    // An empty block is dropped without reaching the queue and lights nothing.
    return marked (outputOpen && size > 0 && sendQueue.push (bytes, size, stored));
}
