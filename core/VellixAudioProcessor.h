#pragma once

#include "core/HostEchoFilter.h"
#include "core/HostParameters.h"
#include "core/HostViewUpdater.h"
#include "core/midi/MidiClockGenerator.h"
#include "core/midi/MidiCntrState.h"
#include "core/model/Bank_Program.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in instance: an instrument that passes audio through, keeps a bank
// of 128 Mopho programs for the host and owns the MIDI hub.
// The two chunk formats a host stores in its projects.
namespace HostChunk
{
constexpr const char* kBankMarker = "MophoPluginBankVersion100";        // 25 bytes
constexpr const char* kProgramMarker = "MophoPluginSettingsVersion100"; // 29 bytes
constexpr int kBankMarkerSize = 25;
constexpr int kProgramMarkerSize = 29;
constexpr int kBankSlotsOffset = kBankMarkerSize;
constexpr int kBankCurrentOffset = kBankSlotsOffset + 128 * 256; // 32793
constexpr int kBankIndexOffset = kBankCurrentOffset + 256;       // 33049
constexpr int kBankChunkSize = kBankIndexOffset + 1;             // 33050
constexpr int kProgramChunkSize = kProgramMarkerSize + 256;      // 285

// Whether the bytes are a whole chunk of that kind, marker and size, as the
// FX bank and FX preset files hold one: a file of any other kind is refused.
bool isBankChunk (const juce::MemoryBlock& bytes) noexcept;
bool isProgramChunk (const juce::MemoryBlock& bytes) noexcept;
} // namespace HostChunk

class VellixAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeListener,
                             public juce::Timer,
                             public juce::ChangeBroadcaster
{
public:
    static constexpr int kNumHostPrograms = 128;
    static constexpr int kParameterSlots = 1000;

    // The editor opens smaller on displays narrower than the design width.
    static juce::Point<int> chooseEditorSize (int usableDisplayWidth);

    VellixAudioProcessor();
    ~VellixAudioProcessor() override;

    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;
    using AudioProcessor::getParameterName;
    using AudioProcessor::getParameterText;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return kNumHostPrograms; }
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // The host bank (HostBankChunk) and the current program (HostProgramChunk).
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;
    static void writeProgramStateChunk (const ProgramImage::Block& image, juce::MemoryBlock& destData);

    // The FX files: a load reads only a file that holds a whole chunk of its
    // kind, and is false, changing nothing, for any other. A save that fails
    // says why and leaves the old file whole.
    bool loadBankStateFile (const juce::String& path);
    juce::Result saveBankStateFile (const juce::String& path);
    bool loadProgramStateFile (const juce::String& path);
    juce::Result saveProgramStateFile (const juce::String& path);

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override { return isVst2() ? HostParameter::kNumProgramParameters : HostParameter::kCount; }
    float getParameter (int index) override;
    void setParameter (int index, float newValue) override;
    const juce::String getParameterName (int index) override;
    const juce::String getParameterText (int index) override;
    float getParameterDefaultValue (int index) override;
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The drain of the controller-change queue and the gesture-end timer:
    // message thread.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    // An edit of one program byte from the editor or the synthesizer: message thread.
    void changeProgramParameter (int position, int value, bool endGestureNow, bool send);
    void changeControllerParameter (int position, int value);
    void beginGestureOnce (int position);
    void endGestureOnce (int position);
    bool isGestureOpen (int position) const noexcept;

    static int getControllerRange (int index) noexcept;
    static juce::String getControllerParameterName (int index);
    int getControllerValue (int index) const noexcept;

    MidiCntrState& getHub() noexcept { return hub; }

    // The VST2 library runs the same processor with a few differences.
    bool isVst2() const noexcept { return wrapperType == wrapperType_VST; }
    Bank_Program& getHostBank() noexcept { return *hostBank; }

    int getEditorWidth() const noexcept { return editorWidth; }
    int getEditorHeight() const noexcept { return editorHeight; }
    void setEditorSize (int width, int height) noexcept;

private:
    // The host's MIDI stops reaching the synthesizer (deactivated, bypassed,
    // rendering offline): what it left sounding there is let go.
    void stopForwarding();
    // Set by each block that passes the host's MIDI on; taken by the first
    // stop after it, on the audio thread or the host's.
    std::atomic<bool> forwarding { false };

    // Renders the block's clock into clockBuffer; true when it is to go out.
    bool renderClock (const juce::AudioPlayHead::CurrentPositionInfo& position, int numSamples);
    void tellHostTheEditBufferChanged();

    // Message thread: none (0) until the first editor opens, then the size
    // the musician left it at.
    int editorWidth = 0, editorHeight = 0;
    // Before the hub: it goes after the hub has closed the MIDI input that
    // writes its edit buffer. Its images change under the hub's image lock.
    std::unique_ptr<Bank_Program> hostBank;
    MidiCntrState hub;
    // The gesture-end timer runs while a gesture end is queued, no longer.
    static constexpr int kGestureEndDelayMs = 200;
    void queueGestureEnd (int position);
    int hostRangeOf (int index) const;
    float hostValueOf (int index, int value) const;
    // Tells the host one value, or with announce false only notes that the
    // host reads it (a VST2 host re-reads every value on a display update).
    void tellHost (int index, int value, bool announce);

    // Written by setParameter (audio thread) and the drain (message thread).
    std::array<std::atomic<int>, kParameterSlots> controllerValues {};
    // Message thread only.
    std::array<juce::uint8, kParameterSlots> gestureFlags {};
    juce::Array<juce::uint16> gestureEndQueue;
    // What the host was told, to know its echo: told on the message thread,
    // asked on the host's threads; guarded inside.
    HostEchoFilter hostEchoes { HostParameter::kCount };

    // The clock of one block; audio thread, and the host's thread when the
    // host stops forwarding. Guarded by processorLock, held only around the
    // clock step.
    MidiClockGenerator clockGenerator;
    juce::uint32 outputOpeningsSeen = 0; // the hub's count the clock last started afresh at
    bool clockSwitchSeen = false;        // the clock switch as the last block acted on it
    // Audio thread only: the block's clock, rendered, then sent with the
    // host's MIDI. Its storage is kept, so a block never allocates for it.
    juce::MidiBuffer clockBuffer;
    juce::SpinLock processorLock;

    ProgramImage::Block initProgram {}; // the defaults a host resets to; constant
    HostViewUpdater hostViewUpdater { hub, [this] { tellHostTheEditBufferChanged(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VellixAudioProcessor)
};
