#include "core/midi/MidiClockGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using Position = MidiClockGenerator::Position;

Position transport (double quarterNotes, bool playing, double bpm = 120.0)
{
    Position p;
    p.resetToDefault();
    p.ppqPosition = quarterNotes;
    p.isPlaying = playing;
    p.bpm = bpm;
    return p;
}

struct Rendered
{
    std::vector<std::pair<int, std::vector<int>>> events; // sample, bytes

    std::vector<int> samplesOf (int status) const
    {
        std::vector<int> samples;
        for (const auto& [sample, bytes] : events)
            if (bytes[0] == status)
                samples.push_back (sample);
        return samples;
    }

    std::vector<std::vector<int>> nonClock() const
    {
        std::vector<std::vector<int>> result;
        for (const auto& [sample, bytes] : events)
            if (bytes[0] != 0xF8)
                result.push_back (bytes);
        return result;
    }
};

Rendered render (MidiClockGenerator& generator, const Position& position, int numSamples = 512, int rate = 44100)
{
    juce::MidiBuffer buffer;
    generator.renderBlock (position, &buffer, numSamples, rate);

    Rendered r;
    for (const auto event : buffer)
        r.events.push_back ({ event.samplePosition, std::vector<int> (event.data, event.data + event.numBytes) });
    return r;
}

const std::vector<int> stop { 0xFC }, cont { 0xFB };
std::vector<int> songPosition (int s) { return { 0xF2, s & 0x7F, (s >> 7) & 0x7F }; }
} // namespace

TEST (MidiClock, TicksFallOnTheGridFromPositionZero)
{
    MidiClockGenerator generator;

    const auto r = render (generator, transport (0.0, true), 2000);

    EXPECT_EQ (r.samplesOf (0xF8), (std::vector<int> { 0, 919, 1838 }));
    // The very first playing block starts the synthesizer like any other start.
    EXPECT_EQ (r.nonClock(), (std::vector<std::vector<int>> { songPosition (0), cont }));
}

TEST (MidiClock, SongPositionsAreSixteenthsRoundedUp)
{
    const std::pair<double, std::vector<int>> cases[] = {
        { 1.3, { 0xF2, 6, 0 } }, { 40.0, { 0xF2, 0x20, 0x01 } }, { 0.0, { 0xF2, 0, 0 } }, { -2.5, { 0xF2, 0, 0 } },
    };

    for (const auto& [position, bytes] : cases)
    {
        juce::MidiBuffer buffer;
        MidiClockGenerator::addSongPosition (position, buffer);
        const auto event = *buffer.begin();
        EXPECT_EQ (std::vector<int> (event.data, event.data + event.numBytes), bytes) << position;
    }
}

TEST (MidiClock, RelocatingWhileStoppedSendsOnlyRealMoves)
{
    MidiClockGenerator generator;
    render (generator, transport (2.0005, false));

    EXPECT_TRUE (render (generator, transport (2.0, false)).events.empty());
    EXPECT_EQ (render (generator, transport (3.0, false)).nonClock(), (std::vector<std::vector<int>> { stop, songPosition (12) }));
}

TEST (MidiClock, StartingWhereItStoppedContinuesAtTheNextSixteenth)
{
    MidiClockGenerator generator;
    render (generator, transport (1.1, false));

    const auto r = render (generator, transport (1.1, true), 4096);

    EXPECT_EQ (r.nonClock(), (std::vector<std::vector<int>> { cont }));
    EXPECT_EQ (r.samplesOf (0xFB), std::vector<int> { 3308 }); // where the position reaches 1.25
}

TEST (MidiClock, ALoopStopsBeforeItsEndAndContinuesFromItsStart)
{
    MidiClockGenerator generator;
    auto looping = [] (double position) {
        auto p = transport (position, true);
        p.isLooping = true;
        p.ppqLoopStart = 4.0;
        p.ppqLoopEnd = 8.0;
        return p;
    };

    render (generator, looping (7.9), 512);
    const double beatsPerSample = 2.0 / 44100.0;
    const auto beforeEnd = render (generator, looping (7.9 + 512 * beatsPerSample), 2048);
    ASSERT_EQ (beforeEnd.samplesOf (0xFC).size(), 1u);
    const int stopSample = beforeEnd.samplesOf (0xFC)[0];
    const double stopPosition = 7.9 + (512 + stopSample) * beatsPerSample;
    EXPECT_LE (8.0 - stopPosition, 919 * beatsPerSample + 1e-9) << "within one tick of the loop end";

    const auto wrapped = render (generator, looping (4.0), 512);
    EXPECT_EQ (wrapped.nonClock(), (std::vector<std::vector<int>> { songPosition (16), cont }));
    EXPECT_EQ (wrapped.samplesOf (0xFB), std::vector<int> { 0 });
}

