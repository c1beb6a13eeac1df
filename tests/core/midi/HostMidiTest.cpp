#include "support/HostPacing.h"
#include "support/ProgramDumps.h"
#include "support/SynthRig.h"
#include "support/TestPlayHead.h"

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

    // Each message is heard before the synthesizer takes it in: once it holds both, both were heard.
    ASSERT_TRUE (waitUntil ([&] { return synth->getEditBuffer()[(size_t) kResonance] == resonance && synth->getProgram (1, 5) == written; },
                            3000));
    std::vector<std::string> arrived;
    for (const auto& m : toSynth.getReceived())
    {
        const std::string kind = m.isNoteOn() ? "note on" : m.isNoteOff() ? "note off" : m.isController() ? "NRPN" : "dump";
        if (arrived.empty() || arrived.back() != kind)
            arrived.push_back (kind);
    }
    EXPECT_EQ (arrived, (std::vector<std::string> { "note on", "note off", "NRPN", "dump" }));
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

namespace
{
// A bank sent to the synthesizer while the DAW plays all through the half
// minute it takes: a note every 100 ms, released 50 ms later, and a
// parameter automated in every block, on a cable at its real speed.
struct TransmitCase
{
    const char* name;
    bool clockOn;
    int delayMs;
};

const TransmitCase transmitCases[] = {
    { "NotesAndAutomation", false, 0 },
    { "TheClockTooWith250msOfMidiDelay", true, 250 },
};

void PrintTo (const TransmitCase& c, std::ostream* os)
{
    *os << c.name;
}

struct TransmitWhileTheDawPlays : HostMidi, testing::WithParamInterface<TransmitCase>
{
    static constexpr int kRate = 48000, kBlock = 480; // blocks of 10 ms; at 120 bpm a tick every 1000 samples

    // The cable as the synthesizer saw it: how much of a stretch of time it
    // carried something, or lay silent while the synthesizer stored a
    // program. What the plug-in schedules fills it; a thread woken late, the
    // plug-in's or the test's, leaves it idle, which is not counted.
    struct Cable
    {
        explicit Cable (const std::vector<juce::MidiMessage>& received)
        {
            for (const auto& m : received)
            {
                const auto end = m.getTimeStamp();
                busy.push_back ({ end - DinCable::wireMs (m.getRawDataSize()), end });
                if (m.getRawDataSize() == ProgramImage::kProgramDumpSize)
                    busy.push_back ({ end, end + MidiSendQueue::kStoreQuietMs });
            }
        }

        double busyBetween (double fromMs, double toMs) const
        {
            double sum = 0, covered = fromMs;
            for (const auto& [from, to] : busy)
            {
                const auto a = juce::jmax (from, covered), b = juce::jmin (to, toMs);
                if (b > a)
                    sum += b - a;
                covered = juce::jmax (covered, juce::jmin (to, toMs));
            }
            return sum;
        }

        std::vector<std::pair<double, double>> busy; // in the order they began
    };
};
} // namespace

