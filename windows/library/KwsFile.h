#pragma once

#include "windows/library/LibraryModel.h"
#include "windows/library/ProgramRowList.h"

#include <functional>
#include <memory>

class FileMan;

// Codes of KwsFileListener::fileListChanged.
enum KwsFileEventCode : int
{
    kFileRowSelected = 201,       // value: the library index of the selected row
    kFileCategoriesCounted = 202, // value: always kCountsValue
    kFileLibraryChanged = 203,    // the library's programs, names or categories; value: always 0
    kFileLibraryChanging = 204,   // a change is about to apply; value: always 0
};

class KwsFileListener
{
public:
    virtual ~KwsFileListener() = default;
    virtual void fileListChanged (int code, int value) = 0;
    virtual void fileListDoubleClicked (int, int) = 0; // always (0, 0)
};

// The program library and its list: one row per program, optionally only
// the programs of one category. The list is rebuilt after every change of the
// library, which clears the selection and scrolls to the top.
class KwsFile : public ProgramRowList
{
public:
    enum FilterMode : int
    {
        kAllCategories = 0,
        kOneCategory = 1
    };

    static constexpr int kCountsValue = 100;

    KwsFile();
    ~KwsFile() override;

    LibraryModel& getModel() noexcept { return model; }
    const LibraryModel& getModel() const noexcept { return model; }

    // Registration takes the lock and ignores duplicates; notification walks
    // the listeners, the last added first, without it.
    void addListener (KwsFileListener* listener);
    void notifyListeners (int code, int value);

    void rebuildList (int mode);
    void selectRow (int row); // reports 201; does not scroll the row into view
    void setFilterCategory (int category) noexcept { filterCategory = category; }
    int getFilterCategory() const noexcept { return filterCategory; }
    int getFilterMode() const noexcept { return filterMode; }
    int getSelectedLibraryIndex() const noexcept { return selectedLibraryIndex; }
    int getLibraryIndex (int row) const noexcept { return rowIndex[row]; }

    // Library changes, each followed by a rebuild of the list, between a
    // kFileLibraryChanging and a kFileLibraryChanged. Each is kept as an edit that can be made again on
    // another copy of the library (a newer file), on any thread: a change to
    // one program finds it there by its bytes, and is dropped if it is gone.
    void applyImport (bool append);
    void addProgram (const juce::String& name, const juce::MemoryBlock& program);
    void deleteSelected();
    void clearLibrary();
    void renameProgram (int index, const juce::String& name, int category);
    void countCategories();

    // A change to a library, made again where it is replayed; false when it
    // changed nothing there.
    using Edit = std::function<bool (LibraryModel&)>;
    // The edit of the change just made: what kFileLibraryChanged tells of.
    std::shared_ptr<const Edit> getLastEdit() const noexcept { return lastEdit; }
    // Replaces the library by one read elsewhere, and rebuilds the list.
    void replaceLibrary (ProgramBlock programs);

    // The default library file in the settings folder. An empty library
    // writes nothing, so the previous file stays.
    void loadDefaultLibrary();
    LibraryFile::WriteResult saveDefaultLibrary() const;
    LibraryFile::WriteResult writeLibraryFile (const juce::File& file) const { return model.writeLibraryFile (file); }

    // Open and save dialogs; each answers through its callback once the user
    // has chosen a file, with the file and what became of it. A cancelled
    // dialog calls back not at all.
    using ImportDone = std::function<void (const juce::String& path, LibraryModel::ImportResult)>;
    void loadLibraryFileForImport (ImportDone done);
    void importProgramBankFile (ImportDone done);
    void saveLibraryAs (std::function<void (const juce::File&, LibraryFile::WriteResult)> done);

protected:
    juce::String getRowName (int row) const override;
    int getRowCategory (int row) const override;
    void rowPressed (int row, const juce::MouseEvent& e) override;
    void listDoubleClicked() override;

private:
    FileMan& freshFileMan();
    // Announces the change, makes it, and keeps it unless it changed nothing.
    bool applyEdit (Edit edit);

    LibraryModel model;
    // Additions only, under the lock; notification walks without it.
    juce::Array<KwsFileListener*> listeners;
    juce::CriticalSection listenerLock;

    int filterMode = kAllCategories;
    int filterCategory = 0;
    juce::Array<int> rowIndex; // library index of each listed row
    int selectedLibraryIndex = -1;
    std::unique_ptr<FileMan> fileMan; // lives while its dialog is open
    std::shared_ptr<const Edit> lastEdit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwsFile)
};
