#include "support/HostPacing.h"
#include "support/ProgramDumps.h"
#include "support/SynthRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Bytes = std::vector<int>;

struct HostMidi : testing::Test, SynthRig
{
    HostMidi() { hub().takeEvents(); }

    // One block of host MIDI; returns what the host gets back.
    juce::MidiBuffer play (std::initializer_list<std::pair<int, juce::MidiMessage>> events, int numSamples = 512)
    {
        juce::MidiBuffer block;
        for (const auto& [position, message] : events)
            block.addEvent (message, position);
        hub().processHostMidi (block, numSamples, 44100);
        return block;
    }

    std::vector<Bytes> synthGot (size_t expected)
    {
        toSynth.waitForReceived (expected, 2000);
        juce::Thread::sleep (10);
        return bytesSentToSynth();
    }

    std::vector<int> eventTypes()
    {
        std::vector<int> types;
        for (auto code : hub().takeEvents())
            types.push_back (UiEventCode::type (code));
        return types;
    }
};

juce::MidiMessage cc (int controller, int value, int channel = 1) { return juce::MidiMessage::controllerEvent (channel, controller, value); }
} // namespace

TEST_F (HostMidi, HostNotesGoThruButTheHostGetsOnlyTheHardwaresNotes)
{
    const auto back = play ({ { 100, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });

    EXPECT_TRUE (back.isEmpty());
    EXPECT_EQ (synthGot (1), (std::vector<Bytes> { { 0x90, 60, 100 } }));
    EXPECT_EQ (eventTypes(), std::vector<int> { kUiNoteOn });
}

TEST_F (HostMidi, HostNrpnNeverReachesTheSynthesizer)
{
    const auto editBuffer = hub().getEditBufferImage();

    play ({ { 0, cc (99, 0) }, { 0, cc (98, 20) }, { 0, cc (6, 0) }, { 0, cc (38, 5) }, { 1, cc (7, 90) } });

    EXPECT_EQ (synthGot (1), (std::vector<Bytes> { { 0xB0, 7, 90 } }));
    EXPECT_EQ (hub().getEditBufferImage(), editBuffer);
    EXPECT_EQ (eventTypes(), (std::vector<int> (5, kUiController)));
}

TEST_F (HostMidi, ProgramChangesSelectAHardwareProgramOnce)
{
    hub().selectProgram (0, 5, false, false);
    hub().takeEvents();

    play ({ { 0, juce::MidiMessage::programChange (3, 5) } });
    EXPECT_TRUE (synthGot (0).empty());

    play ({ { 0, juce::MidiMessage::programChange (3, 6) } });
    EXPECT_EQ (synthGot (2), (std::vector<Bytes> { { 0xB0, 32, 0 }, { 0xC0, 6 } })) << "on the hub's channel";
    EXPECT_EQ (hub().getEditBufferImage(), hub().getBank (0)->getProgramBlock (6));

    toSynth.clearReceived();
    play ({ { 0, cc (32, 7) } });
    EXPECT_TRUE (synthGot (0).empty()) << "no eighth bank to select";
    EXPECT_EQ (hub().getCurrentHardwareBank(), 0);

    play ({ { 0, cc (32, 2) } });
    EXPECT_EQ (synthGot (2), (std::vector<Bytes> { { 0xB0, 32, 2 }, { 0xC0, 6 } }));
    EXPECT_EQ (hub().getEditBufferImage(), hub().getBank (2)->getProgramBlock (6));
}

TEST_F (HostMidi, ASysExLongerThanTheDeviceTakesWholeIsRefusedAndSaidSoAndTheNotesAroundItGo)
{
    const auto sysEx = [] (int size) { return juce::MidiMessage (sysExOfSize (size).data(), size); };
    const int longest = MidiSendQueue::kLongestMessage;

    play ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, { 10, sysEx (longest) },
            { 20, sysEx (32 * 1024) }, { 30, sysEx (longest + 1) }, { 40, juce::MidiMessage::noteOff (1, 60) } });

    const auto got = synthGot (3);
    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (got[0], (Bytes { 0x90, 60, 100 }));
    EXPECT_EQ (got[1].size(), (size_t) longest) << "as long as the port takes whole: passed on whole";
    EXPECT_EQ (got[2], (Bytes { 0x80, 60, 0 }));

    EXPECT_EQ (hub().takeRefusedHostSysEx(), 32 * 1024) << "the longest refused";
    EXPECT_EQ (hub().takeRefusedHostSysEx(), 0) << "told once";
    const auto types = eventTypes();
    EXPECT_EQ (std::count (types.begin(), types.end(), (int) kUiHostSysExRefused), 2);
}

TEST_F (HostMidi, ThruSwitchedOffPassesNothing)
{
    hub().setHostToSynthThru (false);

    play ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, { 5, juce::MidiMessage::pitchWheel (1, 9000) } });

    EXPECT_TRUE (synthGot (0).empty());
    EXPECT_EQ (eventTypes(), (std::vector<int> { kUiNoteOn, kUiPitchBend }));
}

TEST_F (HostMidi, EveryThruMessageTakesTheSameDelay)
{
    hub().setMidiDelays (0, { 30, 30, 30, 30, 30, 30, 0 });
    hub().updateSampleRate (44100);
    const auto start = juce::Time::getMillisecondCounterHiRes();

    play ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, { 44, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100) } });

    ASSERT_TRUE (toSynth.waitForReceived (2));
    const auto received = toSynth.getReceived();
    EXPECT_EQ (received[0].getNoteNumber(), 60);
    EXPECT_EQ (received[1].getNoteNumber(), 62);
    EXPECT_GE (received[0].getTimeStamp() - start, 29.0) << "position 0 is delayed too";
}

