#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A host that plays in real time hands over its next block once the blocks
// before it have played: returns when the blocks played so far, from
// startMs, would have been heard.
inline void waitForBlocksPlayed (double startMs, int blocksPlayed, int blockSize, double sampleRate)
{
    const double due = startMs + blocksPlayed * blockSize * 1000.0 / sampleRate;
    while (juce::Time::getMillisecondCounterHiRes() < due)
        juce::Thread::sleep (1);
}

// Where each block starts on the plug-in's output: where the block before
// ended, or, for a block that came later than that, the moment the plug-in
// saw it plus the MIDI delay. The moment is not seen from outside; the
// host's call gives a bound below, its return one above.
inline std::vector<double> blockStartsOnTheOutput (const std::vector<double>& seenMs, double delayMs, int blockSize, double sampleRate)
{
    std::vector<double> starts;
    for (const auto seen : seenMs)
        starts.push_back (starts.empty() ? seen + delayMs : juce::jmax (seen + delayMs, starts.back() + blockSize * 1000.0 / sampleRate));
    return starts;
}
