#include "core/midi/MidiSendQueue.h"
#include "support/HostPacing.h"
#include "support/NrpnReader.h"
#include "support/ProgramDumps.h"
#include "support/VirtualMidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

// Nothing polls the queue: its thread sleeps until a push wakes it or the
// next message falls due. A wake-up lost in between would leave a message
// undelivered for good, and a wait cut too short would send it early.
namespace
{
constexpr double kRate = 48000.0;

struct SendQueueRig : testing::Test
{
    SendQueueRig() { queue.start (*port); }
    ~SendQueueRig() override { queue.stop(); }

    static juce::MidiMessage controller (int value) { return juce::MidiMessage::controllerEvent (1, 7, value); }

    std::vector<int> receivedValues() const
    {
        std::vector<int> values;
        for (const auto& m : output.getReceived())
            values.push_back (m.getControllerValue());
        return values;
    }

    // One host block of 480 samples (10 ms) with these values at these samples.
    void hostBlock (double delayMs, std::initializer_list<std::pair<int, int>> valuesAt)
    {
        queue.beginBlock (480, kRate, delayMs);
        for (const auto& [sample, value] : valuesAt)
        {
            const auto m = controller (value);
            ASSERT_TRUE (queue.pushInBlock (m.getRawData(), m.getRawDataSize(), sample));
        }
    }

    VirtualMidiDeviceLayer layer;
    VirtualMidiOutput& output = layer.addOutput ("Out", "out");
    std::unique_ptr<MidiOutputPort> port = layer.openOutput ("out");
    MidiSendQueue queue;
};
} // namespace

TEST_F (SendQueueRig, EveryMessageArrivesWithoutAnotherPushToWakeTheThread)
{
    // One at a time, each pushed as the thread goes back to sleep after the
    // last, or long after it fell asleep.
    for (int i = 0; i < 300; ++i)
    {
        if (i % 50 == 49)
            juce::Thread::sleep (100);

        ASSERT_TRUE (queue.push (controller (i % 128)));
        ASSERT_TRUE (output.waitForReceived ((size_t) i + 1)) << "message " << i << " was never delivered";
    }

    // From several threads at once, the way the audio, MIDI and message
    // threads send.
    output.clearReceived();
    constexpr int kThreads = 3, kEach = 400;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back ([this, t] {
            juce::Random random (t);
            for (int i = 0; i < kEach; ++i)
            {
                const auto m = controller (t);
                if (t == 0)
                    queue.beginBlock (16, kRate, random.nextInt (3));
                while (! (t == 0 ? queue.pushInBlock (m.getRawData(), 3, random.nextInt (16)) : queue.push (m)))
                    std::this_thread::yield();
                if (random.nextInt (8) == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (2000)));
            }
        });
    for (auto& sender : senders)
        sender.join();

    EXPECT_TRUE (output.waitForReceived ((size_t) (kThreads * kEach)));
    EXPECT_EQ (output.getReceived().size(), (size_t) (kThreads * kEach));
}

TEST_F (SendQueueRig, TheHostsMessagesLeaveInTheirOrderAndNeverBeforeTheirPlace)
{
    // Three blocks at once, 20 ms of delay: the second's first message is due
    // before the first's last one would be, were the blocks not one timeline.
    const auto start = MidiSendQueue::now();
    hostBlock (20.0, { { 0, 1 }, { 470, 2 } });
    hostBlock (20.0, { { 10, 3 } });
    hostBlock (20.0, { { 0, 4 }, { 0, 5 } });

    ASSERT_TRUE (output.waitForReceived (5));
    EXPECT_EQ (receivedValues(), (std::vector<int> { 1, 2, 3, 4, 5 }));

    const double placeMs[] = { 0.0, 470 / 48.0, 490 / 48.0, 20.0, 20.0 };
    const auto received = output.getReceived();
    for (size_t i = 0; i < received.size(); ++i)
        EXPECT_GE (received[i].getTimeStamp(), start + 20.0 + placeMs[i]) << "value " << i + 1 << " left early";
}

TEST_F (SendQueueRig, AMessageSentNowLeavesBeforeTheHostsLaterOnesAndStopDoesNotWaitForThem)
{
    hostBlock (60000.0, { { 0, 2 } });
    juce::Thread::sleep (20); // most likely asleep until then by now; either way it must hold
    queue.push (controller (1));

    ASSERT_TRUE (output.waitForReceived (1));
    EXPECT_EQ (receivedValues(), std::vector<int> { 1 });

    const auto stopping = MidiSendQueue::now();
    queue.stop();
    EXPECT_LT (MidiSendQueue::now() - stopping, 4000.0) << "the thread must wake to stop, not wait out what is pending";
    EXPECT_FALSE (queue.isRunning());
    EXPECT_EQ (receivedValues(), std::vector<int> { 1 }) << "what was pending is dropped";
}

