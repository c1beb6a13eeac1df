#pragma once

#include "support/SettingsFiles.h"
#include "support/SimulatedMopho.h"
#include "support/SynthRig.h"
#include "support/VirtualMidi.h"

#include "core/storage/SettingsFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

// The built VST3 bundle, loaded the way a DAW loads it: through the
// framework's VST3 hosting.
namespace LoadedModule
{
inline juce::File bundle()
{
    return juce::File (BRINDLEMARK_VST3_BUNDLE);
}

inline juce::File moduleBinary()
{
    return bundle().getChildFile ("Contents/x86_64-linux").getChildFile (bundle().getFileNameWithoutExtension() + ".so");
}

inline std::unique_ptr<juce::PluginDescription> describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());

    if (types.size() != 1)
        return {};

    return std::make_unique<juce::PluginDescription> (*types[0]);
}

inline std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate = 44100.0, int blockSize = 512)
{
    auto description = describe();
    if (description == nullptr)
        return {};

    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
}

// The framework's VST3 hosting wraps the module's own chunk (the component
// state) in XML; chunkInside reaches the chunk inside.
inline juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

inline juce::MemoryBlock chunkInside (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            chunk.fromBase64Encoding (component->getAllSubText());
    return chunk;
}

// The host's state with our chunk in place of the module's own, and that
// state given to an instance, as a project restores it.
inline juce::MemoryBlock withChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock result;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            component->deleteAllTextElements();
            component->addTextElement (chunk.toBase64Encoding());
        }
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
    }
    return result;
}

inline void restoreChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk)
{
    const auto state = withChunk (hostStateOf (plugin), chunk);
    plugin.setStateInformation (state.getData(), (int) state.getSize());
}

// Whether the host reads every program parameter as an instance of our own
// with the expected edit buffer gives it.
inline bool hostReadsTheProgramOf (juce::AudioPluginInstance& plugin, VellixAudioProcessor& expected)
{
    for (int index = 0; index < HostParameter::kNumProgramParameters; ++index)
        if (std::abs (plugin.getParameters()[index]->getValue() - expected.getParameter (index)) > 1e-6f)
            return false;
    return true;
}

// The plug-in's editor in a window of the host's, as a DAW opens it. While it
// is open, the module's own messages run on this thread's message loop (the
// plug-in view's run loop), as in a DAW: only when the test delivers them.
struct OpenEditor
{
    explicit OpenEditor (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor != nullptr)
        {
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
        }
    }

    // The host's window detaches the plug-in's view before it goes, as a DAW's does.
    ~OpenEditor() { editor.reset(); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The loaded module keeps its own copy of our code: its settings folder is the
// user's one (under this test process's private HOME), and its MIDI device
// layer is chosen through the module's exported seam.
struct ModuleWiredToSynth
{
    // The settings file, when asked for, switches the clock on and holds one
    // MIDI delay for every sample rate.
    explicit ModuleWiredToSynth (bool clockOn = false, int midiDelayMs = 0)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        if (clockOn || midiDelayMs != 0)
            writeSettings (clockOn, midiDelayMs);
        writeSimulatorPortFile (portFile());
        useLayer (&layer);
    }

    // What the next instance made reads at start-up.
    void writeSettings (bool clockOn, int midiDelayMs) const
    {
        juce::StringArray slots;
        for (int slot = 0; slot < kNumStoredSlots; ++slot)
            slots.add ("0");
        slots.set (kSlotClock, clockOn ? "1" : "0");
        slots.set (kSlotDelayMarker, "333");
        for (int slot = kSlotDelayFirst; slot < kSlotDelayFirst + 6; ++slot)
            slots.set (slot, juce::String (midiDelayMs));
        slots.set (kSlotDelaySeventh, juce::String (midiDelayMs));
        writeSettingsFile (folder.getChildFile ("mphedstd.dat"), buildSettingsText (slots));
    }
    juce::File portFile() const { return folder.getChildFile ("mhdplports.dat"); }

    ~ModuleWiredToSynth()
    {
        useLayer (nullptr);
        folder.deleteRecursively();
    }

    // The module stays loaded after the seam is set, so that the instances
    // made next find the layer: a module with no unique symbols (clang's,
    // as in the sanitizer builds) would otherwise go at dlclose.
    static void useLayer (std::shared_ptr<MidiDeviceLayer>* chosen)
    {
        void* module = dlopen (moduleBinary().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE (module, nullptr);
        using UseFn = void (*) (std::shared_ptr<MidiDeviceLayer>*);
        auto use = reinterpret_cast<UseFn> (dlsym (module, "brindlemarkUseMidiDeviceLayer"));
        ASSERT_NE (use, nullptr);
        use (chosen);
        dlclose (module);
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Hollenvar");
    std::shared_ptr<MidiDeviceLayer> layer = std::make_shared<VirtualMidiDeviceLayer>();
    VirtualMidiInput& fromSynth = static_cast<VirtualMidiDeviceLayer&> (*layer).addInput ("Synth Out", freshIdentifier ("sim-out"));
    VirtualMidiOutput& toSynth = static_cast<VirtualMidiDeviceLayer&> (*layer).addOutput ("Synth In", freshIdentifier ("sim-in"));
    SimulatedMopho synth { toSynth, fromSynth };
};
} // namespace LoadedModule
