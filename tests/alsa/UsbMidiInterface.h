#pragma once

#include "alsa/AlsaSequencerStandIn.h"
#include "support/SimulatedMopho.h"
#include "support/VirtualMidi.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// A USB MIDI interface as the kernel's MIDI driver shows it on the sequencer
// stand-in: a client with one port that is read from and written to, and the
// simulated synthesizer on its DIN sockets.
//
// - Toward the synthesizer the driver decodes each event it gets to bytes and
//   writes them into the device's output buffer, which the cable drains at its
//   rate. An event that does not fit whole is dropped and counted, as the
//   driver drops it with "MIDI output buffer overrun" in the kernel's log and
//   no error to the sender. The bytes that fit are what the device gets, in
//   order; every message keeps its status byte.
// - Toward the plug-in the driver encodes the bytes the synthesizer sends
//   with an encoder of kEncoderBytes, so a SysEx reaches the sequencer in
//   events of at most that many bytes.
class UsbMidiInterface : private juce::MidiInputCallback
{
public:
    static constexpr int kClient = 20;
    static constexpr int kPort = 0;
    static constexpr const char* kClientName = "USB MIDI Interface";
    static constexpr const char* kPortName = "USB MIDI Interface MIDI 1";
    static constexpr int kOutputBufferBytes = 4096; // the driver's default
    static constexpr double kCableBytesPerSecond = 3125.0;
    static constexpr int kEncoderBytes = 256;

    UsbMidiInterface();
    ~UsbMidiInterface() override;

    SimulatedMopho& synth() noexcept { return *mopho; }

    // What reached the device from the sequencer, in order, and the events
    // dropped at its full buffer.
    std::vector<juce::uint8> bytesReceived() const;
    int overruns() const;
    bool waitForBytes (size_t count, int timeoutMs) const;

    // The longest event the driver sent toward the plug-in.
    int longestEventSent() const;

private:
    void receive (const snd_seq_event_t& event);
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;

    VirtualMidiDeviceLayer dinSockets;
    VirtualMidiInput& synthSends = dinSockets.addInput ("DIN In", "din-in");
    VirtualMidiOutput& synthHears = dinSockets.addOutput ("DIN Out", "din-out");
    std::unique_ptr<SimulatedMopho> mopho = std::make_unique<SimulatedMopho> (synthHears, synthSends);
    std::unique_ptr<MidiOutputPort> toSynth = dinSockets.openOutput ("din-out");
    std::unique_ptr<MidiInputPort> fromSynth;

    // The output side, on the writers' threads (the sequencer delivers there).
    mutable std::mutex outputLock;
    snd_midi_event_t* decoder = nullptr;
    std::vector<juce::uint8> received;
    int dropped = 0;
    double bufferedBytes = 0.0, drainedAtMs = 0.0;

    // The input side, on the DIN input's thread.
    snd_midi_event_t* encoder = nullptr;
    std::atomic<int> longestSent { 0 };

    std::unique_ptr<AlsaSequencerStandIn::KernelClient> client;
};
