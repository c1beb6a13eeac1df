#pragma once

#include "core/midi/MidiDeviceLayer.h"

#include <memory>

// The system's MIDI ports on Linux, through the ALSA sequencer, which this
// layer drives itself rather than through the framework:
// - one sequencer client for the process, and one port of it for each device
//   open, whatever the number of instances that opened it: the kernel hands
//   each event to every subscriber in turn, so two subscriptions to one
//   source would interleave a SysEx's pieces;
// - each source has its own decoder and SysEx assembly, keyed by the event's
//   source address, so two devices sending at once never mix their dumps;
// - it listens to System:Announce, marks an open device that leaves as gone,
//   whatever the instant (a port is known before its subscription is made),
//   and tells its listeners when devices come or go. A port of ours counts as
//   gone when its subscription does, not on any exit of its device's address:
//   a device plugged back takes its client number again, perhaps before the
//   exit of the one before it there is read;
// - every message handed to an output leaves as one event, whole;
// - a close lets go of the device (unsubscribes, deletes the port) on the
//   layer's ports thread: the kernel drains a device's output buffer, up to
//   10 s, on the thread that removes its last subscription, and holds the
//   device's subscriber list meanwhile. A device opened again before its
//   turn keeps its port and subscription; one opened while it drains is
//   subscribed on the ports thread once the drain is over, and its output
//   port says it is opening until then. The caller never waits on a device.
// Two threads of its own, named, both asleep at rest: the input thread blocks
// in poll() on the sequencer and a shutdown descriptor, the ports thread on
// its queue. Without a sequencer (no /dev/snd/seq) it lists and opens nothing.
class AlsaMidiDeviceLayer final : public MidiDeviceLayer
{
public:
    static constexpr const char* kClientName = "Brindlemark";
    static constexpr const char* kInputThreadName = "Brm MIDI in";
    static constexpr const char* kPortsThreadName = "Brm MIDI ports";

    AlsaMidiDeviceLayer();
    ~AlsaMidiDeviceLayer() override;

    bool hasSequencer() const noexcept;

    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override;
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

    class Sequencer;

private:
    std::shared_ptr<Sequencer> sequencer; // the open ports hold it too

    JUCE_DECLARE_NON_COPYABLE (AlsaMidiDeviceLayer)
};
