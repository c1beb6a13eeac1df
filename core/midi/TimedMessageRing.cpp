/*
 * Stores each record as a fixed header followed by its data bytes, copied into a byte vector whose
 * ready and free spans an AbstractFifo tracks. push reserves header and data together. peek
 * decodes only the header. pop copies the data that follows the header and then releases both at
 * once, so a record is never half removed.
 */
#include "core/midi/TimedMessageRing.h"

TimedMessageRing::TimedMessageRing (int capacityBytes)
    : storage ((size_t) capacityBytes), fifo (capacityBytes)
{
}

void TimedMessageRing::write (int& position, const void* source, int size) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (source);
    const int capacity = (int) storage.size();
    // Copies up to the end of storage, then the rest from index 0. For example, with capacity 100,
    // position 95 and size 8, five bytes go to 95 and three to 0, and position becomes 3.
    const int first = juce::jmin (size, capacity - position);
    memcpy (storage.data() + position, bytes, (size_t) first);
    memcpy (storage.data(), bytes + first, (size_t) (size - first));
    position = (position + size) % capacity;
}

void TimedMessageRing::read (int position, void* destination, int size) const noexcept
{
    auto* bytes = static_cast<juce::uint8*> (destination);
    const int capacity = (int) storage.size();
    // A position past the end, such as start1 + kHeaderBytes in pop, wraps back into storage here.
    position %= capacity;
    const int first = juce::jmin (size, capacity - position);
    memcpy (bytes, storage.data() + position, (size_t) first);
    memcpy (bytes + first, storage.data(), (size_t) (size - first));
}

bool TimedMessageRing::push (const Header& header, const juce::uint8* data) noexcept
{
    const int needed = spaceFor (header.size);
    if (header.size < 0 || needed > fifo.getFreeSpace())
        return false;

    const auto scope = fifo.write (needed);
    int position = scope.startIndex1;
    // The fields go one after another with no padding (8 + 4 + 1 + 8 + 8 = 29 bytes), the same
    // count as kHeaderBytes, and peek reads them back in this order.
    write (position, &header.due, sizeof (header.due));
    write (position, &header.size, sizeof (header.size));
    write (position, &header.kind, sizeof (header.kind));
    write (position, &header.made, sizeof (header.made));
    write (position, &header.after, sizeof (header.after));
    write (position, data, header.size);
    return true;
}

bool TimedMessageRing::peek (Header& header) const noexcept
{
    if (fifo.getNumReady() < kHeaderBytes)
        return false;

    int start1, size1, start2, size2;
    fifo.prepareToRead (kHeaderBytes, start1, size1, start2, size2);
    int position = start1;
    const auto field = [&] (void* destination, int size) {
        read (position, destination, size);
        position += size;
    };
    field (&header.due, sizeof (header.due));
    field (&header.size, sizeof (header.size));
    field (&header.kind, sizeof (header.kind));
    field (&header.made, sizeof (header.made));
    field (&header.after, sizeof (header.after));
    return true;
}

void TimedMessageRing::pop (juce::uint8* data) noexcept
{
    Header header;
    if (! peek (header))
        return;

    int start1, size1, start2, size2;
    // Asked again only for start1; the data begins kHeaderBytes after it and may wrap to the start
    // of storage.
    fifo.prepareToRead (kHeaderBytes, start1, size1, start2, size2);
    read (start1 + kHeaderBytes, data, header.size);
    fifo.finishedRead (spaceFor (header.size));
}
