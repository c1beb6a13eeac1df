#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A host transport playing at a fixed tempo, moved on block by block (a
// test that loops sets the position back itself, as the host's wrap does).
class TestPlayHead : public juce::AudioPlayHead
{
public:
    explicit TestPlayHead (double tempo = 120.0, double rate = 44100.0) : bpm (tempo), sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        if (givesMusicalPosition)
            info.setPpqPosition (samples / sampleRate * bpm / 60.0);
        if (givesTime)
        {
            info.setTimeInSamples ((juce::int64) samples);
            info.setTimeInSeconds (samples / sampleRate);
        }
        info.setIsLooping (loopEnd > loopStart);
        info.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
        return info;
    }

    void advance (int numSamples) { samples += numSamples; }

    double bpm, sampleRate;
    double samples = 0;
    bool playing = true;
    bool givesMusicalPosition = true, givesTime = true; // some hosts give one or neither
    double loopStart = 0.0, loopEnd = 0.0; // quarter notes; a loop when the end is later
};
