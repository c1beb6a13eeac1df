#pragma once

#include "alsa/AlsaSequencerStandIn.h"
#include "support/SimulatedMopho.h"
#include "support/VirtualMidi.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A USB MIDI interface as the kernel's MIDI driver shows it on the sequencer
// stand-in: a client with one port that is read from and written to, and the
// simulated synthesizer on its DIN sockets.
//
// - Toward the synthesizer the driver decodes each event it gets to bytes and
//   writes them into the device's output buffer, a SysEx in pieces of
//   kSysExPieceBytes as the kernel dumps a variable event. A piece that does
//   not fit is cut at the buffer's end and the rest of the event dropped and
//   counted, as the driver drops it with "MIDI output buffer overrun" in the
//   kernel's log and no error to the sender: a SysEx's head can leave while
//   its tail is lost. The cable takes the bytes off the buffer at its rate;
//   they reach the synthesizer when it has carried them.
// - When the last writer unsubscribes, the driver drains the buffer on the
//   unsubscriber's thread: until the cable has carried it, at most
//   kDrainLimitMs, then kDrainSettleMs more; what is left is dropped.
// - Toward the plug-in the synthesizer answers at the cable's pace, and the
//   driver encodes its bytes with an encoder of kEncoderBytes, so a SysEx
//   reaches the sequencer in events of at most that many bytes.
// - It can be unplugged (its client leaves, with the announcements) and
//   plugged back in as a new client number, with the same port name, also
//   right after the next subscription to it.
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
    static constexpr int kSysExPieceBytes = 32;
    static constexpr int kDrainLimitMs = 10000;
    static constexpr int kDrainSettleMs = 50;

    struct Identity
    {
        int client = kClient;
        std::string clientName = kClientName;
        std::string portName = kPortName;
        juce::uint32 seed = 1; // the synthesizer's sounds
    };

    UsbMidiInterface();
    explicit UsbMidiInterface (Identity identity);
    ~UsbMidiInterface() override;

    SimulatedMopho& synth() noexcept { return *mopho; }
    int clientNumber() const;

    // What reached the device's buffer from the sequencer, in order, and the
    // events cut short at its full buffer.
    std::vector<juce::uint8> bytesReceived() const;
    int overruns() const;
    bool waitForBytes (size_t count, int timeoutMs) const;
    // Everything in the buffer has crossed the cable.
    bool waitUntilCarried (int timeoutMs) const;
    int bytesBuffered() const;

    // The longest event the driver sent toward the plug-in.
    int longestEventSent() const;

    // The cable takes nothing more off the buffer, as an output that stalled.
    void setStalled (bool stalled);

    // Gone from the system, as when unplugged; back as a new client.
    void unplug();
    void plugIn (int clientNumber);
    bool isPlugged() const;

    // Unplugged right after the next subscription made to read from its port
    // (reading) or to write to it, before the subscribing call returns, and
    // once every client has read the announcements of its going: as when a
    // loose cable goes at the worst instant.
    enum class Side { reading, writing };
    void unplugAfterNextSubscription (Side side);

private:
    void addClient();
    void receive (const snd_seq_event_t& event);
    void drain();
    void carry();
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;

    Identity identity;
    VirtualMidiDeviceLayer dinSockets;
    VirtualMidiInput& synthSends = dinSockets.addInput ("DIN In", "din-in");
    VirtualMidiOutput& synthHears = dinSockets.addOutput ("DIN Out", "din-out");
    std::unique_ptr<SimulatedMopho> mopho;
    std::unique_ptr<MidiOutputPort> toSynth = dinSockets.openOutput ("din-out");
    std::unique_ptr<MidiInputPort> fromSynth;

    // The output side: the writers' threads (the sequencer delivers there),
    // the cable's thread and a draining unsubscriber, under outputLock.
    mutable std::mutex outputLock;
    mutable std::condition_variable outputChanged;
    snd_midi_event_t* decoder = nullptr;
    std::vector<juce::uint8> received;
    std::deque<std::vector<juce::uint8>> buffer;
    int bufferedBytes = 0;
    int dropped = 0;
    bool stalled = false, plugged = true, quitting = false, carrying = false;
    std::thread cable;

    // The input side, on the DIN input's thread; the client under clientLock.
    snd_midi_event_t* encoder = nullptr;
    std::atomic<int> longestSent { 0 };
    mutable std::mutex clientLock;
    std::unique_ptr<AlsaSequencerStandIn::KernelClient> client;
};
