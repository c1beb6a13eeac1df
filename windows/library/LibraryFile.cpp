/*
 * Builds, checks, reads and writes the bytes of a library file. Writing puts the programs between
 * a fixed header and trailer. Reading takes every whole record after the header, while
 * isLibraryImage is the strict check applied to a file the user picks.
 */
#include "windows/library/LibraryFile.h"

#include "core/storage/SettingsFile.h"
#include "core/storage/SharedStore.h"

namespace
{
// Two spaces after the synthesizer's name, no terminator.
constexpr char kHeaderText[] = "Mopho  Libr >";
constexpr char kTrailerText[] = "< Mopho  Libr";

// Each text is 13 bytes without its terminator; these checks keep the texts and the size constants
// in step.
static_assert (sizeof (kHeaderText) - 1 == LibraryFile::kHeaderSize);
static_assert (sizeof (kTrailerText) - 1 == LibraryFile::kTrailerSize);
} // namespace

namespace LibraryFile
{
juce::MemoryBlock makeLibraryFileHeader()
{
    return { kHeaderText, (size_t) kHeaderSize };
}

juce::MemoryBlock makeLibraryFileTrailer()
{
    return { kTrailerText, (size_t) kTrailerSize };
}

juce::MemoryBlock buildImage (const ProgramBlock& programs)
{
    // An empty block gives no bytes at all, not a bare header and trailer.
    if (programs.isEmpty())
        return {};

    auto image = makeLibraryFileHeader();
    image.append (programs.getData().getData(), (size_t) programs.getNumPrograms() * kRecordSize);
    image.append (makeLibraryFileTrailer().getData(), (size_t) kTrailerSize);
    return image;
}

int countRecords (juce::int64 size, juce::int64 start) noexcept
{
    if (start < 0)
        return 0;

    // Signed: a file shorter than its header has no records, not billions.
    const auto records = (size - start) / kRecordSize;
    return records > 0 ? (int) juce::jmin (records, (juce::int64) std::numeric_limits<int>::max()) : 0;
}

bool isLibraryImage (const juce::MemoryBlock& bytes) noexcept
{
    const auto size = bytes.getSize();
    // Needs room for the header and trailer and an exact number of records between them: 538 bytes
    // holds 2 records, while 537 fails.
    if (size < (size_t) (kHeaderSize + kTrailerSize) || (size - kHeaderSize - kTrailerSize) % kRecordSize != 0)
        return false;

    const auto* data = static_cast<const char*> (bytes.getData());
    return memcmp (data, kHeaderText, (size_t) kHeaderSize) == 0
           && memcmp (data + size - kTrailerSize, kTrailerText, (size_t) kTrailerSize) == 0;
}

WriteResult write (const ProgramBlock& programs, const juce::File& file)
{
    // An empty library never touches the file.
    if (programs.isEmpty())
        return WriteResult::nothingToWrite;

    const auto result = writeBlockToFile (buildImage (programs), file);
    return result.wasOk() ? WriteResult (WriteResult::written) : WriteResult (WriteResult::failed, SharedStore::reasonOf (result));
}

ProgramBlock read (const juce::File& file)
{
    auto block = readFileToBlock (file);
    const int count = countRecords ((juce::int64) block.getSize(), kRecordsOffset);

    if (count == 0)
        return {};

    // The records stay where the file was read: no second copy of megabytes.
    block.removeSection (0, (size_t) kRecordsOffset);
    // Drops the trailer and any partial record after the last whole one.
    block.setSize ((size_t) count * kRecordSize);
    return ProgramBlock (std::move (block));
}
} // namespace LibraryFile