TEST (MidiClock, TemposWithoutAUsableValueSendNoStreamOfTicksOrRelocates)
{
    // Tempo 0, negative, not a number, slower than any song or faster than
    // the cable carries the ticks: a second of blocks, the position moving
    // on as a host's would.
    for (const double bpm : { 0.0, -120.0, std::nan (""), std::numeric_limits<double>::infinity(), 1.0e-310, 1.0e9 })
    {
        MidiClockGenerator generator;
        render (generator, transport (0.0, false));

        std::vector<std::vector<int>> sent;
        for (int block = 0; block < 86; ++block)
            for (const auto& [sample, bytes] : render (generator, transport (block * 0.01, true, bpm), 512).events)
                sent.push_back (bytes);

        EXPECT_TRUE (sent.empty()) << bpm;
    }
}

TEST (MidiClock, ACountInSendsSongPositionZeroUntilItReachesZero)
{
    MidiClockGenerator generator;

    const auto r = render (generator, transport (-1.0, true), 512);

    EXPECT_EQ (r.nonClock().front(), songPosition (0));
    EXPECT_TRUE (r.samplesOf (0xFB).empty()) << "the continue waits for position 0";
}

TEST (MidiClock, TheTickSwitchSilencesTicksButNotTheTransport)
{
    MidiClockGenerator generator;
    generator.tickSwitch = false;

    const auto r = render (generator, transport (0.0, true), 2000);

    EXPECT_TRUE (r.samplesOf (0xF8).empty());
    EXPECT_EQ (r.nonClock(), (std::vector<std::vector<int>> { songPosition (0), cont }));
}

namespace
{
// A host's transport played through the generator in blocks: each block
// starts in the song where the one before ended, and a loop's end, when the
// host splits a block there, sends the rest of it to the loop's start.
struct Song
{
    Song (double tempo, int sampleRate) : bpm (tempo), rate (sampleRate), samplesPerBeat (sampleRate * 60.0 / tempo) {}

    void play (int numSamples, bool playing = true)
    {
        const bool looping = loopEnd > loopStart && playing;
        if (looping && songSample == endOfLoop())
            songSample = (juce::int64) std::llround (loopStart * samplesPerBeat);

        if (looping && songSample + numSamples > endOfLoop())
        {
            const auto toEnd = (int) (endOfLoop() - songSample);
            play (toEnd);
            play (numSamples - toEnd);
            return;
        }

        auto p = transport (songSample / samplesPerBeat, playing, bpm);
        p.isLooping = loopEnd > loopStart;
        p.ppqLoopStart = loopStart;
        p.ppqLoopEnd = loopEnd;

        juce::MidiBuffer buffer;
        generator.renderBlock (p, &buffer, numSamples, rate);
        for (const auto event : buffer)
            events.push_back ({ songSample + event.samplePosition, std::vector<int> (event.data, event.data + event.numBytes) });

        if (playing)
            songSample += numSamples;
    }

    juce::int64 endOfLoop() const { return (juce::int64) std::llround (loopEnd * samplesPerBeat); }

    std::vector<juce::int64> ticks() const
    {
        std::vector<juce::int64> at;
        for (const auto& [sample, bytes] : events)
            if (bytes[0] == 0xF8)
                at.push_back (sample);
        return at;
    }

    std::vector<std::vector<int>> transportMessages() const
    {
        std::vector<std::vector<int>> result;
        for (const auto& [sample, bytes] : events)
            if (bytes[0] != 0xF8)
                result.push_back (bytes);
        return result;
    }

