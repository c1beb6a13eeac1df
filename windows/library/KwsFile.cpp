/*
 * Keeps the library list in step with the library model and turns each library change into a
 * replayable edit. rebuildList maps visible rows to library indices under the category filter, and
 * selection reports the library index to listeners. Changes run through applyEdit, which announces
 * kFileLibraryChanging, applies a closure to the model and keeps it as lastEdit if it changed
 * anything; most change methods then rebuild the list and report kFileLibraryChanged. Closures
 * that touch one program carry its bytes and find it again with findAgain, so they also work on
 * another copy of the library. Dialogs run through a FileMan made anew for each call.
 */
#include "windows/library/KwsFile.h"

#include "core/storage/FileMan.h"
#include "core/storage/SettingsFile.h"

namespace
{
constexpr int kLibraryFileDialog = 4;
constexpr int kBankFileDialog = 3;
constexpr int kSaveLibraryDialog = 104;
const char* const kSaveAsDefaultName = "Untitled";
} // namespace

KwsFile::KwsFile() = default;

KwsFile::~KwsFile() = default;

void KwsFile::addListener (KwsFileListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void KwsFile::notifyListeners (int code, int value)
{
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->fileListChanged (code, value);
}

void KwsFile::listDoubleClicked()
{
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->fileListDoubleClicked (0, 0);
}

// The selection is dropped first because rows may now map to different programs. With
// filterCategory 3 and library categories [3, 1, 3], kOneCategory yields rowIndex [0, 2], while
// kAllCategories lists every index. Category counts are redone on each rebuild, so a
// kFileCategoriesCounted follows every one.
void KwsFile::rebuildList (int mode)
{
    filterMode = mode;
    selectedLibraryIndex = -1;
    rowIndex.clearQuick();

    const auto& library = model.getLibrary();
    for (int i = 0, n = library.getNumPrograms(); i < n; ++i)
        if (mode == kAllCategories || library.getCategory (i) == filterCategory)
            rowIndex.add (i);

    resetRows (rowIndex.size());
    countCategories();
}

void KwsFile::selectRow (int row)
{
    if (! juce::isPositiveAndBelow (row, getRowCount()))
        return;

    // Listeners get the library index, not the row: row 1 of the list [0, 2] reports 2.
    selectedLibraryIndex = rowIndex[row];
    setSelectedRow (row);
    notifyListeners (kFileRowSelected, selectedLibraryIndex);
}

void KwsFile::rowPressed (int row, const juce::MouseEvent&)
{
    selectRow (row);
}

juce::String KwsFile::getRowName (int row) const
{
    return model.getLibrary().getProgramName (rowIndex[row]);
}

int KwsFile::getRowCategory (int row) const
{
    return model.getLibrary().getCategory (rowIndex[row]);
}

namespace
{
// Where a program is in the library, by its bytes: at index if it is still
// there, else wherever it is now; -1 when it is gone.
int findAgain (const ProgramBlock& library, const juce::MemoryBlock& program, int index)
{
    // A block of any other size can match no program, so it is rejected before any comparison.
    if (program.getSize() != (size_t) ProgramBlock::kProgramSize)
        return -1;

    const auto* bytes = static_cast<const juce::uint8*> (program.getData());
    // Fast path for when nothing moved. Otherwise the scan returns the first matching program, so
    // among identical copies the earliest wins.
    if (juce::isPositiveAndBelow (index, library.getNumPrograms()) && ProgramBlock::sameProgram (library.getProgramData (index), bytes))
        return index;

    for (int i = 0; i < library.getNumPrograms(); ++i)
        if (ProgramBlock::sameProgram (library.getProgramData (i), bytes))
            return i;

    return -1;
}
} // namespace

bool KwsFile::applyEdit (Edit edit)
{
    // Sent even when the edit then changes nothing; in that case lastEdit still holds the previous
    // change.
    notifyListeners (kFileLibraryChanging, 0);
    if (! edit (model))
        return false;

    lastEdit = std::make_shared<const Edit> (std::move (edit));
    return true;
}

void KwsFile::applyImport (bool append)
{
    const auto programs = model.getImportBuffer();
    if (! applyEdit ([programs, append] (LibraryModel& m) { return m.applyPrograms (programs, append); }))
        return;

    // An import resets the filter to all categories, whatever it was before.
    rebuildList (kAllCategories);
    notifyListeners (kFileLibraryChanged, 0);
}

void KwsFile::addProgram (const juce::String& name, const juce::MemoryBlock& program)
{
    const bool added = applyEdit ([name, program] (LibraryModel& m) { return m.addProgram (name, program); });
    rebuildList (filterMode);
    if (added)
        notifyListeners (kFileLibraryChanged, 0);

    // The program's row is the last one whether it was added now or the
    // library already held it; under a filter only when it is listed there.
    const bool listed = filterMode == kAllCategories
                     || (program.getSize() > (size_t) ProgramImage::kCategoryOffset
                         && (int) static_cast<const juce::uint8*> (program.getData())[ProgramImage::kCategoryOffset] == filterCategory);
    // Under a filter, a block too short to hold the category byte never counts as listed, so no
    // row is selected.
    if (listed)
        selectRow (getRowCount() - 1);
}

void KwsFile::deleteSelected()
{
    if (getSelectedRow() < 0 || ! juce::isPositiveAndBelow (selectedLibraryIndex, model.getLibrary().getNumPrograms()))
        return;

    // The edit carries the program's bytes and old index rather than the row. On another copy it
    // finds the program wherever it now is, and returns false, dropping the change, when the
    // program is gone.
    const auto program = model.getLibrary().copyProgram (selectedLibraryIndex);
    const int index = selectedLibraryIndex;
    if (! applyEdit ([program, index] (LibraryModel& m) {
            const int at = findAgain (m.getLibrary(), program, index);
            if (at < 0)
                return false;
            m.getLibrary().removeProgram (at);
            return true;
        }))
        return;

    rebuildList (filterMode);
    notifyListeners (kFileLibraryChanged, 0);
}

void KwsFile::clearLibrary()
{
    // Clearing an empty library still announces kFileLibraryChanging, but it is not kept as
    // lastEdit and sends no kFileLibraryChanged.
    const bool hadPrograms = applyEdit ([] (LibraryModel& m) {
        const bool had = ! m.getLibrary().isEmpty();
        m.getLibrary().clear();
        return had;
    });
    rebuildList (kAllCategories);
    if (hadPrograms)
        notifyListeners (kFileLibraryChanged, 0);
}

void KwsFile::renameProgram (int index, const juce::String& name, int category)
{
    if (! juce::isPositiveAndBelow (index, model.getLibrary().getNumPrograms()))
        return;

    const auto program = model.getLibrary().copyProgram (index);
    // Unlike the other changes, no rebuild follows here, so the selection and the row order stay
    // as they were.
    if (applyEdit ([program, index, name, category] (LibraryModel& m) {
            const int at = findAgain (m.getLibrary(), program, index);
            if (at < 0)
                return false;
            m.getLibrary().setProgramName (at, name);
            m.getLibrary().setCategory (at, category);
            return true;
        }))
        notifyListeners (kFileLibraryChanged, 0);
}

void KwsFile::replaceLibrary (ProgramBlock programs)
{
    // Bypasses applyEdit: no change notices go out, and lastEdit keeps the previous edit.
    model.getLibrary() = std::move (programs);
    rebuildList (kAllCategories);
}

void KwsFile::countCategories()
{
    model.countCategories();
    notifyListeners (kFileCategoriesCounted, kCountsValue);
}

void KwsFile::loadDefaultLibrary()
{
    const auto file = getDefaultLibraryFile();
    if (! file.existsAsFile())
        return;

    model.loadLibraryFile (file);
    rebuildList (kAllCategories);
}

LibraryFile::WriteResult KwsFile::saveDefaultLibrary() const
{
    return model.writeLibraryFile (getDefaultLibraryFile());
}

FileMan& KwsFile::freshFileMan()
{
    // Assigning replaces any earlier FileMan, so only the latest dialog's one is kept.
    fileMan = std::make_unique<FileMan>();
    return *fileMan;
}

void KwsFile::loadLibraryFileForImport (ImportDone done)
{
    // The import buffer is emptied before the dialog opens, so a cancelled dialog leaves it empty
    // rather than holding an earlier import.
    model.clearImport();
    auto& files = freshFileMan();
    files.browseForFile ('b', kLibraryFileDialog, {}, [this, &files, done] (bool confirmed) {
        if (! confirmed)
            return;
        const auto result = model.importLibraryFile (juce::File (files.getChosenPath()));
        if (done)
            done (files.getChosenPath(), result);
    });
}

void KwsFile::importProgramBankFile (ImportDone done)
{
    model.clearImport();
    auto& files = freshFileMan();
    files.browseForFile ('b', kBankFileDialog, {}, [this, &files, done] (bool confirmed) {
        if (! confirmed)
            return;
        const auto result = model.importProgramBankFile (files.getChosenPath());
        if (done)
            done (files.getChosenPath(), result);
    });
}

void KwsFile::saveLibraryAs (std::function<void (const juce::File&, LibraryFile::WriteResult)> done)
{
    auto& files = freshFileMan();
    files.browseForFile ('c', kSaveLibraryDialog, kSaveAsDefaultName, [this, &files, done] (bool confirmed) {
        if (! confirmed)
            return;
        const juce::File file (files.getChosenPath());
        const auto result = writeLibraryFile (file);
        if (done)
            done (file, result);
    });
}
