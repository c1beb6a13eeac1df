/*
 * Provides in-process MIDI devices that the plug-in opens through the layer by identifier. An
 * input device queues what the far side sends while any port is open, and a worker thread hands
 * each message to the callback of every started opening. An output device counts its open ports
 * and delivers each send on the sender's thread, optionally paced at cable speed, recording it and
 * passing it to a receiver. Each device takes its delivery lock before its state lock, so closing,
 * stopping or replacing the receiver waits for a delivery in progress. Ports hold their device by
 * shared_ptr, so removing a device from the layer does not free it under an open port.
 */
#include "support/VirtualMidi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

//==============================================================================
class VirtualMidiInput::Port final : public MidiInputPort
{
public:
    // The Opening pointer stays valid until detach, since the device stores each Opening behind
    // its own unique_ptr.
    Port (std::shared_ptr<VirtualMidiInput> d, Opening* o) : device (std::move (d)), opening (o) {}
    // Closing waits for any delivery in progress, because detach takes deliveryLock.
    ~Port() override { device->detach (opening); }

    void start() override { device->setStarted (opening, true); }
    void stop() override { device->setStarted (opening, false); }

private:
    std::shared_ptr<VirtualMidiInput> device;
    Opening* opening;
};

VirtualMidiInput::VirtualMidiInput (juce::String name, juce::String identifier)
    : info (std::move (name), std::move (identifier))
{
    worker = std::make_unique<WorkerThread> ("virtual MIDI in " + info.name, [this] { deliverPending(); return -1.0; }, 50);
}

VirtualMidiInput::~VirtualMidiInput()
{
    worker.reset();
}

void VirtualMidiInput::send (const juce::MidiMessage& message)
{
    {
        const juce::ScopedLock sl (stateLock);
        // The emptiness check and the push share one lock with detach, so a message cannot be
        // queued after the last close has cleared the queue.
        if (openings.empty())
            return;
        queue.push_back (message);
    }
    worker->wake();
}

VirtualMidiInput::Opening* VirtualMidiInput::attach (juce::MidiInputCallback* newCallback)
{
    const juce::ScopedLock sl (stateLock);
    // A unique_ptr keeps each Opening at a fixed address as the vector grows, which the Port's raw
    // pointer relies on.
    openings.push_back (std::make_unique<Opening> (Opening { newCallback, false }));
    // Counts every open and is never decreased.
    ++timesOpened;
    return openings.back().get();
}

void VirtualMidiInput::detach (Opening* opening)
{
    // Like closing a real port: once this returns, its callback is not running and will not run.
    const juce::ScopedLock delivering (deliveryLock);
    // deliveryLock is taken before stateLock here, as in setStarted and deliverPending; the one
    // order keeps these three from deadlocking each other.
    const juce::ScopedLock sl (stateLock);
    openings.erase (std::remove_if (openings.begin(), openings.end(), [opening] (auto& o) { return o.get() == opening; }),
                    openings.end());
    // With the last port closed, pending messages are discarded, so a later opening never receives
    // them.
    if (openings.empty())
        queue.clear();
}

void VirtualMidiInput::setStarted (Opening* opening, bool shouldRun)
{
    {
        // Holding deliveryLock means a stop takes effect between messages: once it returns, the
        // stopped callback is not running.
        const juce::ScopedLock delivering (deliveryLock);
        const juce::ScopedLock sl (stateLock);
        opening->started = shouldRun;
    }
    // Wakes the worker so messages queued while nothing was started go out now.
    worker->wake();
}

bool VirtualMidiInput::isAnyStarted() const
{
    // Reads openings without locking, so the caller must hold stateLock.
    return std::any_of (openings.begin(), openings.end(), [] (auto& o) { return o->started; });
}

void VirtualMidiInput::deliverPending()
{
    const juce::ScopedLock delivering (deliveryLock);
    std::vector<juce::MidiInputCallback*> targets;

    for (;;)
    {
        juce::MidiMessage message;
        targets.clear();
        {
            const juce::ScopedLock sl (stateLock);
            // With no opening started, messages stay queued until one starts.
            if (! isAnyStarted() || queue.empty())
                return;

            message = queue.front();
            queue.erase (queue.begin());
            for (auto& o : openings)
                if (o->started)
                    targets.push_back (o->callback);
            // inFlight counts the message that has left the queue but not yet reached every
            // target, so waitUntilDelivered does not see an empty queue too early.
            ++inFlight;
        }

        // Closing waits for deliveryLock: no target goes while it is called.
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        for (auto* target : targets)
            target->handleIncomingMidiMessage (nullptr, message);

        const juce::ScopedLock sl (stateLock);
        --inFlight;
    }
}

