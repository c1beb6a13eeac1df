#include "core/midi/MidiCntrState.h"

#include "core/midi/MophoSysEx.h"

#include <limits>

void MidiCntrState::updateSampleRate (int newSampleRate)
{
    sampleRate = newSampleRate;
    sampleRateIndex = sampleRateIndexFor (newSampleRate);
}

void MidiCntrState::clearDeviceInputBuffer()
{
    deviceInputBuffer.clear();
}

void MidiCntrState::addToDeviceInputBuffer (const juce::MidiMessage& message, juce::uint32 stamp)
{
    deviceInputBuffer.push (message.getRawData(), message.getRawDataSize(), stamp);
}

void MidiCntrState::stopHostForwarding (bool stopClock)
{
    ports->releaseHost (getMidiDelayInForce(), stopClock);
    deviceInputBuffer.clear();
}

bool MidiCntrState::shouldThruHostMessage (const juce::uint8* data, int size) noexcept
{
    const int kind = data[0] & 0xF0;

    if (kind == 0xC0)
        return false;

    if (kind == 0xB0 && size >= 3)
    {
        return ! MophoSysEx::isModelController (data[1]);
    }

    return true;
}

void MidiCntrState::noteRefused (const juce::uint8* data, int size) noexcept
{
    // Cut up, it would not reach the device at all; sent on whole, the
    // driver would drop it, and everything after it until its buffer drains.
    if (data[0] != 0xF0 || size <= MidiSendQueue::kLongestMessage || ! ports->outputOpen)
        return;

    auto longest = refusedHostSysEx.load();
    while (longest < size && ! refusedHostSysEx.compare_exchange_weak (longest, size))
    {
    }
    postEvent (kUiHostSysExRefused, 0, 0, 0);
}

void MidiCntrState::handleHostMessage (const juce::uint8* data, int size, int samplePosition)
{
    const int status = data[0];
    const int kind = status & 0xF0;
    const int channel = status >= 0x80 && status < 0xF0 ? (status & 0x0F) + 1 : 0;

    if (kind == 0xB0 && size >= 3)
    {
        const int controller = data[1];
        const int value = data[2];

        if (controller == MophoSysEx::kBankSelect)
        {
            // A bank the synthesizer does not have selects nothing.
            if (value != currentHardwareBank && getBank (value) != nullptr)
            {
                currentHardwareBank = value;
                selectProgramFromHost (value, currentHardwareProgram, samplePosition);
            }
        }
        else if (controller != 0)
        {
            postEvent (kUiController, channel, controller, value);
        }
    }
    else if (kind == 0xC0 && size >= 2)
    {
        const int program = data[1];
        if (program != currentHardwareProgram)
        {
            currentHardwareProgram = program;
            selectProgramFromHost (currentHardwareBank, program, samplePosition);
        }
    }
    else if (kind == 0x90 && size >= 3 && data[2] > 0)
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
}

void MidiCntrState::selectProgramFromHost (int bank, int program, int samplePosition)
{
    selectProgram (bank, program, false, false);

    // In the host's order, with the notes around it, not before notes of
    // earlier blocks still on their way; a parameter's after what the host
    // sent so far.
    if (getBank (bank) != nullptr && juce::isPositiveAndBelow (program, Bank_Program::kNumPrograms))
    {
        const auto channelStatus = (juce::uint8) juce::jlimit (0, 15, midiChannel - 1);
        const juce::uint8 bankSelect[] = { (juce::uint8) (0xB0 | channelStatus), MophoSysEx::kBankSelect, (juce::uint8) bank };
        const juce::uint8 programChange[] = { (juce::uint8) (0xC0 | channelStatus), (juce::uint8) program };
        resetNrpnCache();
        if (samplePosition >= 0)
        {
            ports->sendInHostBlock (bankSelect, 3, samplePosition);
            ports->sendInHostBlock (programChange, 2, samplePosition);
        }
        else
        {
            const double delay = getMidiDelayInForce();
            ports->sendAfterHost (bankSelect, 3, delay);
            ports->sendAfterHost (programChange, 2, delay);
        }
    }
}

void MidiCntrState::processHostMidi (juce::MidiBuffer& midi, int numSamples, int rate, const juce::MidiBuffer* clock)
{
    if (rate > 0)
        ports->beginHostBlock (numSamples, rate, getMidiDelayInForce());

    // The clock's messages and the host's leave in the order of their
    // samples, the clock's first where they share one.
    auto tick = clock != nullptr ? clock->cbegin() : juce::MidiBufferIterator();
    const auto ticksEnd = clock != nullptr ? clock->cend() : juce::MidiBufferIterator();
    const auto sendClockUpTo = [&] (int samplePosition) {
        for (; tick != ticksEnd && (*tick).samplePosition <= samplePosition; ++tick)
            ports->sendInHostBlock ((*tick).data, (*tick).numBytes, (*tick).samplePosition);
    };

    for (const auto metadata : midi)
    {
        if (metadata.numBytes <= 0)
            continue;

        sendClockUpTo (metadata.samplePosition);

        // A controller, pressure or bend leaves as its latest value when the
        // cable falls behind, so that the notes and the clock keep their time.
        if (hostToSynthThru && shouldThruHostMessage (metadata.data, metadata.numBytes))
            if (! ports->sendInHostBlock (metadata.data, metadata.numBytes, metadata.samplePosition, true))
                noteRefused (metadata.data, metadata.numBytes);

        handleHostMessage (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    sendClockUpTo (std::numeric_limits<int>::max());

    midi.clear();

    const int taken = deviceInputBuffer.popAll (takenNotes.data());
    if (taken == 0 || numSamples <= 0)
        return;

    // Notes of the last half second only, as the host would have had them.
    constexpr juce::uint32 keptMs = 500;
    const auto newest = takenNotes[(size_t) (taken - 1)].stamp;
    int first = 0;
    while (first < taken && newest - takenNotes[(size_t) first].stamp > keptMs)
        ++first;

    const auto firstStamp = takenNotes[(size_t) first].stamp;
    const double scale = numSamples / (double) (newest - firstStamp + 1);

    for (int i = first; i < taken; ++i)
    {
        const auto& note = takenNotes[(size_t) i];
        const auto position = (int) std::nearbyint ((note.stamp - firstStamp) * scale);
        midi.addEvent (note.bytes.data(), note.size, juce::jlimit (0, numSamples - 1, position));
    }
}

//==============================================================================
int MidiCntrState::sampleRateIndexFor (int rate) noexcept
{
    switch (rate)
    {
        case 48000:                 // the usual rate, and the one the latency panel shows
        case 48100:  return 1;
        case 88200:  return 2;
        case 96000:  return 3;
        case 176400: return 4;
        case 192000: return 5;
        default:     return 0;
    }
}

int MidiCntrState::getMidiDelayInForce() const noexcept
{
    return delaysInForce[(size_t) sampleRateIndex.load()].load();
}
