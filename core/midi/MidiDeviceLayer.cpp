/*
 * Holds the process-wide MIDI device layer and wraps the framework's devices as ports. On first
 * request with no layer chosen, it creates the platform default: ALSA on Linux, the framework's
 * ports elsewhere. One mutex guards the current layer. A second mutex is held while listeners run,
 * so removeListener waits for any notification in progress. The exported C function lets a host
 * process pass a loaded module's copy of this code the layer it should use.
 */
#include "core/midi/MidiDeviceLayer.h"

#if JUCE_LINUX
 #include "core/midi/AlsaMidiDeviceLayer.h"
#endif

#include <algorithm>

namespace
{
// Taken by both getCurrent and setCurrent, so choosing a layer and creating the default never
// race.
std::mutex currentLayerMutex;
std::shared_ptr<MidiDeviceLayer> currentLayer;

class JuceInputPort final : public MidiInputPort
{
public:
    explicit JuceInputPort (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}
    // Stops the input before the owned device is destroyed.
    ~JuceInputPort() override { input->stop(); }

    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceOutputPort final : public MidiOutputPort
{
public:
    explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}

    void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};
} // namespace

std::shared_ptr<MidiDeviceLayer> MidiDeviceLayer::getCurrent()
{
    const std::lock_guard<std::mutex> guard (currentLayerMutex);

    // After setCurrent(nullptr), the next call creates a fresh default layer instead of returning
    // null.
    if (currentLayer == nullptr)
#if JUCE_LINUX
        currentLayer = std::make_shared<AlsaMidiDeviceLayer>();
#else
        currentLayer = std::make_shared<JuceMidiDeviceLayer>();
#endif

    return currentLayer;
}

void MidiDeviceLayer::setCurrent (std::shared_ptr<MidiDeviceLayer> layer)
{
    const std::lock_guard<std::mutex> guard (currentLayerMutex);
    currentLayer = std::move (layer);
}

void MidiDeviceLayer::addListener (Listener* listener)
{
    const std::lock_guard<std::mutex> guard (listenerLock);
    listeners.push_back (listener);
}

void MidiDeviceLayer::removeListener (Listener* listener)
{
    const std::lock_guard<std::mutex> guard (listenerLock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void MidiDeviceLayer::notifyDevicesChanged()
{
    // The lock stays held for the whole loop, so a listener must not add or remove listeners from
    // midiDevicesChanged, because std::mutex is not recursive.
    const std::lock_guard<std::mutex> guard (listenerLock);
    for (auto* listener : listeners)
        listener->midiDevicesChanged();
}

void brindlemarkUseMidiDeviceLayer (std::shared_ptr<MidiDeviceLayer>* layer)
{
    // A null pointer clears the choice, so the next getCurrent falls back to the platform default.
    MidiDeviceLayer::setCurrent (layer != nullptr ? *layer : nullptr);
}

juce::Array<juce::MidiDeviceInfo> JuceMidiDeviceLayer::getAvailableInputs()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> JuceMidiDeviceLayer::getAvailableOutputs()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiInputPort> JuceMidiDeviceLayer::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    // When the device cannot be opened, the caller gets an empty pointer.
    if (auto input = juce::MidiInput::openDevice (identifier, callback))
        return std::make_unique<JuceInputPort> (std::move (input));

    return {};
}

std::unique_ptr<MidiOutputPort> JuceMidiDeviceLayer::openOutput (const juce::String& identifier)
{
    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutputPort> (std::move (output));

    return {};
}
