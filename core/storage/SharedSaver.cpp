#include "core/storage/SharedSaver.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// Set once, as the module unloads.
std::atomic<double> giveUpAtMs { -1.0 };
} // namespace

// Destroyed as the module unloads or the process exits, before the statics
// the jobs use, which were made as the module loaded.
struct SharedSaver::Finisher
{
    ~Finisher() { saver.finish(); }
    SharedSaver& saver;
};

SharedSaver& SharedSaver::process()
{
    // Never destroyed: a thread of an instance that a host never deleted may
    // still post while the process exits, and then runs its job itself.
    static auto* saver = new SharedSaver();
    static Finisher finisher { *saver };
    return *saver;
}

void SharedSaver::whenFinishing (std::function<void()> call)
{
    const std::lock_guard<std::mutex> sl (mutex);
    finishingCalls.push_back (std::move (call));
}

void SharedSaver::finish()
{
    std::vector<std::function<void()>> calls;
    {
        const std::lock_guard<std::mutex> sl (mutex);
        calls.swap (finishingCalls);
    }
    for (const auto& call : calls)
        call();

    {
        const std::lock_guard<std::mutex> sl (mutex);
        finishing = true;
        giveUpAtMs = nowMs() + kLongestUnloadWaitMs;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();

    const std::lock_guard<std::mutex> sl (mutex);
    finished = true;
    settled.notify_all();
}

void SharedSaver::post (const void* key, Job job)
{
    {
        std::unique_lock<std::mutex> sl (mutex);
        if (finished || (finishing && ! thread.joinable()))
        {
            sl.unlock();
            job();
            return;
        }
        queue.erase (std::remove_if (queue.begin(), queue.end(), [key] (const Entry& e) { return e.key == key; }), queue.end());
        queue.push_back ({ key, std::move (job), nowMs() });
        if (! thread.joinable())
            thread = std::thread ([this] { run(); });
    }
    wake.notify_all();
}

void SharedSaver::waitUntilIdle()
{
    std::unique_lock<std::mutex> sl (mutex);
    settled.wait (sl, [this] {
        const auto now = nowMs();
        return finished || (! running && std::none_of (queue.begin(), queue.end(), [now] (const Entry& e) { return e.dueMs <= now; }));
    });
}

bool SharedSaver::shouldGiveUp() noexcept
{
    const auto at = giveUpAtMs.load();
    return at >= 0.0 && nowMs() >= at;
}

void SharedSaver::run()
{
    pthread_setname_np (pthread_self(), "Brm shared save");

    std::unique_lock<std::mutex> sl (mutex);
    for (;;)
    {
        if (queue.empty())
        {
            settled.notify_all();
            if (finishing)
                return;
            wake.wait (sl);
            continue;
        }

        // The earliest due first; as the module unloads, each gets one more try now.
        auto next = std::min_element (queue.begin(), queue.end(), [] (const Entry& a, const Entry& b) { return a.dueMs < b.dueMs; });
        const auto now = nowMs();
        if (! finishing && next->dueMs > now)
        {
            settled.notify_all();
            wake.wait_for (sl, std::chrono::microseconds ((juce::int64) ((next->dueMs - now) * 1000.0)));
            continue;
        }

        auto entry = std::move (*next);
        queue.erase (next);
        running = true;
        sl.unlock();
        const bool done = entry.job();
        sl.lock();
        running = false;

        const bool replaced = std::any_of (queue.begin(), queue.end(), [&] (const Entry& e) { return e.key == entry.key; });
        if (! done && ! replaced && ! finishing)
            queue.push_back ({ entry.key, std::move (entry.job), nowMs() + kRetryMs });
    }
}
