#pragma once

#include "core/midi/DinCable.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Renders MIDI clock, song position, stop and continue for one audio block
// from the host's transport at that block's start. Consecutive blocks are one
// timeline, whatever their sizes: only a real jump (a locate, a loop's wrap)
// relocates the synthesizer, and every tick lands on its exact musical
// position, 1/24 of a quarter note apart, rounded to its own sample.
// Audio thread only; allocates nothing beyond the buffer's reserved storage.
class MidiClockGenerator
{
public:
    using Position = juce::AudioPlayHead::CurrentPositionInfo;

    static constexpr double kTolerance = 0.001;  // seconds the position may stray before it is a jump
    static constexpr int kContinuePending = 2;   // pending bit 1
    static constexpr int kLoopStopSent = 1;      // pending bit 0
    static constexpr int kTicksPerQuarterNote = 24;

    // Faster than this, the ticks alone would need more than the cable
    // carries (one byte each): such a tempo drives nothing. Nor does one so
    // slow that a tick is further away than any song.
    static constexpr double kMaxBpm = DinCable::kBytesPerSecond * 60.0 / kTicksPerQuarterNote;
    static constexpr double kMinBpm = 1.0;
    // Positions beyond this many quarter notes are not a transport's.
    static constexpr double kMaxPosition = 1.0e9;

    // A block of no samples, or one whose position or playing tempo is not a
    // usable number, renders nothing and changes nothing.
    void renderBlock (const Position& position, juce::MidiBuffer* buffer, int numSamples, int sampleRate);
    static void addSongPosition (double quarterNotes, juce::MidiBuffer& buffer);

    // Sixteenth notes up to the position, within what a song position carries
    // (a count-in has none).
    static int songPositionOf (double quarterNotes);

    bool tickSwitch = true;

    // A device that has just started listening, or one the clock stopped,
    // was told nothing yet: it gets what the next block sends as at a start,
    // its song position and a continue.
    void startAfresh() noexcept
    {
        running = false;
        expected = kNoPosition;
        pending = kContinuePending;
    }

    bool isRunning() const noexcept { return running; }
    int getPending() const noexcept { return pending; }

private:
    static constexpr double kNoPosition = -1.0e300;

    void renderPlaying (const Position& position, juce::MidiBuffer& buffer, int numSamples, double samplesPerBeat, bool jumped);

    bool running = false;
    // Where the next block starts if it follows on from the last one; while
    // stopped, where the transport stands.
    double expected = kNoPosition;
    double startPosition = 0.0;
    juce::int64 nextTick = 0; // the first tick not sent yet, counted from position 0

    // A continue is pending from the start, so the very first playing block
    // starts the synthesizer like any other start.
    int pending = kContinuePending;

    const juce::MidiMessage clock { juce::MidiMessage::midiClock() };
    const juce::MidiMessage continueMessage { juce::MidiMessage::midiContinue() };
    const juce::MidiMessage stop { juce::MidiMessage::midiStop() };
};
