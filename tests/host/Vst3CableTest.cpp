#include "host/LoadedModule.h"
#include "support/HostPacing.h"
#include "support/MessageLoop.h"
#include "support/NrpnReader.h"
#include "support/TestPlayHead.h"

#include "core/VellixAudioProcessor.h"
#include "core/model/ParamTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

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

TEST (Vst3Cable, AutomationInEveryBlockKeepsReachingTheSynthesizerForAMinute)
{
    // Twelve tracks, each with an instance on a synthesizer of its own, whose
    // lanes move 8 parameters in every block of 256 samples at 48 kHz for a
    // minute: a filter sweep, a wobble. Each instance has its own MIDI delay
    // (none, a block's, 100 ms) and its editor open or closed; one audio
    // thread runs its blocks at a steady pace, another in bursts, as a DAW
    // whose audio device asks for several blocks at once. The sweep must be
    // heard while it moves: each parameter's latest value leaves whenever the
    // cable has room, about 260 a second, in every part of the minute.
    struct Case
    {
        int delayMs;
        int burst; // blocks run back to back, then a wait while they play
        bool editor;
    };
    std::vector<Case> cases;
    for (const int burst : { 1, 8 })
        for (const int delayMs : { 0, 6, 100 }) // 6 ms: a block's length and a little more
            for (const bool editor : { false, true })
                cases.push_back ({ delayMs, burst, editor });
    const bool display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

    struct Track
    {
        std::unique_ptr<SimulatedMopho> synth;
        VirtualMidiOutput* toSynth = nullptr;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<OpenEditor> editor;
    };
    ModuleWiredToSynth rig;
    auto& layer = static_cast<VirtualMidiDeviceLayer&> (*rig.layer);
    std::vector<Track> tracks (cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // The instance reads its ports and its delay as it starts.
        const auto number = juce::String ((int) i);
        auto& fromSynth = layer.addInput ("Synth Out " + number, freshIdentifier ("sim-out"));
        tracks[i].toSynth = &layer.addOutput ("Synth In " + number, freshIdentifier ("sim-in"));
        tracks[i].toSynth->setCableSpeed (true);
        tracks[i].synth = std::make_unique<SimulatedMopho> (*tracks[i].toSynth, fromSynth);
        writePortFile (rig.portFile(), "Synth Out " + number, "Synth In " + number);
        rig.writeSettings (false, cases[i].delayMs);
        tracks[i].plugin = instantiate (kRate, kBlock);
        ASSERT_NE (tracks[i].plugin, nullptr);
        tracks[i].plugin->prepareToPlay (kRate, kBlock);
        if (cases[i].editor && display)
            tracks[i].editor = std::make_unique<OpenEditor> (*tracks[i].plugin);
    }

    constexpr int kWindows = 6;
    constexpr double kWindowMs = 10000.0;
    const auto positions = automatablePositions (8);
    std::atomic<int> playing { 2 };
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto audioThread = [&] (int burst) {
        juce::AudioBuffer<float> audio (1, kBlock);
        juce::MidiBuffer midi;
        for (int block = 0; juce::Time::getMillisecondCounterHiRes() < start + kWindows * kWindowMs; ++block)
        {
            for (size_t i = 0; i < cases.size(); ++i)
            {
                if (cases[i].burst != burst)
                    continue;
                for (size_t p = 0; p < positions.size(); ++p)
                    tracks[i].plugin->getParameters()[positions[p]]->setValue ((float) ((block + (int) p * 7) % 100) / 99.0f);
                midi.clear();
                tracks[i].plugin->processBlock (audio, midi);
            }
            if ((block + 1) % burst == 0)
                waitForBlocksPlayed (start, block + 1, kBlock, kRate);
        }
        --playing;
    };
    std::thread steady (audioThread, 1), bursts (audioThread, 8);
    // The DAW's message thread, which runs the open editors.
    while (playing > 0)
    {
        deliverPendingMessages();
        juce::Thread::sleep (5);
    }
    steady.join();
    bursts.join();

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (juce::String (cases[i].delayMs) + " ms delay, " + (cases[i].burst == 1 ? "steady blocks, " : "blocks in bursts, ")
                      + (cases[i].editor ? "editor open" : "editor closed"));
        auto& track = tracks[i];

        // The sweep moved all through the minute.
        const auto reader = NrpnReader::of (track.toSynth->getReceived());
        for (const int count : reader.valuesPerWindow (start, kWindowMs, kWindows))
            EXPECT_GE (count, 100 * (int) (kWindowMs / 1000.0)) << "values in a window of 10 s";
        EXPECT_FALSE (reader.valueWithoutNumber);

        // And ends where the DAW left it.
        const auto expected = editBufferIn (*track.plugin);
        EXPECT_TRUE (waitUntil ([&] {
            deliverPendingMessages();
            const auto synth = track.synth->getEditBuffer();
            return std::all_of (positions.begin(), positions.end(), [&] (int p) { return synth[(size_t) p] == expected[(size_t) p]; });
        }, 3000));
    }

    for (auto& track : tracks)
    {
        track.editor.reset();
        deliverPendingMessages();
        track.plugin->releaseResources();
        track.plugin.reset();
        track.synth.reset();
    }
}
