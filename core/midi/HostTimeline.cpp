#include "core/midi/HostTimeline.h"

#include <algorithm>
#include <cmath>

void HostTimeline::beginBlock (double nowMs, double delayMs, int numSamples, double sampleRate) noexcept
{
    // A shorter delay moves the whole timeline earlier, so what is on its
    // way keeps its order and spacing with what comes next; a longer one
    // starts the next block later, after a gap.
    if (delayMs < delay)
        movedEarlier += delay - delayMs;
    else if (delayMs > delay)
        blockEnd = kNone;
    delay = delayMs;

    nowMs += movedEarlier;
    const double earliest = nowMs + delayMs;
    msPerSample = sampleRate > 0.0 && std::isfinite (sampleRate) ? 1000.0 / sampleRate : 0.0;
    const double length = std::max (0, numSamples) * msPerSample;

    double start = earliest;
    const double lead = blockEnd - earliest;

    if (lead > 0.0)
    {
        // What the timeline may give back in this block of what it has been
        // ahead all through the last window.
        const double giveBack = std::min (excessLead, length * kRelaxShare);
        excessLead -= giveBack;
        start = std::max (earliest, blockEnd - giveBack);
    }

    if (nowMs - windowStart >= kRelaxWindowMs)
    {
        excessLead = windowLead;
        windowStart = nowMs;
        windowLead = std::max (0.0, lead);
    }
    else
    {
        windowLead = std::min (windowLead, std::max (0.0, lead));
    }

    blockStart = std::max (start, lastDue);
    blockEnd = blockStart + length;
}

double HostTimeline::dueOf (int samplePosition) noexcept
{
    lastDue = std::max (lastDue, blockStart + std::max (0, samplePosition) * msPerSample);
    return lastDue;
}

double HostTimeline::dueAfterAll (double nowMs, double delayMs) noexcept
{
    lastDue = std::max ({ lastDue, blockEnd, nowMs + movedEarlier + delayMs });
    return lastDue;
}
