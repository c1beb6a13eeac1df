#include "support/SynthRig.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A rig with its clock switched on or off and a transport playing from 0.
struct ClockRig : SynthRig
{
    explicit ClockRig (bool clockOn)
    {
        hub().setClockOn (clockOn);
        processor->setPlayHead (&head);
        processor->prepareToPlay (44100.0, 256);
    }

    ~ClockRig() { processor->setPlayHead (nullptr); }

    // Blocks of 256 samples, the transport moving on after each.
    void play (int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            midi.clear();
            processor->processBlock (audio, midi);
            head.advance (256);
        }
    }

    TestPlayHead head;
    juce::AudioBuffer<float> audio { 1, 256 };
    juce::MidiBuffer midi;
};

// The status byte of every message that reached the output.
std::vector<int> statuses (const VirtualMidiOutput& output)
{
    std::vector<int> result;
    for (const auto& m : output.getReceived())
        result.push_back (m.getRawData()[0]);
    return result;
}

long count (const std::vector<int>& statusBytes, int status)
{
    return std::count (statusBytes.begin(), statusBytes.end(), status);
}
} // namespace

TEST (ProcessorClock, ClockReachesTheSynthesizerOnlyWhileTheSwitchIsOn)
{
    for (const bool clockOn : { true, false })
    {
        ClockRig rig (clockOn);
        rig.play (20);

        const auto ticks = [&] { return count (statuses (rig.toSynth), 0xF8); };

        // Each block renders the transport read at the end of the one before:
        // 19 blocks from position 0 hold ticks at 0, 919, ... 4595.
        const int expected = clockOn ? 6 : 0;
        EXPECT_TRUE (waitUntil ([&] { return ticks() >= expected; }));
        juce::Thread::sleep (20);
        EXPECT_EQ (ticks(), expected) << clockOn;
    }
}

TEST (ProcessorClock, AnOutputChosenWhilePlayingStartsItsDeviceAtTheSongPosition)
{
    ClockRig rig (true);
    auto& other = rig.layer->addOutput ("Other In", "other-in");

    rig.hub().selectOutputDevice (2); // the wrong port first, as a user often picks
    rig.play (20);
    ASSERT_TRUE (waitUntil ([&] { return count (statuses (other), 0xFB) == 1; })) << "the other device was started";

    rig.hub().selectOutputDevice (1);
    rig.play (20);
    ASSERT_TRUE (waitUntil ([&] {
        const auto s = statuses (rig.toSynth);
        return count (s, 0xF2) > 0 && count (s, 0xFB) > 0;
    }));
    juce::Thread::sleep (20); // for any repeat

    const auto toSynth = statuses (rig.toSynth);
    const auto position = std::find (toSynth.begin(), toSynth.end(), 0xF2);
    const auto start = std::find (toSynth.begin(), toSynth.end(), 0xFB);
    EXPECT_EQ (count (toSynth, 0xF2), 1);
    EXPECT_EQ (count (toSynth, 0xFB), 1);
    EXPECT_LT (position, start) << "the song position comes before the continue";
}
