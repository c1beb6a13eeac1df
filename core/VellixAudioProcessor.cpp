/*
 * Implements the plug-in's processor: each real-time block hands the host's MIDI and a generated
 * MIDI clock to the hub, and the host bank, shared with the hub under its image lock, is saved and
 * restored as host chunks or files. Real-time blocks set forwarding; bypass, offline rendering and
 * releaseResources clear it through stopForwarding, which restarts the clock generator and tells
 * the hub whether the clock stopped. processorLock guards the clock state that renderClock and
 * stopForwarding share. A chunk is a marker followed by program images; a bank chunk also carries
 * the edit buffer and the current program index.
 */
#include "core/VellixAudioProcessor.h"

#include <cmath>

#include "core/VellixAudioProcessorEditor.h"
#include "core/storage/SettingsFile.h"

namespace
{
constexpr int kDesignWidth = 1148;
constexpr int kDesignHeight = 700;
constexpr int kSmallWidth = 975;
constexpr int kSmallHeight = 595;

// A rate a host could mean, as a whole number, or 0 for none (NaN, infinities
// and the like count as absent).
int usableRate (double sampleRate)
{
    // Examples: 44100.0 gives 44100 and 48000.5 gives 48000; NaN fails both comparisons and gives
    // 0, as do zero, negative rates and rates above ten million.
    return sampleRate > 0.0 && sampleRate <= 1.0e7 ? (int) sampleRate : 0;
}

juce::AudioPlayHead::CurrentPositionInfo defaultPosition()
{
    juce::AudioPlayHead::CurrentPositionInfo info;
    // Used when the host has no play head or no position, so the clock renders from defaults.
    info.resetToDefault();
    return info;
}
} // namespace

juce::Point<int> VellixAudioProcessor::chooseEditorSize (int usableDisplayWidth)
{
    // Example: a usable width of 1148 or more gets 1148 x 700; a width of 1000 gets 975 x 595.
    if (usableDisplayWidth >= kDesignWidth)
        return { kDesignWidth, kDesignHeight };

    return { kSmallWidth, kSmallHeight };
}

VellixAudioProcessor::VellixAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::mono(), true)
                          .withOutput ("Output", juce::AudioChannelSet::mono(), true))
{
    for (auto& value : controllerValues)
        value = 0;
    controllerValues[(size_t) HostParameter::kVolume] = HostParameter::kVolumeStartValue;
    hub.addChangeListener (this);
    hub.setVst2Form (isVst2());

    // Reserved once here, so the clock events renderClock adds on the audio thread seldom need to
    // grow the buffer.
    clockBuffer.ensureSize (8192);

    setLatencySamples (0);

    // The bank is built and initialised before the hub gets it and before the updater thread
    // starts, so neither can see it half built.
    hostBank = std::make_unique<Bank_Program> ("Program Bank");
    hostBank->initialiseBank();
    initProgram = hostBank->getEditBufferBlock();
    hub.setHostBank (hostBank.get());
    hostViewUpdater.start();
}

VellixAudioProcessor::~VellixAudioProcessor()
{
    for (int index = 0; index < HostParameter::kCount; ++index)
        endGestureOnce (index);

    // The timer and the updater thread stop before the listener is removed; the updater's stop
    // joins its thread and cancels its pending message, so tellHost runs no more.
    stopTimer();
    hostViewUpdater.stop();
    hub.removeChangeListener (this);
}

const juce::String VellixAudioProcessor::getName() const
{
    return "Tarnwick";
}

bool VellixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannels();
    const auto out = layouts.getMainOutputChannels();
    // Example: 2 in and 2 out is accepted; 1 in and 2 out is refused.
    return in == out && (in == 1 || in == 2);
}

void VellixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // An unusable rate leaves the hub's rate as it was, while the block size is passed on
    // regardless.
    if (const auto rate = usableRate (sampleRate); rate > 0)
        hub.updateSampleRate (rate);
    hub.setBlockSize (samplesPerBlock);
    setLatencySamples (0);
    hub.clearDeviceInputBuffer();
}

void VellixAudioProcessor::releaseResources()
{
    setLatencySamples (0);
    stopForwarding();
    hub.clearDeviceInputBuffer();
}

