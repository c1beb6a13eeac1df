#include "core/midi/MidiClockGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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

TEST (MidiClock, SongPositionsAreSixteenthsRoundedUpAndWrapRoundAfter16383)
{
    // Bar 1250 of a 4/4 song, sixteenth 19984, is sent as 19984 - 16384.
    const std::pair<double, std::vector<int>> cases[] = {
        { 1.3, { 0xF2, 6, 0 } }, { 40.0, { 0xF2, 0x20, 0x01 } }, { 0.0, { 0xF2, 0, 0 } }, { -2.5, { 0xF2, 0, 0 } },
        { 4095.75, { 0xF2, 0x7F, 0x7F } }, { 4996.0, { 0xF2, 0x10, 0x1C } },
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

    // Where the position reaches 1.25, 3307.5 samples on less a rounding,
    // with the tick it starts at.
    EXPECT_EQ (r.nonClock(), (std::vector<std::vector<int>> { cont }));
    EXPECT_EQ (r.samplesOf (0xFB), std::vector<int> { 3307 });
    const auto ticks = r.samplesOf (0xF8);
    EXPECT_NE (std::find (ticks.begin(), ticks.end(), 3307), ticks.end());
}

TEST (MidiClock, ALoopTheHostWrapsInsideABlockRelocatesToItsStartOnTheWrapsSample)
{
    MidiClockGenerator generator;
    auto looping = [] (double position) {
        auto p = transport (position, true);
        p.isLooping = true;
        p.ppqLoopStart = 4.0;
        p.ppqLoopEnd = 8.0;
        return p;
    };

    const double beatsPerSample = 2.0 / 44100.0;
    render (generator, looping (7.5), 9332);
    const auto across = render (generator, looping (7.5 + 9332 * beatsPerSample), 2048);

    // The loop's end is 2205 samples from 7.9: the ticks before it, then the
    // stop, the loop start's song position, the continue and its tick.
    const int wrap = 2205 - 512;
    EXPECT_EQ (across.nonClock(), (std::vector<std::vector<int>> { stop, songPosition (16), cont }));
    EXPECT_EQ (across.samplesOf (0xFC), std::vector<int> { wrap });
    std::vector<std::vector<int>> atWrap;
    for (const auto& [sample, bytes] : across.events)
        if (sample == wrap)
            atWrap.push_back (bytes);
    EXPECT_EQ (atWrap, (std::vector<std::vector<int>> { stop, songPosition (16), cont, { 0xF8 } }));

    // The host goes on from the loop's start: nothing more relocates.
    const auto after = render (generator, looping (4.0 + (2048 - wrap) * beatsPerSample), 1024);
    EXPECT_TRUE (after.nonClock().empty());
    EXPECT_FALSE (after.samplesOf (0xF8).empty());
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
// What the synthesizer's sequencer makes of what it receives, read the way a
// clock-following sequencer reads it: it ignores ticks while stopped, jumps
// to a song position, starts on a continue and moves on a clock per tick.
struct Sequencer
{
    void read (const std::vector<int>& bytes)
    {
        if (bytes[0] == 0xF2)
            clock = MidiClockGenerator::kTicksPerSixteenth * (bytes[1] | bytes[2] << 7);
        else if (bytes[0] == 0xFB)
            running = true;
        else if (bytes[0] == 0xFC && running)
        {
            running = false;
            clocksAtStops.push_back (clock);
        }
        else if (bytes[0] == 0xF8 && running)
            ++clock;
    }

    bool running = false;
    juce::int64 clock = 0;
    std::vector<juce::int64> clocksAtStops;
};

// A host's transport played through the generator in blocks. The host counts
// samples from where it was last placed (origin, in quarter notes) and gives
// each block the position they come to, as most hosts do, or the position
// its time in seconds comes to. A loop's end splits the host's block there,
// or, for a host that wraps inside its blocks, sends the rest of the block
// to the loop's start; playing from the loop's end or past it, the host
// plays on.
struct Song
{
    Song (double tempo, int sampleRate) : bpm (tempo), rate (sampleRate) {}

    double samplesPerBeat() const { return rate * 60.0 / bpm; }
    double position() const { return origin + (countsSeconds ? songSample / (double) rate * bpm / 60.0 : songSample / samplesPerBeat()); }

    void play (int numSamples, bool playing = true)
    {
        const auto end = sampleOf (loopEnd), start = sampleOf (loopStart);
        const bool wraps = playing && loopEnd > loopStart && songSample < end && songSample + numSamples >= end;

        if (wraps && ! wrapsInsideBlocks && songSample + numSamples > end)
        {
            const auto toEnd = (int) (end - songSample);
            play (toEnd);
            play (numSamples - toEnd);
            return;
        }

        render (numSamples, playing);
        if (! playing)
            return;

        songSample += numSamples;
        if (wraps && songSample > end)
            songSample -= end - start;
        clockAtEnd = hostClock();
        if (wraps && songSample == end)
            songSample = start;
    }

    // A block that leaves the song where it was: the next block says its
    // position again.
    void repeatPosition (int numSamples)
    {
        render (numSamples, true);
        songSample += numSamples;
        clockAtEnd = hostClock();
        songSample -= numSamples;
    }

    void locate (double quarterNotes)
    {
        origin = quarterNotes;
        songSample = 0;
    }

    void changeTempo (double newBpm)
    {
        locate (position());
        bpm = newBpm;
    }

    void changeRate (int newRate)
    {
        locate (position());
        rate = newRate;
    }

    // A block whose tempo changes this many samples into it: the host gives
    // the tempo at its start.
    void playWithTempoStep (int numSamples, int at, double newBpm)
    {
        render (numSamples, true);
        songSample += at;
        changeTempo (newBpm);
        songSample += numSamples - at;
        clockAtEnd = hostClock();
    }

    // What the processor does when the host deactivates it: the stop goes
    // out with the host's releases, and the next block starts afresh.
    void deactivate()
    {
        if (generator.isRunning())
            events.push_back ({ songSample, { 0xFC } });
        generator.startAfresh();
    }

    // The ticks the host has played up to its position: each on the sample
    // nearest its own position.
    juce::int64 hostClock() const
    {
        const auto clock = (juce::int64) std::ceil ((position() - 0.5 / samplesPerBeat()) * MidiClockGenerator::kTicksPerQuarterNote);
        return juce::jmax<juce::int64> (0, clock);
    }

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

    std::vector<int> songPositions() const
    {
        std::vector<int> result;
        for (const auto& [sample, bytes] : events)
            if (bytes[0] == 0xF2)
                result.push_back (bytes[1] | bytes[2] << 7);
        return result;
    }

    Sequencer sequencer() const
    {
        Sequencer s;
        for (const auto& [sample, bytes] : events)
            s.read (bytes);
        return s;
    }

    double bpm;
    int rate;
    double origin = 0.0;
    double loopStart = 0.0, loopEnd = 0.0;
    bool wrapsInsideBlocks = false;
    bool countsSeconds = false; // the position from the time in seconds, not in samples
    juce::int64 songSample = 0;
    juce::int64 clockAtEnd = 0; // where the host's last playing block ended
    MidiClockGenerator generator;
    std::vector<std::pair<juce::int64, std::vector<int>>> events;

private:
    juce::int64 sampleOf (double quarterNotes) const { return (juce::int64) std::llround ((quarterNotes - origin) * samplesPerBeat()); }

    void render (int numSamples, bool playing)
    {
        auto p = transport (position(), playing, bpm);
        p.isLooping = loopEnd > loopStart;
        p.ppqLoopStart = loopStart;
        p.ppqLoopEnd = loopEnd;

        juce::MidiBuffer buffer;
        generator.renderBlock (p, &buffer, numSamples, rate);
        for (const auto event : buffer)
            events.push_back ({ songSample + event.samplePosition, std::vector<int> (event.data, event.data + event.numBytes) });
    }
};

// Each tick k on the sample nearest to its position k / 24 quarter notes.
void expectTicksOnTheirPositions (const Song& song, size_t expectedCount)
{
    const auto ticks = song.ticks();
    ASSERT_EQ (ticks.size(), expectedCount);
    const double ticksApart = song.samplesPerBeat() / MidiClockGenerator::kTicksPerQuarterNote;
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

        const double beats = song.songSample / song.samplesPerBeat();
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

TEST (MidiClock, TheSequencerPlaysEveryClockOfTheSongWhateverTheHostDoes)
{
    struct Case
    {
        const char* what;
        double bpm;
        int rate;
        std::function<void (Song&)> play; // the song, up to the transport's stop
        std::vector<int> songPositions;   // every one sent, the stop's last
    };
    const auto blocks = [] (Song& song, int count, int size = 512) {
        for (int block = 0; block < count; ++block)
            song.play (size);
    };
    // From the sample nearest bar 5 of a 4/4 song, and this many after it.
    const auto fromBarFivePlus = [&] (int samples) {
        return [&, samples] (Song& song) {
            song.songSample = std::llround (16.0 * song.samplesPerBeat()) + samples;
            blocks (song, 100);
        };
    };
    const auto positionSaidTwiceIn = [&] (int size) {
        return [&, size] (Song& song) {
            blocks (song, 40, size);
            song.repeatPosition (size);
            blocks (song, 40, size);
        };
    };
    const auto tempoStepTo = [&] (double bpm) {
        return [&, bpm] (Song& song) {
            blocks (song, 83, 1024);
            song.playWithTempoStep (1024, 10, bpm);
            blocks (song, 80, 1024);
        };
    };
    const Case cases[] = {
        // A continue after the tick it starts at: the sequencer one clock behind.
        { "a 2-bar pre-roll from -8.0", 140.0, 48000, [&] (Song& song) { song.locate (-8.0); blocks (song, 517); }, { 0, 20 } },
        { "a 1-bar pre-roll in blocks of 441 from a host counting seconds", 128.0, 44100,
          [&] (Song& song) {
              song.countsSeconds = true;
              song.locate (-4.0);
              blocks (song, 400, 441);
          },
          { 0, 19 } },
        { "the sample rate changed from 44.1 to 48 kHz while playing", 140.0, 44100,
          [&] (Song& song) {
              blocks (song, 295);
              song.deactivate();
              song.changeRate (48000);
              blocks (song, 643);
          },
          { 0, 32, 96 } },
        { "control: 120 bpm at 48 kHz", 120.0, 48000, [&] (Song& song) { song.locate (-8.0); blocks (song, 517); }, { 0, 13 } },

        // The downbeat at a bar line placed on a sample.
        { "bar 5 from a host counting samples, 16.0000069", 140.0, 48000, fromBarFivePlus (0), { 64, 74 } },
        { "bar 8 from a host counting seconds, 28.000000000000004", 93.0, 44100,
          [&] (Song& song) {
              song.locate (28 * 60.0 / 93 * 93 / 60);
              blocks (song, 100);
          },
          { 112, 120 } },
        { "a loop from 4 to 8 the host wraps inside blocks of 512", 120.0, 44100,
          [&] (Song& song) {
              song.loopStart = 4.0;
              song.loopEnd = 8.0;
              song.wrapsInsideBlocks = true;
              blocks (song, 800);
          },
          { 0, 16, 16, 16, 27 } },
        { "control: two samples past bar 5, the next sixteenth", 140.0, 48000, fromBarFivePlus (2), { 65, 74 } },

        // A loop's stop with no wrap after it.
        { "playing from the end of a loop from 0 to 16", 120.0, 44100,
          [&] (Song& song) {
              song.loopEnd = 16.0;
              song.songSample = 16 * 22050;
              blocks (song, 260);
          },
          { 64, 89 } },
        { "a loop from 4 to 8 switched off 10 ms before its end", 120.0, 44100,
          [&] (Song& song) {
              song.loopStart = 4.0;
              song.loopEnd = 8.0;
              blocks (song, 399, 441);
              song.loopStart = song.loopEnd = 0.0;
              blocks (song, 201, 441);
          },
          { 0, 48 } },
        { "control: the loop kept on", 120.0, 44100,
          [&] (Song& song) {
              song.loopStart = 4.0;
              song.loopEnd = 8.0;
              blocks (song, 590, 441);
          },
          { 0, 16, 32 } },

        // A host's position that stands still while it plays, as the
        // framework gives a missing one: no stream of relocates.
        { "a position standing at 0", 120.0, 48000,
          [&] (Song& song) {
              for (int block = 0; block < 281; ++block)
                  song.repeatPosition (512);
          },
          { 0, 0 } },

        // False relocations.
        { "the same position for two blocks", 140.0, 48000, positionSaidTwiceIn (512), { 0, 8 } },
        { "the same position for two blocks of 2048, more than a clock", 140.0, 48000, positionSaidTwiceIn (2048), { 0, 32 } },
        { "a tempo step from 140 to 120 bpm ten samples into a block of 1024", 140.0, 44100, tempoStepTo (120.0), { 0, 34 } },
        { "control: a step of 1 bpm", 140.0, 44100, tempoStepTo (139.0), { 0, 36 } },
        { "control: jitter of 1e-9 quarter notes", 140.0, 44100,
          [&] (Song& song) {
              for (int block = 0; block < 200; ++block)
              {
                  song.origin = block == 0 ? 0.0 : block % 2 == 0 ? 1.0e-9 : -1.0e-9;
                  song.play (512);
              }
          },
          { 0, 22 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Song song (c.bpm, c.rate);
        c.play (song);
        song.play (512, false);

        EXPECT_EQ (song.songPositions(), c.songPositions);
        const auto sequencer = song.sequencer();
        ASSERT_FALSE (sequencer.clocksAtStops.empty()) << "the sequencer never ran";
        EXPECT_EQ (sequencer.clocksAtStops.back(), song.clockAtEnd) << "the sequencer's clock at the stop, against the host's";
    }
}
