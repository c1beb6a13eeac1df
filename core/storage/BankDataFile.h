#pragma once

#include "core/model/Bank_Program.h"

#include <array>
#include <bitset>

// The hardware banks A, B and C between a header and a trailer text, each bank
// at a fixed offset.
namespace BankDataFile
{
constexpr int kHeaderSize = 14;
constexpr int kTrailerSize = 13;
constexpr int kSize = kHeaderSize + 3 * Bank_Program::kBankBytes + kTrailerSize; // 98331
constexpr int kSmallestImage = 1001; // anything shorter gives the factory banks

constexpr int bankOffset (int bankIndex) { return kHeaderSize + bankIndex * Bank_Program::kBankBytes; }

juce::MemoryBlock build (const Bank_Program& bankA, const Bank_Program& bankB, const Bank_Program& bankC);

// Bank n's slot s at n * 128 + s.
using ChangedSlots = std::bitset<3 * Bank_Program::kNumPrograms>;

// Whether an image read from the file holds this program whole. An image
// shorter than kSmallestImage holds none: it is no bank data at all.
bool holdsSlot (const juce::MemoryBlock& image, int bankIndex, int slot) noexcept;
constexpr size_t slotOffset (int bankIndex, int slot) { return (size_t) (bankOffset (bankIndex) + slot * ProgramImage::kSize); }

// What to write over the file that holds onDisk: the changed slots from
// ours (an image built from the banks in memory), every other slot the file
// holds whole as it holds it, ours where it holds none, and whatever the
// file holds past its known end.
juce::MemoryBlock merge (const juce::MemoryBlock& onDisk, const juce::MemoryBlock& ours, const ChangedSlots& changed);

// When the program in each slot was stored, in microseconds since 1970, 0
// for unknown: kept in a side file beside the file's target, written after
// it under the same lock, so that a merge keeps the newer store of a slot
// rather than the later save. The bank-data file itself stays as it was.
// The side file: kTimesMagic, then one little-endian 64-bit time per slot
// in slot order; any other content reads as all unknown.
using StoreTimes = std::array<juce::int64, 3 * Bank_Program::kNumPrograms>;
constexpr char kTimesMagic[] = "BrmStoreTimes1\n";
constexpr int kTimesMagicSize = (int) sizeof (kTimesMagic) - 1;
constexpr int kTimesSize = kTimesMagicSize + 8 * 3 * Bank_Program::kNumPrograms;

juce::File storeTimesFileFor (const juce::File& bankDataFile);
StoreTimes readStoreTimes (const juce::File& timesFile);
juce::MemoryBlock buildStoreTimes (const StoreTimes& times);
// Now, and later than any store time this process gave before or saw in
// the side file: a store made after another's, of any process, is newer
// whatever the clock did in between (it steps back, say after a power cut).
// Any thread: takes no lock and allocates nothing.
juce::int64 storeTimeNow() noexcept;
// Times read from the side file, which every store made after is newer than.
void storeTimesSeen (const StoreTimes& times) noexcept;
} // namespace BankDataFile

juce::MemoryBlock arrayToBlock (const ByteArray& bytes);
