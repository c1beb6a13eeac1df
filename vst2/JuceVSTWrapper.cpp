/*
 * Adapts a framework audio processor to the VST2 host interface, answering the host's calls by
 * forwarding them to the processor this object owns. Host MIDI arrives through processEvents into
 * hostMidi. processReplacing then moves it into blockMidi, clamped to the block, and runs the
 * processor in place on the host's output buffers under the processor's callback lock. Any MIDI
 * the processor leaves in the block goes back to the host through preallocated event storage.
 * resume prepares the processor and records whether the host sends time info, which getPosition
 * needs before it will ask. Once the destructor sets isShutDown, dispatcher and processReplacing
 * return without doing anything.
 */
#include "vst2/JuceVSTWrapper.h"

#include "core/storage/TextBytes.h"
#include "vst2/HeldButtonIdle.h"
#include "vst2/Vst2MessageThread.h"

#include <cmath>
#include <cstring>

namespace
{
// Writes nothing when the host passed no buffer; otherwise at most maxBytes bytes are written,
// terminator included.
void copyText (const juce::String& text, char* dest, size_t maxBytes)
{
    if (dest != nullptr)
        text.copyToUTF8 (dest, maxBytes);
}

// Sizes of the host's text buffers, each one counting the terminator, used as copyText limits.
constexpr size_t kProgramNameBytes = 24;
constexpr size_t kParamNameBytes = 16;
constexpr size_t kParamDisplayBytes = 24;
constexpr size_t kNameBytes = 64;
constexpr std::int32_t kTimeFilter = 0xFE00; // every field but nanoseconds
constexpr std::int32_t kIsSynthFlags = effFlagsHasEditor | effFlagsCanReplacing | effFlagsIsSynth; // 0x111

// Anything but UTF-8 comes from an older host's code page.
juce::String textFromHost (const char* text)
{
    // Needs a non-null, terminated string; setProgramName checks for null before calling.
    return textFromBytes (text, std::strlen (text));
}

// Numbers from the host beyond these mean nothing it could have meant (NaN
// and infinities fail too) and count as absent.
constexpr double kHighestSampleRate = 1.0e7;
constexpr double kLastSample = 9007199254740992.0; // 2^53: doubles count single samples up to here
constexpr double kLastQuarterNote = 1.0e8;

// NaN compares false, so it fails; an infinity exceeds any finite limit and fails too.
bool within (double value, double limit)
{
    return std::abs (value) <= limit;
}
} // namespace

// Events to the host: a block of VstEvents with room for its pointers, and the
// events themselves, allocated once.
struct JuceVSTWrapper::OutgoingEvents
{
    // header holds the VstEvents record followed by room for kMaxOutgoingEvents pointers; the true
    // argument zero-fills it.
    OutgoingEvents() : header (sizeof (VstEvents) + sizeof (VstEvent*) * kMaxOutgoingEvents, true) {}

    VstEvents* events() noexcept { return reinterpret_cast<VstEvents*> (header.getData()); }

    juce::HeapBlock<char> header;
    // Slot n of midi or of sysex backs outgoing event n, so each block reuses these arrays without
    // allocating.
    std::array<VstMidiEvent, kMaxOutgoingEvents> midi {};
    std::array<VstMidiSysexEvent, kMaxOutgoingEvents> sysex {};
};

