#pragma once

#include <string>
#include <vector>

// The system's fsync and wall clock as the core tests' executable sees them:
// its own definitions stand in for the C library's, and behave as the
// system's own until a test asks otherwise.
namespace SystemStandIns
{
// While on, every fsync of this process that works is noted with its file's
// path; turning it on forgets those noted before.
void noteFlushes (bool on);
std::vector<std::string> flushedSoFar();

// While on, every fsync of a folder fails as a failing disk's does (EIO).
void failFolderFlushes (bool on);

// The wall clock (CLOCK_REALTIME) runs this many seconds behind the system's
// from now on, as on a computer whose clock was set back; the clocks that
// count time passing do not move.
void setWallClockBack (long seconds);

// Every fsync of a folder fails while it lives.
struct ScopedFolderFlushFailure
{
    ScopedFolderFlushFailure() { failFolderFlushes (true); }
    ~ScopedFolderFlushFailure() { failFolderFlushes (false); }
};
} // namespace SystemStandIns
