/*
 * Holds programs as one contiguous byte block of fixed-size images, kProgramSize bytes each, so
 * program i starts at byte i * kProgramSize. Every accessor checks the index with contains first.
 * An index out of range gives null, -1, an empty string or an empty block, and writers then do
 * nothing. appendIfNew compares a candidate with every stored image, so it never adds one already
 * present; append itself does no such check.
 */
#include "windows/library/ProgramBlock.h"

#include <cstring>

using namespace ProgramImage;

const juce::uint8* ProgramBlock::getProgramData (int index) const noexcept
{
    // The index is widened to size_t before the multiply. Program 3, for example, starts at data +
    // 3 * kProgramSize.
    return contains (index) ? static_cast<const juce::uint8*> (data.getData()) + (size_t) index * kProgramSize : nullptr;
}

juce::uint8* ProgramBlock::writableProgram (int index) noexcept
{
    return contains (index) ? static_cast<juce::uint8*> (data.getData()) + (size_t) index * kProgramSize : nullptr;
}

bool ProgramBlock::sameProgram (const juce::uint8* a, const juce::uint8* b) noexcept
{
    // Category and name differ between most programs: they settle most
    // comparisons before the whole image is compared.
    return a[kCategoryOffset] == b[kCategoryOffset] && a[kNameOffset] == b[kNameOffset]
        && a[kNameOffset + 3] == b[kNameOffset + 3] && std::memcmp (a, b, (size_t) kProgramSize) == 0;
}

// This is a linear scan over every stored program, so its cost grows with the size of the block.
bool ProgramBlock::findProgram (const juce::uint8* program) const noexcept
{
    for (int i = 0, n = getNumPrograms(); i < n; ++i)
        if (sameProgram (getProgramData (i), program))
            return true;

    return false;
}

bool ProgramBlock::appendIfNew (const juce::MemoryBlock& program)
{
    // Anything other than exactly one program image is refused, so neither a partial image nor a
    // multi-program block is appended here.
    if (program.getSize() != (size_t) kProgramSize)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (program.getData());
    if (findProgram (bytes))
        return false;

    append (bytes, 1);
    return true;
}

void ProgramBlock::append (const void* programs, int numPrograms)
{
    // Zero or negative counts add nothing. The caller must supply numPrograms * kProgramSize
    // readable bytes.
    if (numPrograms > 0)
        data.append (programs, (size_t) numPrograms * kProgramSize);
}

juce::String ProgramBlock::getProgramName (int index) const
{
    const auto* program = getProgramData (index);
    return program != nullptr ? readName (program + kNameOffset) : juce::String();
}

void ProgramBlock::setProgramName (int index, const juce::String& name)
{
    if (auto* program = writableProgram (index))
    {
        // The codes returned by renamed overwrite the bytes starting at kNameOffset; codes.size()
        // sets how many.
        const auto codes = renamed (program + kNameOffset, name);
        std::memcpy (program + kNameOffset, codes.data(), codes.size());
    }
}

int ProgramBlock::getCategory (int index) const noexcept
{
    const auto* program = getProgramData (index);
    return program != nullptr ? program[kCategoryOffset] : -1;
}

void ProgramBlock::setCategory (int index, int category)
{
    if (auto* program = writableProgram (index))
        program[kCategoryOffset] = (juce::uint8) category;
}

juce::MemoryBlock ProgramBlock::copyProgram (int index) const
{
    const auto* program = getProgramData (index);
    return program != nullptr ? juce::MemoryBlock (program, (size_t) kProgramSize) : juce::MemoryBlock();
}

void ProgramBlock::removeProgram (int index)
{
    // Every later program moves down one index.
    if (contains (index))
        data.removeSection ((size_t) index * kProgramSize, (size_t) kProgramSize);
}
