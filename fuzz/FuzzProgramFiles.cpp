// Program, bank and library files (.m_p, .m_b, .syx, .m_l) of any content.
#include "core/storage/FileMan.h"
#include "fuzz/FuzzSupport.h"
#include "windows/library/LibraryModel.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    // Every input overwrites this one file, and all three loaders below read it, so each sees the
    // same bytes.
    const auto file = getSettingsFolder().getChildFile ("fuzz.syx");
    file.replaceWithData (data, size);

    FileMan files;
    // A program loaded from a single-program file never holds more than 256 bytes.
    if (files.loadSingleProgramFile (file.getFullPathName()))
        FuzzSupport::check (files.getCurrentProgram().getProgramBytes().size() <= 256, "one program");

    if (files.loadProgramDumpFile (file.getFullPathName()))
    {
        const auto& dumps = files.getCurrentProgram().getProgramBytes();
        // A dump load holds exactly 300 bytes per counted dump, so for example 2 dumps give 600
        // bytes.
        FuzzSupport::check (dumps.size() == files.getCurrentProgram().getDumpCount() * 300, "whole dumps only");

        Bank_Program bank ("Loaded");
        bank.initialiseBank();
        bank.loadProgramDumps (juce::MemoryBlock (dumps.begin(), (size_t) dumps.size()));
        // However many dumps arrive, loading them into a freshly initialised bank leaves its size
        // at kBankBytes.
        FuzzSupport::check (bank.getNumBytes() == Bank_Program::kBankBytes, "a bank never grows");
    }

    LibraryModel library;
    const auto found = library.importLibraryFile (file);
    FuzzSupport::check ((found == LibraryModel::ImportResult::programs) == ! library.getImportBuffer().isEmpty(),
                        "programs imported only from a library file that holds some");
    // Each imported program takes 256 bytes, so for example a 1000-byte input can yield at most 3
    // programs (768 bytes).
    FuzzSupport::check ((size_t) library.getImportBuffer().getNumPrograms() * 256 <= size, "nothing past the file");
    return 0;
}
