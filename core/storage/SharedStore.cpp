#include "core/storage/SharedStore.h"

#include "core/storage/SettingsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

namespace SharedStore
{
namespace
{
std::recursive_mutex& processMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Both under processMutex.
int depth = 0;
int lockFile = -1;

std::function<void()>& beforeRename()
{
    static std::function<void()> hook;
    return hook;
}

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
// under way, so every one of them there is such a leftover.
void removeLeftTemporaries()
{
    const auto folder = getSettingsFolder();
    if (folder == juce::File() || ! folder.isDirectory())
        return;

    for (const auto& left : folder.findChildFiles (juce::File::findFiles, false, ".*_temp*"))
        left.deleteFile();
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

Lock::Lock()
{
    processMutex().lock();
    if (depth++ > 0)
        return;

    const auto folder = getSettingsFolder();
    if (folder == juce::File() || ! folder.createDirectory())
        return;

    lockFile = ::open (folder.getChildFile (kLockFileName).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFile >= 0)
        while (::flock (lockFile, LOCK_EX) != 0 && errno == EINTR) {}
}

Lock::~Lock()
{
    // Closing the file ends the flock; the file itself stays, since another
    // process may be waiting on it.
    if (--depth == 0 && lockFile >= 0)
    {
        ::close (lockFile);
        lockFile = -1;
    }
    processMutex().unlock();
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

    const Lock lock;
    removeLeftTemporaries();

    const auto target = followLinks (file);
    if (! target)
        return failure ("Cannot write", file, ELOOP);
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

    if (beforeRename())
        beforeRename()();

    if (::rename (temp.getFile().getFullPathName().toRawUTF8(), target->getFullPathName().toRawUTF8()) != 0)
        return failure ("Cannot replace", *target, errno);

    flushFolder (target->getParentDirectory());
    return juce::Result::ok();
}

juce::String reasonOf (const juce::Result& failed)
{
    return failed.getErrorMessage().fromLastOccurrenceOf (": ", false, false);
}

void setBeforeRename (std::function<void()> hook)
{
    const Lock lock;
    beforeRename() = std::move (hook);
}
} // namespace SharedStore
