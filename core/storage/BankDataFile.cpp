/*
 * Builds the bank-data image, which is a text header, three banks of program images, and a text
 * trailer, with every slot at a fixed offset. merge starts from our image and takes back from disk
 * each slot that is not marked changed. It also keeps whatever the file holds past our size. A
 * separate times file holds store times as little-endian 64-bit values after a magic. storeTimeNow
 * hands out times that, within the process, rise with every call.
 */
#include "core/storage/BankDataFile.h"

#include "core/storage/SettingsFile.h"
#include "core/storage/SharedStore.h"
#include "core/storage/TextBytes.h"

#include <atomic>
#include <chrono>
#include <limits>

namespace BankDataFile
{
juce::MemoryBlock build (const Bank_Program& bankA, const Bank_Program& bankB, const Bank_Program& bankC)
{
    juce::MemoryBlock block;

    block.append (stringToBytes ("*Mopho  Data >").getData(), kHeaderSize);

    // Every bank takes exactly its 32768 bytes, so a short bank never shifts
    // the ones after it.
    for (const auto* bank : { &bankA, &bankB, &bankC })
        for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
            block.append (bank->getProgramBlock (slot).data(), ProgramImage::kSize);

    block.append (stringToBytes ("< Mopho  Data").getData(), kTrailerSize);
    return block;
}

bool holdsSlot (const juce::MemoryBlock& image, int bankIndex, int slot) noexcept
{
    // Both tests must hold: an image under kSmallestImage holds no slot, even if it reaches far
    // enough.
    return image.getSize() >= (size_t) kSmallestImage && image.getSize() >= slotOffset (bankIndex, slot) + ProgramImage::kSize;
}

juce::MemoryBlock merge (const juce::MemoryBlock& onDisk, const juce::MemoryBlock& ours, const ChangedSlots& changed)
{
    auto block = ours;
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    const auto* disk = static_cast<const juce::uint8*> (onDisk.getData());

    for (int bank = 0; bank < 3; ++bank)
    {
        for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
        {
            // Changed slots keep our bytes and the others take the file's, so the disk's version
            // of an unchanged slot wins. Slots the disk image is too short for keep ours.
            if (changed[(size_t) (bank * Bank_Program::kNumPrograms + slot)] || ! holdsSlot (onDisk, bank, slot))
                continue;

            const auto at = slotOffset (bank, slot);
            memcpy (bytes + at, disk + at, ProgramImage::kSize);
        }
    }

    // A later version's additions are not ours to drop.
    if (onDisk.getSize() > (size_t) kSize)
        block.append (disk + kSize, onDisk.getSize() - (size_t) kSize);

    return block;
}
juce::File storeTimesFileFor (const juce::File& bankDataFile)
{
    const auto target = SharedStore::targetOf (bankDataFile);
    // For example, a target named Banks.mophodata gives Banks.times in the same folder.
    return target.getSiblingFile (target.getFileNameWithoutExtension() + ".times");
}

StoreTimes readStoreTimes (const juce::File& timesFile)
{
    StoreTimes times {};
    const auto block = readFileToBlock (timesFile);
    // A file of the wrong length or with the wrong magic yields all zeros, not partial times.
    if (block.getSize() != (size_t) kTimesSize || memcmp (block.getData(), kTimesMagic, (size_t) kTimesMagicSize) != 0)
        return times;

    const auto* bytes = static_cast<const juce::uint8*> (block.getData()) + kTimesMagicSize;
    for (size_t i = 0; i < times.size(); ++i)
    {
        juce::uint64 value = 0;
        // Little-endian: reading from b = 7 down leaves byte 0 lowest, so 01 followed by seven 00
        // bytes gives 1.
        for (int b = 7; b >= 0; --b)
            value = (value << 8) | bytes[i * 8 + (size_t) b];
        times[i] = (juce::int64) value;
    }
    return times;
}

juce::MemoryBlock buildStoreTimes (const StoreTimes& times)
{
    juce::MemoryBlock block (kTimesMagic, (size_t) kTimesMagicSize);
    for (auto time : times)
    {
        juce::uint8 bytes[8];
        for (int b = 0; b < 8; ++b)
            bytes[b] = (juce::uint8) (((juce::uint64) time >> (8 * b)) & 0xFF);
        block.append (bytes, sizeof (bytes));
    }
    return block;
}

namespace
{
// The newest store time this process gave or read. Times past this bound
// are damage, and are not followed.
std::atomic<juce::int64> newestStoreTime { 0 };
constexpr juce::int64 kLatestStoreTime = std::numeric_limits<juce::int64>::max() / 2;
} // namespace

juce::int64 storeTimeNow() noexcept
{
    const auto now = (juce::int64) std::chrono::duration_cast<std::chrono::microseconds> (std::chrono::system_clock::now().time_since_epoch()).count();
    auto previous = newestStoreTime.load();
    auto time = now;
    // Each time is at least one microsecond past the newest one handed out or seen; two calls in
    // the same microsecond T give T and T+1. A failed compare_exchange_weak reloads previous, so
    // the loop retries with a racing caller's newer time.
    do
        time = juce::jmax (now, previous + 1);
    while (! newestStoreTime.compare_exchange_weak (previous, time));
    return time;
}

void storeTimesSeen (const StoreTimes& times) noexcept
{
    juce::int64 newest = 0;
    // Times at or past kLatestStoreTime are skipped, so one damaged entry cannot push every later
    // time beyond it.
    for (auto time : times)
        if (time < kLatestStoreTime)
            newest = juce::jmax (newest, time);

    auto previous = newestStoreTime.load();
    // Only ever raises the newest time; a lower value leaves it as it was.
    while (previous < newest && ! newestStoreTime.compare_exchange_weak (previous, newest))
    {
    }
}
} // namespace BankDataFile

juce::MemoryBlock arrayToBlock (const ByteArray& bytes)
{
    return juce::MemoryBlock (bytes.begin(), (size_t) bytes.size());
}
