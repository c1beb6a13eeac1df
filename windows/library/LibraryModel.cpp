/*
 * Holds the library's programs and an import buffer, and fills the buffer from banks, library
 * files and program dump files. Every import passes through parseLibraryData, which keeps the
 * first of any identical programs in their original order. applyPrograms then moves a block into
 * the library, replacing it or appending. Category counts are valid only after countCategories has
 * run over the current library.
 */
#include "windows/library/LibraryModel.h"

#include "core/model/Bank_Program.h"
#include "core/storage/FileMan.h"
#include "core/storage/SettingsFile.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
std::size_t hashProgram (const juce::uint8* program)
{
    // Hashes the whole record; equal records always hash equal, and sameProgram settles any
    // collision.
    return std::hash<std::string_view>() (std::string_view (reinterpret_cast<const char*> (program), ProgramBlock::kProgramSize));
}
} // namespace

void LibraryModel::parseLibraryData (const juce::MemoryBlock& data, int start)
{
    const int count = LibraryFile::countRecords ((juce::int64) data.getSize(), start);
    // With no whole record, the import buffer is left as it was.
    if (count == 0)
        return;

    // Imports run to thousands of programs: a hash of each kept record makes
    // the duplicate search linear overall, the byte comparison exact.
    const auto* records = static_cast<const juce::uint8*> (data.getData()) + start;
    auto record = [records] (int r) { return records + (size_t) r * ProgramBlock::kProgramSize; };
    std::unordered_multimap<std::size_t, int> keptByHash;
    keptByHash.reserve ((size_t) count);
    std::vector<int> kept;

    for (int r = 0; r < count; ++r)
    {
        const auto hash = hashProgram (record (r));
        const auto [first, last] = keptByHash.equal_range (hash);

        // Only kept records with the same hash are compared. If records 0 and 5 match, record 5
        // finds 0 in its range and is dropped.
        if (std::none_of (first, last, [&] (const auto& entry) { return ProgramBlock::sameProgram (record (entry.second), record (r)); }))
        {
            keptByHash.emplace (hash, r);
            kept.push_back (r);
        }
    }

    // The kept records are packed in their original order into a new block that replaces the
    // import buffer.
    juce::MemoryBlock distinct (kept.size() * ProgramBlock::kProgramSize);
    for (size_t k = 0; k < kept.size(); ++k)
        distinct.copyFrom (record (kept[k]), (int) k * ProgramBlock::kProgramSize, ProgramBlock::kProgramSize);

    importBuffer = ProgramBlock (std::move (distinct));
}

void LibraryModel::importFromBank (const Bank_Program& bank, int count)
{
    // The count is clamped to 0 up to the bank size, so a larger request reads no slot past the
    // bank.
    count = juce::jlimit (0, Bank_Program::kNumPrograms, count);
    juce::MemoryBlock programs ((size_t) count * ProgramBlock::kProgramSize);

    for (int slot = 0; slot < count; ++slot)
    {
        const auto image = bank.getProgramBlock (slot);
        programs.copyFrom (image.data(), slot * ProgramBlock::kProgramSize, image.size());
    }

    parseLibraryData (programs, 0);
}

LibraryModel::ImportResult LibraryModel::importLibraryFile (const juce::File& file)
{
    // Cleared first, so a rejected file leaves the buffer empty rather than holding an earlier
    // import.
    importBuffer.clear();

    const auto bytes = file.existsAsFile() ? readFileToBlock (file) : juce::MemoryBlock();
    if (! LibraryFile::isLibraryImage (bytes))
        return ImportResult::notOfItsKind;

    // The strict check has passed, so every byte after the header is whole records plus the
    // trailer.
    parseLibraryData (bytes, LibraryFile::kRecordsOffset);
    return importBuffer.isEmpty() ? ImportResult::noPrograms : ImportResult::programs;
}

LibraryModel::ImportResult LibraryModel::importProgramBankFile (const juce::String& path)
{
    Bank_Program bank ({});
    FileMan files;
    importBuffer.clear();

    if (! files.loadProgramDumpFile (path))
        return ImportResult::notOfItsKind;

    const auto& dumps = files.getCurrentProgram().getProgramBytes();
    bank.loadProgramDumps (juce::MemoryBlock (dumps.begin(), (size_t) dumps.size()));

    // The bank stores the first 128 dumps; positions past them would only
    // add one empty program.
    importFromBank (bank, juce::jmin (files.getCurrentProgram().getDumpCount(), Bank_Program::kNumPrograms));
    return ImportResult::programs;
}

bool LibraryModel::applyPrograms (const ProgramBlock& programs, bool append)
{
    if (programs.isEmpty())
        return false;

    // Replacing clears the library only once the block is known to hold programs; an empty block
    // leaves the library untouched.
    if (! append)
        library.clear();

    library.append (programs.getData().getData(), programs.getNumPrograms());
    return true;
}

bool LibraryModel::loadLibraryFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    auto programs = LibraryFile::read (file);
    // A missing, unreadable or too short file keeps the current library.
    if (programs.isEmpty())
        return false;

    library = std::move (programs);
    return true;
}

bool LibraryModel::addProgram (const juce::String& name, const juce::MemoryBlock& program)
{
    if (program.getSize() != (size_t) ProgramBlock::kProgramSize)
        return false;

    // Wrapped in a one-program block so the name is set through it; the result is whatever
    // appendIfNew reports.
    ProgramBlock named;
    named.append (program.getData(), 1);
    named.setProgramName (0, name);
    return library.appendIfNew (named.copyProgram (0));
}

void LibraryModel::countCategories()
{
    categoryCounts.fill (0);

    for (int i = 0, n = library.getNumPrograms(); i < n; ++i)
    {
        const int category = library.getCategory (i);
        // Categories outside 0 up to kNumCountedCategories, such as 255, are not counted.
        if (category >= 0 && category < kNumCountedCategories)
            ++categoryCounts[(size_t) category];
    }
}

int LibraryModel::getCategoryCount (int category) const noexcept
{
    return category >= 0 && category < kNumCountedCategories ? categoryCounts[(size_t) category] : 0;
}
