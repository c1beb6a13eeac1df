/*
 * Runs the hub's SysEx exchange with a simulated synthesizer: edit-buffer and program requests,
 * bank transfers program by program, global parameters, panel knobs and dumps, dumps cut up on the
 * cable, and answers that arrive during or after a transfer. The fixture gathers the hub's UI
 * event codes into allEvents and filters them by type, so each test waits for an event to appear
 * and then checks banks, edit buffer and request counts against the synthesizer.
 */
#include "core/midi/MophoSysEx.h"
#include "support/SynthRig.h"

#include <gtest/gtest.h>

namespace
{
struct Exchange : testing::Test, SynthRig
{
    // Every event the hub posted since the last call.
    std::vector<juce::int64> events()
    {
        const auto taken = hub().takeEvents();
        // The hub hands each event out once, so events are kept here, and the whole list since
        // allEvents was last cleared is returned each time.
        allEvents.insert (allEvents.end(), taken.begin(), taken.end());
        return allEvents;
    }

    std::vector<juce::int64> ofType (int type)
    {
        std::vector<juce::int64> found;
        for (auto code : events())
            if (UiEventCode::type (code) == type)
                found.push_back (code);
        return found;
    }

    bool waitForEvent (int type, size_t count = 1, int timeoutMs = 10000)
    {
        // Polls ofType, which drains new events into allEvents on every try; by default it gives
        // up after 10 s.
        return waitUntil ([&] { return ofType (type).size() >= count; }, timeoutMs);
    }

    bool bankMatchesSynth (int bank)
    {
        // Compares all 128 programs of the bank, block by block.
        for (int program = 0; program < 128; ++program)
            if (hub().getBank (bank)->getProgramBlock (program) != synth->getProgram (bank, program))
                return false;
        return true;
    }

    std::vector<juce::int64> allEvents;
};
} // namespace

TEST_F (Exchange, RecvFetchesTheEditBuffer)
{
    hub().sendDumpRequest (MophoSysEx::kRequestEditBuffer, 0, 0);

    ASSERT_TRUE (waitForEvent (kUiEditBufferReplaced));
    EXPECT_EQ (hub().getEditBufferImage(), synth->getEditBuffer());
}

TEST_F (Exchange, ASingleProgramGoesToItsSlotAndTheEditBuffer)
{
    hub().sendDumpRequest (MophoSysEx::kRequestProgram, 2, 77);

    ASSERT_TRUE (waitForEvent (kUiEditBufferReplaced));
    EXPECT_EQ (hub().getBank (2)->getProgramBlock (77), synth->getProgram (2, 77));
    EXPECT_EQ (hub().getEditBufferImage(), synth->getProgram (2, 77));
    EXPECT_EQ (hub().getCurrentHardwareBank(), 2);
    EXPECT_EQ (hub().getCurrentHardwareProgram(), 77);
}

TEST_F (Exchange, BankTransfersFetchProgramByProgram)
{
    struct Case
    {
        int operation, startBank, requests;
        std::vector<int> banks;
    };

    // One bank from bank 1 asks for its 128 programs; all banks start from bank 0 and ask for 3 ×
    // 128 = 384.
    for (const auto& c : { Case { MidiCntrState::kReceiveOneBank, 1, 128, { 1 } },
                           Case { MidiCntrState::kReceiveAllBanks, 0, 384, { 0, 1, 2 } } })
    {
        // The previous case's events are dropped and its request count becomes the base for this
        // one.
        allEvents.clear();
        synth->clearReceived();
        const int before = synth->getRequestCount (SimulatedMopho::Request::programDump);
        const auto editBuffer = hub().getEditBufferImage();

        hub().startTransfer (c.operation, c.startBank);
        ASSERT_TRUE (waitForEvent (kUiBankTransferFinished, 1, 30000));
        hub().endTransfer();

        EXPECT_EQ (synth->getRequestCount (SimulatedMopho::Request::programDump) - before, c.requests);
        const auto progress = ofType (kUiTransferProgress);
        ASSERT_EQ (progress.size(), (size_t) c.requests);
        for (size_t i = 0; i < progress.size(); ++i)
        {
            // Progress events count programs in order: event i names bank startBank + i / 128 and
            // program i % 128, so event 130 of all banks is bank 1, program 2.
            EXPECT_EQ (UiEventCode::position (progress[i]), c.startBank + (int) i / 128);
            EXPECT_EQ (UiEventCode::value (progress[i]), (int) i % 128);
        }
        for (int bank : c.banks)
            EXPECT_TRUE (bankMatchesSynth (bank)) << bank;

        const auto finished = events();
        // The last two events are the change of bank contents and then the finish.
        EXPECT_EQ (UiEventCode::type (finished[finished.size() - 2]), kUiBankContentsChanged);
        EXPECT_EQ (UiEventCode::type (finished.back()), kUiBankTransferFinished);
        EXPECT_EQ (hub().getEditBufferImage(), editBuffer) << "a transfer leaves the edit buffer alone";
    }
}

