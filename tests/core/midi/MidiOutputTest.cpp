/*
 * Tests what MidiCntrState sends to a simulated synthesizer. They cover how its NRPN cache drops
 * repeats and shortens sequences, the events that make the cache forget, MIDI delays, range
 * checks, SysEx size limits and how delay settings are read and stored. OutputRig adds sent() to
 * SynthRig. sent() clears the synthesizer's input, runs an action, waits for the expected number
 * of messages and then waits briefly for any extra ones, so each test compares the exact bytes
 * that one action produced.
 */
#include "core/midi/MidiCntrState.h"
#include "support/MessageLoop.h"
#include "support/ProgramDumps.h"
#include "support/SettingsFiles.h"
#include "support/SynthRig.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<int>;

// Builds controller bytes with the status 0xB0 plus the zero-based channel: channel 1 gives 0xB0
// and channel 16 gives 0xBF.
Bytes cc (int controller, int value, int channel = 1) { return { 0xB0 + channel - 1, controller, value }; }

struct OutputRig : testing::Test, SynthRig
{
    // Runs the action and returns what reached the synthesizer, once
    // `expected` messages have arrived (and a moment more for any extra).
    std::vector<Bytes> sent (const std::function<void()>& action, size_t expected)
    {
        // Clearing first means only the action's own messages are returned, not leftovers from an
        // earlier step.
        toSynth.clearReceived();
        action();
        toSynth.waitForReceived (expected, 2000);
        // The short sleep after the wait lets an unexpected extra message arrive, so a test that
        // expects N messages also catches an N+1th.
        juce::Thread::sleep (10);
        return bytesSentToSynth();
    }

    // Reads what the simulated synthesizer actually holds, as opposed to the hub's own copy from
    // getEditBufferByte.
    int synthByte (int position) { return synth->getEditBuffer()[(size_t) position]; }
};
} // namespace

TEST (MidiOutput, SampleRateIndexFollowsTheRate)
{
    // Each pair is a rate and its expected index. Rates between the listed ones (48100) and below
    // them (22050, 0) still map to a neighbouring index.
    const std::pair<int, int> cases[] = { { 44100, 0 }, { 48000, 1 }, { 48100, 1 }, { 88200, 2 }, { 96000, 3 },
                                          { 176400, 4 }, { 192000, 5 }, { 22050, 0 }, { 0, 0 } };

    for (auto [rate, index] : cases)
        EXPECT_EQ (MidiCntrState::sampleRateIndexFor (rate), index) << rate;
}

TEST_F (OutputRig, NrpnRepeatsAreSuppressedAndShortenedWhenSafe)
{
    auto& h = hub();

    // 300 splits into 2 (300 / 128) for controller 6 and 44 (300 % 128) for controller 38.
    // Controllers 99 and 98 carry number 20 as 0 and 20.
    EXPECT_EQ (sent ([&] { h.sendNrpn (20, 300); }, 4), (std::vector<Bytes> { cc (99, 0), cc (98, 20), cc (6, 2), cc (38, 44) }));
    // The same number and value again send nothing.
    EXPECT_EQ (sent ([&] { h.sendNrpn (20, 300); }, 0), (std::vector<Bytes> {}));
    // 301 keeps the high byte 2, so only controller 38 changes, from 44 to 45.
    EXPECT_EQ (sent ([&] { h.sendNrpn (20, 301); }, 1), (std::vector<Bytes> { cc (38, 45) }));
    // 128 gives high byte 1 and low byte 0. The number is unchanged, so only the two data
    // controllers go.
    EXPECT_EQ (sent ([&] { h.sendNrpn (20, 128); }, 2), (std::vector<Bytes> { cc (6, 1), cc (38, 0) }));

    // After a whole sequence sent without the cache, the cache is not trusted.
    EXPECT_EQ (sent ([&] { h.sendNrpnNow (392, 3); }, 4).size(), 4u);
    // sendNrpnNow left number 392 on the synthesizer behind the cache's back, so the next NRPN is
    // sent whole.
    EXPECT_EQ (sent ([&] { h.sendNrpn (20, 128); }, 4).size(), 4u);
}