bool VirtualMidiInput::isOpen() const
{
    const juce::ScopedLock sl (stateLock);
    return ! openings.empty();
}

bool VirtualMidiInput::isStarted() const
{
    const juce::ScopedLock sl (stateLock);
    return isAnyStarted();
}

int VirtualMidiInput::getTimesOpened() const
{
    const juce::ScopedLock sl (stateLock);
    return timesOpened;
}

bool VirtualMidiInput::waitUntilDelivered (int timeoutMs)
{
    return waitUntil ([this] {
        const juce::ScopedLock sl (stateLock);
        // If ports are open but none is started, the queue never empties and this returns false
        // after the timeout.
        return queue.empty() && inFlight == 0;
    }, timeoutMs);
}

//==============================================================================
class VirtualMidiOutput::Port final : public MidiOutputPort
{
public:
    explicit Port (std::shared_ptr<VirtualMidiOutput> d) : device (std::move (d)) {}
    ~Port() override
    {
        // When the count reaches zero, deliver drops every later message.
        const juce::ScopedLock sl (device->lock);
        --device->openPorts;
    }

    void sendMessageNow (const juce::MidiMessage& message) override { device->deliver (message); }

private:
    std::shared_ptr<VirtualMidiOutput> device;
};

VirtualMidiOutput::VirtualMidiOutput (juce::String name, juce::String identifier)
    : info (std::move (name), std::move (identifier))
{
}

void VirtualMidiOutput::setReceiver (std::function<void (const juce::MidiMessage&)> newReceiver)
{
    // Same order as deliver, so once this returns the old receiver is not running.
    const juce::ScopedLock delivering (deliveryLock);
    const juce::ScopedLock sl (lock);
    receiver = std::move (newReceiver);
}

void VirtualMidiOutput::deliver (const juce::MidiMessage& sent)
{
    const juce::ScopedLock delivering (deliveryLock);

    auto message = sent;
    // Output stamps are in milliseconds, unlike the input's seconds.
    auto stamp = juce::Time::getMillisecondCounterHiRes();
    double leftAt = 0.0;
    {
        const juce::ScopedLock sl (lock);
        if (openPorts == 0)
            return;

        if (cableSpeed)
            leftAt = cableFreeAtMs = juce::jmax (stamp, cableFreeAtMs) + message.getRawDataSize() * 1000.0 / kCableBytesPerSecond;
    }

    // As a driver whose buffer is full: the send returns once the message
    // has left.
    if (leftAt > 0.0)
    {
        // If the departure time has already passed, the duration is not positive and the sleep
        // returns at once.
        std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (leftAt - juce::Time::getMillisecondCounterHiRes()));
        // Stamping the computed departure time, not the wake-up time, keeps the spacing of the
        // stamps free of sleep jitter.
        stamp = leftAt;
    }

    std::function<void (const juce::MidiMessage&)> target;
    {
        const juce::ScopedLock sl (lock);
        // Checked again because the lock was released during the sleep and the last port may have
        // closed.
        if (openPorts == 0)
            return;

        message.setTimeStamp (stamp);
        received.push_back (message);
        // The receiver is copied under the lock and called outside it; deliveryLock, still held,
        // keeps setReceiver waiting.
        target = receiver;
    }

    if (target)
        target (message);
}

std::vector<juce::MidiMessage> VirtualMidiOutput::getReceived() const
{
    const juce::ScopedLock sl (lock);
    return received;
}

void VirtualMidiOutput::clearReceived()
{
    const juce::ScopedLock sl (lock);
    received.clear();
}

bool VirtualMidiOutput::waitForReceived (size_t count, int timeoutMs) const
{
    return waitUntil ([this, count] {
        const juce::ScopedLock sl (lock);
        return received.size() >= count;
    }, timeoutMs);
}