JuceVSTWrapper::JuceVSTWrapper (audioMasterCallback cb, std::unique_ptr<VellixAudioProcessor> p)
    : AudioEffectX (cb, p->getNumPrograms(), p->getNumParameters()),
      processor (std::move (p)),
      outgoing (std::make_unique<OutgoingEvents>())
{
    // Starts as two in and two out at the base class's rate and block size; resume sets them again
    // from the host.
    processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    // Lets the processor's playhead queries reach the host through getPosition.
    processor->setPlayHead (this);
    processor->addListener (this);

    // Reserves 4096 bytes in each buffer so that ordinary blocks add events without allocating.
    hostMidi.ensureSize (4096);
    blockMidi.ensureSize (4096);

    cEffect.version = kVersion;
    cEffect.uniqueID = vstFourCC ('J', 'x', 'm', 'b');
    cEffect.numInputs = 2;
    cEffect.numOutputs = 2;
    cEffect.flags |= kIsSynthFlags;
    // effFlagsNoSoundInStop is set only when the processor reports no tail.
    if (processor->getTailLengthSeconds() <= 0.0)
        cEffect.flags |= effFlagsNoSoundInStop;
    // Set again at resume and whenever the processor reports a new latency.
    cEffect.initialDelay = processor->getLatencySamples();
    cEffect.flags |= effFlagsProgramChunks;

    // VSTPluginMain releases its own count only after this, so the message thread keeps running
    // through the handover.
    Vst2MessageThread::instanceCreated();
}

JuceVSTWrapper::~JuceVSTWrapper()
{
    // Set first, so host calls arriving during teardown return at once.
    isShutDown = true;
    // Stopped before the editor goes, so timerCallback cannot idle the host mid-destruction.
    stopTimer();
    {
        // Held while the editor and processor are destroyed, so the message thread cannot touch
        // them meanwhile.
        const juce::MessageManagerLock lock;
        closeEditor();
        // Detached before the reset, so processor teardown cannot call back into this wrapper.
        processor->removeListener (this);
        processor->setPlayHead (nullptr);
        processor.reset();
    }
    // Released last, so the message thread outlives the processor's destruction.
    Vst2MessageThread::instanceDeleted();
}

//==============================================================================
intptr_t JuceVSTWrapper::dispatcher (std::int32_t opcode, std::int32_t index, intptr_t value, void* ptr, float opt)
{
    if (isShutDown)
        return 0;

    switch (opcode)
    {
        // Editor opcodes are handled here; the base class dispatches every other opcode to the
        // overrides below.
        case effEditGetRect: return getEditorRect (ptr);
        case effEditOpen:    return openEditor (ptr);
        case effEditClose:   closeEditor(); return 0;
        case effEditIdle:    return 0; // the plug-in's own message thread runs the editor
        default:             return AudioEffectX::dispatcher (opcode, index, value, ptr, opt);
    }
}

