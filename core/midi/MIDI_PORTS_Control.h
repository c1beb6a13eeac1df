#pragma once

#include "core/midi/ActivityMark.h"
#include "core/midi/MidiDeviceLayer.h"
#include "core/midi/MidiSendQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One device the plug-in knows, with what it holds open. Releasing the last
// reference closes it.
class MidiDeviceListEntry : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiDeviceListEntry>;

    explicit MidiDeviceListEntry (const juce::MidiDeviceInfo& deviceInfo) : info (deviceInfo) {}
    ~MidiDeviceListEntry() override
    {
        if (input != nullptr)
            input->stop();
    }

    juce::MidiDeviceInfo info;
    std::unique_ptr<MidiInputPort> input;
    std::unique_ptr<MidiOutputPort> output;
};

// The device lists, the open input and output, and every send to the
// synthesizer. Opening and closing: message thread only. Sends: any thread;
// they never block or allocate, and drop their message while the output is closed.
class MIDI_PORTS_Control : public juce::Component,
                           public juce::Timer
{
public:
    // Every message handed to the output marks sentMark.
    MIDI_PORTS_Control (std::shared_ptr<MidiDeviceLayer> deviceLayer, ActivityMark& sentMark);
    ~MIDI_PORTS_Control() override;

    void timerCallback() override { stopTimer(); }

    MidiDeviceLayer& getLayer() noexcept { return *layer; }

    bool compareDeviceLists (const juce::Array<juce::MidiDeviceInfo>& available, bool input) const;
    void rebuildDeviceList (bool input);
    void closeDevice (bool input, int index);
    void refreshInputNames();
    void refreshOutputNames();

    juce::ReferenceCountedArray<MidiDeviceListEntry>& getEntries (bool input) noexcept { return input ? inputEntries : outputEntries; }
    const juce::StringArray& getInputNames() const noexcept { return inputNames; }
    const juce::StringArray& getOutputNames() const noexcept { return outputNames; }

    int selectedInput = -1;
    int selectedOutput = -1;
    std::atomic<bool> inputOpen { false };
    std::atomic<bool> outputOpen { false };
    int sysExBufferSizeMode = 0;

    // The open output, or nullptr.
    MidiOutputPort* getOpenOutput() const noexcept;

    // Starts and stops the delivery of timed sends to the selected output.
    void startSending (MidiOutputPort& output) { sendQueue.start (output); }
    MidiSendQueue& getSendQueue() noexcept { return sendQueue; }

    // Channels are 1-16; 0 is taken as 1. Operations that check the channel
    // send nothing for one outside 0-16.
    void sendProgramChange (int channel, int program);
    void sendController (int channel, int controller, int value);
    void sendPitchBend (int channel, int value);
    void sendNoteOn (int channel, int note, int velocity);
    void sendNoteOff (int channel, int note);
    void sendChannelPressure (int channel, int value);
    void sendPolyPressure (int channel, int note, int value);

    // Audio thread: the host's block on the output's timeline, and what the
    // host sends in it, at its sample (see MidiSendQueue).
    void beginHostBlock (int numSamples, double sampleRate, double delayMs) noexcept { sendQueue.beginBlock (numSamples, sampleRate, delayMs); }
    // "latest": a controller, pressure or bend leaves latest-wins.
    bool sendInHostBlock (const juce::uint8* bytes, int size, int samplePosition, bool latest = false);
    // The host's message outside its blocks, after what the host sent so far.
    bool sendAfterHost (const juce::uint8* bytes, int size, double delayMs);
    // What the host's blocks left sounding goes quiet, after what they sent.
    void releaseHost (double delayMs, bool stopClock) noexcept { sendQueue.releaseHost (delayMs, stopClock); }

    // The latest value of a parameter: an NRPN, or a controller, pressure or
    // bend the host set, with the host's delay (see MidiSendQueue::setNrpn).
    bool sendNrpn (int channel, int number, int value, bool whole);
    bool sendHostNrpn (int channel, int number, int value, double delayMs);
    bool sendHostController (const juce::uint8* bytes, int size, double delayMs);

    // Up to 256 bytes leave as one message; longer blocks in 256-byte pieces
    // with nothing between them. A program dump the synthesizer stores is
    // followed by the silence it needs. False when the block was dropped.
    bool sendSysEx (const juce::uint8* bytes, int size, bool stored = false);

private:
    void sendChannelMessage (juce::uint8 type, int channel, int data1, int data2, int size);
    // Every message handed over lights the MIDI-out activity.
    bool marked (bool handedOver) noexcept;

    std::shared_ptr<MidiDeviceLayer> layer;
    ActivityMark& sent;
    MidiSendQueue sendQueue;
    juce::ReferenceCountedArray<MidiDeviceListEntry> inputEntries, outputEntries;
    juce::StringArray inputNames, outputNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_PORTS_Control)
};
