#include "core/midi/SoundingNotes.h"

void SoundingNotes::follow (const juce::uint8* data, int size) noexcept
{
    if (size < 3)
        return;

    const int type = data[0] & 0xF0;
    const int channel = data[0] & 0x0F;
    const int number = data[1] & 0x7F;
    const int value = data[2] & 0x7F;

    if (type == 0x90 && value > 0)
        notes[(size_t) channel].set ((size_t) number);
    else if (type == 0x80 || type == 0x90)
        notes[(size_t) channel].reset ((size_t) number);
    else if (type == 0xB0 && number == kSustainPedal)
        pedalDown.set ((size_t) channel, value >= 64);
    else if (type == 0xB0 && (number == kAllNotesOff || number == kAllSoundOff))
        notes[(size_t) channel].reset();
    else if (type == 0xB0 && number == kResetAllControllers)
        pedalDown.reset ((size_t) channel);
}

void SoundingNotes::releaseAll (const Send& send)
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

        notes[(size_t) channel].reset();
    }

    pedalDown.reset();
}
