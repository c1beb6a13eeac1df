#pragma once

#include "core/midi/MidiDeviceLayer.h"
#include "support/Waiting.h"

#include <functional>
#include <memory>
#include <vector>

// In-process MIDI ports for tests, tools and benchmarks. A test names the
// devices; the plug-in finds, opens and uses them through MidiDeviceLayer as it
// would the system's ports.

// A device the plug-in reads from. What the far side sends is delivered on the
// device's own input thread, the way the framework's MIDI thread calls back.
// Several instances in one process may open it at once: each open port that
// is started gets every message, as each does from a system port.
class VirtualMidiInput
{
public:
    VirtualMidiInput (juce::String name, juce::String identifier);
    ~VirtualMidiInput();

    const juce::MidiDeviceInfo& getInfo() const noexcept { return info; }

    // Far side: a message into the plug-in. Dropped while the port is closed,
    // as bytes on an unopened cable would be.
    void send (const juce::MidiMessage& message);

    bool isOpen() const;
    bool isStarted() const;
    int getTimesOpened() const;

    // Waits until everything sent so far has been handed to the callback.
    bool waitUntilDelivered (int timeoutMs = 5000);

private:
    friend class VirtualMidiDeviceLayer;
    class Port;

    // One open port.
    struct Opening
    {
        juce::MidiInputCallback* callback = nullptr;
        bool started = false;
    };

    Opening* attach (juce::MidiInputCallback* callback);
    void detach (Opening* opening);
    void setStarted (Opening* opening, bool started);
    void deliverPending();
    bool isAnyStarted() const; // with stateLock held

    juce::MidiDeviceInfo info;
    mutable juce::CriticalSection stateLock;    // queue, openings and flags
    juce::CriticalSection deliveryLock;         // held while the callbacks run
    std::vector<juce::MidiMessage> queue;
    std::vector<std::unique_ptr<Opening>> openings;
    int timesOpened = 0;
    int inFlight = 0;
    std::unique_ptr<WorkerThread> worker;
};

// A device the plug-in writes to. Each message reaches the far side at once,
// on the thread that sent it (the plug-in's own delivery thread).
class VirtualMidiOutput
{
public:
    VirtualMidiOutput (juce::String name, juce::String identifier);

    const juce::MidiDeviceInfo& getInfo() const noexcept { return info; }

    // Far side: called for every message in the order sent. Once this returns,
    // the old receiver is not running and will not be called again.
    void setReceiver (std::function<void (const juce::MidiMessage&)> receiver);

    // Everything delivered so far, each stamped with the millisecond counter at delivery.
    std::vector<juce::MidiMessage> getReceived() const;
    void clearReceived();
    bool waitForReceived (size_t count, int timeoutMs = 5000) const;

    bool isOpen() const;
    int getTimesOpened() const;

    // A MIDI DIN cable at the far end, as a real port whose driver's buffer
    // is full: each send takes the message's time on the cable at 3125 bytes
    // a second, behind the messages before it, and the message is stamped
    // with the moment its last byte arrives.
    void setCableSpeed (bool atCableSpeed);
    static constexpr double kCableBytesPerSecond = 3125.0;

private:
    friend class VirtualMidiDeviceLayer;
    class Port;

    void deliver (const juce::MidiMessage& message);

    juce::MidiDeviceInfo info;
    mutable juce::CriticalSection lock;
    juce::CriticalSection deliveryLock;         // held while the receiver runs
    std::vector<juce::MidiMessage> received;
    std::function<void (const juce::MidiMessage&)> receiver;
    int openPorts = 0; // several instances may send to it at once
    int timesOpened = 0;
    bool cableSpeed = false;
    double cableFreeAtMs = 0.0;
};

class VirtualMidiDeviceLayer final : public MidiDeviceLayer
{
public:
    VirtualMidiInput& addInput (const juce::String& name, const juce::String& identifier);
    VirtualMidiOutput& addOutput (const juce::String& name, const juce::String& identifier);
    void removeInput (const juce::String& identifier);
    void removeOutput (const juce::String& identifier);

    VirtualMidiInput* findInput (const juce::String& identifier) const;
    VirtualMidiOutput* findOutput (const juce::String& identifier) const;

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override;
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

private:
    mutable juce::CriticalSection lock;
    std::vector<std::shared_ptr<VirtualMidiInput>> inputs;
    std::vector<std::shared_ptr<VirtualMidiOutput>> outputs;
};

// An identifier no device made before in this process had, as a device
// plugged in anew gets: what the plug-in remembers of a port by its
// identifier (a receive's claim on it) stays with the device it was made for.
juce::String freshIdentifier (const juce::String& stem);

// Installs a layer for the life of a test and restores the system's ports after.
class ScopedMidiDeviceLayer
{
public:
    ScopedMidiDeviceLayer() : layer (std::make_shared<VirtualMidiDeviceLayer>()) { MidiDeviceLayer::setCurrent (layer); }
    ~ScopedMidiDeviceLayer() { MidiDeviceLayer::setCurrent (nullptr); }

    VirtualMidiDeviceLayer& operator*() const { return *layer; }
    VirtualMidiDeviceLayer* operator->() const { return layer.get(); }

private:
    std::shared_ptr<VirtualMidiDeviceLayer> layer;
};
