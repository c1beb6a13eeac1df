#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A bounded ring of timed records (a MIDI message, or a parameter's new
// value), kept in the order pushed. Whoever pushes keeps the times from
// going backwards, so the front is always the first due.
// Pushers are serialised by their owner's lock, held only for the copy; the
// one reader takes from the front without it (AbstractFifo's one writer, one
// reader). clear() only while no one reads or pushes.
class TimedMessageRing
{
public:
    struct Header
    {
        double due = 0;
        juce::int32 size = 0;
        juce::uint8 kind = 0;
        // The owner's: the record's place in the order things were made, and
        // the one it belongs after.
        juce::int64 made = 0, after = 0;
    };
    static constexpr int kHeaderBytes = (int) (sizeof (double) + sizeof (juce::int32) + 1 + 2 * sizeof (juce::int64));

    explicit TimedMessageRing (int capacityBytes);

    static constexpr int spaceFor (int size) noexcept { return kHeaderBytes + size; }
    int getFreeSpace() const noexcept { return fifo.getFreeSpace(); }
    bool isEmpty() const noexcept { return fifo.getNumReady() == 0; }

    // False, storing nothing, when there is no room.
    bool push (const Header& header, const juce::uint8* data) noexcept;

    // The front record's header; false when there is none.
    bool peek (Header& header) const noexcept;
    // Copies the front record's bytes (peek's size of them) and removes it.
    void pop (juce::uint8* data) noexcept;

    void clear() noexcept { fifo.reset(); }

private:
    void write (int& position, const void* source, int size) noexcept;
    void read (int position, void* destination, int size) const noexcept;

    std::vector<juce::uint8> storage;
    juce::AbstractFifo fifo;

    JUCE_DECLARE_NON_COPYABLE (TimedMessageRing)
};