    const double bpm;
    const int rate;
    const double samplesPerBeat;
    double loopStart = 0.0, loopEnd = 0.0;
    juce::int64 songSample = 0;
    MidiClockGenerator generator;
    std::vector<std::pair<juce::int64, std::vector<int>>> events;
};

// Each tick k on the sample nearest to its position k / 24 quarter notes.
void expectTicksOnTheirPositions (const Song& song, size_t expectedCount)
{
    const auto ticks = song.ticks();
    ASSERT_EQ (ticks.size(), expectedCount);
    const double ticksApart = song.samplesPerBeat / MidiClockGenerator::kTicksPerQuarterNote;
    for (size_t k = 0; k < ticks.size(); ++k)
        ASSERT_LE (std::abs ((double) ticks[k] - (double) k * ticksApart), 0.5 + 1.0e-6) << "tick " << k;
}
} // namespace

TEST (MidiClock, TicksFallOnTheirPositionsAndNothingRelocatesWhateverTheBlocksSizes)
{
    struct Case
    {
        const char* what;
        std::function<int (int block, std::mt19937&)> nextSize;
    };
    const Case cases[] = {
        { "256 every time", [] (int, std::mt19937&) { return 256; } },
        { "random from 1 to 4096", [] (int, std::mt19937& random) { return std::uniform_int_distribution<int> (1, 4096) (random); } },
        { "1024-sample periods split at a random point", [] (int block, std::mt19937& random) {
             static int rest = 0;
             if (block % 2 == 0)
             {
                 const int first = std::uniform_int_distribution<int> (1, 1023) (random);
                 rest = 1024 - first;
                 return first;
             }
             return rest;
         } },
        { "a call of no samples every 50 blocks", [] (int block, std::mt19937&) { return block % 50 == 49 ? 0 : 512; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Song song (120.0, 44100);
        std::mt19937 random (7);

        // Eight seconds of playing: 384 ticks.
        for (int block = 0; song.songSample < 8 * 44100; ++block)
            song.play ((int) juce::jmin<juce::int64> (c.nextSize (block, random), 8 * 44100 - song.songSample));

        expectTicksOnTheirPositions (song, 384);
        EXPECT_EQ (song.transportMessages(), (std::vector<std::vector<int>> { songPosition (0), cont }));
    }
}

TEST (MidiClock, OverThreeMinutesTheClockStaysWithTheHost)
{
    // Tempos whose ticks fall between samples: 937.5 apart at 128 bpm and
    // 48 kHz, 787.5 at 140 bpm and 44.1 kHz.
    const std::pair<double, int> cases[] = { { 128.0, 48000 }, { 140.0, 44100 } };

    for (const auto& [bpm, rate] : cases)
    {
        SCOPED_TRACE (bpm);
        Song song (bpm, rate);
        while (song.songSample < 180 * rate)
            song.play (512);

        const double beats = song.songSample / song.samplesPerBeat;
        expectTicksOnTheirPositions (song, (size_t) std::ceil (beats * MidiClockGenerator::kTicksPerQuarterNote));
    }
}

TEST (MidiClock, ALoopSplitAtItsEndSendsWhatABlockAlignedLoopSends)
{
    // Loop 4.0 to 7.5: 441-sample blocks end on both its ends; 512-sample
    // blocks are split there by the host.
    for (const int blockSize : { 441, 512 })
    {
        SCOPED_TRACE (blockSize);
        Song song (120.0, 44100);
        song.loopStart = 4.0;
        song.loopEnd = 7.5;
        song.songSample = 4 * 22050;

        // Three wraps and most of a fourth pass.
        for (int samples = 0; samples < (int) (3.9 * 3.5 * 22050); samples += blockSize)
            song.play (blockSize);

        auto expected = std::vector<std::vector<int>> { songPosition (16), cont };
        for (int wrap = 0; wrap < 3; ++wrap)
            expected.insert (expected.end(), { stop, songPosition (16), cont });
        EXPECT_EQ (song.transportMessages(), expected);
    }
}

TEST (MidiClock, AShortLastBlockBeforeTheStopSendsNothingAfterTheStop)
{
    Song song (120.0, 44100);
    for (int block = 0; block < 10; ++block)
        song.play (512);
    song.play (37);
    song.play (512, false);

    EXPECT_EQ (song.transportMessages(), (std::vector<std::vector<int>> { songPosition (0), cont, stop, songPosition (1) }));
    EXPECT_EQ (song.events[song.events.size() - 2].second, stop) << "the stop and its song position end what was sent";
}
