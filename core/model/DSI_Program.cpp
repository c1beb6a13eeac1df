/*
 * Keeps one program image as a byte array, and the name last read from it or set on it. Images
 * arrive as raw 256 bytes, as edit-buffer or program dumps that are unpacked, or as program dumps
 * gathered from a larger block. The name lives inside the image at kNameOffset, and getName copies
 * it back into the name field.
 */
#include "core/model/DSI_Program.h"

#include "core/model/BankFolder.h"

#include <algorithm>

using namespace ProgramImage;

DSI_Program::DSI_Program()
{
    loadInitProgram();
    // The init dump's name is replaced; the text is padded with spaces to 16 characters before it
    // is stored.
    setName ("Untitled ");
}

void DSI_Program::loadInitProgram()
{
    ByteArray dump;
    dump.addArray (BankFolder::getInitProgramDump(), BankFolder::kInitProgramDumpSize);
    loadFromSysEx (dump);
}

bool DSI_Program::loadFromSysEx (ByteArray data)
{
    switch (data.size())
    {
        case kSize:
            setProgram (data);
            break;
        case kEditBufferDumpSize:
            programBytes = toArray (unpack (data.getRawDataPointer() + kEditBufferPayloadOffset));
            break;
        case kProgramDumpSize:
            programBytes = toArray (unpack (data.getRawDataPointer() + kProgramDumpPayloadOffset));
            break;
        default:
            return false;
    }

    // Refreshes the name field from the newly loaded image; the returned text is not needed here.
    getName();
    return true;
}

void DSI_Program::unpackDumpData (const ByteArray& packed)
{
    if (packed.size() == kPackedSize)
        programBytes = toArray (unpack (packed.getRawDataPointer()));
}

ByteArray DSI_Program::buildEditBufferDump (ByteArray image)
{
    return ProgramImage::buildEditBufferDump (toBlock (image));
}

bool DSI_Program::isProgramDump (const juce::uint8* bytes) noexcept
{
    // The synthesizer's own header, and data bytes only up to the end: bytes
    // of another kind that merely start with F0 and end with F7 are no program.
    if (bytes[0] != kSysExStart || bytes[1] != kManufacturerId || bytes[2] != kDeviceId
        || bytes[3] != kProgramDumpCommand || bytes[kProgramDumpSize - 1] != kSysExEnd)
        return false;

    // Checks bytes 1 to 298, so the bank and program bytes and every packed byte must have the top
    // bit clear.
    return std::all_of (bytes + 1, bytes + kProgramDumpSize - 1, [] (juce::uint8 b) { return b < 0x80; });
}

int DSI_Program::collectProgramDumps (const juce::MemoryBlock& block)
{
    // Any earlier bytes and count are dropped, so a block without dumps leaves both empty.
    programBytes.clearQuick();
    dumpCount = 0;

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto size = (int) block.getSize();
    int j = 0;

    while (j + kProgramDumpSize <= size)
    {
        if (isProgramDump (bytes + j))
        {
            programBytes.addArray (bytes + j, kProgramDumpSize);
            ++dumpCount;
            // After a match the scan jumps past the dump; otherwise it slides by one byte. A dump
            // therefore can start at any offset; after 3 stray bytes, for example, it is found at
            // 3.
            j += kProgramDumpSize;
        }
        else
        {
            ++j;
        }
    }

    return dumpCount;
}

Block DSI_Program::getProgramBlock() const
{
    return toBlock (programBytes);
}

void DSI_Program::setProgramBlock (const juce::MemoryBlock& block)
{
    if (block.getSize() == (size_t) kSize)
    {
        programBytes.clearQuick();
        programBytes.addArray (static_cast<const juce::uint8*> (block.getData()), kSize);
    }
}

void DSI_Program::setProgram (const ByteArray& bytes)
{
    programBytes.clearQuick();
    programBytes.addArray (bytes, 0, juce::jmin (bytes.size(), kSize));
}

void DSI_Program::setName (const juce::String& newName)
{
    const auto codes = encodeName (newName, &name);

    // A short image is padded with zeros up to the end of the name field, so the set calls below
    // fall inside it.
    while (programBytes.size() < kNameOffset + kNameLength)
        programBytes.add (0);

    for (int i = 0; i < kNameLength; ++i)
        programBytes.set (kNameOffset + i, codes[(size_t) i]);
}

juce::String DSI_Program::getName()
{
    name = readName (programBytes, kNameOffset);
    return name;
}

int DSI_Program::getCategory() const
{
    return programBytes.size() > kCategoryOffset ? programBytes[kCategoryOffset] : 0;
}

int DSI_Program::nameCharToCode (const juce::String& character)
{
    return ProgramImage::nameCharToCode (character);
}
