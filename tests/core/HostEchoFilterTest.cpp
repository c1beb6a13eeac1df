/*
 * Table-driven tests for HostEchoFilter. Each case replays its steps on a fresh two-parameter
 * filter: values told for parameter 1, finished blocks and real sleeps, with checks of whether a
 * host value counts as the host's own. After each case, parameter 0 must still treat any value as
 * the host's own. A second test checks how many told values are kept and that out-of-range indexes
 * are ignored.
 */
#include "core/HostEchoFilter.h"

#include <gtest/gtest.h>

namespace
{
struct Step
{
    // Each kind uses value differently: told and fromHost take the parameter value, while blocks
    // and wait are described beside the field.
    enum Kind { told, blocks, fromHost, wait } kind;
    int value = 0;        // blocks: how many; wait: milliseconds
    bool hostsOwn = true; // fromHost: the answer expected
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
};

using S = Step;
} // namespace

TEST (HostEchoFilter, TellsTheHostsOwnChangesFromWhatItPassesBack)
{
    const Case cases[] = {
        { "the newest value told is an echo however late",
          { { S::told, 10 }, { S::blocks, 50 }, { S::fromHost, 10, false } } },
        { "a value never told is the host's own", { { S::told, 10 }, { S::fromHost, 11, true } } },
        { "a value superseded comes back in the block under way and the next",
          { { S::told, 10 }, { S::told, 20 }, { S::fromHost, 10, false }, { S::blocks, 1 }, { S::fromHost, 10, false },
            { S::blocks, 1 }, { S::fromHost, 10, true } } },
        { "the host's own change supersedes what it was told",
          { { S::told, 10 }, { S::fromHost, 30, true }, { S::fromHost, 10, false }, { S::blocks, 2 }, { S::fromHost, 10, true } } },
        { "the host's own value sent twice is its own both times",
          { { S::fromHost, 30, true }, { S::fromHost, 30, true } } },
        { "a value told again is the newest again",
          { { S::told, 10 }, { S::told, 20 }, { S::told, 10 }, { S::blocks, 5 }, { S::fromHost, 10, false },
            { S::fromHost, 20, true } } },
        { "with no blocks a superseded value stops coming back after a second",
          { { S::told, 10 }, { S::told, 20 }, { S::wait, (int) HostEchoFilter::kMsInFlight + 50 }, { S::fromHost, 10, true } } },
    };

    for (const auto& c : cases)
    {
        // A fresh filter per case, so nothing told in one case affects another.
        HostEchoFilter filter (2);
        int step = 0;
        for (const auto& s : c.steps)
        {
            ++step;
            switch (s.kind)
            {
                case S::told: filter.told (1, s.value); break;
                case S::blocks: for (int i = 0; i < s.value; ++i) filter.blockDone(); break;
                // Real time passes here, so the case that uses it takes a little over kMsInFlight.
                case S::wait: juce::Thread::sleep (s.value); break;
                case S::fromHost: EXPECT_EQ (filter.isHostsOwnChange (1, s.value), s.hostsOwn) << c.name << ", step " << step; break;
            }
        }
        EXPECT_TRUE (filter.isHostsOwnChange (0, 10)) << c.name << ": another parameter is untouched";
    }
}

TEST (HostEchoFilter, KeepsTheNewestValuesAndIgnoresIndexesItDoesNotHave)
{
    HostEchoFilter filter (1);
    // Tells kValuesKept + 1 values, 0 through kValuesKept, so 0 is the one pushed out and 1 is the
    // oldest kept.
    for (int value = 0; value <= HostEchoFilter::kValuesKept; ++value)
        filter.told (0, value);

    EXPECT_FALSE (filter.isHostsOwnChange (0, 1)) << "the oldest kept";
    EXPECT_TRUE (filter.isHostsOwnChange (0, 0)) << "one more than kept: forgotten";

    // On a one-parameter filter, -1 and 1 are out of range: telling them must change nothing, so
    // both still read as the host's own.
    filter.told (-1, 5);
    filter.told (1, 5);
    EXPECT_TRUE (filter.isHostsOwnChange (1, 5));
    EXPECT_TRUE (filter.isHostsOwnChange (-1, 5));
}
