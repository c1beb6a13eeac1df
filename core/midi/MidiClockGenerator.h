#pragma once

#include "core/midi/DinCable.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Renders MIDI clock, song position, stop and continue for one audio block
// from the host's transport at that block's start. Consecutive blocks are one
// timeline, whatever their sizes: only a real jump (a locate, a loop's wrap)
// relocates the synthesizer, and every tick lands on its exact musical
// position, 1/24 of a quarter note apart, rounded to its own sample. A
// continue falls on the sample of the tick it starts at, so the synthesizer's
// sequencer counts every tick the host plays.
// Audio thread only; allocates nothing beyond the buffer's reserved storage.
class MidiClockGenerator
{
public:
    using Position = juce::AudioPlayHead::CurrentPositionInfo;

    static constexpr int kTicksPerQuarterNote = 24;
    static constexpr int kTicksPerSixteenth = 6;
    // Further than a clock from where the last block ended is a jump (a
    // locate, a loop's wrap); nearer, the host repeated a position or
    // changed tempo inside a block, and the ticks carry on.
    static constexpr double kJumpWindow = 1.0 / kTicksPerQuarterNote;
    // A song position has 14 bits; later sixteenths wrap round, which keeps
    // patterns of 16, 32 or 64 steps on the beat.
    static constexpr int kSongPositions = 16384;

    // Faster than this, the ticks alone would need more than the cable
    // carries (one byte each): such a tempo drives nothing. Nor does one so
    // slow that a tick is further away than any song.
    static constexpr double kMaxBpm = DinCable::kBytesPerSecond * 60.0 / kTicksPerQuarterNote;
    static constexpr double kMinBpm = 1.0;
    // Positions beyond this many quarter notes are not a transport's.
    static constexpr double kMaxPosition = 1.0e9;

    // What the clock takes from a host's play head. A host that gives no
    // musical position is placed by its time in samples and its tempo; one
    // that gives neither gets no clock (the position is not a number).
    static Position positionFrom (const juce::AudioPlayHead::PositionInfo& info, double sampleRate);

    // A block of no samples, or one whose position or playing tempo is not a
    // usable number, renders nothing and changes nothing.
    void renderBlock (const Position& position, juce::MidiBuffer* buffer, int numSamples, int sampleRate);
    static void addSongPosition (double quarterNotes, juce::MidiBuffer& buffer);

    // The song position of the sixteenth the sequencer starts at: the one at
    // or after the position, or the one just before it when the position is
    // within a sample (quarterNotesPerSample) of it, as a host that places
    // its bar lines on samples puts them. A count-in has none (0).
    static int songPositionOf (double quarterNotes, double quarterNotesPerSample = 0.0);

    bool tickSwitch = true;

    // A device that has just started listening, or one the clock stopped,
    // was told nothing yet: it gets what the next block sends as at a start,
    // its song position and a continue.
    void startAfresh() noexcept
    {
        running = false;
        continuePending = true;
        expected = kNoPosition;
        standing = kUnknown;
    }

    bool isRunning() const noexcept { return running; }

private:
    static constexpr double kNoPosition = -1.0e300;
    static constexpr juce::int64 kUnknown = -1;

    static juce::int64 sixteenthOf (double quarterNotes, double quarterNotesPerSample);
    static void addSongPositionAt (juce::int64 sixteenth, juce::MidiBuffer& buffer, int samplePosition);

    void renderPlaying (const Position& position, juce::MidiBuffer& buffer, int numSamples, double samplesPerBeat);
    // The sequencer is to start from quarterNotes, at this sample: stopped
    // first if it runs, told its song position unless it stands there.
    void startFrom (double quarterNotes, int samplePosition, juce::MidiBuffer& buffer, double samplesPerBeat);
    // The continue and ticks of samples from..to, where the song is at
    // quarterNotes on sample from.
    void renderSpan (double quarterNotes, int from, int to, juce::MidiBuffer& buffer, double samplesPerBeat);

    bool running = false;
    // Where the next block starts if it follows on from the last one (while
    // stopped, where the transport stands), and where the last one started
    // (a host may say it again).
    double expected = kNoPosition;
    double lastStart = kNoPosition;
    juce::int64 standing = kUnknown; // the sixteenth the stopped sequencer was told it stands at
    juce::int64 startTick = 0;       // the tick the pending continue starts at
    juce::int64 nextTick = 0;        // the first tick not sent yet, counted from position 0

    // The very first playing block starts the synthesizer like any other start.
    bool continuePending = true;

    const juce::MidiMessage clock { juce::MidiMessage::midiClock() };
    const juce::MidiMessage continueMessage { juce::MidiMessage::midiContinue() };
    const juce::MidiMessage stop { juce::MidiMessage::midiStop() };
};