void JuceVSTWrapper::open()
{
    // The constructor sets effFlagsHasEditor unconditionally; this corrects it by what the
    // processor reports.
    if (processor->hasEditor())
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

void JuceVSTWrapper::close()
{
    closeEditor();
}

void JuceVSTWrapper::suspend()
{
    // The callback lock keeps releaseResources from running in the middle of processBlock.
    const juce::ScopedLock sl (processor->getCallbackLock());
    processor->releaseResources();
}

double JuceVSTWrapper::hostSampleRate()
{
    const double rate = getSampleRate();
    // Zero, negative, NaN or rates above 1e7 fall back: 0 gives 44100, while 48000 stays 48000.
    return rate > 0.0 && rate <= kHighestSampleRate ? rate : 44100.0;
}

void JuceVSTWrapper::resume()
{
    const double rate = hostSampleRate();
    // A reported block size of 0 becomes 1.
    const int block = juce::jmax (1, (int) getBlockSize());

    // Asked here, on the host's thread, so that blocks never ask the host.
    char sendVstTimeInfoText[] = "sendVstTimeInfo";
    // The text sits in a char array because canHostDo takes a non-const pointer.
    hostSendsTimeInfo = canHostDo (sendVstTimeInfoText) != 0;

    // The offline process level marks the processor non-realtime.
    processor->setNonRealtime (getCurrentProcessLevel() == kVstProcessLevelOffline);
    processor->setPlayConfigDetails (2, 2, rate, block);
    {
        const juce::ScopedLock sl (processor->getCallbackLock());
        processor->prepareToPlay (rate, block);
    }
    // Drops events queued before the suspend, so they never reach the first block after it.
    hostMidi.clear();
    // Read after prepareToPlay, since preparing may change the latency.
    setInitialDelay (processor->getLatencySamples());

    AudioEffectX::resume();
}

void JuceVSTWrapper::processReplacing (float** inputs, float** outputs, std::int32_t sampleFrames)
{
    if (isShutDown || sampleFrames <= 0 || outputs == nullptr)
        return;

    // A host may start an export, or come back from one, without suspending
    // the plug-in: every block asks what it is for.
    processor->setNonRealtime (getCurrentProcessLevel() == kVstProcessLevelOffline);

    const int numIn = processor->getTotalNumInputChannels();
    // At most 32 output channels are handled.
    const int numOut = juce::jmin (processor->getTotalNumOutputChannels(), 32);

    // The processor works in place on the host's outputs.
    for (int ch = 0; ch < numOut; ++ch)
    {
        // A null output channel makes the whole block return unprocessed.
        if (outputs[ch] == nullptr)
            return;

        // An input channel is copied into its output when both exist; memmove allows overlap, and
        // identical pointers need no copy. Channels without input are cleared, so the processor
        // starts from silence.
        if (ch < numIn && inputs != nullptr && inputs[ch] != nullptr)
        {
            if (inputs[ch] != outputs[ch])
                std::memmove (outputs[ch], inputs[ch], sizeof (float) * (size_t) sampleFrames);
        }
        else
        {
            juce::FloatVectorOperations::clear (outputs[ch], sampleFrames);
        }
    }

    // The buffer wraps the host's output arrays rather than copying them.
    juce::AudioBuffer<float> buffer (outputs, numOut, sampleFrames);
    // Example: with sampleFrames 256, an event stamped 300 lands at 255 and one at 10 stays at 10;
    // processEvents already raised negative stamps to 0.
    blockMidi.clear();
    // Events stamped at or past the block's end come as late as it allows, as
    // those before its start come at its first frame: a note-off dropped here
    // would hang the note on the synthesizer.
    for (const auto metadata : hostMidi)
        blockMidi.addEvent (metadata.data, metadata.numBytes, juce::jmin (metadata.samplePosition, sampleFrames - 1));
    // Emptied so each host event plays in one block only.
    hostMidi.clear();

    {
        // The same lock that suspend and resume take.
        const juce::ScopedLock sl (processor->getCallbackLock());

        if (bypassed)
            processor->processBlockBypassed (buffer, blockMidi);
        else
            processor->processBlock (buffer, blockMidi);
    }

    // Whatever MIDI the processor left in blockMidi goes to the host.
    if (! blockMidi.isEmpty())
        sendOutgoingMidi (blockMidi, sampleFrames);
}

void JuceVSTWrapper::sendOutgoingMidi (const juce::MidiBuffer& midi, int numSamples)
{
    auto* events = outgoing->events();
    int n = 0;

    for (const auto metadata : midi)
    {
        // At most 512 events per block; the rest are dropped.
        if (n == kMaxOutgoingEvents)
            break;

        const int position = juce::jlimit (0, numSamples - 1, metadata.samplePosition);

        // Messages of up to 4 bytes go out as VstMidiEvent and longer ones as sysex.
        if (metadata.numBytes <= 4)
        {
            auto& e = outgoing->midi[(size_t) n];
            e = {};
            e.type = kVstMidiType;
            e.byteSize = sizeof (VstMidiEvent);
            e.deltaFrames = position;
            std::memcpy (e.midiData, metadata.data, (size_t) metadata.numBytes);
            events->event (n) = reinterpret_cast<VstEvent*> (&e);
        }
        else
        {
            auto& e = outgoing->sysex[(size_t) n];
            e = {};
            e.type = kVstSysExType;
            e.byteSize = sizeof (VstMidiSysexEvent);
            e.deltaFrames = position;
            e.dumpBytes = metadata.numBytes;
            // Points into blockMidi's data, which is valid only until the next block clears it;
            // the host reads it during the call below.
            e.sysexDump = const_cast<char*> (reinterpret_cast<const char*> (metadata.data));
            events->event (n) = reinterpret_cast<VstEvent*> (&e);
        }
        ++n;
    }

    events->numEvents = n;
    events->reserved = 0;

    // The host gets the events during this call, on the audio thread.
    if (audioMaster != nullptr)
        audioMaster (&cEffect, audioMasterProcessEvents, 0, 0, events, 0.0f);
}

std::int32_t JuceVSTWrapper::processEvents (VstEvents* events)
{
    // Returns 1 in every case.
    if (events == nullptr)
        return 1;

    for (int i = 0; i < events->numEvents; ++i)
    {
        const auto* event = events->event (i);
        if (event == nullptr)
            continue;

        if (event->type == kVstMidiType)
        {
            const auto* midi = reinterpret_cast<const VstMidiEvent*> (event);
            const auto* bytes = reinterpret_cast<const juce::uint8*> (midi->midiData);
            // The length comes from the status byte, clamped to 1..4; a note-on status gives 3.
            const int length = juce::jlimit (1, 4, juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]));
            // Negative deltaFrames become 0; late ones are kept here and clamped in
            // processReplacing.
            hostMidi.addEvent (bytes, length, juce::jmax (0, (int) midi->deltaFrames));
        }
        else if (event->type == kVstSysExType)
        {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*> (event);
            // Null or empty sysex is ignored.
            if (sysex->sysexDump != nullptr && sysex->dumpBytes > 0)
                hostMidi.addEvent (sysex->sysexDump, sysex->dumpBytes, juce::jmax (0, (int) sysex->deltaFrames));
        }
    }

    return 1;
}

