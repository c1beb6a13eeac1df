#pragma once

#include "core/VellixAudioProcessor.h"
#include "core/storage/PortSettingsFile.h"
#include "core/storage/SettingsFile.h"
#include "support/SettingsFiles.h"
#include "support/SimulatedMopho.h"
#include "support/VirtualMidi.h"

// A port file that names the MIDI In and Out ports to open at start-up.
inline void writePortFile (const juce::File& file, const juce::String& input, const juce::String& output)
{
    const auto bytes = PortSettingsFile::build ({ input, output, "NONE", "0" });
    writeSettingsFile (file, bytes.getData(), bytes.getSize());
}

// The port file that opens the simulated synthesizer's two ports.
inline void writeSimulatorPortFile (const juce::File& file)
{
    writePortFile (file, "Synth Out", "Synth In");
}

// The synthesizer's panel sends this sound as its edit buffer; returns once
// the plug-in's MIDI input has handled it, false if it never did.
inline bool panelSendsSound (SimulatedMopho& synth, VirtualMidiInput& toPlugin, const ProgramImage::Block& image)
{
    const int dumpsBefore = synth.getDumpsSent();
    synth.setEditBuffer (image);
    synth.panelSendsEditBufferDump();
    return synth.waitForDumpsSent (dumpsBefore + 1) && toPlugin.waitUntilDelivered();
}

// The simulated synthesizer on the far side of a pair of virtual ports, and
// the port file that has a processor open them at start-up, or, on a first
// start, none yet: the user has to choose them.
struct SimulatedSynthPorts
{
    enum class Ports { inThePortFile, notChosenYet };

    explicit SimulatedSynthPorts (Ports ports = Ports::inThePortFile)
    {
        if (ports == Ports::inThePortFile)
            writeSimulatorPortFile (getPortSettingsFile());
    }

    // Every message that reached the synthesizer so far, as bytes.
    std::vector<std::vector<int>> bytesSentToSynth() const
    {
        std::vector<std::vector<int>> result;
        for (const auto& m : toSynth.getReceived())
            result.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        return result;
    }

    ScopedMidiDeviceLayer layer;
    VirtualMidiInput& fromSynth = layer->addInput ("Synth Out", freshIdentifier ("sim-out"));
    VirtualMidiOutput& toSynth = layer->addOutput ("Synth In", freshIdentifier ("sim-in"));
    std::unique_ptr<SimulatedMopho> synth = std::make_unique<SimulatedMopho> (toSynth, fromSynth);
};

// A processor wired to a simulated synthesizer over a pair of virtual ports,
// as a musician's set-up would be.
struct SynthRig : SimulatedSynthPorts
{
    explicit SynthRig (Ports ports = Ports::inThePortFile)
        : SimulatedSynthPorts (ports), processor (std::make_unique<VellixAudioProcessor>()) {}

    ~SynthRig()
    {
        processor.reset();
        synth.reset();
    }

    MidiCntrState& hub() { return processor->getHub(); }

    // What a host stores in its project: the host bank, the sound being
    // edited and the current program.
    juce::MemoryBlock bankChunk()
    {
        juce::MemoryBlock chunk;
        processor->getStateInformation (chunk);
        return chunk;
    }

    std::unique_ptr<VellixAudioProcessor> processor;
};
