#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <map>
#include <vector>

// What a synthesizer makes of the NRPNs it receives on one channel: the
// value each number ends with, each value as it arrived, and whether a value
// ever came without a number before it.
struct NrpnReader
{
    struct Arrival
    {
        double atMs; // the message's time stamp
        int number, value;
    };

    void read (const juce::MidiMessage& m)
    {
        if (! m.isController())
            return;
        const int value = m.getControllerValue();
        switch (m.getControllerNumber())
        {
            case 99: numberMsb = value; break;
            case 98: numberLsb = value; break;
            case 6: valueMsb = value; break;
            case 38:
                if (numberMsb < 0 || numberLsb < 0)
                {
                    valueWithoutNumber = true;
                }
                else
                {
                    values[numberMsb * 128 + numberLsb] = valueMsb * 128 + value;
                    arrivals.push_back ({ m.getTimeStamp(), numberMsb * 128 + numberLsb, valueMsb * 128 + value });
                }
                break;
            default: break;
        }
    }

    static NrpnReader of (const std::vector<juce::MidiMessage>& received)
    {
        NrpnReader reader;
        for (const auto& m : received)
            reader.read (m);
        return reader;
    }

    // How many values arrived in each of these windows of time.
    std::vector<int> valuesPerWindow (double startMs, double windowMs, int windows) const
    {
        std::vector<int> counts ((size_t) windows, 0);
        for (const auto& a : arrivals)
            if (const int w = (int) std::floor ((a.atMs - startMs) / windowMs); w >= 0 && w < windows)
                ++counts[(size_t) w];
        return counts;
    }

    int numberMsb = -1, numberLsb = -1, valueMsb = 0;
    bool valueWithoutNumber = false;
    std::map<int, int> values;
    std::vector<Arrival> arrivals;
};
