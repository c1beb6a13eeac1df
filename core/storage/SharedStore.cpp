#include "core/storage/SharedStore.h"

#include "core/storage/SettingsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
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

// Our temporary files: "." and the target's name, cut so that the whole
// stays within the system's 255 bytes however long that name is, then
// kOwnMark, 8 hex digits and kOwnEnd. A name of its own, so that no sweep
// takes another program's file for ours, nor an older build's sweep, which
// removes every ".*_temp*" under the lock, one of our saves made without it.
constexpr const char* kOwnMark = "~brm";
constexpr const char* kOwnEnd = ".tmp";
constexpr int kHexDigits = 8;
constexpr int kMostNameBytes = 200;

// Another program's temporary file that has not changed for this long is a
// dead save's, however slow its disk.
constexpr juce::int64 kForeignStaleSeconds = 60 * 60;

juce::String cutName (const juce::String& name)
{
    const char* utf8 = name.toRawUTF8();
    auto bytes = std::strlen (utf8);
    if (bytes <= (size_t) kMostNameBytes)
        return name;
    bytes = (size_t) kMostNameBytes;
    while (bytes > 0 && (utf8[bytes] & 0xC0) == 0x80) // never inside a character
        --bytes;
    return juce::String::fromUTF8 (utf8, (int) bytes);
}

juce::String ownTemporaryStart (const juce::File& target)
{
    return "." + cutName (target.getFileName()) + kOwnMark;
}

// A name made by ownTemporaryStart (target) and a tail, or, with the
// empty start, by any target's.
bool isOwnTemporary (const juce::String& name, const juce::String& start)
{
    const int tail = kHexDigits + (int) std::strlen (kOwnEnd);
    const auto mark = juce::String (kOwnMark);
    const auto hex = name.dropLastCharacters ((int) std::strlen (kOwnEnd)).getLastCharacters (kHexDigits);
    const bool shaped = name.startsWith (".") && name.endsWith (kOwnEnd) && hex.length() == kHexDigits
                        && hex.containsOnly ("0123456789abcdef")
                        && name.dropLastCharacters (tail).endsWith (mark) && name.length() > 1 + mark.length() + tail;
    return shaped && (start.isEmpty() || (name.startsWith (start) && name.length() == start.length() + tail));
}

// Whether the name still names the file open on fd: a name made again since
// is another's.
bool stillNames (const juce::File& file, int fd)
{
    struct stat opened {}, named {};
    return ::fstat (fd, &opened) == 0 && ::lstat (file.getFullPathName().toRawUTF8(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Our writers hold an flock on their temporary file from its making to its
// rename, so one of ours that can be locked is a killed save's. Another
// program's is left while it may still be written: it takes no such lock
// (the framework's File::replaceWithData and TemporaryFile, an older build).
// A time ahead of the clock, which stepped back since, is not old.
void removeIfDead (const juce::File& file, bool ours)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;

    struct stat info {};
    if (::flock (fd, LOCK_EX | LOCK_NB) == 0 && ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode))
    {
        const auto age = (juce::int64) ::time (nullptr) - (juce::int64) info.st_mtim.tv_sec;
        if ((ours || age >= kForeignStaleSeconds) && stillNames (file, fd))
            ::unlink (file.getFullPathName().toRawUTF8());
    }
    ::close (fd);
}

// A save killed between writing its temporary file and renaming it leaves
// the temporary file behind: in the settings folder, and beside a linked
// file's target, where only this target's are looked at.
void removeLeftTemporaries (const juce::File& target)
{
    // Only the saves of the settings folder's files look, under its lock.
    if (depth == 0 || lockFile < 0)
        return;

    const auto sweep = [] (const juce::File& folder, const juce::String& ownStart, const juce::String& foreignPattern) {
        if (folder == juce::File() || ! folder.isDirectory())
            return;
        for (const auto& left : folder.findChildFiles (juce::File::findFiles, false, ".*"))
        {
            const auto name = left.getFileName();
            if (isOwnTemporary (name, ownStart))
                removeIfDead (left, true);
            else if (name.matchesWildcard (foreignPattern, false))
                removeIfDead (left, false);
        }
    };
    sweep (lockedFolder, {}, ".*_temp*");
    if (target.getParentDirectory() != lockedFolder)
        sweep (target.getParentDirectory(), ownTemporaryStart (target),
               "." + target.getFileNameWithoutExtension() + "_temp*" + target.getFileExtension());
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

// Our temporary file, locked from the moment it has its name (a sweep that
// locked it in the instant before has removed it, so another name is
// tried), and removed again unless renamed.
class OwnTemporary
{
public:
    static constexpr int kMostTries = 16;

    OwnTemporary (const juce::File& target, mode_t mode)
    {
        for (int i = 0; i < kMostTries && fd < 0; ++i)
        {
            const auto name = ownTemporaryStart (target)
                              + juce::String::toHexString ((int) juce::Random().nextInt()).paddedLeft ('0', kHexDigits) + kOwnEnd;
            file = target.getSiblingFile (name);
            fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0)
            {
                error = errno;
                if (error != EEXIST)
                    return;
                continue;
            }
            if (::flock (fd, LOCK_EX | LOCK_NB) != 0 || ! stillNames (file, fd))
            {
                error = EEXIST;
                ::close (fd);
                fd = -1;
            }
        }
    }

    // The lock ends as the file, renamed or not, is closed.
    ~OwnTemporary()
    {
        if (fd < 0)
            return;
        if (! renamed)
            ::unlink (file.getFullPathName().toRawUTF8());
        ::close (fd);
    }

    int fd = -1, error = 0;
    juce::File file;
    bool renamed = false;

    JUCE_DECLARE_NON_COPYABLE (OwnTemporary)
};

int writeAndFlush (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    size_t done = 0;

    while (done < size)
    {
        const auto written = ::write (fd, bytes + done, size - done);
        if (written > 0)
            done += (size_t) written;
        else if (written == 0)
            return ENOSPC;
        else if (errno != EINTR)
            return errno;
    }

    // Without the flush a crash just after the rename can leave an empty
    // file where the old one was.
    return ::fsync (fd) == 0 ? 0 : errno;
}

// Until the folder is flushed, a crash can undo the rename. A folder that
// cannot be opened to be flushed, or a file system that flushes no folder,
// is no failure of the disk.
int flushFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int error = ::fsync (fd) == 0 ? 0 : errno;
    ::close (fd);
    return error == EINVAL || error == ENOTSUP ? 0 : error;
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

    // Failures name the file being replaced, not the temporary one.
    OwnTemporary temp (*target, mode);
    if (temp.fd < 0)
        return failure ("Cannot write", *target, temp.error);
    if (const int error = writeAndFlush (temp.fd, data, size); error != 0)
        return failure ("Cannot write", *target, error);

    std::function<void()> hook;
    {
        const std::lock_guard<std::mutex> sl (hookMutex);
        hook = beforeRename;
    }
    if (hook)
        hook();

    if (::rename (temp.file.getFullPathName().toRawUTF8(), target->getFullPathName().toRawUTF8()) != 0)
        return failure ("Cannot replace", *target, errno);
    temp.renamed = true;

    return flushFolderOf (*target);
}

juce::Result flushFolderOf (const juce::File& file)
{
    const auto target = targetOf (file);
    const int error = flushFolder (target.getParentDirectory());
    return error == 0 ? juce::Result::ok() : failure ("Cannot write", target, error);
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
