#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <bitset>

// The notes a device was sent and has not been released from, and its held
// sustain pedals, so that a device the output leaves can be told to let them
// go: their note-offs would reach the next device instead.
// Not thread-safe: its owner guards it together with the sending.
class SoundingNotes
{
public:
    // Follows one whole message on its way to the device.
    void follow (const juce::uint8* data, int size) noexcept;

    // A note-off for every note sounding and the pedal up where it is held,
    // to send (data, size), then nothing is sounding. Allocates nothing.
    template <typename Send>
    void releaseAll (Send&& send)
    {
        for (int channel = 0; channel < kNumChannels; ++channel)
        {
            for (int note = 0; note < 128; ++note)
            {
                if (notes[(size_t) channel][(size_t) note])
                {
                    const juce::uint8 noteOff[] = { (juce::uint8) (0x80 | channel), (juce::uint8) note, 0 };
                    send (noteOff, 3);
                }
            }

            // A note released under a held pedal keeps sounding.
            if (pedalDown[(size_t) channel])
            {
                const juce::uint8 pedalUp[] = { (juce::uint8) (0xB0 | channel), (juce::uint8) kSustainPedal, 0 };
                send (pedalUp, 3);
            }
        }

        clear();
    }

    // Whether the message lets go of a note sounding or a pedal held.
    bool releases (const juce::uint8* data, int size) const noexcept;

    void clear() noexcept;

private:
    static constexpr int kNumChannels = 16;
    static constexpr int kSustainPedal = 64;
    static constexpr int kAllSoundOff = 120, kResetAllControllers = 121, kAllNotesOff = 123;

    std::array<std::bitset<128>, kNumChannels> notes;
    std::bitset<kNumChannels> pedalDown;
};