TEST_F (Exchange, GlobalsBringTheSynthesizerOnLine)
{
    hub().requestGlobals();

    ASSERT_TRUE (waitForEvent (kUiSynthOnLine));
    // Before the globals came back the hub posted the synthesizer off line.
    EXPECT_EQ (UiEventCode::type (events().front()), kUiSynthOffLine);
    EXPECT_TRUE (hub().isSynthesizerFound());
    for (int slot = 0; slot < MidiCntrState::kNumGlobalValues; ++slot)
        EXPECT_EQ (hub().getGlobalValue (slot), synth->getGlobal (slot)) << slot;
}

TEST_F (Exchange, AKnobTurnedOnTheSynthesizerReachesTheEditBufferAndTheHost)
{
    const int position = hub().nrpnToParam (15); // filter frequency travels as NRPN 15

    synth->panelSendsNrpn (15, 99);

    // Runs the drain that the hub's change message asks for, until the value is in.
    ASSERT_TRUE (waitUntil ([&] {
        // The callback stands in for the drain the change message asks for, so each poll moves
        // queued values into the edit buffer.
        processor->changeListenerCallback (&hub());
        return hub().getEditBufferByte (20) == 99;
    }));

    EXPECT_EQ (position, 20);
    EXPECT_EQ (hub().getEditBufferByte (20), 99);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_FLOAT_EQ (processor->getParameter (20), 99.0f / 164.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    EXPECT_TRUE (processor->isGestureOpen (20));
    // A short wait gives any echo time to reach the synthesizer before the check.
    juce::Thread::sleep (10);
    EXPECT_EQ (synth->getReceived().size(), 0u) << "nothing goes back to the synthesizer";
}

TEST_F (Exchange, DumpsSurviveTheWaysTheyCanBeCutUp)
{
    struct Case
    {
        const char* name;
        SimulatedMopho::DumpShape shape;
        bool arrives;
    };

    SimulatedMopho::DumpShape split;
    split.pieceSizes = { 256 };
    SimulatedMopho::DumpShape realTime;
    realTime.pieceSizes = { 100, 100 };
    realTime.insertions = { { 0, juce::MidiMessage (0xF8) }, { 1, juce::MidiMessage (0xFE) } };
    SimulatedMopho::DumpShape dropped;
    dropped.drop = true;
    SimulatedMopho::DumpShape noEnd;
    noEnd.removeEnd = true;
    SimulatedMopho::DumpShape truncated;
    truncated.truncateTo = 150;
    SimulatedMopho::DumpShape noteInside;
    noteInside.pieceSizes = { 120 };
    noteInside.insertions = { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) } };

    const Case cases[] = { { "split", split, true },        { "real-time bytes inside", realTime, true },
                           { "dropped", dropped, false },   { "no F7", noEnd, false },
                           { "truncated", truncated, false }, { "a note inside", noteInside, false } };

    // Each case spends two dumps, the shaped one for program 10 + dumpNumber and a whole one for
    // the program after it, so case 0 uses programs 10 and 11 and case 1 uses 12 and 13.
    int dumpNumber = 0;
    for (const auto& c : cases)
    {
        const int program = 10 + dumpNumber;
        synth->setDumpShape (++dumpNumber, c.shape);
        synth->setDumpShape (++dumpNumber, {}); // the next one travels whole

        const auto before = hub().getBank (0)->getProgramBlock (program);
        hub().sendDumpRequest (MophoSysEx::kRequestProgram, 0, program);
        // The shaped dump has gone out before the next program is asked for, so a whole dump
        // follows the damaged one on the same input.
        ASSERT_TRUE (synth->waitForDumpsSent (dumpNumber - 1));
        hub().sendDumpRequest (MophoSysEx::kRequestProgram, 0, program + 1);
        ASSERT_TRUE (synth->waitForDumpsSent (dumpNumber));
        // Everything the synthesizer sent has reached the hub before the slots are compared.
        ASSERT_TRUE (fromSynth.waitUntilDelivered());

        // A damaged dump leaves its slot as it was, and the whole dump after it must still land.
        EXPECT_EQ (hub().getBank (0)->getProgramBlock (program), c.arrives ? synth->getProgram (0, program) : before) << c.name;
        EXPECT_EQ (hub().getBank (0)->getProgramBlock (program + 1), synth->getProgram (0, program + 1)) << c.name << ": the next dump";
    }
}

TEST_F (Exchange, APanelDumpDuringATransferDoesNotForkIt)
{
    // Slow answers leave room for the panel's dump to arrive mid-transfer.
    synth->setAnswerSpeed (SimulatedMopho::AnswerSpeed::cable);
    // A default block in 2:50 makes the panel's dump recognisable after the transfer of bank 0.
    synth->setProgram (2, 50, {});
    hub().startTransfer (MidiCntrState::kReceiveOneBank, 0);
    // Three progress events in, the transfer is mid-bank when the panel dump is sent.
    ASSERT_TRUE (waitForEvent (kUiTransferProgress, 3));

    synth->panelSendsProgramDump (2, 50);
    synth->setAnswerSpeed (SimulatedMopho::AnswerSpeed::immediate);

    ASSERT_TRUE (waitForEvent (kUiBankTransferFinished, 1, 30000));
    hub().endTransfer();

    // Still exactly 128 requests and progress events: the panel dump started no second run of
    // requests.
    EXPECT_EQ (synth->getRequestCount (SimulatedMopho::Request::programDump), 128);
    EXPECT_EQ (ofType (kUiTransferProgress).size(), 128u);
    EXPECT_TRUE (bankMatchesSynth (0));
    EXPECT_EQ (hub().getBank (2)->getProgramBlock (50), ProgramImage::Block {}) << "the panel's dump is stored";
}

