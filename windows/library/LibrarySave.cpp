#include "windows/library/LibrarySave.h"

#include "core/storage/SettingsFile.h"
#include "core/storage/SharedSaver.h"

#include <algorithm>
#include <mutex>
#include <optional>

using NumberedEdit = std::pair<int, std::shared_ptr<const KwsFile::Edit>>;

// What the page shares with the saver's jobs, which may run after it closed.
struct LibrarySave::Link
{
    juce::File settingsFolder, file; // set before the first job

    std::mutex mutex; // held for moves only, never across a file's I/O
    // Under mutex, from the page: changes not taken yet; the file as the
    // page read it, once more; whether the page is open.
    std::vector<NumberedEdit> posted;
    std::optional<SharedStore::Stamp> loadedAt;
    bool pageOpen = true;
    // Under mutex, to the page: the last write's outcome, the last change
    // taken and the last written, and a library made on another's file.
    std::optional<juce::Result> written;
    int takenUpTo = 0, writtenUpTo = 0;
    std::unique_ptr<ProgramBlock> library;
    int libraryUpTo = 0;

    // The saver's thread only: its copy of the library, the file as the
    // copy last read or wrote it, the changes taken and not written yet,
    // the last one made on the copy, and whether the page lacks the copy's
    // base (another's file).
    LibraryModel copy;
    bool haveCopy = false;
    SharedStore::Stamp copyStamp, pageStamp;
    std::vector<NumberedEdit> unwritten;
    int appliedUpTo = 0;
    bool pageStale = false;
};

LibrarySave::LibrarySave (KwsFile& l) : list (l), link (std::make_shared<Link>())
{
    link->settingsFolder = getSettingsFolder();
    link->file = getDefaultLibraryFile();
}

LibrarySave::~LibrarySave()
{
    stopTimer();
    const std::lock_guard<std::mutex> sl (link->mutex);
    link->pageOpen = false;
}

void LibrarySave::post()
{
    auto l = link;
    SharedSaver::process().post (l.get(), [l] { return run (l); });
}

void LibrarySave::loadDefaultLibrary()
{
    // The stamp before the read: a file written between the two reads as
    // another's, and the page is given it.
    const auto stamp = SharedStore::stampOf (link->file);
    list.loadDefaultLibrary();
    unconfirmed.clear();
    {
        const std::lock_guard<std::mutex> sl (link->mutex);
        link->loadedAt = stamp;
    }
    post();
}

void LibrarySave::changed()
{
    const auto edit = list.getLastEdit();
    if (edit == nullptr)
        return;

    unconfirmed.emplace_back (++editCount, edit);
    {
        const std::lock_guard<std::mutex> sl (link->mutex);
        link->posted.emplace_back (editCount, edit);
    }
    post();
    startTimer (kPollMs);
}

bool LibrarySave::run (const std::shared_ptr<Link>& link)
{
    auto& s = *link;
    std::optional<SharedStore::Stamp> pageLoaded;
    {
        const std::lock_guard<std::mutex> sl (s.mutex);
        std::move (s.posted.begin(), s.posted.end(), std::back_inserter (s.unwritten));
        s.posted.clear();
        pageLoaded = std::exchange (s.loadedAt, std::nullopt);
    }
    if (pageLoaded)
    {
        s.haveCopy = false;
        s.pageStamp = *pageLoaded;
        s.pageStale = false;
    }
    if (s.haveCopy && s.unwritten.empty())
        return true;

    const SharedStore::Lock shared (s.settingsFolder, SharedSaver::shouldGiveUp);
    if (! shared.isHeld())
        return false;

    // The file once, when it is not what the copy was made from. One that
    // holds no program is nobody's work: the copy goes over it.
    const auto now = SharedStore::stampOf (s.file);
    if (! s.haveCopy || now != s.copyStamp)
    {
        auto onFile = LibraryFile::read (s.file);
        if (! s.haveCopy || ! onFile.isEmpty())
        {
            s.pageStale = s.pageStale || s.haveCopy || now != s.pageStamp;
            s.copy.getLibrary() = std::move (onFile);
            s.appliedUpTo = 0;
            s.haveCopy = true;
        }
        s.copyStamp = now;
    }

    for (const auto& [number, edit] : s.unwritten)
    {
        if (number > s.appliedUpTo)
        {
            (*edit) (s.copy);
            s.appliedUpTo = number;
        }
    }

    // An empty library writes nothing: the file stays as it is.
    std::optional<juce::Result> written;
    if (! s.unwritten.empty())
    {
        const auto image = s.copy.buildLibraryFileImage();
        written = image.isEmpty() ? juce::Result::ok() : SharedStore::replace (s.file, image.getData(), image.getSize());
        if (written->wasOk())
        {
            s.unwritten.clear();
            s.copyStamp = SharedStore::stampOf (s.file);
        }
    }

    bool pageOpen;
    {
        const std::lock_guard<std::mutex> sl (s.mutex);
        pageOpen = s.pageOpen;
    }
    std::unique_ptr<ProgramBlock> library;
    if (s.pageStale && pageOpen)
    {
        library = std::make_unique<ProgramBlock> (s.copy.getLibrary());
        s.pageStale = false;
    }

    const std::lock_guard<std::mutex> sl (s.mutex);
    s.takenUpTo = s.appliedUpTo;
    if (written)
    {
        s.written = written;
        if (written->wasOk())
            s.writtenUpTo = s.appliedUpTo;
    }
    if (library != nullptr)
    {
        s.library = std::move (library);
        s.libraryUpTo = s.appliedUpTo;
    }
    return ! written || written->wasOk();
}

void LibrarySave::takeOutcomes()
{
    std::optional<juce::Result> written;
    std::unique_ptr<ProgramBlock> library;
    int takenUpTo, writtenUpTo, libraryUpTo;
    {
        const std::lock_guard<std::mutex> sl (link->mutex);
        written = std::exchange (link->written, std::nullopt);
        library = std::move (link->library);
        takenUpTo = link->takenUpTo;
        writtenUpTo = link->writtenUpTo;
        libraryUpTo = link->libraryUpTo;
    }

    // The saver's library holds the changes up to libraryUpTo; those made
    // since are made again on it.
    if (library != nullptr)
    {
        LibraryModel again;
        again.getLibrary() = std::move (*library);
        for (const auto& [number, edit] : unconfirmed)
            if (number > libraryUpTo)
                (*edit) (again);
        list.replaceLibrary (std::move (again.getLibrary()));
    }
    unconfirmed.erase (std::remove_if (unconfirmed.begin(), unconfirmed.end(), [takenUpTo] (const auto& e) { return e.first <= takenUpTo; }),
                       unconfirmed.end());

    if (writtenUpTo >= editCount)
        stopTimer();
    if (written && onWritten)
        onWritten (*written);
    if (library != nullptr && onReloaded)
        onReloaded();
}

void LibrarySave::timerCallback()
{
    takeOutcomes();
}
