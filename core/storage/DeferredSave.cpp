#include "core/storage/DeferredSave.h"

DeferredSave::DeferredSave (const juce::String& threadName, std::function<bool()> saveFunction)
    : juce::Thread (threadName), save (std::move (saveFunction))
{
}

DeferredSave::~DeferredSave()
{
    stop();
}

void DeferredSave::start()
{
    startThread();
}

void DeferredSave::stop()
{
    // Joined, never killed: the thread waits for nothing but its signal.
    signalThreadShouldExit();
    signal.post();
    waitForThreadToExit (-1);
}

void DeferredSave::run()
{
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };

    auto retryAt = WakeSignal::kNever;

    while (! threadShouldExit())
    {
        // At rest it sleeps until a change: no save failed, nothing to do.
        if (! signal.waitUntil (retryAt))
        {
            if (threadShouldExit())
                return;
            retryAt = save() ? WakeSignal::kNever : now() + kRetryMs;
            continue;
        }
        if (threadShouldExit())
            return;

        const auto first = now();
        auto last = first;

        // Each later change pushes the save back, up to the longest wait.
        for (;;)
        {
            const auto due = juce::jmin (last + kQuietMs, first + kLongestWaitMs);
            if (now() >= due || ! signal.waitUntil (due))
                break;
            if (threadShouldExit())
                return;
            last = now();
        }

        if (threadShouldExit())
            return;

        retryAt = save() ? WakeSignal::kNever : now() + kRetryMs;
    }
}
