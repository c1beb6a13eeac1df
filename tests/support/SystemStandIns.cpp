/*
 * Replaces the C library's `fsync` and `clock_gettime` for the test process by defining them with
 * C linkage. This lets tests record which paths get flushed, make directory flushes fail with EIO,
 * and set the wall clock back. Tests flip these switches, held as atomics, through the
 * `SystemStandIns` functions, and the list of flushed paths is kept under a mutex.
 */
#include "support/SystemStandIns.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>

namespace
{
std::atomic<bool> noting { false }, failingFolders { false };
std::atomic<long> wallClockBack { 0 };
std::mutex flushedLock;
std::vector<std::string> flushed;

// The path comes from the fd's link under /proc/self/fd, and a failed lookup gives an empty
// string. `readlink` does not terminate the string, so the buffer is zeroed and one byte is kept
// free.
std::string pathOf (int fd)
{
    char path[PATH_MAX] {};
    const auto link = "/proc/self/fd/" + std::to_string (fd);
    return ::readlink (link.c_str(), path, sizeof (path) - 1) > 0 ? std::string (path) : std::string();
}
} // namespace

namespace SystemStandIns
{
void noteFlushes (bool on)
{
    // The list is cleared only when recording is switched on, so it can still be read after
    // switching off.
    if (on)
    {
        const std::lock_guard<std::mutex> sl (flushedLock);
        flushed.clear();
    }
    noting = on;
}

std::vector<std::string> flushedSoFar()
{
    const std::lock_guard<std::mutex> sl (flushedLock);
    return flushed;
}

void failFolderFlushes (bool on) { failingFolders = on; }

void setWallClockBack (long seconds) { wallClockBack = seconds; }
} // namespace SystemStandIns

extern "C" int fsync (int fd)
{
    struct stat info {};
    // Only descriptors of directories fail; files still flush.
    const bool fails = failingFolders && ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode);

    // Failed flushes are not recorded.
    if (noting && ! fails)
    {
        const std::lock_guard<std::mutex> sl (flushedLock);
        flushed.push_back (pathOf (fd));
    }
    if (fails)
    {
        errno = EIO;
        return -1;
    }
    // Made as a raw system call, because the library `fsync` symbol is this function.
    return (int) ::syscall (SYS_fsync, fd);
}

extern "C" int clock_gettime (clockid_t clock, struct timespec* time)
{
    using ClockGetTime = int (*) (clockid_t, struct timespec*);
    // Looked up once; `RTLD_NEXT` finds the next definition after this one, and the raw system
    // call is the fallback.
    static const auto system = reinterpret_cast<ClockGetTime> (::dlsym (RTLD_NEXT, "clock_gettime"));

    const int result = system != nullptr ? system (clock, time) : (int) ::syscall (SYS_clock_gettime, clock, time);
    // Only the wall clock moves, so a setting of 3600 reports one hour earlier while other clocks
    // are left alone.
    if (result == 0 && clock == CLOCK_REALTIME)
        time->tv_sec -= wallClockBack.load();
    return result;
}
