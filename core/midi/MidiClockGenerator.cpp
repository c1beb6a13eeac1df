#include "core/midi/MidiClockGenerator.h"

#include <cmath>
#include <limits>

MidiClockGenerator::Position MidiClockGenerator::positionFrom (const juce::AudioPlayHead::PositionInfo& info, double sampleRate)
{
    Position position;
    position.resetToDefault();

    const auto bpm = info.getBpm();
    if (bpm.hasValue())
        position.bpm = *bpm;

    if (const auto loop = info.getLoopPoints())
    {
        position.ppqLoopStart = loop->ppqStart;
        position.ppqLoopEnd = loop->ppqEnd;
    }

    position.isPlaying = info.getIsPlaying();
    position.isRecording = info.getIsRecording();
    position.isLooping = info.getIsLooping();

    const auto samples = info.getTimeInSamples();
    if (samples.hasValue())
        position.timeInSamples = *samples;

    // The framework would say 0 for a missing position, and every block
    // would relocate the synthesizer there.
    if (const auto ppq = info.getPpqPosition())
        position.ppqPosition = *ppq;
    else if (samples.hasValue() && bpm.hasValue() && sampleRate > 0.0)
        position.ppqPosition = (double) *samples / sampleRate * *bpm / 60.0;
    else
        position.ppqPosition = std::numeric_limits<double>::quiet_NaN();

    return position;
}

juce::int64 MidiClockGenerator::sixteenthOf (double quarterNotes, double quarterNotesPerSample)
{
    const double sixteenth = std::ceil ((quarterNotes - quarterNotesPerSample) * 4.0);
    return sixteenth > 0.0 ? (juce::int64) sixteenth : 0;
}

int MidiClockGenerator::songPositionOf (double quarterNotes, double quarterNotesPerSample)
{
    return (int) (sixteenthOf (quarterNotes, quarterNotesPerSample) % kSongPositions);
}

void MidiClockGenerator::addSongPositionAt (juce::int64 sixteenth, juce::MidiBuffer& buffer, int samplePosition)
{
    const int s = (int) (sixteenth % kSongPositions);
    const juce::uint8 bytes[] = { 0xF2, (juce::uint8) (s & 0x7F), (juce::uint8) ((s >> 7) & 0x7F) };
    buffer.addEvent (bytes, 3, samplePosition);
}

void MidiClockGenerator::addSongPosition (double quarterNotes, juce::MidiBuffer& buffer)
{
    addSongPositionAt (sixteenthOf (quarterNotes, 0.0), buffer, 0);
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

    // A stopped transport without a usable tempo is measured at 120.
    const double samplesPerBeat = sampleRate * 60.0 / (hasTempo ? bpm : 120.0);

    if (! playing)
    {
        if (running || std::abs (c - expected) > kJumpWindow)
        {
            const auto sixteenth = sixteenthOf (c, 1.0 / samplesPerBeat);
            buffer->addEvent (stop, 0);
            addSongPositionAt (sixteenth, *buffer, 0);
            standing = sixteenth;
        }

        expected = c;
        continuePending = true;
        running = false;
        return;
    }

    renderPlaying (position, *buffer, numSamples, samplesPerBeat);
}

void MidiClockGenerator::renderPlaying (const Position& position, juce::MidiBuffer& buffer, int numSamples, double samplesPerBeat)
{
    const double c = position.ppqPosition;
    const double perSample = 1.0 / samplesPerBeat;

    const bool jumped = std::abs (c - expected) > kJumpWindow && std::abs (c - lastStart) > perSample;
    if (! running || jumped)
        startFrom (c, 0, buffer, samplesPerBeat);
    lastStart = c;

    // A host that loops goes back to the loop's start on the sample of its
    // end; a host that splits its block there, or plays on from the end
    // itself, has no wrap inside the block.
    const double loopStart = position.ppqLoopStart, loopEnd = position.ppqLoopEnd;
    int wrap = numSamples;
    if (position.isLooping && loopStart < loopEnd && std::abs (loopStart) <= kMaxPosition && std::abs (loopEnd) <= kMaxPosition && c < loopEnd)
    {
        const double toEnd = std::round ((loopEnd - c) * samplesPerBeat);
        if (toEnd > 0.0 && toEnd < numSamples)
            wrap = (int) toEnd;
    }

    renderSpan (c, 0, wrap, buffer, samplesPerBeat);
    expected = c + numSamples * perSample;

    if (wrap < numSamples)
    {
        startFrom (loopStart, wrap, buffer, samplesPerBeat);
        renderSpan (loopStart, wrap, numSamples, buffer, samplesPerBeat);
        expected = loopStart + (numSamples - wrap) * perSample;
    }

    running = true;
}

void MidiClockGenerator::startFrom (double quarterNotes, int samplePosition, juce::MidiBuffer& buffer, double samplesPerBeat)
{
    const auto sixteenth = sixteenthOf (quarterNotes, 1.0 / samplesPerBeat);
    const bool sequencerRuns = ! continuePending;

    if (sequencerRuns)
        buffer.addEvent (stop, samplePosition);

    if (sequencerRuns || sixteenth != standing)
    {
        addSongPositionAt (sixteenth, buffer, samplePosition);
        standing = sixteenth;
    }

    continuePending = true;
    startTick = sixteenth * kTicksPerSixteenth;

    // The ticks start again at the first one on or after the span's start,
    // or at the continue's own when that lies within a sample before it.
    const auto firstReached = (juce::int64) std::ceil ((quarterNotes - 0.5 / samplesPerBeat) * kTicksPerQuarterNote);
    nextTick = juce::jmin (startTick, firstReached);
}

void MidiClockGenerator::renderSpan (double quarterNotes, int from, int to, juce::MidiBuffer& buffer, double samplesPerBeat)
{
    const auto sampleOf = [&] (juce::int64 tick) {
        return from + std::round (((double) tick / kTicksPerQuarterNote - quarterNotes) * samplesPerBeat);
    };

    // The continue goes on the sample of the tick it starts at, ahead of it:
    // a stopped sequencer would not count a tick before it.
    if (continuePending)
    {
        const double at = juce::jmax ((double) from, sampleOf (startTick));
        if (at < to)
        {
            buffer.addEvent (continueMessage, (int) at);
            continuePending = false;
        }
    }

    for (;; ++nextTick)
    {
        const double at = sampleOf (nextTick);
        if (at >= to)
            break;
        if (tickSwitch)
            buffer.addEvent (clock, juce::jmax (from, (int) at));
    }
}
