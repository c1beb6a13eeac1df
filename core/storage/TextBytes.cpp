/*
 * Turns text into raw bytes and back, one byte per character. Going out, only each character's low
 * byte is kept; coming in, the bytes up to the first zero are read as UTF-8 when valid, else as
 * Latin-1.
 */
#include "core/storage/TextBytes.h"

juce::MemoryBlock stringToBytes (const juce::String& text)
{
    juce::MemoryBlock block;

    for (auto c : text)
    {
        // A character above 0xFF loses its high bits: U+20AC is written as 0xAC.
        const auto byte = (juce::uint8) (c & 0xFF);
        block.append (&byte, 1);
    }

    return block;
}

juce::String textFromBytes (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    const auto* zero = bytes == nullptr ? nullptr : static_cast<const char*> (std::memchr (bytes, 0, size));
    // The text stops at the first zero byte, or at the whole size when there is none. It is capped
    // at the largest int, since the juce calls below take an int length.
    const auto length = (int) juce::jmin (zero != nullptr ? (size_t) (zero - bytes) : size, (size_t) std::numeric_limits<int>::max());

    if (length <= 0)
        return {};

    if (juce::CharPointer_UTF8::isValidString (bytes, length))
        return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + length));

    juce::String latin1;
    // Latin-1 characters from 0x80 up take two bytes once stored as UTF-8, hence twice the length.
    latin1.preallocateBytes ((size_t) length * 2);
    for (int i = 0; i < length; ++i)
        latin1 += (juce::juce_wchar) (juce::uint8) bytes[i];
    return latin1;
}