void VirtualMidiOutput::setCableSpeed (bool atCableSpeed)
{
    const juce::ScopedLock sl (lock);
    cableSpeed = atCableSpeed;
    // Forgets the previous cable backlog, so earlier paced messages do not delay the next one.
    cableFreeAtMs = 0.0;
}

bool VirtualMidiOutput::isOpen() const
{
    const juce::ScopedLock sl (lock);
    return openPorts > 0;
}

int VirtualMidiOutput::getTimesOpened() const
{
    const juce::ScopedLock sl (lock);
    return timesOpened;
}


//==============================================================================
juce::String freshIdentifier (const juce::String& stem)
{
    // The atomic counter keeps names unique across threads; the first call gives stem + "-1".
    static std::atomic<int> made { 0 };
    return stem + "-" + juce::String (++made);
}

VirtualMidiInput& VirtualMidiDeviceLayer::addInput (const juce::String& name, const juce::String& identifier)
{
    const juce::ScopedLock sl (lock);
    // Held by shared_ptr so an open port keeps its device alive after removal; the returned
    // reference stays valid while the layer keeps the device.
    inputs.push_back (std::make_shared<VirtualMidiInput> (name, identifier));
    return *inputs.back();
}

VirtualMidiOutput& VirtualMidiDeviceLayer::addOutput (const juce::String& name, const juce::String& identifier)
{
    const juce::ScopedLock sl (lock);
    outputs.push_back (std::make_shared<VirtualMidiOutput> (name, identifier));
    return *outputs.back();
}

void VirtualMidiDeviceLayer::removeInput (const juce::String& identifier)
{
    const juce::ScopedLock sl (lock);
    // A removed device is no longer listed or openable, but its ports already open keep working.
    inputs.erase (std::remove_if (inputs.begin(), inputs.end(), [&] (auto& d) { return d->getInfo().identifier == identifier; }),
                  inputs.end());
}

void VirtualMidiDeviceLayer::removeOutput (const juce::String& identifier)
{
    const juce::ScopedLock sl (lock);
    outputs.erase (std::remove_if (outputs.begin(), outputs.end(), [&] (auto& d) { return d->getInfo().identifier == identifier; }),
                   outputs.end());
}

VirtualMidiInput* VirtualMidiDeviceLayer::findInput (const juce::String& identifier) const
{
    const juce::ScopedLock sl (lock);
    for (auto& d : inputs)
        if (d->getInfo().identifier == identifier)
            return d.get();
    return nullptr;
}

VirtualMidiOutput* VirtualMidiDeviceLayer::findOutput (const juce::String& identifier) const
{
    const juce::ScopedLock sl (lock);
    for (auto& d : outputs)
        if (d->getInfo().identifier == identifier)
            return d.get();
    return nullptr;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiDeviceLayer::getAvailableInputs()
{
    const juce::ScopedLock sl (lock);
    juce::Array<juce::MidiDeviceInfo> list;
    for (auto& d : inputs)
        list.add (d->getInfo());
    return list;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiDeviceLayer::getAvailableOutputs()
{
    const juce::ScopedLock sl (lock);
    juce::Array<juce::MidiDeviceInfo> list;
    for (auto& d : outputs)
        list.add (d->getInfo());
    return list;
}

std::unique_ptr<MidiInputPort> VirtualMidiDeviceLayer::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    const juce::ScopedLock sl (lock);
    for (auto& d : inputs)
    {
        if (d->getInfo().identifier == identifier)
        {
            return std::make_unique<VirtualMidiInput::Port> (d, d->attach (callback));
        }
    }
    // An unknown identifier gives an empty pointer rather than a port.
    return {};
}

std::unique_ptr<MidiOutputPort> VirtualMidiDeviceLayer::openOutput (const juce::String& identifier)
{
    const juce::ScopedLock sl (lock);
    for (auto& d : outputs)
    {
        if (d->getInfo().identifier == identifier)
        {
            {
                // The layer lock is taken before the device lock, and the count rises before the
                // port exists.
                const juce::ScopedLock deviceLock (d->lock);
                ++d->openPorts;
                ++d->timesOpened;
            }
            return std::make_unique<VirtualMidiOutput::Port> (d);
        }
    }
    return {};
}