void VellixAudioProcessor::stopForwarding()
{
    // exchange makes the stop run once for each run of forwarded blocks: a second bypassed or
    // offline block finds false and returns.
    if (! forwarding.exchange (false))
        return;

    // As a transport stop would: the synthesizer's sequencer stops with the
    // DAW's clock, and the next block starts it again where the song is.
    bool clockStops;
    {
        const juce::SpinLock::ScopedLockType sl (processorLock);
        // The clock counts as stopping only if the generator runs and the switch was on at the
        // last rendered block.
        clockStops = clockGenerator.isRunning() && clockSwitchSeen;
        clockGenerator.startAfresh();
    }
    // Called after the lock is released, so processorLock is held only for the generator's state.
    hub.stopHostForwarding (clockStops);
}

void VellixAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Nothing new reaches the synthesizer, and what the host played there
    // stops; the host's audio and MIDI pass by.
    stopForwarding();
    AudioProcessor::processBlockBypassed (buffer, midi);
}

void VellixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    // Output channels beyond the inputs carry no input and are silenced; the others pass the
    // host's audio through.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // An offline render cannot hear the synthesizer, and would flood it with
    // the song at the render's speed. Nor does the host's own MIDI come back
    // out of the plug-in, as it never does in real time.
    if (isNonRealtime())
    {
        stopForwarding();
        midi.clear();
        return;
    }

    // Set on every real-time block, so the next bypassed or offline block, or releaseResources,
    // stops what was forwarded.
    forwarding = true;

    // A host that has not told its rate yet leaves the one prepareToPlay gave.
    if (const auto rate = usableRate (getSampleRate()); rate > 0 && rate != (int) hub.getSampleRate())
        hub.updateSampleRate (rate);

    hub.setBlockSize (numSamples);

    // The clock of this block comes from this block's own place in the song.
    auto position = defaultPosition();
    if (auto* head = getPlayHead())
        if (const auto info = head->getPosition())
            position = MidiClockGenerator::positionFrom (*info, hub.getSampleRate());

    const bool clockGoesOut = renderClock (position, numSamples);
    // The clock buffer is handed over only when renderClock says clock events go out; it is
    // cleared either way, so the next block starts empty.
    hub.processHostMidi (midi, numSamples, (int) hub.getSampleRate(), clockGoesOut ? &clockBuffer : nullptr);
    clockBuffer.clear();

    // Counted after the block's MIDI is processed, which moves the echo filter's in-flight window
    // on by one block.
    hostEchoes.blockDone();
}

bool VellixAudioProcessor::renderClock (const juce::AudioPlayHead::CurrentPositionInfo& position, int numSamples)
{
    // With no output open, nothing is rendered and the generator's state waits, unchanged, until a
    // port opens.
    if (! hub.getPorts().outputOpen)
        return false;

    const juce::SpinLock::ScopedLockType sl (processorLock);

    // A changed opening count means the output was opened again since the last block, and the
    // generator restarts.
    if (const auto openings = hub.getOutputOpenings(); openings != outputOpeningsSeen)
    {
        outputOpeningsSeen = openings;
        clockGenerator.startAfresh();
    }

    // The switch takes effect at once: turned off while the sequencer runs,
    // it stops there; turned on, it starts where the song is, with its song
    // position and a continue.
    const bool clockOn = hub.isClockOn();
    if (clockOn != clockSwitchSeen)
    {
        clockSwitchSeen = clockOn;
        const bool stops = ! clockOn && clockGenerator.isRunning();
        clockGenerator.startAfresh();

        if (stops)
        {
            // 0xFC is the MIDI Stop message, placed at sample 0; this block renders no ticks after
            // it.
            const juce::uint8 stop = 0xFC;
            clockBuffer.addEvent (&stop, 1, 0);
            return true;
        }
    }

    clockGenerator.tickSwitch = clockOn;
    clockGenerator.renderBlock (position, &clockBuffer, numSamples, (int) hub.getSampleRate());

    // True only when the switch is on and the generator produced events; with the switch off,
    // whatever renderBlock wrote is not sent.
    return clockOn && ! clockBuffer.isEmpty();
}

