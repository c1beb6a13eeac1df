#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The process's one thread for the read-merge-replace of the shared files.
// The DAW's threads hand their saves here and never wait for one: the lock
// may be another process's for as long as its disk stalls. An instance
// deleted meanwhile leaves its last save here, and it is still written. As
// the module unloads (or the process exits) the saver finishes what it holds,
// waiting at most kLongestUnloadWaitMs for another process's lock.
class SharedSaver
{
public:
    static constexpr double kRetryMs = 2000.0;
    static constexpr double kLongestUnloadWaitMs = 10000.0;

    // Runs on the saver's thread: true when done (written, or nothing to
    // write), false to run again kRetryMs later.
    using Job = std::function<bool()>;

    static SharedSaver& process();

    // Any thread but the audio thread. A job of the same key not begun yet,
    // or waiting for its next try, is dropped: the newer one saves what it
    // would have. Once the saver has finished, the job runs on the caller.
    void post (const void* key, Job job);

    // Returns once every job posted before has run and none is due; a job
    // that failed waits for its next try. For tests and tools, which must
    // see the files written; never the DAW's threads.
    void waitUntilIdle();

    // What a wait for the lock on the saver's thread asks: true once the
    // unload has waited long enough.
    static bool shouldGiveUp() noexcept;

    // Called as the module unloads or the process exits, before the last
    // saves, to post what live instances still hold: a host may quit
    // without deleting them. Any thread; each call once.
    void whenFinishing (std::function<void()> call);

private:
    SharedSaver() = default;
    // As the module unloads: the jobs held get one more try, and the thread
    // is joined.
    void finish();
    void run();
    struct Finisher;

    struct Entry
    {
        const void* key;
        Job job;
        double dueMs;
    };

    // All under mutex. The saver's thread runs a job without it; post()
    // starts the thread, and finish() joins it.
    std::mutex mutex;
    std::condition_variable wake, settled;
    std::vector<Entry> queue;
    bool running = false;
    bool finishing = false;
    bool finished = false;
    std::vector<std::function<void()>> finishingCalls;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (SharedSaver)
};
