#include "core/midi/MidiClockGenerator.h"

#include <cmath>

int MidiClockGenerator::songPositionOf (double quarterNotes)
{
    // Fourteen bits: a song position cannot name a later sixteenth.
    return (int) juce::jlimit (0.0, 16383.0, std::ceil (quarterNotes * 4.0));
}

void MidiClockGenerator::addSongPosition (double quarterNotes, juce::MidiBuffer& buffer)
{
    const int s = songPositionOf (quarterNotes);
    const juce::uint8 bytes[] = { 0xF2, (juce::uint8) (s & 0x7F), (juce::uint8) ((s >> 7) & 0x7F) };
    buffer.addEvent (bytes, 3, 0);
}

void MidiClockGenerator::renderBlock (const Position& position, juce::MidiBuffer* buffer, int numSamples, int sampleRate)
{
    if (buffer == nullptr || sampleRate <= 0 || numSamples <= 0)
        return;

    const double c = position.ppqPosition;
    if (! std::isfinite (c) || std::abs (c) > kMaxPosition)
        return;

    // A tempo must also leave at least a sample between ticks.
    const double bpm = position.bpm;
    const bool hasTempo = std::isfinite (bpm) && bpm >= kMinBpm && bpm <= juce::jmin (kMaxBpm, sampleRate * 60.0 / kTicksPerQuarterNote);
    const bool playing = position.isPlaying || position.isRecording;

    if (playing && ! hasTempo)
        return;

    // One millisecond of the transport, in quarter notes; a stopped transport
    // without a usable tempo is measured at 120.
    const double window = kTolerance * (hasTempo ? bpm : 120.0) / 60.0;
    const bool jumped = std::abs (c - expected) > window;

    if (! playing)
    {
        if (running || jumped)
        {
            buffer->addEvent (stop, 0);
            addSongPosition (c, *buffer);
        }

        expected = c;
        pending = kContinuePending;
        running = false;
        return;
    }

    renderPlaying (position, *buffer, numSamples, sampleRate * 60.0 / bpm, jumped);
}

void MidiClockGenerator::renderPlaying (const Position& position, juce::MidiBuffer& buffer, int numSamples, double samplesPerBeat, bool jumped)
{
    const double c = position.ppqPosition;

    if (! running)
    {
        startPosition = songPositionOf (c) / 4.0;
        if (jumped)
            addSongPosition (c, buffer);
    }
    else if (jumped)
    {
        startPosition = songPositionOf (c) / 4.0;
        if (pending == 0)
            buffer.addEvent (stop, 0);
        addSongPosition (c, buffer);
        pending = kContinuePending;
    }

    const auto samplesTo = [&] (double quarterNotes) { return (quarterNotes - c) * samplesPerBeat; };

    // The ticks carry on from the last block; after a start or a jump they
    // start again at the first one this block reaches.
    if (! running || jumped)
        nextTick = (juce::int64) std::ceil ((c - 0.5 / samplesPerBeat) * kTicksPerQuarterNote);

    // Messages at one sample leave in the order added: continue, stop, tick.
    const double firstStarted = juce::jmax (0.0, std::ceil (samplesTo (startPosition) - 1.0e-6));
    if (firstStarted < numSamples)
    {
        if ((pending & kContinuePending) != 0)
        {
            buffer.addEvent (continueMessage, (int) firstStarted);
            pending &= ~kContinuePending;
        }

        // A loop stops the synthesizer once its end is a tick or less away;
        // the host's wrap then relocates it to the loop's start.
        const bool looping = position.isLooping && position.ppqLoopStart != position.ppqLoopEnd && std::isfinite (position.ppqLoopEnd);
        if (looping && (pending & kLoopStopSent) == 0)
        {
            const double toEnd = samplesTo (position.ppqLoopEnd);
            const double tick = samplesPerBeat / kTicksPerQuarterNote;
            const double at = juce::jmax (firstStarted, std::ceil (toEnd - tick - 1.0e-6));
            if (at < numSamples && at <= toEnd + tick)
            {
                buffer.addEvent (stop, (int) at);
                pending |= kLoopStopSent;
            }
        }
    }

    for (;; ++nextTick)
    {
        const double at = std::round (samplesTo ((double) nextTick / kTicksPerQuarterNote));
        if (at >= numSamples)
            break;
        if (tickSwitch)
            buffer.addEvent (clock, juce::jmax (0, (int) at));
    }

    expected = c + numSamples / samplesPerBeat;
    running = true;
}