juce::AudioProcessorEditor* VellixAudioProcessor::createEditor()
{
    return new VellixAudioProcessorEditor (*this);
}

void VellixAudioProcessor::setEditorSize (int width, int height) noexcept
{
    editorWidth = width;
    editorHeight = height;
}

int VellixAudioProcessor::getCurrentProgram()
{
    // A negative index is stored as program 0, so the host is never given one below zero.
    if (hub.getCurrentHostProgram() < 0)
        hub.setCurrentHostProgram (0);

    return hub.getCurrentHostProgram();
}

void VellixAudioProcessor::setCurrentProgram (int index)
{
    hub.setCurrentHostProgram (index);
    hub.recallHostProgram();
    hub.postEvent (kUiHostProgramSelected, 0, 0, 0);
}

const juce::String VellixAudioProcessor::getProgramName (int index)
{
    return hub.getProgramName (*hostBank, index);
}

void VellixAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    // The rename is done under the image lock that the state getters and setters also take; the
    // renamed program is then made current and recalled.
    if (! juce::isPositiveAndBelow (index, Bank_Program::kNumPrograms))
        return;

    {
        const juce::SpinLock::ScopedLockType sl (hub.getImageLock());
        hostBank->setProgramName (index, newName);
    }
    hub.setCurrentHostProgram (index);
    hub.recallHostProgram();
}

//==============================================================================
void VellixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    using namespace HostChunk;

    destData.setSize (0);
    // Bank chunk layout: the marker, each host program image in slot order, the edit buffer image,
    // then one byte holding the current program index.
    destData.append (kBankMarker, (size_t) kBankMarkerSize);

    const juce::SpinLock::ScopedLockType sl (hub.getImageLock());

    for (int slot = 0; slot < kNumHostPrograms; ++slot)
        destData.append (hostBank->getProgramBlock (slot).data(), ProgramImage::kSize);

    // The sound being edited is what a project must bring back; a getter
    // changes neither the bank nor the program index.
    const auto current = hostBank->getEditBufferBlock();
    destData.append (current.data(), ProgramImage::kSize);

    // Clamped so it fits the byte and names a real slot; an index of -1 is saved as 0.
    const auto indexByte = (juce::uint8) juce::jlimit (0, kNumHostPrograms - 1, hub.getCurrentHostProgram());
    destData.append (&indexByte, 1);
}

void VellixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    using namespace HostChunk;

    // Shorter than its 128 programs: not ours to half-read.
    if (data == nullptr || sizeInBytes < kBankCurrentOffset)
        return;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    // A chunk long enough for the slots but not for the edit buffer and index restores only the
    // slots, and the edit buffer and program index stay as they were.
    const bool whole = sizeInBytes >= kBankChunkSize;
    {
        const juce::SpinLock::ScopedLockType sl (hub.getImageLock());

        for (int slot = 0; slot < kNumHostPrograms; ++slot)
        {
            ProgramImage::Block image;
            // Slot n's image starts at kBankSlotsOffset + n * ProgramImage::kSize.
            memcpy (image.data(), bytes + kBankSlotsOffset + slot * ProgramImage::kSize, ProgramImage::kSize);
            hostBank->setProgramBlock (slot, image);
        }

        if (whole)
        {
            ProgramImage::Block current;
            memcpy (current.data(), bytes + kBankCurrentOffset, ProgramImage::kSize);
            hostBank->setEditBufferBlock (current);
        }
    }

    if (whole)
    {
        // The stored byte is clamped again, as the data may come from anywhere.
        hub.setCurrentHostProgram (juce::jlimit (0, kNumHostPrograms - 1, (int) bytes[kBankIndexOffset]));
        hub.postEvent (kUiEditBufferReplaced, 0, 0, 0);
        // The current preset is another one now, as after a host's program change.
        hub.postEvent (kUiHostProgramSelected, 0, 0, 0);
    }
}

void VellixAudioProcessor::writeProgramStateChunk (const ProgramImage::Block& image, juce::MemoryBlock& destData)
{
    destData.setSize (0);
    destData.append (HostChunk::kProgramMarker, (size_t) HostChunk::kProgramMarkerSize);
    destData.append (image.data(), ProgramImage::kSize);
}

void VellixAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    // As in getCurrentProgram, a negative index becomes 0 and is stored; the chunk then carries
    // the image storeEditBuffer returns for that index.
    const int index = juce::jmax (0, hub.getCurrentHostProgram());
    hub.setCurrentHostProgram (index);

    ProgramImage::Block image;
    {
        const juce::SpinLock::ScopedLockType sl (hub.getImageLock());
        image = hostBank->storeEditBuffer (index);
    }

    writeProgramStateChunk (image, destData);
}

void VellixAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    using namespace HostChunk;

    if (data == nullptr || sizeInBytes < kProgramChunkSize)
        return;

    const int index = juce::jmax (0, hub.getCurrentHostProgram());
    hub.setCurrentHostProgram (index);

    ProgramImage::Block image;
    // The image is read just past the marker's bytes; any bytes after the image are ignored.
    memcpy (image.data(), static_cast<const juce::uint8*> (data) + kProgramMarkerSize, ProgramImage::kSize);
    {
        const juce::SpinLock::ScopedLockType sl (hub.getImageLock());
        hostBank->setProgramAndEditBuffer (index, image);
    }

    // Posted after the lock is released, as in setStateInformation.
    hub.postEvent (kUiEditBufferReplaced, 0, 0, 0);
}

namespace HostChunk
{
static bool hasMarker (const juce::MemoryBlock& bytes, const char* marker, int markerSize, int chunkSize) noexcept
{
    // Size and marker must both match exactly; a bank chunk with one trailing byte is refused.
    return bytes.getSize() == (size_t) chunkSize && memcmp (bytes.getData(), marker, (size_t) markerSize) == 0;
}

bool isBankChunk (const juce::MemoryBlock& bytes) noexcept
{
    return hasMarker (bytes, kBankMarker, kBankMarkerSize, kBankChunkSize);
}

bool isProgramChunk (const juce::MemoryBlock& bytes) noexcept
{
    return hasMarker (bytes, kProgramMarker, kProgramMarkerSize, kProgramChunkSize);
}
} // namespace HostChunk

static juce::Result writeChunkFile (const juce::String& path, const juce::MemoryBlock& block)
{
    // A relative path fails with a message instead of being written relative to the working
    // directory.
    if (! juce::File::isAbsolutePath (path))
        return juce::Result::fail ("no file was chosen");
    return writeBlockToFile (block, juce::File (path));
}

static bool readChunkFile (const juce::String& path, juce::MemoryBlock& block)
{
    const juce::File file (juce::File::isAbsolutePath (path) ? path : juce::String());
    return file.existsAsFile() && file.loadFileAsData (block);
}

bool VellixAudioProcessor::loadBankStateFile (const juce::String& path)
{
    juce::MemoryBlock block;
    if (! readChunkFile (path, block) || ! HostChunk::isBankChunk (block))
        return false;

    // Only data that passed isBankChunk gets here, so the whole-chunk branch of
    // setStateInformation always runs.
    setStateInformation (block.getData(), (int) block.getSize());
    return true;
}

bool VellixAudioProcessor::loadProgramStateFile (const juce::String& path)
{
    juce::MemoryBlock block;
    if (! readChunkFile (path, block) || ! HostChunk::isProgramChunk (block))
        return false;

    setCurrentProgramStateInformation (block.getData(), (int) block.getSize());
    return true;
}

juce::Result VellixAudioProcessor::saveBankStateFile (const juce::String& path)
{
    juce::MemoryBlock block;
    // The file holds exactly the bytes the host would get for the bank, so loadBankStateFile reads
    // it back the same way.
    getStateInformation (block);
    return writeChunkFile (path, block);
}

juce::Result VellixAudioProcessor::saveProgramStateFile (const juce::String& path)
{
    juce::MemoryBlock block;
    getCurrentProgramStateInformation (block);
    return writeChunkFile (path, block);
}

const juce::String VellixAudioProcessor::getInputChannelName (int channelIndex) const
{
    // Channels are named by their 1-based number: index 0 is "1".
    return juce::String (channelIndex + 1);
}

const juce::String VellixAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The framework's entry point; the caller takes ownership of the new processor.
    return new VellixAudioProcessor();
}
