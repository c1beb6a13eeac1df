#pragma once

#include "core/midi/WakeSignal.h"

#include <juce_core/juce_core.h>

#include <functional>

// Saves soon after a change, from a thread of its own that sleeps until a
// change is marked: kQuietMs after the last change, and no later than
// kLongestWaitMs after the first one not yet saved, so that a stream of
// changes (a bank being fetched) is saved a few times along the way rather
// than once per change, and a crash loses little. A save that fails is
// tried again every kRetryMs until one works.
class DeferredSave : private juce::Thread
{
public:
    static constexpr double kQuietMs = 1000.0;
    static constexpr double kLongestWaitMs = 5000.0;
    static constexpr double kRetryMs = 2000.0;

    // save runs on this thread; its owner guards what it reads. It returns
    // false when it failed. It must not wait for long: stop() joins the
    // thread, and never kills it.
    DeferredSave (const juce::String& threadName, std::function<bool()> save);
    ~DeferredSave() override;

    // Message thread. stop() returns once no save runs, and drops a save not
    // yet due: the owner saves what is left itself.
    void start();
    void stop();

    // Any thread, the audio thread included: never blocks or allocates.
    void changed() noexcept { signal.post(); }

private:
    void run() override;

    const std::function<bool()> save; // set at construction
    WakeSignal signal;

    JUCE_DECLARE_NON_COPYABLE (DeferredSave)
};
