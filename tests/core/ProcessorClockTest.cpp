#include "support/SynthRig.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

// The status bytes a start sends, then this many ticks, then more.
std::vector<int> startAndTicks (int ticks, std::initializer_list<int> after = {})
{
    std::vector<int> result { 0xF2, 0xFB };
    result.insert (result.end(), (size_t) ticks, 0xF8);
    result.insert (result.end(), after);
    return result;
}

// Everything that reaches the synthesizer, once as much as expected has.
std::vector<int> statusesOnceThere (const VirtualMidiOutput& output, size_t expected)
{
    waitUntil ([&] { return statuses (output).size() >= expected; });
    juce::Thread::sleep (30); // for anything more
    return statuses (output);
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

TEST (ProcessorClock, BlocksOfAnySizeRunBackToBackKeepTheClocksTimeline)
{
    ClockRig rig (true);
    std::mt19937 random (3);
    juce::AudioBuffer<float> audio (1, 4096);

    // One second of song, in blocks of random sizes, as fast as they come.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int played = 0; played < 44100;)
    {
        const int size = juce::jmin (std::uniform_int_distribution<int> (1, 4096) (random), 44100 - played);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 1, size);
        rig.midi.clear();
        rig.processor->processBlock (block, rig.midi);
        rig.head.advance (size);
        played += size;
    }

    // Ticks at 918.75-sample steps: 48 in the second, a song position and a
    // continue before them, and nothing that relocates.
    const auto ticks = [&] { return count (statuses (rig.toSynth), 0xF8); };
    ASSERT_TRUE (waitUntil ([&] { return ticks() >= 48; }));
    juce::Thread::sleep (30);
    const auto sent = statuses (rig.toSynth);
    EXPECT_EQ (count (sent, 0xF8), 48);
    EXPECT_EQ (count (sent, 0xFC), 0);
    EXPECT_EQ (count (sent, 0xF2), 1);
    EXPECT_EQ (count (sent, 0xFB), 1);

    // Each tick keeps its place in the song on the way out.
    int k = 0;
    for (const auto& m : rig.toSynth.getReceived())
    {
        if (m.getRawData()[0] == 0xF8)
        {
            EXPECT_GE (m.getTimeStamp() - start, k * 918.75 / 44.1 - 0.01) << "tick " << k << " left early";
            ++k;
        }
    }
}

TEST (ProcessorClock, ALoopTheHostSplitsAtItsEndRelocatesOnlyAtTheWrap)
{
    // A loop from 4.0 to 4.5 quarter notes, samples 88200 to 99225, played in
    // 512-sample periods that the host splits at the loop's end.
    ClockRig rig (true);
    rig.head.loopStart = 4.0;
    rig.head.loopEnd = 4.5;
    rig.head.samples = 88200;
    juce::AudioBuffer<float> audio (1, 512);

    const auto playBlock = [&] (int size) {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 1, size);
        rig.midi.clear();
        rig.processor->processBlock (block, rig.midi);
        rig.head.advance (size);
        if (rig.head.samples >= 99225)
            rig.head.samples = 88200;
    };
    for (int period = 0; period < 75; ++period) // three wraps and a little
    {
        const int toEnd = 99225 - (int) rig.head.samples;
        if (toEnd < 512)
        {
            playBlock (toEnd);
            playBlock (512 - toEnd);
        }
        else
        {
            playBlock (512);
        }
    }

    const auto relocations = [&] {
        std::vector<std::vector<int>> result;
        for (const auto& m : rig.toSynth.getReceived())
            if (m.getRawData()[0] != 0xF8)
                result.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        return result;
    };
    std::vector<std::vector<int>> expected { { 0xF2, 16, 0 }, { 0xFB } };
    for (int wrap = 0; wrap < 3; ++wrap)
        expected.insert (expected.end(), { { 0xFC }, { 0xF2, 16, 0 }, { 0xFB } });

    EXPECT_TRUE (waitUntil ([&] { return relocations().size() >= expected.size(); }));
    juce::Thread::sleep (30);
    EXPECT_EQ (relocations(), expected);
}

TEST (ProcessorClock, AnOfflineRenderLeavesTheSynthesizerQuietAndRealTimeGoesOnAtOnce)
{
    ClockRig rig (true);
    const auto playNote = [&] (int note) {
        rig.midi.clear();
        rig.midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        rig.processor->processBlock (rig.audio, rig.midi);
        rig.head.advance (256);
    };
    playNote (60);
    rig.play (10);
    ASSERT_TRUE (waitUntil ([&] { return count (statuses (rig.toSynth), 0x90) == 1; }));

    // A minute of the song rendered as fast as it goes, a note in every block.
    rig.processor->setNonRealtime (true);
    for (int block = 0; block < 60 * 44100 / 256; ++block)
        playNote (48 + block % 24);
    EXPECT_TRUE (waitUntil ([&] { return count (statuses (rig.toSynth), 0xFC) == 1; }));
    juce::Thread::sleep (50);
    const auto afterRender = statuses (rig.toSynth);

    // Back at real time, the next note leaves at once.
    rig.processor->setNonRealtime (false);
    playNote (72);
    ASSERT_TRUE (waitUntil ([&] { return count (statuses (rig.toSynth), 0x90) == 2; }, 1000)) << "the note waits behind the render";

    EXPECT_EQ (count (afterRender, 0x80), 1) << "the note held when the render began is let go";
    EXPECT_EQ (count (afterRender, 0x90), 1) << "nothing of the render is played";
    EXPECT_EQ (afterRender.back(), 0xFC) << "the synthesizer's sequencer stopped with the clock";
}

TEST (ProcessorClock, AHostWithoutAMusicalPositionIsClockedByItsTimeInSamplesOrNotAtAll)
{
    // Forty blocks of 256 hold ticks 0 to 11; then the transport stops.
    struct Case
    {
        const char* what;
        bool givesMusicalPosition, givesTime;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "a musical position", true, true, startAndTicks (12, { 0xFC, 0xF2 }) },
        { "time in samples and a tempo only", false, true, startAndTicks (12, { 0xFC, 0xF2 }) },
        { "neither", false, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClockRig rig (true);
        rig.head.givesMusicalPosition = c.givesMusicalPosition;
        rig.head.givesTime = c.givesTime;
        rig.play (40);
        rig.head.playing = false;
        rig.play (1);

        EXPECT_EQ (statusesOnceThere (rig.toSynth, c.expected.size()), c.expected);
    }
}

TEST (ProcessorClock, TheClockSwitchTakesEffectAtOnceWhileTheSongPlays)
{
    // Twenty blocks of 256 before the switch turns and twenty after: ticks 0
    // to 5, then 6 to 11 from song position 1, the sixteenth at 0.25.
    struct Case
    {
        bool turnedOn;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { true, startAndTicks (6) },
        { false, startAndTicks (6, { 0xFC }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.turnedOn ? "turned on" : "turned off");
        ClockRig rig (! c.turnedOn);
        rig.play (20);
        rig.hub().setClockOn (c.turnedOn);
        rig.play (20);

        EXPECT_EQ (statusesOnceThere (rig.toSynth, c.expected.size()), c.expected);
        if (c.turnedOn && ! rig.bytesSentToSynth().empty())
            EXPECT_EQ (rig.bytesSentToSynth().front(), (std::vector<int> { 0xF2, 1, 0 }));
    }
}