TEST_F (OutputRig, ProgramChangesAndDumpsMakeTheCacheForgetItsValue)
{
    auto& h = hub();
    h.sendNrpn (20, 100);
    toSynth.waitForReceived (4);

    h.selectProgram (0, 3, true, false);
    // Six in all: the four NRPN messages from before plus two for the program selection.
    ASSERT_TRUE (toSynth.waitForReceived (6));

    // The synthesizer now holds program 3's filter setting; sending the old
    // value again must reach it.
    const auto afterChange = sent ([&] { h.sendNrpn (20, 100); }, 4);
    // Value 100 fits in the low byte, so controller 6 carries 0.
    EXPECT_EQ (afterChange, (std::vector<Bytes> { cc (99, 0), cc (98, 20), cc (6, 0), cc (38, 100) }));
}

TEST_F (OutputRig, TheDawsParameterNumberControllersMakeTheCacheForgetItsNumber)
{
    // A parameter number the DAW's track selects on the synthesizer (an RPN,
    // or a reset of the controllers) is where the next data entry goes: the
    // next NRPN must name its own number again.
    auto& h = hub();
    // The first pass starts with an empty cache and sends all four messages. Later passes follow a
    // whole send of number 20, so only the value byte goes.
    size_t wholeOrValue = 4;
    // The first set selects RPN 0 through controllers 101 and 100. The second is controller 121, a
    // reset of all controllers.
    for (const auto& selects : { std::vector<juce::MidiMessage> { juce::MidiMessage::controllerEvent (1, 101, 0), juce::MidiMessage::controllerEvent (1, 100, 0) },
                                 std::vector<juce::MidiMessage> { juce::MidiMessage::controllerEvent (1, 121, 0) } })
    {
        EXPECT_EQ (sent ([&] { h.sendNrpn (20, 100); }, wholeOrValue).size(), wholeOrValue);
        wholeOrValue = 1;

        juce::MidiBuffer block;
        for (const auto& m : selects)
            block.addEvent (m, 0);
        // The host's messages pass through to the synthesizer one for one, in a block of 512
        // samples at 44100 Hz.
        EXPECT_EQ (sent ([&] { h.processHostMidi (block, 512, 44100); }, selects.size()).size(), selects.size());

        EXPECT_EQ (sent ([&] { h.sendNrpn (20, 101); }, 4), (std::vector<Bytes> { cc (99, 0), cc (98, 20), cc (6, 0), cc (38, 101) }));
    }
}

TEST_F (OutputRig, ADelayedSequenceNeverLetsAShortenedOneLandOnAnotherParameter)
{
    auto& h = hub();
    const auto& tables = h.getParameterTables();
    h.setMidiDelays (0, { 40, 40, 40, 40, 40, 40, 0 });
    h.updateSampleRate (44100);

    // The immediate resonance send arrives first, so the delayed filter sequence that follows
    // leaves number 20 selected. A shortened sequence for 21 would then write 61 into the filter
    // frequency.
    h.sendHostNrpn (20, 50);  // delayed: filter frequency, arrives last
    h.sendNrpn (21, 60);      // now: resonance
    h.sendHostNrpn (21, 61);  // delayed again, behind the filter sequence

    // The last sequence must be sent whole, not as a value for filter frequency.
    EXPECT_TRUE (waitUntil ([&] { return synthByte (tables.nrpnToParam (20)) == 50 && synthByte (tables.nrpnToParam (21)) == 61; }, 2000));
    // The extra sleep lets a late wrong message land before the final values are checked.
    juce::Thread::sleep (50);
    EXPECT_EQ (synthByte (tables.nrpnToParam (20)), 50);
    EXPECT_EQ (synthByte (tables.nrpnToParam (21)), 61);
}

namespace
{
// The synthesizer and one more device on the outputs. Only the synthesizer
// that received the last sequence holds its parameter number.
struct TwoOutputs : OutputRig
{
    // Output index 0 stands for NONE. The other two select the synthesizer's port or the second
    // device's port.
    static constexpr int kCutoff = 15, kResonance = 16;
    static constexpr int kSynthOutput = 1, kOtherOutput = 2;

    void send (int number, int value) { hub().sendNrpn (number, value); }
    // Off before on: the old one leaves the ports as it goes.
    void switchSynthOff() { synth.reset(); }
    // A fresh simulated synthesizer on the same ports, which has not received the earlier
    // sequences.
    void switchSynthOn() { synth = std::make_unique<SimulatedMopho> (toSynth, fromSynth); }
    int position (int number) { return hub().nrpnToParam (number); }