TEST_P (TransmitWhileTheDawPlays, TheDawsNotesAndClockWaitForOneDumpAtMostAndTheBankTakesLittleLonger)
{
    const auto& c = GetParam();
    constexpr double kLongestWaitMs = 250.0; // one dump on the cable and its store, and what else is due
    const double bankAloneMs = 128 * (DinCable::wireMs (ProgramImage::kProgramDumpSize) + MidiSendQueue::kStoreQuietMs);

    toSynth.setCableSpeed (true);
    TestPlayHead head (120.0, kRate);
    hub().setClockOn (c.clockOn);
    hub().setMidiDelays (0, { c.delayMs, c.delayMs, c.delayMs, c.delayMs, c.delayMs, c.delayMs, 0 });
    processor->setPlayHead (&head);
    processor->prepareToPlay (kRate, kBlock);
    const auto& tables = hub().getParameterTables();
    int automated = 0;
    while (! tables.sendsOwnNrpn (automated) || tables.getMax (automated) < 99)
        ++automated;

    juce::AudioBuffer<float> audio (1, kBlock);
    std::vector<double> seen;
    struct Played
    {
        int block, sample;
        bool on;
    };
    std::vector<Played> notes;
    int lastValue = 0;
    double finishedMs = 0;

    hub().takeEvents();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    hub().startTransfer (MidiCntrState::kTransmitOneBank, 1);

    // On until a second after the transmit has finished, when notes would
    // still wait behind any dumps left over, and the last note released.
    for (int block = 0; finishedMs == 0 || juce::Time::getMillisecondCounterHiRes() < finishedMs + 1000.0 || block % 10 != 6; ++block)
    {
        ASSERT_LT (block, 60 * 100) << "the transmit never finished";
        juce::MidiBuffer midi;
        if (block % 10 == 0 || block % 10 == 5)
        {
            const int note = 48 + (block / 10) % 24;
            midi.addEvent (block % 10 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 90) : juce::MidiMessage::noteOff (1, note), 240);
            notes.push_back ({ block, 240, block % 10 == 0 });
        }
        lastValue = block % 100;
        processor->setParameter (automated, (float) lastValue / (float) tables.getMax (automated));

        seen.push_back (juce::Time::getMillisecondCounterHiRes());
        processor->processBlock (audio, midi);
        head.advance (kBlock);

        for (auto code : hub().takeEvents())
        {
            if (UiEventCode::type (code) == kUiBankTransferFinished)
                finishedMs = juce::Time::getMillisecondCounterHiRes();
        }
        waitForBlocksPlayed (start, block + 1, kBlock, kRate);
    }
    processor->setPlayHead (nullptr);
    hub().endTransfer();

    // Everything has left once the cable has been quiet for a while.
    size_t count;
    do
    {
        count = toSynth.getReceived().size();
        juce::Thread::sleep (400);
    } while (toSynth.getReceived().size() != count);

    const auto received = toSynth.getReceived();
    const Cable cable (received);
    const auto blockStarts = blockStartsOnTheOutput (seen, c.delayMs, kBlock, kRate);
    const auto dueOf = [&] (int block, int sample) { return blockStarts[(size_t) block] + sample * 1000.0 / kRate; };
    const auto startOf = [] (const juce::MidiMessage& m) { return m.getTimeStamp() - DinCable::wireMs (m.getRawDataSize()); };

    // The bank arrived whole, each program with its store's silence after it
    // (the DAW's last release comes after the last).
    std::vector<double> dumpStarts;
    for (size_t i = 0; i + 1 < received.size(); ++i)
    {
        if (received[i].getRawDataSize() != ProgramImage::kProgramDumpSize)
            continue;
        dumpStarts.push_back (startOf (received[i]));
        EXPECT_GE (startOf (received[i + 1]) - received[i].getTimeStamp(), MidiSendQueue::kStoreQuietMs - 0.01) << "after dump " << dumpStarts.size();
    }
    EXPECT_EQ (dumpStarts.size(), 128u);
    int stored = 0;
    for (int program = 0; program < 128; ++program)
        stored += synth->getProgram (1, program) == *hub().getProgramImage (1, program) ? 1 : 0;
    EXPECT_EQ (stored, 128) << "programs the synthesizer stored";
    EXPECT_EQ (synth->getEditBuffer()[(size_t) automated], lastValue) << "the automation's last value";

    // The transmit's length as the plug-in fills the cable: from each dump's
    // start to the next's, the store and what the DAW had due meanwhile,
    // taken at the median.
    std::vector<double> programMs;
    for (size_t i = 1; i < dumpStarts.size(); ++i)
        programMs.push_back (cable.busyBetween (dumpStarts[i - 1], dumpStarts[i]));
    ASSERT_FALSE (programMs.empty());
    std::nth_element (programMs.begin(), programMs.begin() + (long) programMs.size() / 2, programMs.end());
    EXPECT_LE (128 * programMs[programMs.size() / 2], 1.1 * bankAloneMs)
        << "the bank alone would take " << bankAloneMs << " ms; it took " << finishedMs - start << " ms to the end";

    // Every note and tick arrived, each having waited for no more than one
    // dump and its store, at the end of the bank as at its start: the time
    // the cable was taken from when it fell due to its first byte.
    std::vector<std::pair<double, const juce::MidiMessage*>> arrivals[2]; // due, message: notes, ticks
    size_t noteIndex = 0;
    int tick = 0;
    for (const auto& m : received)
    {
        if ((m.isNoteOn() || m.isNoteOff()) && noteIndex < notes.size())
        {
            const auto& played = notes[noteIndex++];
            EXPECT_EQ (m.isNoteOn(), played.on) << "note " << noteIndex;
            arrivals[0].push_back ({ dueOf (played.block, played.sample), &m });
        }
        else if (m.getRawDataSize() == 1 && m.getRawData()[0] == 0xF8)
        {
            const int sample = tick++ * 1000;
            arrivals[1].push_back ({ dueOf (sample / kBlock, sample % kBlock), &m });
        }
    }
    EXPECT_EQ (arrivals[0].size(), notes.size()) << "notes and releases";
    const int ticksPlayed = c.clockOn ? ((int) seen.size() * kBlock + 999) / 1000 : 0;
    EXPECT_EQ ((int) arrivals[1].size(), ticksPlayed) << "clock ticks";

    const char* kinds[] = { "note", "tick" };
    for (int kind = 0; kind < 2; ++kind)
    {
        std::vector<double> worstEvery2s;
        for (const auto& [due, m] : arrivals[kind])
        {
            const auto window = (size_t) juce::jmax (0.0, (due - start) / 2000.0);
            worstEvery2s.resize (juce::jmax (worstEvery2s.size(), window + 1), 0.0);
            worstEvery2s[window] = juce::jmax (worstEvery2s[window], cable.busyBetween (due, startOf (*m)));
        }
        std::string told;
        for (size_t w = 0; w < worstEvery2s.size(); ++w)
            told += " " + std::to_string (2 * w) + " s: " + std::to_string ((int) worstEvery2s[w]) + " ms;";
        const auto worst = worstEvery2s.empty() ? 0.0 : *std::max_element (worstEvery2s.begin(), worstEvery2s.end());
        EXPECT_LE (worst, kLongestWaitMs) << "the longest a " << kinds[kind] << " waited, from the start on every 2 s:" << told;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, TransmitWhileTheDawPlays, testing::ValuesIn (transmitCases),
                          [] (const auto& param) { return std::string (param.param.name); });
