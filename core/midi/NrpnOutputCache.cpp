/*
 * Chooses how much of an NRPN send goes on the cable by comparing it with the channel, number and
 * seven-bit value halves that sent() last recorded.
 */
#include "core/midi/NrpnOutputCache.h"

NrpnOutputCache::Form NrpnOutputCache::formFor (int newChannel, int newNumber, int value) const noexcept
{
    const int newMsb = (value >> 7) & 0x7F;
    const int newLsb = value & 0x7F;

    if (newChannel != channel || newNumber != number)
        return Form::full;

    // A repeat is dropped only while valueKnown holds; after valueChangedOnSynthesizer the same
    // value goes out again, as its LSB alone.
    if (newMsb == msb && newLsb == lsb && valueKnown)
        return Form::none;

    return newMsb != msb ? Form::valueMsbAndLsb : Form::valueLsb;
}

void NrpnOutputCache::sent (int newChannel, int newNumber, int value) noexcept
{
    channel = newChannel;
    number = newNumber;
    msb = (value >> 7) & 0x7F;
    lsb = value & 0x7F;
    valueKnown = true;
}

void NrpnOutputCache::valueChangedOnSynthesizer (int changedNumber) noexcept
{
    if (changedNumber == number)
        valueKnown = false;
}
