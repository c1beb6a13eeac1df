#include "core/HostViewUpdater.h"

HostViewUpdater::HostViewUpdater (MidiCntrState& h, std::function<void()> tell)
    : juce::Thread ("Brm host view"), hub (h), tellHost (std::move (tell))
{
}

HostViewUpdater::~HostViewUpdater()
{
    stop();
}

void HostViewUpdater::start()
{
    startThread();
}

void HostViewUpdater::stop()
{
    // Joined, never killed: the thread waits for the hub's signal, its own
    // pause, or a read of the bank-data file, which takes no lock.
    signalThreadShouldExit();
    hub.getEditBufferReplacedSignal().post();
    notify();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
}

void HostViewUpdater::run()
{
    auto& replaced = hub.getEditBufferReplacedSignal();

    while (! threadShouldExit())
    {
        replaced.waitUntil (WakeSignal::kNever);
        if (threadShouldExit())
            return;

        // Here, not on the audio thread, which loaded the slot, nor on the
        // message thread, which should not wait to read the file.
        hub.takeInBankDataFileAfterLoad();
        triggerAsyncUpdate();
        wait (kMinIntervalMs);
    }
}

void HostViewUpdater::handleAsyncUpdate()
{
    if (hub.takeEditBufferReplaced())
        tellHost();
}
