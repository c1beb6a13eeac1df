/*
 * Keeps one bit per channel for each note turned on and not yet off, and one per channel for a
 * held sustain pedal, updated from each outgoing three-byte channel message. releases tells
 * whether a message ends one of these, and clear forgets them all without sending anything.
 */
#include "core/midi/SoundingNotes.h"

void SoundingNotes::follow (const juce::uint8* data, int size) noexcept
{
    if (size < 3)
        return;

    const int type = data[0] & 0xF0;
    const int channel = data[0] & 0x0F;
    const int number = data[1] & 0x7F;
    const int value = data[2] & 0x7F;

    // A note-on with velocity 0 counts as a note-off, so it falls through to the reset branch.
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

bool SoundingNotes::releases (const juce::uint8* data, int size) const noexcept
{
    if (size < 3)
        return false;

    const int type = data[0] & 0xF0;
    const int channel = data[0] & 0x0F;
    const int number = data[1] & 0x7F;

    if (type == 0x80 || (type == 0x90 && data[2] == 0))
        return notes[(size_t) channel][(size_t) number];

    return type == 0xB0 && number == kSustainPedal && data[2] < 64 && pedalDown[(size_t) channel];
}

void SoundingNotes::clear() noexcept
{
    for (auto& channel : notes)
        channel.reset();
    pedalDown.reset();
}