    // A second virtual device. Sequences sent to it change the parameter number it holds, not the
    // synthesizer's.
    VirtualMidiOutput& other = layer->addOutput ("Other In", "other-in");
};
} // namespace

TEST_F (TwoOutputs, TheFirstChangeAfterTheSynthesizerMayHaveLostItsNumberIsSentWhole)
{
    struct Case
    {
        const char* what;
        std::function<void (TwoOutputs&)> meanwhile;
        int number;
    };
    const Case cases[] = {
        { "the output moved to another device and back", [] (TwoOutputs& r) {
             r.hub().selectOutputDevice (kOtherOutput);
             r.send (kResonance, 60);
             // Four messages means the resonance went to the other device whole.
             ASSERT_TRUE (r.other.waitForReceived (4));
             r.hub().selectOutputDevice (kSynthOutput);
         }, kResonance },
        { "the output set to NONE and back to a synthesizer switched off and on", [] (TwoOutputs& r) {
             r.hub().selectOutputDevice (0);
             r.switchSynthOff();
             r.switchSynthOn();
             r.hub().selectOutputDevice (kSynthOutput);
         }, kCutoff },
        { "OFF-LINE, switched off and on, and ON-LINE again", [] (TwoOutputs& r) {
             r.switchSynthOff();
             // Globals are requested while nothing answers, then again once the synthesizer is
             // back. The case waits until the hub reports it found.
             r.hub().requestGlobals();
             r.switchSynthOn();
             r.hub().requestGlobals();
             ASSERT_TRUE (waitUntil ([&] { return r.hub().isSynthesizerFound(); }));
         }, kCutoff },
        { "a program dump replaced the values", [] (TwoOutputs& r) {
             r.send (kResonance, 60);
             ASSERT_TRUE (r.hub().sendProgramDump (0, 5, imageFilledWith (3)));
             // Waits until the dump is stored, so the next send comes after the values were
             // replaced.
             ASSERT_TRUE (waitUntil ([&] { return r.synth->getProgram (0, 5) == imageFilledWith (3); }));
         }, kResonance },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // sendNrpnNow always sends whole, resetting whatever state the previous case left behind.
        hub().sendNrpnNow (kCutoff, 49); // whole, whatever the case before left
        send (kCutoff, 50);
        ASSERT_TRUE (waitUntil ([&] { return synthByte (position (kCutoff)) == 50; }));

        c.meanwhile (*this);
        auto expected = synth->getEditBuffer();
        // Only the parameter this case turns may differ from the synthesizer's current edit
        // buffer.
        expected[(size_t) position (c.number)] = 64;

        EXPECT_EQ (sent ([&] { send (c.number, 64); }, 4), (std::vector<Bytes> { cc (99, 0), cc (98, c.number), cc (6, 0), cc (38, 64) }));
        EXPECT_EQ (synth->getEditBuffer(), expected) << "only the parameter turned changes";
        // Once the whole sequence has gone, the same number with value 65 needs only controller 38
        // again.
        EXPECT_EQ (sent ([&] { send (c.number, 65); }, 1), (std::vector<Bytes> { cc (38, 65) })) << "then the cache works as before";
    }
}

TEST_F (OutputRig, AValueSetBackAfterAKnobOnTheSynthesizerMovedItReachesTheSynthesizer)
{
    // Host parameter 20 is NRPN 15 and runs from 0 to 164, so 50 / 164 normalised sends 50.
    constexpr int cutoff = 15, position = 20; // maximum 164

    processor->setParameter (position, 50.0f / 164.0f);
    ASSERT_TRUE (waitUntil ([&] { return synthByte (position) == 50; }));

    // The knob's NRPN travels back to the hub. deliverPendingMessages in the wait lets the hub
    // take it in.
    synth->panelSendsNrpn (cutoff, 60);
    ASSERT_TRUE (waitUntil ([&] {
        deliverPendingMessages();
        return hub().getEditBufferByte (position) == 60;
    }));

    // The host sets it back, as automation or an undo would.
    EXPECT_EQ (sent ([&] { processor->setParameter (position, 50.0f / 164.0f); }, 1), (std::vector<Bytes> { cc (38, 50) }));
    // Only controller 38 went because the number and high byte were unchanged. The value still had
    // to be sent because the knob had moved it.
    EXPECT_EQ (synthByte (position), 50);
    // The hub's value is 50 again, so an identical send is a repeat.
    EXPECT_EQ (sent ([&] { hub().sendNrpn (cutoff, 50); }, 0), (std::vector<Bytes> {})) << "a repeat with nothing between";
}

