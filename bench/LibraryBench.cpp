#include "support/LibraryPrograms.h"
#include "core/storage/SharedSaver.h"
#include "windows/library/KwsFile.h"
#include "windows/library/LibrarySave.h"

#include <benchmark/benchmark.h>

// A library of 20,000 programs (5 MB), as a long-time user's might grow.
namespace
{
constexpr int kLibraryPrograms = 20000;
constexpr int kImportPrograms = 10000;

struct BenchFolder
{
    BenchFolder()
    {
        folder.createDirectory();
        setSettingsFolderOverride (folder);
    }
    ~BenchFolder()
    {
        setSettingsFolderOverride ({});
        folder.deleteRecursively();
    }
    juce::File folder = juce::File::createTempFile ("librarybench");
};

// Half of the import repeats programs already in it: 5,000 distinct ones.
juce::MemoryBlock importImage()
{
    juce::MemoryBlock records;
    for (int i = 0; i < kImportPrograms; ++i)
        records.append (libraryProgram (100000 + i / 2, (i / 2) % 26).getData(), ProgramImage::kSize);

    auto image = LibraryFile::makeLibraryFileHeader();
    image.append (records.getData(), records.getSize());
    image.append (LibraryFile::makeLibraryFileTrailer().getData(), LibraryFile::kTrailerSize);
    return image;
}

void placeAsOnThePage (KwsFile& list)
{
    list.setBounds (0, 0, 334, 510);
    list.setRowAreaWidth (302);
}
} // namespace

static void Library_Load20000 (benchmark::State& state)
{
    BenchFolder folder;
    LibraryFile::write (numberedLibrary (kLibraryPrograms), getDefaultLibraryFile());

    int rows = 0;
    for (auto _ : state)
    {
        KwsFile list;
        list.loadDefaultLibrary();
        benchmark::DoNotOptimize (rows = list.getRowCount());
    }
    state.counters["programs"] = rows;
}
BENCHMARK (Library_Load20000)->Unit (benchmark::kMillisecond);

static void Library_Import10000WithDuplicates (benchmark::State& state)
{
    BenchFolder folder;
    const auto file = fileOfBytes (importImage(), "import.m_l");
    KwsFile list;
    list.getModel().getLibrary() = numberedLibrary (kLibraryPrograms);

    for (auto _ : state)
    {
        list.getModel().importLibraryFile (file);
        benchmark::DoNotOptimize (list.getModel().getImportBuffer().getNumPrograms());
    }
    state.counters["distinct"] = list.getModel().getImportBuffer().getNumPrograms();
}
BENCHMARK (Library_Import10000WithDuplicates)->Unit (benchmark::kMillisecond);

static void Library_FilterByCategory (benchmark::State& state)
{
    KwsFile list;
    placeAsOnThePage (list);
    list.getModel().getLibrary() = numberedLibrary (kLibraryPrograms);
    list.setFilterCategory (7);

    for (auto _ : state)
    {
        list.rebuildList (KwsFile::kOneCategory);
        benchmark::DoNotOptimize (list.getRowCount());
    }
}
BENCHMARK (Library_FilterByCategory)->Unit (benchmark::kMillisecond);

// One wheel step and the repaint it asks for, into an image as the screen would get it.
static void Library_OneScrollStep (benchmark::State& state)
{
    KwsFile list;
    placeAsOnThePage (list);
    list.getModel().getLibrary() = numberedLibrary (kLibraryPrograms);
    list.rebuildList (KwsFile::kAllCategories);
    juce::Image screen (juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
    int row = 0;

    for (auto _ : state)
    {
        list.scrollTo (row = (row + 1) % 1000);
        juce::Graphics g (screen);
        list.paintEntireComponent (g, false);
    }
}
BENCHMARK (Library_OneScrollStep)->Unit (benchmark::kMillisecond);


// What an edit on the LIBRARY page costs the message thread: the change to
// the list and what it hands the saver, whose thread writes the file (not
// timed). Arguments: programs (20,000 is 5 MB, 409,600 is 100 MB); the edit
// (0 rename, 1 category, 2 ADD CURRENT); and whether another instance wrote
// the file before it, whose library the page then takes from the saver
// (timed too).
static void Library_EditOnTheMessageThread (benchmark::State& state)
{
    const int programs = (int) state.range (0);
    const int edit = (int) state.range (1);
    const bool anotherWrote = state.range (2) != 0;

    BenchFolder folder;
    LibraryFile::write (numberedLibrary (programs), getDefaultLibraryFile());
    KwsFile list;
    placeAsOnThePage (list);
    LibrarySave save (list);
    save.loadDefaultLibrary();
    SharedSaver::process().waitUntilIdle();
    int added = 0;

    for (auto _ : state)
    {
        if (anotherWrote)
        {
            state.PauseTiming();
            auto theirs = LibraryFile::read (getDefaultLibraryFile());
            theirs.append (libraryProgram (800000 + added).getData(), 1);
            LibraryFile::write (theirs, getDefaultLibraryFile());
            state.ResumeTiming();
        }

        const int at = programs / 2;
        if (edit == 0)
            list.renameProgram (at, "Renamed " + juce::String (added % 10), list.getModel().getLibrary().getCategory (at));
        else if (edit == 1)
            list.renameProgram (at, list.getModel().getLibrary().getProgramName (at), added % 26);
        else
            list.addProgram ("Added", libraryProgram (900000 + added));
        save.changed();
        ++added;

        state.PauseTiming();
        SharedSaver::process().waitUntilIdle();
        state.ResumeTiming();
        save.takeOutcomes();
    }
}
BENCHMARK (Library_EditOnTheMessageThread)
    ->ArgsProduct ({ { 20000, 409600 }, { 0, 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (5);
