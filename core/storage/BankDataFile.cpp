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

bool holdsBank (const juce::MemoryBlock& image, int bankIndex) noexcept
{
    return image.getSize() >= (size_t) kSmallestImage && image.getSize() >= (size_t) (bankOffset (bankIndex) + Bank_Program::kBankBytes);
}

bool holdsEveryBank (const juce::MemoryBlock& image) noexcept
{
    return holdsBank (image, 0) && holdsBank (image, 1) && holdsBank (image, 2);
}

juce::MemoryBlock merge (const juce::MemoryBlock& onDisk, const Bank_Program& bankA, const Bank_Program& bankB,
                         const Bank_Program& bankC, const ChangedSlots& changed)
{
    auto block = build (bankA, bankB, bankC);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    const auto* disk = static_cast<const juce::uint8*> (onDisk.getData());

    for (int bank = 0; bank < 3; ++bank)
    {
        if (! holdsBank (onDisk, bank))
            continue;

        for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
        {
            if (changed[(size_t) (bank * Bank_Program::kNumPrograms + slot)])
                continue;

            const auto at = (size_t) (bankOffset (bank) + slot * ProgramImage::kSize);
            memcpy (bytes + at, disk + at, ProgramImage::kSize);
        }
    }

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
