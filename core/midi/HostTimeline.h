#pragma once

// Places the host's blocks on the output's clock (milliseconds), so that what
// the host sends in them reaches the synthesizer in its musical order and
// spacing, whatever the blocks' sizes and however fast the host runs them.
//
// A block starts where the one before ended, unless that is already past
// (the block came late, or after a pause): then it starts at once, with the
// MIDI delay. A host that runs blocks back to back (split periods, catching
// up) thus keeps their spacing, and the timeline runs ahead of the wall
// clock. Where it stays ahead by some amount for a whole second, which a
// late block followed by catching up or a sound card's clock running fast
// leaves behind, each block starts up to 1/64 of its length early until
// that amount is gone, so no lasting latency builds up. Nothing placed ever
// comes before what was placed earlier.
//
// Not thread-safe: its owner guards it.
class HostTimeline
{
public:
    static constexpr double kRelaxWindowMs = 1000.0;
    static constexpr double kRelaxShare = 1.0 / 64.0;

    // The next block, of numSamples at sampleRate, seen at nowMs with this
    // MIDI delay in force. A change of the delay takes effect at once: a
    // longer one from this block on, a shorter one also for what was placed
    // before, which moves earlier by the difference, in its order.
    //
    // Times handed out are on the timeline's own clock: what was placed
    // leaves at (time - getMovedEarlier()) on the caller's.
    void beginBlock (double nowMs, double delayMs, int numSamples, double sampleRate) noexcept;

    // When a message at this sample of the current block leaves: never
    // before anything placed so far.
    double dueOf (int samplePosition) noexcept;

    // When a message after everything placed so far leaves, seen at nowMs
    // with this delay: at the end of the timeline (the block in hand
    // included: a host's parameter comes between blocks), or with the delay
    // from now.
    double dueAfterAll (double nowMs, double delayMs) noexcept;

    double getBlockStart() const noexcept { return blockStart; }
    double getMovedEarlier() const noexcept { return movedEarlier; }

private:
    static constexpr double kNone = -1.0e300;

    double blockStart = 0.0, msPerSample = 0.0;
    double blockEnd = kNone;   // where the current block ends
    double lastDue = kNone;    // the latest time handed out
    double delay = 0.0;
    double movedEarlier = 0.0; // the sum of the delays' cuts: timeline minus caller's clock

    double windowStart = kNone, windowLead = 0.0; // the least lead seen in the window
    double excessLead = 0.0;                      // what the last window found, left to give back
};
