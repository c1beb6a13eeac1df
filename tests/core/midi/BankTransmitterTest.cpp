/*
 * Runs BankTransmitter against a Record whose sender logs each program with the time it was handed
 * over, and whose pace reports the last dump as stored one spacing after that. From these records
 * the tests check the wait between dumps, that stop leaves the dump in flight whole, and that a
 * refused dump ends the run without calling the finish callback.
 */
#include "core/midi/BankTransmitter.h"

#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace
{
// Bank 0, programs 0 to count − 1, each a zero-filled dump of full program size.
std::vector<BankTransmitter::Dump> dumps (int count)
{
    std::vector<BankTransmitter::Dump> list;
    for (int p = 0; p < count; ++p)
    {
        ByteArray bytes;
        bytes.insertMultiple (0, 0, ProgramImage::kProgramDumpSize);
        list.push_back ({ 0, p, bytes });
    }
    return list;
}

struct Record
{
    std::mutex lock;
    std::vector<std::pair<int, double>> sent; // program, time handed over
    std::atomic<bool> finished { false };

    // Returns false for every program from refuseFrom on. Otherwise it records the time taken
    // before the optional sleep, so a slow hand-over still shows when it began.
    BankTransmitter::SendFunction sender (int refuseFrom = 1000, int slowMs = 0)
    {
        return [this, refuseFrom, slowMs] (const BankTransmitter::Dump& d) {
            if (d.program >= refuseFrom)
                return false;
            const auto handedOver = juce::Time::getMillisecondCounterHiRes();
            if (slowMs > 0)
                juce::Thread::sleep (slowMs);
            const std::lock_guard<std::mutex> l (lock);
            sent.emplace_back (d.program, handedOver);
            return true;
        };
    }

    // As the send queue tells it: each dump stored once its time on the
    // cable and its store's silence have passed since it was handed over.
    BankTransmitter::PaceFunction pace()
    {
        return [this] {
            const std::lock_guard<std::mutex> l (lock);
            // With nothing sent, the pace reports 0, a time already past. After that the last dump
            // counts as stored one spacing after its hand-over: handed over at 5000 ms, stored by
            // 5196.
            const auto storedBy = sent.empty() ? 0.0 : sent.back().second + BankTransmitter::spacingMs (ProgramImage::kProgramDumpSize);
            return MidiSendQueue::Storing { storedBy, storedBy };
        };
    }

    size_t count()
    {
        const std::lock_guard<std::mutex> l (lock);
        return sent.size();
    }
};
} // namespace

TEST (BankTransmitter, NeverHandsOverADumpBeforeTheLastHasCrossedTheCableAndTheGapPassed)
{
    Record record;
    BankTransmitter transmitter;
    transmitter.start (dumps (3), record.sender(), record.pace(), [&] { record.finished = true; });

    ASSERT_TRUE (waitUntil ([&] { return record.finished.load(); }));

    const auto spacing = BankTransmitter::spacingMs (ProgramImage::kProgramDumpSize);
    EXPECT_NEAR (spacing, 196.0, 0.001) << "96 ms on the cable and the 100 ms gap";
    ASSERT_EQ (record.count(), 3u);
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ (record.sent[i].first, (int) i) << "in slot order";
        // Each gap between hand-over times must reach the spacing, less 0.5 ms of slack.
        EXPECT_GE (record.sent[i].second - record.sent[i - 1].second, spacing - 0.5);
    }
}

TEST (BankTransmitter, StopWaitsForTheDumpInFlightAndSendsNoMore)
{
    Record record;
    std::atomic<bool> handingOver { false }, stopping { false };
    BankTransmitter transmitter;
    // The first hand-over lasts until the stop is asked for, and a while
    // after, however late either thread runs.
    transmitter.start (dumps (5), [&, slowSender = record.sender (1000, 100)] (const BankTransmitter::Dump& d) {
        // Signals that the hand-over has begun, then holds the transmitter's thread until stopping
        // is set; after that the recording sender sleeps another 100 ms.
        handingOver = true;
        waitUntil ([&] { return stopping.load(); });
        return slowSender (d);
    }, record.pace(), [&] { record.finished = true; });

    ASSERT_TRUE (waitUntil ([&] { return handingOver.load(); }));
    stopping = true;
    // Called while that dump is still being handed over; a count of 1 right after it returns shows
    // that it waited for the dump to be recorded.
    transmitter.stop();

    EXPECT_FALSE (transmitter.isRunning());
    EXPECT_EQ (record.count(), 1u) << "the dump in flight left whole";
    // Longer than the 196 ms spacing, so any dump still queued would have been handed over by now.
    juce::Thread::sleep (250);
    EXPECT_EQ (record.count(), 1u);
    EXPECT_FALSE (record.finished);

    transmitter.start (dumps (1), record.sender(), record.pace(), [&] { record.finished = true; });
    EXPECT_TRUE (waitUntil ([&] { return record.finished.load(); })) << "it starts again";
}

TEST (BankTransmitter, ADumpThatCannotLeaveEndsItWithoutAFinish)
{
    Record record;
    BankTransmitter transmitter;
    // Refusing every program from 1 lets program 0 leave; program 1's refusal then stops the
    // transmitter with one dump recorded.
    transmitter.start (dumps (4), record.sender (1), record.pace(), [&] { record.finished = true; });

    EXPECT_TRUE (waitUntil ([&] { return ! transmitter.isRunning(); }));
    EXPECT_EQ (record.count(), 1u);
    EXPECT_FALSE (record.finished);
}
