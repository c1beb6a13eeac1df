#include "host/LoadedModule.h"
#include "support/HostPacing.h"
#include "support/TestPlayHead.h"

#include "core/VellixAudioProcessor.h"
#include "core/model/ParamTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The DAW asks for more than the MIDI cable carries: automation lanes change
// parameters, or the track's controllers, in every block while notes play,
// on an output that blocks for
// each message's time on the cable, as a real port does once its driver's
// buffer is full.

using namespace LoadedModule;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Program positions that send an NRPN of their own and range over 0-99 at least.
std::vector<int> automatablePositions (int count)
{
    ParameterTables tables;
    tables.buildParameterTables();
    std::vector<int> positions;
    for (int p = 0; p < HostParameter::kNumProgramParameters && (int) positions.size() < count; ++p)
        if (tables.sendsOwnNrpn (p) && tables.getMax (p) >= 99)
            positions.push_back (p);
    return positions;
}

ProgramImage::Block editBufferIn (juce::AudioPluginInstance& plugin)
{
    ProgramImage::Block image {};
    const auto chunk = chunkInside (hostStateOf (plugin));
    if (chunk.getSize() >= (size_t) HostChunk::kBankChunkSize)
        memcpy (image.data(), static_cast<const char*> (chunk.getData()) + HostChunk::kBankCurrentOffset, image.size());
    return image;
}
} // namespace

TEST (Vst3Cable, AutomationBeyondTheCableLosesNoNoteTickOrFinalValue)
{
    struct Case
    {
        const char* what;
        int parameters;
        bool clock;
        int delayMs;
        bool controllerLanes = false; // seven controllers and the bend in the track's MIDI, a point each per block
    };
    const Case cases[] = {
        { "4 parameters", 4, false, 0 },
        { "16 parameters with the clock", 16, true, 0 },
        { "16 parameters, 250 ms of MIDI delay", 16, false, 250 },
        { "4 parameters with the clock, 250 ms of MIDI delay", 4, true, 250 },
        { "7 controller lanes and the bend with the clock", 0, true, 0, true },
    };
    const int lanes[] = { 2, 4, 5, 7, 10, 11, 74 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ModuleWiredToSynth rig (c.clock, c.delayMs);
        rig.toSynth.setCableSpeed (true);
        auto plugin = instantiate (kRate, kBlock);
        ASSERT_NE (plugin, nullptr);
        TestPlayHead head (120.0, kRate); // a tick every 1000 samples
        plugin->setPlayHead (&head);
        plugin->prepareToPlay (kRate, kBlock);
        const auto positions = automatablePositions (c.parameters);
        ASSERT_EQ ((int) positions.size(), c.parameters);
        const auto before = rig.synth.getEditBuffer();

        // 1.5 seconds: every parameter moves in every block, and a note of
        // 50 ms starts every 100 ms, each at the start of a block.
        constexpr int kBlocks = 282, kNoteEvery = 19, kNoteLength = 9;
        juce::AudioBuffer<float> audio (1, kBlock);
        juce::MidiBuffer midi;
        std::vector<int> noteBlocks;
        std::vector<double> blockEnds;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        for (int block = 0; block < kBlocks; ++block)
        {
            for (size_t i = 0; i < positions.size(); ++i)
                plugin->getParameters()[positions[i]]->setValue ((float) ((block * 3 + (int) i * 7) % 100) / 99.0f);

            midi.clear();
            if (c.controllerLanes)
            {
                for (size_t i = 0; i < std::size (lanes); ++i)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, lanes[i], (block * 3 + (int) i * 7) % 128), (int) i);
                midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 97) % 16384), 8);
            }
            if (block % kNoteEvery == 0 && block + kNoteLength < kBlocks)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (block / kNoteEvery) % 24, (juce::uint8) 100), 0);
                noteBlocks.push_back (block);
            }
            if (block % kNoteEvery == kNoteLength)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block / kNoteEvery) % 24), 0);
            plugin->processBlock (audio, midi);
            blockEnds.push_back (juce::Time::getMillisecondCounterHiRes());
            head.advance (kBlock);
            waitForBlocksPlayed (start, block + 1, kBlock, kRate);
        }

        // Every note arrives with its note-off, and every tick of the 1.5 s.
        const auto count = [&] (auto isKind) {
            const auto received = rig.toSynth.getReceived();
            return (size_t) std::count_if (received.begin(), received.end(), isKind);
        };
        const auto isOn = [] (const juce::MidiMessage& m) { return m.isNoteOn(); };
        const auto isOff = [] (const juce::MidiMessage& m) { return m.isNoteOff(); };
        const auto isTick = [] (const juce::MidiMessage& m) { return m.getRawDataSize() == 1 && m.getRawData()[0] == 0xF8; };
        const size_t ticks = c.clock ? (size_t) std::ceil (kBlocks * kBlock / 1000.0) : 0;
        EXPECT_TRUE (waitUntil ([&] { return count (isOn) == noteBlocks.size() && count (isOff) == noteBlocks.size() && count (isTick) == ticks; }, 10000))
            << count (isOn) << " note-ons, " << count (isOff) << " note-offs and " << count (isTick) << " ticks arrived";
        juce::Thread::sleep (50);
        EXPECT_EQ (count (isOn), noteBlocks.size());
        EXPECT_EQ (count (isTick), ticks);

        // Each parameter ends at its last value, and no value landed on
        // another parameter.
        const auto expected = editBufferIn (*plugin);
        EXPECT_TRUE (waitUntil ([&] {
            const auto synth = rig.synth.getEditBuffer();
            return std::all_of (positions.begin(), positions.end(), [&] (int p) { return synth[(size_t) p] == expected[(size_t) p]; });
        }, 3000));
        auto unchanged = rig.synth.getEditBuffer();
        for (int p : positions)
            unchanged[(size_t) p] = before[(size_t) p];
        EXPECT_EQ (unchanged, before) << "a value reached another parameter";

        // And each controller lane at its last point.
        if (c.controllerLanes)
        {
            for (size_t i = 0; i < std::size (lanes); ++i)
                EXPECT_EQ (rig.synth.getControllerValue (lanes[i]), ((kBlocks - 1) * 3 + (int) i * 7) % 128) << lanes[i];
            const auto received = rig.toSynth.getReceived();
            const auto bend = std::find_if (received.rbegin(), received.rend(), [] (const juce::MidiMessage& m) { return m.isPitchWheel(); });
            ASSERT_NE (bend, received.rend());
            EXPECT_EQ (bend->getPitchWheelValue(), ((kBlocks - 1) * 97) % 16384);
        }

        // The notes keep up with the song: most within 100 ms of their
        // block's start on the output, at the latest.
        const auto blockTimes = blockStartsOnTheOutput (blockEnds, c.delayMs, kBlock, kRate);
        std::vector<double> lag;
        for (const auto& m : rig.toSynth.getReceived())
            if (m.isNoteOn() && lag.size() < noteBlocks.size())
                lag.push_back (m.getTimeStamp() - blockTimes[(size_t) noteBlocks[lag.size()]]);
        ASSERT_FALSE (lag.empty());
        std::sort (lag.begin(), lag.end());
        EXPECT_LE (lag[lag.size() / 2], 100.0) << "median note lag (ms)";

        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
    }
}