//==============================================================================
void JuceVSTWrapper::setParameter (std::int32_t index, float value)
{
    // Negative indexes and values outside 0..1 never reach the processor.
    if (index < 0 || index >= processor->getNumParameters())
        return;

    // The index-based processor calls are deprecated, so warnings are silenced only around them. A
    // value of 1.3 arrives as 1.0, and -0.2 arrives as 0.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    processor->setParameter (index, juce::jlimit (0.0f, 1.0f, value));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

float JuceVSTWrapper::getParameter (std::int32_t index)
{
    // An index out of range reads as 0.
    if (index < 0 || index >= processor->getNumParameters())
        return 0.0f;

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return processor->getParameter (index);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

std::int32_t JuceVSTWrapper::getProgram()
{
    return processor->getCurrentProgram();
}

void JuceVSTWrapper::setProgram (std::int32_t program)
{
    // A negative program becomes 0; any upper bound is left to the processor.
    processor->setCurrentProgram (juce::jmax (0, (int) program));
}

void JuceVSTWrapper::setProgramName (char* name)
{
    // Renames the current program, converting the host's bytes with textFromBytes.
    if (name != nullptr)
        processor->changeProgramName (processor->getCurrentProgram(), textFromHost (name));
}

void JuceVSTWrapper::getProgramName (char* name)
{
    copyText (processor->getProgramName (processor->getCurrentProgram()), name, kProgramNameBytes);
}

void JuceVSTWrapper::getParameterDisplay (std::int32_t index, char* text)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    copyText (index >= 0 ? processor->getParameterText (index) : juce::String(), text, kParamDisplayBytes);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void JuceVSTWrapper::getParameterName (std::int32_t index, char* text)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    copyText (index >= 0 ? processor->getParameterName (index) : juce::String(), text, kParamNameBytes);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

std::int32_t JuceVSTWrapper::getChunk (void** data, bool isPreset)
{
    if (data == nullptr)
        return 0;

    // A preset chunk holds the current program's state; otherwise it holds the whole state.
    if (isPreset)
        processor->getCurrentProgramStateInformation (chunkMemory);
    else
        processor->getStateInformation (chunkMemory);

    *data = chunkMemory.getData();
    // The size is returned as a 32-bit count.
    return (std::int32_t) chunkMemory.getSize();
}

std::int32_t JuceVSTWrapper::setChunk (void* data, std::int32_t byteSize, bool isPreset)
{
    // Null or empty data is ignored.
    if (data == nullptr || byteSize <= 0)
        return 0;

    if (isPreset)
        processor->setCurrentProgramStateInformation (data, byteSize);
    else
        processor->setStateInformation (data, byteSize);

    // Returns 0 in every case.
    return 0;
}

//==============================================================================
bool JuceVSTWrapper::canParameterBeAutomated (std::int32_t)
{
    // Every parameter is reported as automatable.
    return true;
}

bool JuceVSTWrapper::getProgramNameIndexed (std::int32_t, std::int32_t index, char* text)
{
    // The category argument is ignored.
    if (index < 0 || index >= processor->getNumPrograms())
        return false;

    copyText (processor->getProgramName (index), text, kProgramNameBytes);
    return true;
}

bool JuceVSTWrapper::getPinProperties (std::int32_t index, VstPinProperties* properties) const
{
    // Only pins 0 and 1 exist, labelled "1" and "2".
    if (properties == nullptr || index < 0 || index > 1)
        return false;

    const auto label = juce::String (index + 1);
    copyText (label, properties->label, sizeof (properties->label));
    copyText (label, properties->shortLabel, sizeof (properties->shortLabel));

    // After an accepted setSpeakerArrangement, pins report the stored arrangement types; otherwise
    // they report active stereo.
    if (speakerArrangementAccepted)
    {
        properties->flags = kVstPinUseSpeaker;
        properties->arrangementType = index == 0 ? inputArrangementType : outputArrangementType;
    }
    else
    {
        properties->flags = kVstPinIsActive | kVstPinIsStereo;
    }

    return true;
}

bool JuceVSTWrapper::getInputProperties (std::int32_t index, VstPinProperties* properties)
{
    return getPinProperties (index, properties);
}

bool JuceVSTWrapper::getOutputProperties (std::int32_t index, VstPinProperties* properties)
{
    return getPinProperties (index, properties);
}

bool JuceVSTWrapper::setSpeakerArrangement (VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    if (input == nullptr || output == nullptr)
        return false;

    const int ins = input->numChannels, outs = output->numChannels;
    // Only mono to mono or stereo to stereo is accepted; 1 in and 2 out is rejected and clears any
    // earlier acceptance.
    if (! ((ins == 1 && outs == 1) || (ins == 2 && outs == 2)))
    {
        speakerArrangementAccepted = false;
        return false;
    }

    speakerArrangementAccepted = true;
    inputArrangementType = input->type;
    outputArrangementType = output->type;
    // The processor's channel layout follows the accepted arrangement.
    processor->setPlayConfigDetails (ins, outs, hostSampleRate(), getBlockSize());
    return true;
}

bool JuceVSTWrapper::setBypass (bool onOff)
{
    // Read by processReplacing in the next block.
    bypassed = onOff;
    return true;
}

std::int32_t JuceVSTWrapper::getGetTailSize()
{
    // The tail in samples is truncated: 2.5 s at 48000 gives 120000.
    return (std::int32_t) (hostSampleRate() * processor->getTailLengthSeconds());
}

bool JuceVSTWrapper::getEffectName (char* name)
{
    // A fixed string, copied into a buffer of up to 64 bytes.
    copyText ("Brindlemark", name, kNameBytes);
    return true;
}

bool JuceVSTWrapper::getVendorString (char* text)
{
    copyText ("Kestrow", text, kNameBytes);
    return true;
}

bool JuceVSTWrapper::getProductString (char* text)
{
    copyText ("Brindlemark", text, kNameBytes);
    return true;
}

std::int32_t JuceVSTWrapper::getVendorVersion()
{
    // The same value as cEffect.version.
    return kVersion;
}

std::int32_t JuceVSTWrapper::canDo (char* text)
{
    if (text == nullptr)
        return 0;

    // Each capability in this list is answered with 1.
    static const char* const yes[] = { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstMidiEvents", "sendVstEvents",
                                       "sendVstMidiEvent", "sendVstMidiEvents", "receiveVstTimeInfo", "conformsToWindowRules",
                                       "bypass" };
    for (auto* candidate : yes)
        if (std::strcmp (text, candidate) == 0)
            return 1;

    // -1 declines openCloseAnyThread outright; any other unknown capability gets 0.
    return std::strcmp (text, "openCloseAnyThread") == 0 ? -1 : 0;
}

std::int32_t JuceVSTWrapper::getPlugCategory()
{
    return kPlugCategSynth;
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> JuceVSTWrapper::getPosition() const
{
    // Hosts check that a plug-in asked before it reads their time info.
    if (! hostSendsTimeInfo.load (std::memory_order_relaxed))
        return {};

    // Without audioMaster the pointer is null and no position is returned.
    const auto* info = reinterpret_cast<const VstTimeInfo*> (
        audioMaster != nullptr ? audioMaster (const_cast<AEffect*> (&cEffect), audioMasterGetTime, 0, kTimeFilter, nullptr, 0.0f) : 0);

    // A sample rate that is non-positive, above 1e7 or NaN means no position at all.
    if (info == nullptr || ! (info->sampleRate > 0.0 && within (info->sampleRate, kHighestSampleRate)))
        return {};

    PositionInfo position;
    // A samplePos beyond 2^53 or NaN leaves both times unset; otherwise 96000 at 48000 gives 2
    // seconds.
    if (within (info->samplePos, kLastSample))
    {
        position.setTimeInSamples ((juce::int64) info->samplePos);
        position.setTimeInSeconds (info->samplePos / info->sampleRate);
    }
    // The three transport flags are always set, valid or not.
    position.setIsPlaying ((info->flags & kVstTransportPlaying) != 0);
    position.setIsRecording ((info->flags & kVstTransportRecording) != 0);
    position.setIsLooping ((info->flags & kVstTransportCycleActive) != 0);

    // Tempo is taken only when finite.
    if ((info->flags & kVstTempoValid) != 0 && std::isfinite (info->tempo))
        position.setBpm (info->tempo);
    if ((info->flags & kVstPpqPosValid) != 0 && within (info->ppqPos, kLastQuarterNote))
        position.setPpqPosition (info->ppqPos);
    if ((info->flags & kVstBarsValid) != 0 && within (info->barStartPos, kLastQuarterNote))
        position.setPpqPositionOfLastBarStart (info->barStartPos);
    if ((info->flags & kVstCyclePosValid) != 0 && within (info->cycleStartPos, kLastQuarterNote)
        && within (info->cycleEndPos, kLastQuarterNote))
        position.setLoopPoints (juce::AudioPlayHead::LoopPoints { info->cycleStartPos, info->cycleEndPos });
    // The time signature is taken without range checks.
    if ((info->flags & kVstTimeSigValid) != 0)
        position.setTimeSignature (juce::AudioPlayHead::TimeSignature { info->timeSigNumerator, info->timeSigDenominator });

    return position;
}

//==============================================================================
void JuceVSTWrapper::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    // Passes the processor's normalised value on to the host.
    if (audioMaster != nullptr)
        audioMaster (&cEffect, audioMasterAutomate, index, 0, nullptr, value);
}

void JuceVSTWrapper::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    // Gesture begin and end map to beginEdit and endEdit.
    beginEdit (index);
}

void JuceVSTWrapper::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    endEdit (index);
}

void JuceVSTWrapper::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Hosts may restart processing on an I/O change: only for a new latency.
    if (details.latencyChanged)
    {
        setInitialDelay (processor->getLatencySamples());
        ioChanged();
    }
    // The display is refreshed on every change, latency or not.
    updateDisplay();
}
