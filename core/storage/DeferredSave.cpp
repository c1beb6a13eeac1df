#include "core/storage/DeferredSave.h"

DeferredSave::DeferredSave (const juce::String& threadName, std::function<bool()> saveFunction,
                            std::function<void()> watchFunction)
    : juce::Thread (threadName), save (std::move (saveFunction)), watch (std::move (watchFunction))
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
    signalThreadShouldExit();
    signal.post();
    stopThread (10000);
}

void DeferredSave::run()
{
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };

    auto retryAt = WakeSignal::kNever;

    while (! threadShouldExit())
    {
        const auto nextWatch = watch ? now() + kWatchMs : WakeSignal::kNever;
        const bool posted = signal.waitUntil (juce::jmin (retryAt, nextWatch));
        if (threadShouldExit())
            return;

        if (! posted)
        {
            if (now() >= retryAt)
                retryAt = save() ? WakeSignal::kNever : now() + kRetryMs;
            else if (watch)
                watch();
            continue;
        }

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
