/*
 * Converts between the growable byte arrays that holders keep and fixed 256-byte blocks. It packs
 * a block into the 293-byte form that dumps carry and unpacks it again, and it wraps the packed
 * form in edit-buffer or program dump headers. It also turns a name into its 16 stored codes and
 * back.
 */
#include "core/model/ProgramImage.h"

#include <algorithm>

namespace ProgramImage
{
namespace
{
constexpr int kGroupSize = 7;
constexpr int kFullGroups = kSize / kGroupSize; // 36 groups of 7, then one of 4
} // namespace

Block toBlock (const ByteArray& image, int offset)
{
    Block block {};
    for (int i = 0; i < kSize; ++i)
        block[(size_t) i] = image[offset + i]; // juce::Array returns 0 out of range
    return block;
}

ByteArray toArray (const Block& block)
{
    ByteArray array;
    array.addArray (block.data(), kSize);
    return array;
}

Packed pack (const Block& image)
{
    Packed packed {};
    int out = 0;

    for (int start = 0; start < kSize; start += kGroupSize)
    {
        // The last group starts at 252 and takes 4 bytes: 36 groups of 8 plus one of 5 make 293.
        const int count = juce::jmin (kGroupSize, kSize - start);
        juce::uint8 lead = 0;

        // Bit k of the lead byte carries the top bit of the group's k-th byte. For example, 0x81
        // at k = 2 sets 0x04 in the lead and sends 0x01.
        for (int k = 0; k < count; ++k)
            if ((image[(size_t) (start + k)] & 0x80) != 0)
                lead = (juce::uint8) (lead | (1 << k));

        packed[(size_t) out++] = lead;

        for (int k = 0; k < count; ++k)
            packed[(size_t) out++] = (juce::uint8) (image[(size_t) (start + k)] & 0x7F);
    }

    jassert (out == kPackedSize);
    return packed;
}

Block unpack (const juce::uint8* packed)
{
    Block image {};
    int in = 0;

    // Runs kFullGroups + 1 times; the extra pass is the 4-byte tail group.
    for (int group = 0; group <= kFullGroups; ++group)
    {
        const int start = group * kGroupSize;
        const int count = juce::jmin (kGroupSize, kSize - start);
        const juce::uint8 lead = packed[in++];

        for (int k = 0; k < count; ++k)
        {
            const auto high = (juce::uint8) (((lead >> k) & 1) << 7);
            // The data byte is masked to 7 bits, so a stray top bit in the input cannot change the
            // one taken from the lead byte.
            image[(size_t) (start + k)] = (juce::uint8) ((packed[in++] & 0x7F) | high);
        }
    }

    jassert (in == kPackedSize);
    return image;
}

ByteArray buildEditBufferDump (const Block& image)
{
    const auto packed = pack (image);

    ByteArray dump;
    dump.ensureStorageAllocated (kEditBufferDumpSize);
    dump.addArray ({ kSysExStart, kManufacturerId, kDeviceId, kEditBufferDumpCommand });
    dump.addArray (packed.data(), kPackedSize);
    dump.add (kSysExEnd);
    return dump;
}

ByteArray buildProgramDump (int bank, int program, const Block& image)
{
    const auto packed = pack (image);

    ByteArray dump;
    dump.ensureStorageAllocated (kProgramDumpSize);
    // Bank and program are cut to 7 bits, so a bank of 130 goes out as 2.
    dump.addArray ({ kSysExStart, kManufacturerId, kDeviceId, kProgramDumpCommand, (juce::uint8) (bank & 0x7F),
                     (juce::uint8) (program & 0x7F) });
    dump.addArray (packed.data(), kPackedSize);
    dump.add (kSysExEnd);
    jassert (dump.size() == kProgramDumpSize);
    return dump;
}

int nameCharToCode (const juce::String& character)
{
    if (character.length() == 1)
    {
        // Only a single character from 20 to 159 is kept. An empty string, longer text, or code 10
        // gives a space.
        const auto code = (int) character[0];
        if (code >= kNameCodeMin && code <= kNameCodeMax)
            return code;
    }

    return ' ';
}

juce::String readName (const juce::uint8* nameBytes)
{
    juce::String name;

    for (int i = 0; i < kNameLength; ++i)
    {
        const auto code = nameBytes[i];
        // A 0 byte is dropped, so a name padded with zeros reads shorter. Codes 0x01 to 0x1F and
        // 0x7F to 0x9F become spaces.
        const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        if (code != 0)
            name += juce::String::charToString (control ? (juce::juce_wchar) ' ' : (juce::juce_wchar) code);
    }

    return name;
}

juce::String readName (const ByteArray& bytes, int offset)
{
    NameBytes codes {};
    for (int i = 0; i < kNameLength; ++i)
        codes[(size_t) i] = bytes[offset + i]; // juce::Array returns 0 out of range
    return readName (codes.data());
}

NameBytes encodeName (const juce::String& name, juce::String* paddedName)
{
    // Cut first, then padded. For example, "Bass" gains 12 spaces, and a 20-character text loses
    // its last 4.
    auto text = name.substring (0, kNameLength);
    text = text.paddedRight (' ', kNameLength);

    NameBytes codes {};
    for (int i = 0; i < kNameLength; ++i)
        codes[(size_t) i] = (juce::uint8) nameCharToCode (juce::String::charToString (text[i]));

    if (paddedName != nullptr)
        *paddedName = text;

    return codes;
}

NameBytes renamed (const juce::uint8* nameBytes, const juce::String& typed)
{
    // Both sides drop trailing blanks before the comparison, so typing the shown name without its
    // padding keeps the stored bytes.
    if (typed.substring (0, kNameLength).trimEnd() == readName (nameBytes).trimEnd())
    {
        NameBytes kept {};
        std::copy (nameBytes, nameBytes + kNameLength, kept.begin());
        return kept;
    }

    return encodeName (typed);
}
} // namespace ProgramImage
