#include "core/storage/BankDataFile.h"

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
    return image.getSize() >= (size_t) kSmallestImage && image.getSize() >= slotOffset (bankIndex, slot) + ProgramImage::kSize;
}

juce::MemoryBlock merge (const juce::MemoryBlock& onDisk, const Bank_Program& bankA, const Bank_Program& bankB,
                         const Bank_Program& bankC, const ChangedSlots& changed)
{
    auto block = build (bankA, bankB, bankC);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    const auto* disk = static_cast<const juce::uint8*> (onDisk.getData());

    for (int bank = 0; bank < 3; ++bank)
    {
        for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
        {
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
} // namespace BankDataFile

juce::MemoryBlock stringToBytes (const juce::String& text)
{
    juce::MemoryBlock block;

    for (auto c : text)
    {
        const auto byte = (juce::uint8) (c & 0xFF);
        block.append (&byte, 1);
    }

    return block;
}

juce::MemoryBlock arrayToBlock (const ByteArray& bytes)
{
    return juce::MemoryBlock (bytes.begin(), (size_t) bytes.size());
}
