#include "core/VellixAudioProcessor.h"

#include <cmath>

using namespace HostParameter;

namespace
{
constexpr int kPitchBendRange = 16363;

// value x range to the nearest integer, halves to even, in single precision.
int toInteger (float value, int range)
{
    return (int) std::nearbyint (value * (float) range);
}
} // namespace

int VellixAudioProcessor::getControllerRange (int index) noexcept
{
    if (index == kBank)
        return 2;
    if (index == kPitchBend)
        return kPitchBendRange;
    return 127;
}

juce::String VellixAudioProcessor::getControllerParameterName (int index)
{
    if (index == kProgram)          return "PROGRAM";
    if (index == kModWheel)         return "MOD WHEEL";
    if (index == kVolume)           return "VOLUME";
    if (index == kBank)             return "BANK";
    if (index == kPitchBend)        return "PITCHBEND";
    if (index == kChannelPressure)  return "CHANNELPRESS";
    if (index >= kFirstController && index <= kLastController)
        return "CC# " + juce::String (index - kFirstController);
    if (index >= kFirstPolyPressure && index <= kLastPolyPressure)
        return "AT# " + juce::String (index - kFirstPolyPressure);
    return {};
}

int VellixAudioProcessor::getControllerValue (int index) const noexcept
{
    return index >= 0 && index < kParameterSlots ? controllerValues[(size_t) index].load() : 0;
}

int VellixAudioProcessor::hostRangeOf (int index) const
{
    return isProgramByte (index) ? hub.getParameterTables().getMax (index) : getControllerRange (index);
}

float VellixAudioProcessor::hostValueOf (int index, int value) const
{
    const int range = hostRangeOf (index);

    // A hardware bend reaches 16383 while the range stays 16363, which saved
    // automation relies on: the host never sees more than 1.
    return range > 0 ? juce::jmin (1.0f, (float) value / (float) range) : 0.0f;
}

const juce::String VellixAudioProcessor::getParameterName (int index)
{
    if (isProgramByte (index))
        return ParDes::getParameterName (index);

    if (isVst2())
        return {};

    return getControllerParameterName (index);
}

const juce::String VellixAudioProcessor::getParameterText (int index)
{
    if (isProgramByte (index))
        return ParDes::getValueText (hub.getParameterTables().getDisplayKind (index), hub.getEditBufferByte (index));

    if (index >= getNumParameters() || index < 0)
        return {};

    const int bank = getControllerValue (kBank);
    const bool validBank = hub.getBank (bank) != nullptr;
    const auto bankText = validBank ? juce::String::charToString ((juce::juce_wchar) ('A' + bank)) : juce::String (bank);

    if (index == kBank)
        return bankText;

    if (index == kProgram)
    {
        const int program = getControllerValue (kProgram);
        const auto name = validBank ? hub.getProgramName (*hub.getBank (bank), program) : juce::String();
        return bankText + ":" + juce::String (program + 1).paddedLeft ('0', 3) + " " + name;
    }

    return juce::String (getControllerValue (index));
}

float VellixAudioProcessor::getParameterDefaultValue (int index)
{
    if (isProgramByte (index))
        return hostValueOf (index, initProgram[(size_t) index]);

    if (index == kVolume)
        return hostValueOf (index, kVolumeStartValue);

    return 0.0f;
}

float VellixAudioProcessor::getParameter (int index)
{
    if (isProgramByte (index))
        return hostValueOf (index, hub.getEditBufferByte (index));

    if (index < getNumParameters() && index >= 0)
        return hostValueOf (index, getControllerValue (index));

    return 0.0f;
}

