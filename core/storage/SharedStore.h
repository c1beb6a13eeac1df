#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// How the files every instance shares (bank data, settings, ports, library)
// are read, merged and replaced: one at a time across every process on the
// computer, and never half-written.
namespace SharedStore
{
// Held around every read-merge-replace of a shared file: a process-wide mutex
// for the threads of this process, and an flock on a lock file in the
// settings folder, which other processes honour. Re-entrant on one thread.
// Without a settings folder, only the mutex. Only the plug-in's own threads
// take it, never the DAW's: another process may hold it for as long as its
// disk stalls. A reader needs none, since every replace is a rename.
class Lock
{
public:
    // Waits until the lock is had, or until stopWaiting says to give up,
    // which it is asked every kPollMs while another holds the lock.
    explicit Lock (const juce::File& settingsFolder, const std::function<bool()>& stopWaiting = {});
    ~Lock();

    // False when the wait was given up: nothing may be replaced then.
    bool isHeld() const noexcept { return held; }

    static constexpr int kPollMs = 10;

private:
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (Lock)
};

// Why no lock other processes honour could be had in this folder (its lock
// file could be neither made nor opened), once: empty ever after, and empty
// when the lock works. A save goes on without it, with the process's mutex.
juce::String takeLockFailure (const juce::File& settingsFolder);

constexpr const char* kLockFileName = "settings.lock";

// What tells one version of a file from the next: every replace renames a
// new file in, and a file another program rewrote in place changes size or
// time. A missing file has the empty stamp.
struct Stamp
{
    juce::uint64 device = 0, inode = 0;
    juce::int64 size = -1, modifiedNs = 0, changedNs = 0;

    bool operator== (const Stamp& other) const noexcept;
    bool operator!= (const Stamp& other) const noexcept { return ! operator== (other); }
};

Stamp stampOf (const juce::File& file);

// Writes the data to a temporary file beside the file (beside its target,
// for a symbolic link, which stays a link), flushes it to the disk, renames
// it over the old one and flushes the folder. The caller holds the Lock. The
// old file stays whole whatever fails before the rename, and the result says
// what did; a folder not flushed after it fails the save too, to be tried
// again. Temporary files a killed save left beside that target go first;
// another program's still being written stays.
juce::Result replace (const juce::File& file, const void* data, size_t size);

// Flushes the folder of the file's target, as a replace ends: for a save
// that finds the file already as it would write it, since the rename that
// made it so may not have reached the disk.
juce::Result flushFolderOf (const juce::File& file);

// The file a replace writes: a link's target, followed to its end.
juce::File targetOf (const juce::File& file);

// Why a replace failed, in the system's words ("No space left on device"),
// without the path its message names.
juce::String reasonOf (const juce::Result& failed);

// Runs on the saving thread between the temporary file's flush and its
// rename, with the Lock held: lets a test hold one save there while another
// process tries its own. Empty restores the plain path.
void setBeforeRename (std::function<void()> hook);
} // namespace SharedStore
