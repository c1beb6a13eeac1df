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
// Without a settings folder, only the mutex.
class Lock
{
public:
    Lock();
    ~Lock();

private:
    JUCE_DECLARE_NON_COPYABLE (Lock)
};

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
// for a symbolic link, which stays a link), flushes it to the disk and
// renames it over the old one, under the Lock. The old file stays whole
// whatever fails, and the result says what did. Temporary files a killed
// save left in the settings folder go first.
juce::Result replace (const juce::File& file, const void* data, size_t size);

// Why a replace failed, in the system's words ("No space left on device"),
// without the path its message names.
juce::String reasonOf (const juce::Result& failed);

// Runs on the saving thread between the temporary file's flush and its
// rename, with the Lock held: lets a test hold one save there while another
// process tries its own. Empty restores the plain path.
void setBeforeRename (std::function<void()> hook);
} // namespace SharedStore