TEST_F (TwoOutputs, NotesSoundingOnADeviceTheOutputLeavesAreReleasedThere)
{
    struct Case
    {
        const char* what;
        int output;
    };

    for (const auto& c : { Case { "another device", kOtherOutput }, Case { "NONE", 0 } })
    {
        SCOPED_TRACE (c.what);
        hub().selectOutputDevice (kSynthOutput);
        processor->prepareToPlay (44100, 256);
        toSynth.clearReceived();

        juce::AudioBuffer<float> audio (1, 256);
        juce::MidiBuffer fromHost;
        // A host note on channel 3 and a keyboard note on channel 1 both sound before the output
        // moves.
        fromHost.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), 0);
        processor->processBlock (audio, fromHost);
        hub().sendNoteOn (1, 64, 90); // the on-screen keyboard
        ASSERT_TRUE (toSynth.waitForReceived (2));

        toSynth.clearReceived();
        hub().selectOutputDevice (c.output);

        auto released = bytesSentToSynth();
        std::sort (released.begin(), released.end());
        // Sorted, the releases are note-offs with velocity 0: status 0x80 for channel 1 note 64
        // and 0x82 for channel 3 note 60.
        EXPECT_EQ (released, (std::vector<Bytes> { { 0x80, 64, 0 }, { 0x82, 60, 0 } }));
    }
}

TEST_F (OutputRig, ChannelsAndProgramsOutsideTheirRangeSendNothing)
{
    auto& ports = hub().getPorts();

    // Channel 0 is sent as channel 1, while channel 17 and program 128 are dropped. Velocity 200
    // is clamped to 127, and pitch bend 8192 splits into low byte 0 and high byte 64.
    EXPECT_EQ (sent ([&] { ports.sendController (0, 7, 100); }, 1), (std::vector<Bytes> { cc (7, 100, 1) }));
    EXPECT_EQ (sent ([&] { ports.sendController (17, 7, 100); }, 0), (std::vector<Bytes> {}));
    EXPECT_EQ (sent ([&] { ports.sendProgramChange (1, 128); }, 0), (std::vector<Bytes> {}));
    EXPECT_EQ (sent ([&] { ports.sendProgramChange (16, 127); }, 1), (std::vector<Bytes> { { 0xCF, 127 } }));
    EXPECT_EQ (sent ([&] { ports.sendNoteOn (2, 60, 200); }, 1), (std::vector<Bytes> { { 0x91, 60, 127 } }));
    EXPECT_EQ (sent ([&] { ports.sendPitchBend (1, 8192); }, 1), (std::vector<Bytes> { { 0xE0, 0, 64 } }));
}

TEST_F (OutputRig, ASysExLeavesWholeAndOneLongerThanTheDeviceTakesWholeIsRefused)
{
    auto& ports = hub().getPorts();

    // The system's port makes one event of each message it is handed and
    // drops pieces that are not whole; the device's driver drops an event
    // that does not fit its buffer.
    for (const int size : { 5, 256, 257, 298, 300, 513, MidiSendQueue::kLongestMessage, MidiSendQueue::kLongestMessage + 1, 32 * 1024 })
    {
        const auto block = sysExOfSize (size);
        // A block up to kLongestMessage bytes must arrive as one unchanged event. Anything longer
        // is refused and nothing reaches the synthesizer.
        const bool fits = size <= MidiSendQueue::kLongestMessage;

        bool taken = false;
        const auto received = sent ([&] { taken = ports.sendSysEx (block.data(), size); }, fits ? 1 : 0);

        EXPECT_EQ (taken, fits) << size;
        if (fits)
            EXPECT_EQ (received, (std::vector<Bytes> { Bytes (block.begin(), block.end()) })) << size;
        else
            EXPECT_TRUE (received.empty()) << size;
    }
}

TEST_F (OutputRig, HostParameterChangesReachTheSynthesizer)
{
    // Parameter 95 at its maximum of 1.0 is expected to reach the synthesizer as 250.
    processor->setParameter (20, 100.0f / 164.0f);  // filter frequency
    processor->setParameter (95, 1.0f);             // tempo

    ASSERT_TRUE (waitUntil ([&] { return synthByte (20) == 100 && synthByte (95) == 250; }));
    EXPECT_EQ (hub().getEditBufferByte (20), 100);
}

