#include "core/storage/SharedStore.h"

#include "core/storage/SettingsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace SharedStore
{
namespace
{
// Made as the module loads, so that it outlives the SharedSaver, whose
// last saves take it as the module unloads.
std::recursive_mutex processMutexObject;
std::recursive_mutex& processMutex() { return processMutexObject; }

// All under processMutex.
int depth = 0;
int lockFile = -1;
juce::File lockedFolder;

// Folders whose lock file could not be opened, and whether that was said.
std::mutex lockFailureMutex;
std::map<juce::String, std::pair<juce::String, bool>> lockFailures;

std::mutex hookMutex;
std::function<void()> beforeRename;

constexpr int kMostLinksFollowed = 40;

juce::Result failure (const juce::String& what, const juce::File& file, int error)
{
    return juce::Result::fail (what + " " + file.getFullPathName() + ": " + juce::String (std::strerror (error)));
}

// A link is written through, so that the file it names gets the update and
// the link stays; a loop of links is refused rather than followed forever.
std::optional<juce::File> followLinks (juce::File file)
{
    for (int i = 0; i < kMostLinksFollowed && file.isSymbolicLink(); ++i)
        file = file.getLinkedTarget();

    if (file.isSymbolicLink())
        return std::nullopt;
    return file;
}

// A save killed between writing its temporary file and renaming it leaves
// the temporary file behind. With the Lock held no save of any process is
// under way, so every one of them in the settings folder is such a leftover,
// and so is every one of this target's beside it.
void removeLeftTemporaries (const juce::File& target)
{
    // Without the flock another process's save may be under way.
    if (depth == 0 || lockFile < 0)
        return;

    const auto sweep = [] (const juce::File& folder, const juce::String& pattern) {
        if (folder != juce::File() && folder.isDirectory())
            for (const auto& left : folder.findChildFiles (juce::File::findFiles, false, pattern))
                left.deleteFile();
    };
    sweep (lockedFolder, ".*_temp*");
    if (target.getParentDirectory() != lockedFolder)
        sweep (target.getParentDirectory(), "." + target.getFileNameWithoutExtension() + "_temp*" + target.getFileExtension());
}

void noteLockFailure (const juce::File& folder, int error)
{
    const std::lock_guard<std::mutex> sl (lockFailureMutex);
    auto& entry = lockFailures[folder.getFullPathName()];
    if (entry.first.isEmpty())
        entry.first = "Cannot lock " + folder.getChildFile (kLockFileName).getFullPathName() + ": " + juce::String (std::strerror (error));
}

// A lock file that may not be written is still one to flock: a read-only
// descriptor takes the same lock.
int openLockFile (const juce::File& folder)
{
    const auto path = folder.getChildFile (kLockFileName).getFullPathName();
    int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        noteLockFailure (folder, errno);
    return fd;
}

// Failures name the file being replaced, not the temporary one.
juce::Result writeAndFlush (const juce::File& temp, const juce::File& target, const void* data, size_t size, mode_t mode)
{
    const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return failure ("Cannot write", target, errno);

    const auto* bytes = static_cast<const char*> (data);
    size_t done = 0;
    int error = 0;

    while (done < size && error == 0)
    {
        const auto written = ::write (fd, bytes + done, size - done);
        if (written > 0)
            done += (size_t) written;
        else if (written < 0 && errno != EINTR)
            error = errno;
        else if (written == 0)
            error = ENOSPC;
    }

    // Without the flush a crash just after the rename can leave an empty
    // file where the old one was.
    if (error == 0 && ::fsync (fd) != 0)
        error = errno;
    if (::close (fd) != 0 && error == 0)
        error = errno;

    return error == 0 ? juce::Result::ok() : failure ("Cannot write", target, error);
}

void flushFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

Lock::Lock (const juce::File& folder, const std::function<bool()>& stopWaiting)
{
    const auto giveUp = [&stopWaiting] { return stopWaiting && stopWaiting(); };

    // Polled, not blocked on, so that a thread told to stop is never stuck here.
    while (! processMutex().try_lock())
    {
        if (giveUp())
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (kPollMs));
    }

    if (depth > 0)
    {
        ++depth;
        held = true;
        return;
    }

    int fd = -1;
    if (folder != juce::File())
    {
        folder.createDirectory();
        fd = openLockFile (folder);
    }

    while (fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK)
        {
            noteLockFailure (folder, error);
            ::close (fd);
            fd = -1;
            break;
        }
        if (giveUp())
        {
            ::close (fd);
            processMutex().unlock();
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (kPollMs));
    }

    depth = 1;
    lockFile = fd;
    lockedFolder = folder;
    held = true;
}

