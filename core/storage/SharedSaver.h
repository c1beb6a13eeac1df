#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The process's one thread for the read-merge-replace of the shared files.
// The DAW's threads hand their saves here and never wait for one: the lock
// may be another process's for as long as its disk stalls. An instance
// deleted meanwhile leaves its last save here, and it is still written. The
// saver lives until the module is unloaded and finishes its saves first.
class SharedSaver
{
public:
    static constexpr double kRetryMs = 2000.0;
    // At the unload, a wait for another process's lock gives up after this.
    static constexpr double kLongestUnloadWaitMs = 10000.0;

    // Runs on the saver's thread: true when done (written, or nothing to
    // write), false to run again kRetryMs later.
    using Job = std::function<bool()>;

    static SharedSaver& process();

    // Any thread but the audio thread. A job of the same key not begun yet,
    // or waiting for its next try, is dropped: the newer one saves what it
    // would have.
    void post (const void* key, Job job);

    // Returns once every job posted before has run and none is due; a job
    // that failed waits for its next try. For tests, and a caller that must
    // see the files written.
    void waitUntilIdle();

    // What a wait for the lock on the saver's thread asks: true once the
    // unload has waited long enough.
    static bool shouldGiveUp() noexcept;

    ~SharedSaver();

private:
    SharedSaver() = default;
    void run();

    struct Entry
    {
        const void* key;
        Job job;
        double dueMs;
    };

    // All under mutex; the thread runs a job without it.
    std::mutex mutex;
    std::condition_variable wake, settled;
    std::vector<Entry> queue;
    bool running = false;
    bool finishing = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (SharedSaver)
};