void VellixAudioProcessor::setParameter (int index, float newValue)
{
    if (index < 0 || index >= getNumParameters())
        return;

    // A host may send anything; only 0..1 means something.
    newValue = juce::jlimit (0.0f, 1.0f, std::isfinite (newValue) ? newValue : 0.0f);

    // A program byte's value, or a controller's; the VST2 build has only bytes.
    const int byte = toInteger (newValue, hostRangeOf (index));

    // What the host passes back of a value it was told is no change: the
    // sound may have been replaced since.
    if (! hostEchoes.isHostsOwnChange (index, byte))
        return;

    if (isVst2())
    {
        // The VST2 path: no gesture, no notification back to the host.
        if (byte != hub.getEditBufferByte (index))
            hub.setProgramParameter (index, byte);
        return;
    }

    if (isProgramByte (index))
    {
        const auto& tables = hub.getParameterTables();

        if (byte == hub.getEditBufferByte (index))
            return;

        hub.setEditBufferByte (index, byte);
        if (tables.sendsOwnNrpn (index))
            hub.sendHostNrpn (tables.getNrpn (index), byte);
        hub.postEvent (kUiProgramByteChanged, 0, index, byte);
    }

    const int range = isProgramByte (index) ? 127 : getControllerRange (index);
    const int value = toInteger (newValue, range);

    if (controllerValues[(size_t) index].exchange (value) != value)
        hub.sendControllerParameter (index, value);
}

//==============================================================================
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

void VellixAudioProcessor::beginGestureOnce (int position)
{
    if (position < 0 || position >= kParameterSlots || gestureFlags[(size_t) position] != 0)
        return;

    gestureFlags[(size_t) position] = 1;

    if (position < getNumParameters())
        beginParameterChangeGesture (position);
}

void VellixAudioProcessor::endGestureOnce (int position)
{
    if (position < 0 || position >= kParameterSlots || gestureFlags[(size_t) position] == 0)
        return;

    gestureFlags[(size_t) position] = 0;

    if (position < getNumParameters())
        endParameterChangeGesture (position);
}

void VellixAudioProcessor::changeProgramParameter (int position, int value, bool endGestureNow, bool send)
{
    if (position < 0)
        return;

    hub.setEditBufferByte (position, value);
    beginGestureOnce (position);

    if (position < getNumParameters())
        tellHost (position, value, true);

    const auto& tables = hub.getParameterTables();
    if (send && tables.sendsOwnNrpn (position))
        hub.sendNrpn (tables.getNrpn (position), value);

    hub.postEvent (kUiProgramByteChanged, 0, position, value);

    if (endGestureNow)
        endGestureOnce (position);
    else
        queueGestureEnd (position);
}

void VellixAudioProcessor::changeControllerParameter (int position, int value)
{
    if (position < kProgram || position >= kParameterSlots)
        return;

    // Stored within the host's range, so the host's echo through setParameter
    // finds it unchanged and sends nothing back to the synthesizer.
    controllerValues[(size_t) position] = juce::jmin (value, getControllerRange (position));
    beginGestureOnce (position);

    if (position < getNumParameters())
        tellHost (position, value, true);

    queueGestureEnd (position);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

bool VellixAudioProcessor::isGestureOpen (int position) const noexcept
{
    return position >= 0 && position < kParameterSlots && gestureFlags[(size_t) position] != 0;
}

void VellixAudioProcessor::queueGestureEnd (int position)
{
    gestureEndQueue.addIfNotAlreadyThere ((juce::uint16) position);
    startTimer (kGestureEndDelayMs);
}

void VellixAudioProcessor::timerCallback()
{
    const auto positions = gestureEndQueue;
    gestureEndQueue.clearQuick();

    for (auto position : positions)
        endGestureOnce (position);

    stopTimer();
}

void VellixAudioProcessor::tellHost (int index, int value, bool announce)
{
    const auto hostValue = hostValueOf (index, value);
    hostEchoes.told (index, toInteger (hostValue, hostRangeOf (index)));

    if (announce)
        sendParamChangeMessageToListeners (index, hostValue);
}

void VellixAudioProcessor::tellHostTheEditBufferChanged()
{
    // A VST3 host keeps its own copy of every value and re-reads none on a
    // display update: each program parameter is told. A VST2 host re-reads
    // them all on the display update.
    for (int position = 0; position < kNumProgramParameters; ++position)
        tellHost (position, hub.getEditBufferByte (position), ! isVst2());

    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

void VellixAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    for (const auto code : hub.takeControllerChanges())
    {
        const int position = ControllerChangeCode::position (code);
        const int value = ControllerChangeCode::value (code);

        // From the synthesizer: the edit buffer, host and editor follow;
        // nothing goes back. The VST2 build has no controller parameters.
        if (position < kProgram || isVst2())
            changeProgramParameter (position, value, false, false);
        else
            changeControllerParameter (position, value);
    }
}