Lock::~Lock()
{
    if (! held)
        return;

    // Closing the file ends the flock; the file itself stays, since another
    // process may be waiting on it.
    if (--depth == 0)
    {
        if (lockFile >= 0)
            ::close (lockFile);
        lockFile = -1;
        lockedFolder = juce::File();
    }
    processMutex().unlock();
}

juce::String takeLockFailure (const juce::File& folder)
{
    const std::lock_guard<std::mutex> sl (lockFailureMutex);
    const auto found = lockFailures.find (folder.getFullPathName());
    if (found == lockFailures.end() || std::exchange (found->second.second, true))
        return {};
    return found->second.first;
}

bool Stamp::operator== (const Stamp& other) const noexcept
{
    return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs
           && changedNs == other.changedNs;
}

Stamp stampOf (const juce::File& file)
{
    struct stat info {};
    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    constexpr juce::int64 nsPerSecond = 1000000000;
    return { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino, (juce::int64) info.st_size,
             (juce::int64) info.st_mtim.tv_sec * nsPerSecond + info.st_mtim.tv_nsec,
             (juce::int64) info.st_ctim.tv_sec * nsPerSecond + info.st_ctim.tv_nsec };
}

juce::Result replace (const juce::File& file, const void* data, size_t size)
{
    if (file == juce::File() || file.getFullPathName().isEmpty())
        return juce::Result::fail ("No file to write");

    const auto target = followLinks (file);
    if (! target)
        return failure ("Cannot write", file, ELOOP);

    // Only a thread that holds the Lock knows no save is under way; any
    // other (a save to a file of the user's) must not wait for it.
    if (processMutex().try_lock())
    {
        removeLeftTemporaries (*target);
        processMutex().unlock();
    }
    if (target->isDirectory())
        return failure ("Cannot write", *target, EISDIR);
    if (const auto made = target->getParentDirectory().createDirectory(); made.failed())
        return juce::Result::fail ("Cannot write " + target->getFullPathName() + ": " + made.getErrorMessage());

    // The new file keeps the old one's permissions.
    struct stat old {};
    const mode_t mode = ::stat (target->getFullPathName().toRawUTF8(), &old) == 0 ? (old.st_mode & 07777) : 0644;

    juce::TemporaryFile temp (*target, juce::TemporaryFile::useHiddenFile);
    if (auto written = writeAndFlush (temp.getFile(), *target, data, size, mode); written.failed())
        return written;

    std::function<void()> hook;
    {
        const std::lock_guard<std::mutex> sl (hookMutex);
        hook = beforeRename;
    }
    if (hook)
        hook();

    if (::rename (temp.getFile().getFullPathName().toRawUTF8(), target->getFullPathName().toRawUTF8()) != 0)
        return failure ("Cannot replace", *target, errno);

    flushFolder (target->getParentDirectory());
    return juce::Result::ok();
}

juce::String reasonOf (const juce::Result& failed)
{
    return failed.getErrorMessage().fromLastOccurrenceOf (": ", false, false);
}

juce::File targetOf (const juce::File& file)
{
    return followLinks (file).value_or (file);
}

void setBeforeRename (std::function<void()> hook)
{
    const std::lock_guard<std::mutex> sl (hookMutex);
    beforeRename = std::move (hook);
}
} // namespace SharedStore
