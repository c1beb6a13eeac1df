#include "core/midi/HostTimeline.h"

#include <gtest/gtest.h>

#include <vector>

// Blocks of 480 samples at 48 kHz: 10 ms each.
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 480;
constexpr double kBlockMs = 10.0;

// When a message at this sample of a block placed at nowMs leaves.
double placeAndDue (HostTimeline& timeline, double nowMs, int samplePosition, double delayMs = 0.0)
{
    timeline.beginBlock (nowMs, delayMs, kBlock, kRate);
    return timeline.dueOf (samplePosition);
}

// A time the timeline handed out, on the output's clock.
double onOutput (const HostTimeline& timeline, double due)
{
    return due - timeline.getMovedEarlier();
}
} // namespace

TEST (HostTimeline, BlocksRunBackToBackFollowOneAnotherAndALateOneStartsAtOnce)
{
    HostTimeline timeline;

    // Five blocks at once, as a host splitting a period or catching up runs
    // them: each starts where the one before ended.
    std::vector<double> starts;
    for (int block = 0; block < 5; ++block)
        starts.push_back (placeAndDue (timeline, 1000.0, 0, 20.0));
    EXPECT_EQ (starts, (std::vector<double> { 1020.0, 1030.0, 1040.0, 1050.0, 1060.0 }));

    // One that comes after the timeline's end starts at once, with the delay.
    EXPECT_DOUBLE_EQ (placeAndDue (timeline, 1100.0, 240, 20.0), 1125.0);
    // A change of the delay takes effect at the next block.
    EXPECT_DOUBLE_EQ (onOutput (timeline, placeAndDue (timeline, 1131.0, 0, 0.0)), 1131.0);
}

TEST (HostTimeline, NothingLeavesBeforeWhatWasPlacedEarlier)
{
    HostTimeline timeline;

    // The last sample of one block, then the delay taken away and a block
    // seen at the same moment: its first message still follows, where the
    // block before ended, which moved earlier with the delay.
    const double last = placeAndDue (timeline, 1000.0, kBlock - 1, 50.0);
    const double next = placeAndDue (timeline, 1000.0, 0, 0.0);
    EXPECT_GT (onOutput (timeline, next), onOutput (timeline, last));
    EXPECT_DOUBLE_EQ (onOutput (timeline, next), 1000.0 + kBlockMs);
    EXPECT_DOUBLE_EQ (onOutput (timeline, timeline.dueAfterAll (1000.0, 0.0)), 1000.0 + 2 * kBlockMs) << "after the block in hand";
    EXPECT_DOUBLE_EQ (onOutput (timeline, timeline.dueAfterAll (1100.0, 5.0)), 1105.0);
}

TEST (HostTimeline, ALeadKeptForAWholeSecondIsGivenBackALittleInEachBlock)
{
    HostTimeline timeline;

    // A late block, then the host catches up at once: the timeline ends
    // 100 ms ahead of the wall clock.
    double now = 0.0;
    placeAndDue (timeline, now, 0);
    for (int block = 1; block <= 10; ++block)
        placeAndDue (timeline, now, 0);

    // From then on the host keeps time. Through the first second the blocks
    // stay 10 ms apart on the timeline; then they start early, a 64th of a
    // block at most, until the lead is gone, never before the wall clock.
    double previous = timeline.getBlockStart();
    double lead = 0.0;
    for (int block = 0; block < 1000; ++block)
    {
        now += kBlockMs;
        const double start = placeAndDue (timeline, now, 0);
        const double apart = start - previous;
        previous = start;
        lead = start - now;

        ASSERT_GE (lead, 0.0);
        if (now < 1000.0)
            ASSERT_DOUBLE_EQ (apart, kBlockMs) << "block " << block;
        else
            ASSERT_GE (apart, kBlockMs * (1.0 - HostTimeline::kRelaxShare) - 1.0e-9) << "block " << block;
    }
    EXPECT_LT (lead, 1.0) << "ms still ahead after ten seconds";
}

TEST (HostTimeline, AShorterDelayMovesWhatWasPlacedEarlierAtOnceAndALongerOneStartsAfterAGap)
{
    HostTimeline timeline;

    // Three blocks with 250 ms of delay, then the delay cut to 0 at the next.
    std::vector<double> placed;
    double now = 1000.0;
    for (int block = 0; block < 3; ++block, now += kBlockMs)
        placed.push_back (placeAndDue (timeline, now, 0, 250.0));
    const double first = placed.front(), third = placed.back();
    const double cut = placeAndDue (timeline, now, 0, 0.0);

    EXPECT_DOUBLE_EQ (onOutput (timeline, cut), now) << "the next block leaves now";
    EXPECT_DOUBLE_EQ (onOutput (timeline, first), 1000.0) << "what was placed moves earlier by the cut";
    EXPECT_DOUBLE_EQ (onOutput (timeline, third), now - kBlockMs);
    EXPECT_DOUBLE_EQ (onOutput (timeline, timeline.dueAfterAll (now, 0.0)), now + kBlockMs) << "after the block in hand";

    // A longer delay again: the next block after the gap, nothing moved.
    EXPECT_DOUBLE_EQ (onOutput (timeline, placeAndDue (timeline, now + 5.0, 0, 100.0)), now + 105.0);
    EXPECT_DOUBLE_EQ (onOutput (timeline, first), 1000.0);
}
