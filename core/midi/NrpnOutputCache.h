#pragma once

// The last NRPN on the cable to the synthesizer, so that a repeat is dropped
// and a change of the same parameter goes out shortened: the synthesizer
// keeps the number (and value MSB) of the last NRPN it received. Kept by the
// one piece that puts NRPNs on the cable, in the order they leave.
// Not thread-safe: its owner guards it together with the sending.
class NrpnOutputCache
{
public:
    // Which of the four controller messages (number MSB and LSB, value MSB
    // and LSB) a send needs.
    enum class Form
    {
        none,          // the same value of the same parameter: nothing
        valueLsb,      // same parameter and MSB
        valueMsbAndLsb, // same parameter
        full
    };

    // For a send of this value to this number on this channel (1-16).
    Form formFor (int channel, int number, int value) const noexcept;

    // After a send in the form formFor gave.
    void sent (int channel, int number, int value) noexcept;
    // The synthesizer's values or number may be others now (a dump, a program
    // change, a whole sequence sent outside the cache): the next goes out whole.
    void forget() noexcept { number = kNone; }
    // The synthesizer reported a value of its own for this number (a knob on
    // its panel): the value last sent is no longer what it holds, though the
    // number and MSB it last received still stand there.
    void valueChangedOnSynthesizer (int changedNumber) noexcept;

    int getNumber() const noexcept { return number; }
    int getMsb() const noexcept { return msb; }
    int getLsb() const noexcept { return lsb; }

    static constexpr int kNone = -1;

private:
    int channel = 0, number = kNone, msb = 0, lsb = 0;
    bool valueKnown = false;
};