TEST_F (SendQueueRig, ALongSysExLeavesWholeBetweenWhatIsDueAndWhatWaitsAndDropsNothing)
{
    const auto block = sysExOfSize (600);

    // The host's first message is due already, the others wait, long enough
    // for a busy machine to reach the block before them.
    const auto start = MidiSendQueue::now();
    hostBlock (0.0, { { 0, 1 } });
    hostBlock (250.0, { { 0, 2 } });
    hostBlock (500.0, { { 0, 3 } });
    ASSERT_TRUE (queue.push (block.data(), (int) block.size()));

    ASSERT_TRUE (output.waitForReceived (4));
    juce::Thread::sleep (20);
    const auto received = output.getReceived();
    std::vector<std::string> arrived;
    for (const auto& m : received)
        arrived.push_back (m.isController() ? "cc " + std::to_string (m.getControllerValue()) : "sysex of " + std::to_string (m.getRawDataSize()));
    EXPECT_EQ (arrived, (std::vector<std::string> { "cc 1", "sysex of 600", "cc 2", "cc 3" }));
    EXPECT_GE (received[2].getTimeStamp(), start + 250.0) << "what waits still waits for its time";
    EXPECT_GE (received[3].getTimeStamp(), start + 500.0);
}

TEST_F (SendQueueRig, ParametersFasterThanTheCableLeaveWholeAsTheirLatestValueAfterTheNotes)
{
    output.setCableSpeed (true);

    // Sixteen parameters changed 200 times each at once: far more than the
    // cable carries in the time. A note goes to the host's timeline after.
    for (int round = 0; round < 200; ++round)
        for (int number = 0; number < 16; ++number)
            ASSERT_TRUE (queue.setHostNrpn (1, number * 20, round * 7 + number, 0.0));
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    hostBlock (0.0, {});
    ASSERT_TRUE (queue.pushInBlock (note.getRawData(), 3, 0));

    // Every number ends at its last value, none applied to another, and
    // the overtaken values never went.
    NrpnReader reader;
    ASSERT_TRUE (waitUntil ([&] {
        reader = {};
        for (const auto& m : output.getReceived())
            reader.read (m);
        return reader.values.size() == 16 && reader.values[15 * 20] == 199 * 7 + 15;
    }));
    juce::Thread::sleep (50);
    reader = {};
    for (const auto& m : output.getReceived())
        reader.read (m);

    EXPECT_FALSE (reader.valueWithoutNumber);
    for (int number = 0; number < 16; ++number)
        EXPECT_EQ (reader.values[number * 20], 199 * 7 + number) << number;
    EXPECT_LT (output.getReceived().size(), (size_t) 200) << "the values overtaken stayed back";

    const auto received = output.getReceived();
    const auto noteAt = std::find_if (received.begin(), received.end(), [] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    ASSERT_NE (noteAt, received.end());
    EXPECT_LT (noteAt - received.begin(), 4 * 16 + 4) << "the note waited for the parameters in their slots";
}

TEST_F (SendQueueRig, AShorterMidiDelayTakesEffectAtOnceForWhatWaitsToo)
{
    // A second of delay, then none: what waited leaves at once, in its order.
    const auto start = MidiSendQueue::now();
    hostBlock (1000.0, { { 0, 1 } });
    hostBlock (1000.0, { { 0, 2 } });
    hostBlock (0.0, { { 0, 3 } });

    ASSERT_TRUE (output.waitForReceived (3));
    EXPECT_EQ (receivedValues(), (std::vector<int> { 1, 2, 3 }));
    EXPECT_LT (output.getReceived().back().getTimeStamp() - start, 600.0) << "not a second later";
}

TEST_F (SendQueueRig, AProgramDumpIsFollowedByTheSilenceTheSynthesizerStoresItIn)
{
    output.setCableSpeed (true);
    std::vector<juce::uint8> dump (298, 0x01);
    dump.front() = 0xF0;
    dump.back() = 0xF7;

    ASSERT_TRUE (queue.push (dump.data(), (int) dump.size(), true));
    for (int i = 0; i < 20; ++i)
        hostBlock (0.0, { { i * 24, i } });

    ASSERT_TRUE (output.waitForReceived (21));
    const auto received = output.getReceived();
    // The host's first value is due at once: it may go before the dump.
    const auto dumpAt = (size_t) (std::find_if (received.begin(), received.end(), [] (const juce::MidiMessage& m) { return m.isSysEx(); }) - received.begin());
    ASSERT_LT (dumpAt + 1, received.size());
    EXPECT_GE (received[dumpAt + 1].getTimeStamp() - received[dumpAt].getTimeStamp(), MidiSendQueue::kStoreQuietMs) << "nothing in the silence";

    std::vector<int> values, inOrder;
    for (const auto& m : received)
        if (m.isController())
            values.push_back (m.getControllerValue());
    for (int i = 0; i < 20; ++i)
        inOrder.push_back (i);
    EXPECT_EQ (values, inOrder) << "what waited left after it, in its order";
}

TEST_F (SendQueueRig, ADumpStartsOnlyWhenNothingOfTheHostsIsDue)
{
    // Two dumps handed over at once (a WRITE, then a Send), and the host's
    // messages falling due every 10.5 ms while the first and its silence
    // hold the cable: they go before the second, not behind both.
    output.setCableSpeed (true);
    const auto dump = sysExOfSize (ProgramImage::kProgramDumpSize);
    ASSERT_TRUE (queue.push (dump.data(), (int) dump.size(), true));
    ASSERT_TRUE (queue.push (dump.data(), (int) dump.size()));
    for (int i = 0; i < 30; ++i)
        hostBlock (50.0, { { i * 24, i } });
    const auto placed = MidiSendQueue::now(); // the blocks start no later than 50 ms after

    ASSERT_TRUE (output.waitForReceived (32));
    const auto received = output.getReceived();
    std::vector<size_t> dumps;
    for (size_t i = 0; i < received.size(); ++i)
        if (received[i].isSysEx())
            dumps.push_back (i);
    ASSERT_EQ (dumps.size(), 2u);

    const auto firstStored = received[dumps[0]].getTimeStamp() + MidiSendQueue::kStoreQuietMs;
    std::vector<int> waitedForBoth;
    for (size_t i = dumps[1] + 1; i < received.size(); ++i)
        if (const int value = received[i].getControllerValue(); placed + 50.0 + value * 10.5 <= firstStored)
            waitedForBoth.push_back (value);
    EXPECT_EQ (waitedForBoth, std::vector<int> {}) << "due before the second dump could start, sent after it";
}

TEST_F (SendQueueRig, BeyondItsRoomTheHostsRingStillTakesWhatLetsGoOfANote)
{
    // A note far ahead, then far more than the ring holds.
    const auto on = juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100);
    const auto off = juce::MidiMessage::noteOff (2, 64);
    hostBlock (60000.0, {});
    ASSERT_TRUE (queue.pushInBlock (on.getRawData(), 3, 0));

    const auto filler = controller (5);
    int refused = 0;
    for (int i = 0; i < MidiSendQueue::kTimelineBytes / 8; ++i)
        refused += queue.pushInBlock (filler.getRawData(), 3, 0) ? 0 : 1;
    EXPECT_GT (refused, 0) << "the ring is bounded";

    EXPECT_TRUE (queue.pushInBlock (off.getRawData(), 3, 1)) << "the note-off of a sounding note";
    const auto notSounding = juce::MidiMessage::noteOff (2, 65);
    EXPECT_FALSE (queue.pushInBlock (notSounding.getRawData(), 3, 1));
}