TEST_F (OutputRig, TheMidiDelayHoldsHostChangesBackInOrder)
{
    juce::Array<int> delays { 20, 20, 20, 20, 20, 20, 0 };
    hub().setMidiDelays (0, delays);
    // 48000 Hz selects rate index 1, so 20 ms of delay is in force.
    processor->prepareToPlay (48000, 256);

    toSynth.clearReceived();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor->setParameter (21, 10.0f / 127.0f);
    processor->setParameter (22, 20.0f / 127.0f);

    ASSERT_TRUE (toSynth.waitForReceived (8));
    const auto received = toSynth.getReceived();
    // Eight messages, four for each parameter sent whole. The first arrives no sooner than the 20
    // ms delay, allowing 1 ms of timer slack.
    EXPECT_GE (received.front().getTimeStamp() - start, 19.0);
    // The fourth and eighth messages carry each parameter's low byte, 10 and 20.
    EXPECT_EQ (received[3].getControllerValue(), 10);
    EXPECT_EQ (received[7].getControllerValue(), 20);
}

TEST_F (OutputRig, BytesWhoseNumberBelongsToAnotherParameterAreNotSent)
{
    EXPECT_EQ (sent ([&] {
        for (int position = 111; position <= 116; ++position)
            processor->setParameter (position, 0.5f);
    }, 0), (std::vector<Bytes> {}));
    // The hub's edit buffer still takes the value even though no bytes went out.
    EXPECT_EQ (hub().getEditBufferByte (111), 64);
}

TEST_F (OutputRig, ProgramParameterNeverSelectsAFourthBank)
{
    hub().sendControllerParameter (217, 5);

    // Parameter 217 set to 5 beforehand decides this case: setting 184 to 3 must send nothing and
    // leave the hardware program at 0.
    EXPECT_EQ (sent ([&] { hub().sendControllerParameter (184, 3); }, 0), (std::vector<Bytes> {}));
    EXPECT_EQ (hub().getCurrentHardwareProgram(), 0);
}

TEST (MidiDelays, MissingMarkerGivesTheDefaultsAndModeZero)
{
    juce::StringArray list;
    for (int i = 0; i < 50; ++i)
        list.add ("7");
    // A settings file whose delay marker slot is 0 instead of 333.
    list.set (kSlotDelayMarker, "0");
    writeSettingsFile (getGlobalSettingsFile(), buildSettingsText (list));

    MidiCntrState hub;

    // Loading rewrites the marker and the mode slot to their default strings.
    EXPECT_EQ (hub.getSettings()[kSlotDelayMarker], "333");
    EXPECT_EQ (hub.getSettings()[kSlotDelayMode], "402");
    EXPECT_EQ (hub.getDelayMode(), 0);
    EXPECT_EQ (hub.getMidiDelay (0), 0);
}

TEST (MidiDelays, StoredDelaysApplyAtTheirRateWhateverTheStoredMode)
{
    juce::StringArray list;
    for (int i = 0; i < 50; ++i)
        list.add ("0");
    list.set (kSlotDelayMarker, "333");
    for (int i = 0; i < 6; ++i)
        list.set (kSlotDelayFirst + i, juce::String (10 * (i + 1)));
    list.set (kSlotDelayMode, "402");
    list.set (kSlotDelaySeventh, "70");
    writeSettingsFile (getGlobalSettingsFile(), buildSettingsText (list));

    MidiCntrState hub;
    // 48000 Hz is index 1, so the second stored delay, 20, is in force. The stored mode 402 still
    // reads as mode 0.
    hub.updateSampleRate (48000);

    EXPECT_EQ (hub.getDelayMode(), 0);
    EXPECT_EQ (hub.getMidiDelayInForce(), 20);
    EXPECT_EQ (hub.getMidiDelay (6), 70);

    // Mode 100 switches the delay off, and each given value is written back into its settings slot
    // as text.
    hub.setMidiDelays (100, { 1, 2, 3, 4, 5, 6, 7 });
    EXPECT_EQ (hub.getMidiDelayInForce(), 0) << "a mode of 100 or more switches the delay off";
    EXPECT_EQ (hub.getSettings()[kSlotDelayFirst + 5], "6");
    EXPECT_EQ (hub.getSettings()[kSlotDelayMode], "100");
    EXPECT_EQ (hub.getSettings()[kSlotDelaySeventh], "7");
}
