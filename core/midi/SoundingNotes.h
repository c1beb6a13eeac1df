#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <bitset>
#include <functional>

// The notes a device was sent and has not been released from, and its held
// sustain pedals, so that a device the output leaves can be told to let them
// go: their note-offs would reach the next device instead.
// Not thread-safe: its owner guards it together with the sending.
class SoundingNotes
{
public:
    using Send = std::function<void (const juce::uint8* data, int size)>;

    // Follows one whole message on its way to the device.
    void follow (const juce::uint8* data, int size) noexcept;

    // A note-off for every note sounding and the pedal up where it is held,
    // then nothing is sounding.
    void releaseAll (const Send& send);

private:
    static constexpr int kNumChannels = 16;
    static constexpr int kSustainPedal = 64;
    static constexpr int kAllSoundOff = 120, kResetAllControllers = 121, kAllNotesOff = 123;

    std::array<std::bitset<128>, kNumChannels> notes;
    std::bitset<kNumChannels> pedalDown;
};
