#include "core/midi/HostTimeline.h"

#include <algorithm>
#include <cmath>

void HostTimeline::beginBlock (double nowMs, double delayMs, int numSamples, double sampleRate) noexcept
{
    const double earliest = nowMs + delayMs;
    msPerSample = sampleRate > 0.0 && std::isfinite (sampleRate) ? 1000.0 / sampleRate : 0.0;
    const double length = std::max (0, numSamples) * msPerSample;

    if (delayMs != delay)
    {
        delay = delayMs;
        blockEnd = kNone;
    }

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
    lastDue = std::max ({ lastDue, blockEnd, nowMs + delayMs });
    return lastDue;
}
