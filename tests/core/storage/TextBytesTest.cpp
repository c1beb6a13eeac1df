#include "core/storage/TextBytes.h"

#include <gtest/gtest.h>

// Whatever the bytes, the text holds only what they said: its UTF-8 is
// valid, so nothing that reads it later runs past its end.
TEST (TextBytes, BytesFromFilesAndHostsBecomeValidText)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* expectedUtf8;
    };

    const Case cases[] = {
        { "ASCII", "Mopho In", "Mopho In" },
        { "UTF-8", "D\xc3\xa9sktop \xe3\x83\xa2", "D\xc3\xa9sktop \xe3\x83\xa2" },
        { "one byte per character", "D\xe9sktop", "D\xc3\xa9sktop" },
        { "a lone lead byte at the end", "Out\xc3", "Out\xc3\x83" },
        { "a three-byte lead cut short", "In\xe4\x86", "In\xc3\xa4\xc2\x86" },
        { "bytes that follow no lead", "\xad\x86", "\xc2\xad\xc2\x86" },
        { "a zero ends the text", std::string ("ab\0\xe4\xe4", 5), "ab" },
        { "nothing", "", "" },
    };

    for (const auto& c : cases)
    {
        // An exact copy: a read past the bytes is caught by the sanitizer.
        const std::vector<char> bytes (c.bytes.begin(), c.bytes.end());
        const auto text = textFromBytes (bytes.data(), bytes.size());
        EXPECT_EQ (text, juce::String (juce::CharPointer_UTF8 (c.expectedUtf8))) << c.what;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << c.what;
    }
}