TEST_F (SendQueueRig, BeyondItsRoomThePlugInsOwnRingStillTakesTheKeyboardsNoteOffs)
{
    // The device takes nothing more while the keys are down.
    juce::WaitableEvent deviceTakes;
    output.setReceiver ([&] (const juce::MidiMessage&) { deviceTakes.wait (20000); });

    for (int note = 0; note < 128; ++note)
    {
        const auto on = juce::MidiMessage::noteOn (1, note, (juce::uint8) 100);
        ASSERT_TRUE (queue.push (on)) << note;
    }

    const auto filler = sysExOfSize (MidiSendQueue::kLongestMessage);
    int refused = 0;
    for (int i = 0; i < MidiSendQueue::kImmediateBytes / 16 && refused == 0; ++i)
        refused += queue.push (filler.data(), (int) filler.size()) ? 0 : 1;
    while (queue.push (controller (1)))
    {
    }
    EXPECT_FALSE (queue.push (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100))) << "the ring is bounded";

    for (int note = 0; note < 128; ++note)
        EXPECT_TRUE (queue.push (juce::MidiMessage::noteOff (1, note))) << "the key let go of " << note;
    EXPECT_FALSE (queue.push (juce::MidiMessage::noteOff (1, 60))) << "only once";

    deviceTakes.signal();
    output.setReceiver (nullptr);
}