TEST_F (Exchange, ADroppedAnswerStallsTheTransferUntilItIsEnded)
{
    SimulatedMopho::DumpShape dropped;
    dropped.drop = true;
    // The fifth dump of the transfer is lost, so four programs arrive and the transfer waits for
    // the fifth.
    synth->setDumpShape (5, dropped);

    hub().startTransfer (MidiCntrState::kReceiveOneBank, 1);
    ASSERT_TRUE (synth->waitForDumpsSent (5));
    ASSERT_TRUE (fromSynth.waitUntilDelivered());
    // A short pause lets any further event show before the counts are checked.
    juce::Thread::sleep (20);

    EXPECT_EQ (ofType (kUiTransferProgress).size(), 4u);
    EXPECT_TRUE (ofType (kUiBankTransferFinished).empty());

    hub().endTransfer();
    EXPECT_FALSE (hub().isTransferBusy());
}

TEST_F (Exchange, TheAnswerAfterTheEndGoesToItsSlotOnlyAndAPanelDumpStillToTheEditBuffer)
{
    const int dumps = synth->getDumpsSent();
    // Holding keeps the synthesizer from answering, so the request for 1:000 stays unanswered
    // until the transfer has ended.
    synth->setHolding (true);
    hub().startTransfer (MidiCntrState::kReceiveOneBank, 1);
    ASSERT_TRUE (waitUntil ([&] { return synth->getRequestCount (SimulatedMopho::Request::programDump) == 1; }));
    const auto editBuffer = hub().getEditBufferImage();
    const auto project = bankChunk();

    hub().endTransfer();
    synth->setHolding (false);
    ASSERT_TRUE (synth->waitForDumpsSent (dumps + 1));
    ASSERT_TRUE (fromSynth.waitUntilDelivered());

    // The late answer still fills its own slot but leaves the edit buffer alone.
    EXPECT_EQ (hub().getBank (1)->getProgramBlock (0), synth->getProgram (1, 0));
    EXPECT_EQ (hub().getEditBufferImage(), editBuffer);
    EXPECT_TRUE (bankChunk() == project) << "the project's sound and programs";
    EXPECT_EQ (synth->getRequestCount (SimulatedMopho::Request::programDump), 1) << "nothing more is asked for";

    // A default block makes the panel dump recognisable; unlike the late answer it replaces the
    // edit buffer as well as the slot.
    synth->setProgram (1, 0, ProgramImage::Block {});
    synth->panelSendsProgramDump (1, 0);
    ASSERT_TRUE (synth->waitForDumpsSent (dumps + 2));
    ASSERT_TRUE (fromSynth.waitUntilDelivered());

    EXPECT_EQ (hub().getEditBufferImage(), ProgramImage::Block {}) << "the panel's dump is the sound being edited";
    EXPECT_EQ (hub().getBank (1)->getProgramBlock (0), ProgramImage::Block {});
}

// Receive B, CANCEL while the request for B:001 is on its way, then transmit
// B: its first dump leaves before the held answer comes back.
TEST_F (Exchange, AnAnswerOnItsWayNeverUndoesATransmitOfItsSlotStartedAfterIt)
{
    const int dumps = synth->getDumpsSent();
    synth->setHolding (true);
    hub().startTransfer (MidiCntrState::kReceiveOneBank, 1);
    ASSERT_TRUE (waitUntil ([&] { return synth->getRequestCount (SimulatedMopho::Request::programDump) == 1; }));
    hub().endTransfer();

    // The slot differs from the synthesizer's copy, so a transmit that lands can be told apart.
    const auto ours = hub().getBank (1)->getProgramBlock (0);
    ASSERT_NE (ours, synth->getProgram (1, 0));
    const auto editBuffer = hub().getEditBufferImage();
    hub().startTransfer (MidiCntrState::kTransmitOneBank, 1);
    // Waits until the transmit's first dump has reached the synthesizer, while the answer to the
    // earlier request is still held.
    ASSERT_TRUE (waitUntil ([&] { return synth->getProgram (1, 0) == ours; }));
    hub().endTransfer();

    // Releasing the hold lets the answer to the cancelled receive arrive after the transmit.
    synth->setHolding (false);
    ASSERT_TRUE (synth->waitForDumpsSent (dumps + 1));
    ASSERT_TRUE (fromSynth.waitUntilDelivered());

    EXPECT_EQ (hub().getBank (1)->getProgramBlock (0), ours) << "the slot keeps what was sent";
    EXPECT_EQ (synth->getProgram (1, 0), ours);
    EXPECT_EQ (hub().getEditBufferImage(), editBuffer);
}