TEST_F (HostMidi, NotesPlayedOnTheSynthesizerComeBackToTheHost)
{
    synth->panelSends (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80));
    synth->panelSends (juce::MidiMessage::noteOff (1, 64));

    juce::MidiBuffer back;
    ASSERT_TRUE (waitUntil ([&] {
        auto block = play ({});
        for (const auto event : block)
            back.addEvent (event.getMessage(), event.samplePosition);
        return back.getNumEvents() >= 2;
    }));
    EXPECT_TRUE (back.begin().operator*().getMessage().isNoteOn());
}

TEST_F (HostMidi, AProgramWrittenWhileTheDawPlaysLosesNoNoteOffOrChangeWaitingOutTheDelay)
{
    constexpr int kResonance = 21;
    const int resonance = hub().getEditBufferByte (kResonance) == 10 ? 20 : 10;
    hub().setMidiDelays (0, { 250, 250, 250, 250, 250, 250, 0 });
    processor->prepareToPlay (48000, 512);

    play ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });
    ASSERT_TRUE (toSynth.waitForReceived (1));

    // The note-off and a host change of Resonance wait out the delay; the
    // WRITE page's dump, made after the change, goes after it.
    play ({ { 0, juce::MidiMessage::noteOff (1, 60) } });
    processor->setParameter (kResonance, (float) resonance / 127.0f);
    const auto written = hub().getEditBufferImage();
    ASSERT_TRUE (hub().sendProgramDump (1, 5, written));

    ASSERT_TRUE (waitUntil ([&] { return synth->getEditBuffer()[(size_t) kResonance] == resonance; }, 3000));
    std::vector<std::string> arrived;
    for (const auto& m : toSynth.getReceived())
    {
        const std::string kind = m.isNoteOn() ? "note on" : m.isNoteOff() ? "note off" : m.isController() ? "NRPN" : "dump";
        if (arrived.empty() || arrived.back() != kind)
            arrived.push_back (kind);
    }
    EXPECT_EQ (arrived, (std::vector<std::string> { "note on", "note off", "NRPN", "dump" }));
    EXPECT_EQ (synth->getProgram (1, 5), written);
}

TEST_F (HostMidi, BlocksRunBackToBackKeepTheHostsOrderAndSpacing)
{
    // Each block plays a note late in it and releases the one before early in
    // it; a host that runs the blocks at once must not see the release
    // overtake its note.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int block = 0; block < 20; ++block)
    {
        juce::MidiBuffer events;
        if (block > 0)
            events.addEvent (juce::MidiMessage::noteOff (1, 60 + (block - 1) % 12), 10);
        if (block < 19)
            events.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, (juce::uint8) 100), 200);
        hub().processHostMidi (events, 256, 44100);
    }

    ASSERT_TRUE (toSynth.waitForReceived (38));
    const auto received = toSynth.getReceived();
    for (size_t i = 0; i < received.size(); ++i)
    {
        const auto note = 60 + (int) (i / 2) % 12;
        EXPECT_EQ (received[i].getNoteNumber(), note) << i;
        EXPECT_EQ (received[i].isNoteOn(), i % 2 == 0) << i;

        const int sample = (int) (i / 2) * 256 + (i % 2 == 0 ? 200 : 256 + 10);
        EXPECT_GE (received[i].getTimeStamp() - start, sample / 44.1 - 0.01) << "message " << i << " left before its place in the song";
    }
}

TEST_F (HostMidi, ATransmitWhileTheDawPlaysKeepsTheSilenceAfterEachDumpAndLosesNoNote)
{
    toSynth.setCableSpeed (true);
    processor->prepareToPlay (48000, 256);
    juce::AudioBuffer<float> audio (1, 256);

    // A second of the DAW releasing a note and playing the next in every
    // block, while bank A goes to the synthesizer.
    hub().startTransfer (MidiCntrState::kTransmitOneBank, 0);
    constexpr int kBlocks = 188;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int block = 0; block < kBlocks; ++block)
    {
        juce::MidiBuffer midi;
        if (block > 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block - 1) % 48), 0);
        if (block < kBlocks - 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 48, (juce::uint8) 90), 100);
        processor->processBlock (audio, midi);
        waitForBlocksPlayed (start, block + 1, 256, 48000.0);
    }
    hub().endTransfer();

    const auto notes = [&] (bool on) {
        const auto received = toSynth.getReceived();
        return std::count_if (received.begin(), received.end(), [on] (const juce::MidiMessage& m) { return on ? m.isNoteOn() : m.isNoteOff(); });
    };
    ASSERT_TRUE (waitUntil ([&] { return notes (true) == kBlocks - 1 && notes (false) == kBlocks - 1; }, 10000))
        << notes (true) << " note-ons and " << notes (false) << " note-offs";

    // The synthesizer takes nothing in while it stores a dump.
    const auto received = toSynth.getReceived();
    int dumps = 0;
    for (size_t i = 0; i + 1 < received.size(); ++i)
    {
        const auto& m = received[i];
        if (m.getRawData()[m.getRawDataSize() - 1] != 0xF7 || m.getRawDataSize() < 3)
            continue;

        ++dumps;
        const auto& next = received[i + 1];
        const double nextLeft = next.getTimeStamp() - next.getRawDataSize() * 1000.0 / VirtualMidiOutput::kCableBytesPerSecond;
        EXPECT_GE (nextLeft - m.getTimeStamp(), MidiSendQueue::kStoreQuietMs - 0.01) << "after dump " << dumps;
    }
    EXPECT_GE (dumps, 2);
}