TEST (SendQueueAutomation, ParametersChangedInEveryBlockKeepLeavingAtTheCablesPaceForAMinute)
{
    // A DAW automating 8 parameters in every block of 256 samples: 1500
    // values a second, six times what the cable carries. However far ahead
    // of their time the host makes them (the MIDI delay, blocks run back to
    // back), each parameter's latest due value leaves whenever the cable has
    // room, never before its time, and never one older than what went before.
    struct Case
    {
        const char* what;
        double delayMs;
        int burst; // blocks the host runs back to back, then waits for them to play
    };
    constexpr int kBlock = 256, kParameters = 8, kWindows = 6;
    constexpr double kBlockMs = kBlock * 1000.0 / kRate, kWindowMs = 10000.0;
    const Case cases[] = {
        { "no delay, steady blocks", 0.0, 1 },
        { "no delay, blocks in bursts", 0.0, 8 },
        { "a block's delay, steady blocks", kBlockMs, 1 },
        { "a block's delay, blocks in bursts", kBlockMs, 8 },
        { "100 ms delay, steady blocks", 100.0, 1 },
        { "100 ms delay, blocks in bursts", 100.0, 8 },
    };

    struct Run
    {
        VirtualMidiDeviceLayer layer;
        VirtualMidiOutput& output = layer.addOutput ("Out", "out");
        std::unique_ptr<MidiOutputPort> port = layer.openOutput ("out");
        MidiSendQueue queue;
        // Where the host's timeline places each block's values: a copy of
        // it, fed a hair before the queue's, so never later than the queue's.
        HostTimeline placed;
        std::vector<double> dueAt;
    };
    std::vector<std::unique_ptr<Run>> runs;
    std::vector<std::thread> hosts;
    const auto start = MidiSendQueue::now();
    for (const auto& c : cases)
    {
        auto& run = *runs.emplace_back (std::make_unique<Run>());
        run.output.setCableSpeed (true);
        run.queue.start (*run.port);
        hosts.emplace_back ([&run, c, start] {
            // Each block's values name it: 187.5 blocks a second stay below 16384.
            for (int block = 0; MidiSendQueue::now() < start + kWindows * kWindowMs; ++block)
            {
                run.dueAt.push_back (run.placed.dueAfterAll (MidiSendQueue::now(), c.delayMs));
                for (int p = 0; p < kParameters; ++p)
                    run.queue.setHostNrpn (1, 20 + p * 3, block, c.delayMs);
                run.placed.beginBlock (MidiSendQueue::now(), c.delayMs, kBlock, kRate);
                run.queue.beginBlock (kBlock, kRate, c.delayMs);
                if ((block + 1) % c.burst == 0)
                    waitForBlocksPlayed (start, block + 1, kBlock, kRate);
            }
        });
    }
    for (auto& host : hosts)
        host.join();

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].what);
        auto& run = *runs[i];
        const int lastBlock = (int) run.dueAt.size() - 1;
        EXPECT_TRUE (waitUntil ([&] {
            const auto reader = NrpnReader::of (run.output.getReceived());
            return std::all_of (reader.values.begin(), reader.values.end(), [&] (auto& v) { return v.second == lastBlock; })
                && reader.values.size() == (size_t) kParameters;
        })) << "each parameter ends on its last value";
        run.queue.stop();
        const auto reader = NrpnReader::of (run.output.getReceived());

        // The cable carries about 260 of these a second, each parameter's
        // sequence whole; a hundred is far from starving.
        for (const int count : reader.valuesPerWindow (start, kWindowMs, kWindows))
            EXPECT_GE (count, 100 * (int) (kWindowMs / 1000.0)) << "values in a window of 10 s";

        // A value leaves after the delay, soon after it falls due, and the
        // synthesizer never goes back to an older one.
        std::map<int, int> lastOf;
        std::vector<double> lateBy;
        int early = 0, backwards = 0;
        for (const auto& a : reader.arrivals)
        {
            ASSERT_LE (a.value, lastBlock);
            const auto due = run.dueAt[(size_t) a.value];
            early += a.atMs < due - 1.0 ? 1 : 0;
            backwards += a.value < lastOf[a.number] ? 1 : 0;
            lastOf[a.number] = a.value;
            lateBy.push_back (a.atMs - due);
        }
        EXPECT_EQ (early, 0) << "values that left before their time";
        EXPECT_EQ (backwards, 0) << "values older than one sent before them";
        ASSERT_FALSE (lateBy.empty());
        std::nth_element (lateBy.begin(), lateBy.begin() + (long) lateBy.size() / 2, lateBy.end());
        EXPECT_LE (lateBy[lateBy.size() / 2], 100.0) << "median time from due to the synthesizer (ms)";
        EXPECT_FALSE (reader.valueWithoutNumber);
    }
}
