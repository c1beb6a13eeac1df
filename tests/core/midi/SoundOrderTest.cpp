/*
 * Runs the plug-in's processor and hub against a simulated synthesizer on a speed-limited cable
 * and checks that, whatever order host automation, program changes, editor knobs and MIDI delay
 * arrive in, the value the plug-in shows for one parameter is the one the synthesizer ends with.
 * The fixture picks that parameter once, resets to program 10 of bank A before each case, and
 * feeds host blocks of 480 samples. After each case settled waits until everything queued has
 * reached the synthesizer before the two values are compared. Most cases first fill the cable with
 * a long SysEx so that later messages queue behind it.
 */
#include "core/HostParameters.h"
#include "core/midi/MophoSysEx.h"
#include "support/ProgramDumps.h"
#include "support/SynthRig.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// The synthesizer ends on the sound the plug-in shows, whatever the order in
// which the DAW, the editor and the MIDI delay make their changes, on a
// cable that carries 3125 bytes a second.
namespace
{
constexpr int kRate = 48000, kBlock = 480; // blocks of 10 ms

struct SoundOrder : testing::Test, SynthRig
{
    SoundOrder()
    {
        // The synthesizer holds the plug-in's banks, so that a program
        // selected on both sounds the same.
        for (int bank = 0; bank < MidiCntrState::kNumHardwareBanks; ++bank)
            for (int program = 0; program < Bank_Program::kNumPrograms; ++program)
                synth->setProgram (bank, program, *hub().getProgramImage (bank, program));

        processor->prepareToPlay (kRate, kBlock);
        const auto& tables = hub().getParameterTables();
        // Picks the first parameter that travels as its own NRPN and reaches at least 99, so the
        // values 77, 78 and 99 used below fit its range.
        while (! tables.sendsOwnNrpn (position) || tables.getMax (position) < 99)
            ++position;
        // At 3125 bytes a second a 600-byte SysEx holds the cable for 192 ms, much longer than the
        // 10 ms blocks that follow it.
        toSynth.setCableSpeed (true);
    }

    // The DAW's program 10 of bank A, the delay off, on a quiet cable.
    bool startAfresh()
    {
        delay (0);
        hub().selectProgram (0, 10, true, false);
        programParameter (10);
        block();
        // The check comes before clearReceived, so what this reset sent is gone and indexOf sees
        // only the case's own messages.
        const bool quiet = settled();
        toSynth.clearReceived();
        return quiet;
    }

    void delay (int ms) { hub().setMidiDelays (0, { ms, ms, ms, ms, ms, ms, 0 }); }

    void block (std::initializer_list<std::pair<int, juce::MidiMessage>> events = {})
    {
        juce::MidiBuffer midi;
        for (const auto& [sample, message] : events)
            midi.addEvent (message, sample);
        hub().processHostMidi (midi, kBlock, kRate);
    }

    // The DAW's automation of the parameter, and of the program number.
    void automate (int value) { processor->setParameter (position, (float) value / (float) hub().getParameterTables().getMax (position)); }
    // Program numbers are scaled over 0 to 127, so program 20 is 20/127.
    void programParameter (int program) { processor->setParameter (HostParameter::kProgram, (float) program / 127.0f); }
    // The editor's knob on the same parameter.
    void knob (int value) { processor->changeProgramParameter (position, value, true, true); }

    static juce::MidiMessage sysEx (int size) { return juce::MidiMessage (sysExOfSize (size).data(), size); }

    // Everything made so far has reached the synthesizer: the request after
    // it has, and the cable has been quiet since.
    bool settled()
    {
        // The global request is queued after everything already sent, so its arrival at the
        // synthesizer shows the earlier messages arrived too.
        const int requests = synth->getRequestCount (SimulatedMopho::Request::globalParameters);
        hub().requestGlobals();
        // Gives up after 10 s and returns false, which every caller turns into a failed assertion.
        if (! waitUntil ([&] { return synth->getRequestCount (SimulatedMopho::Request::globalParameters) > requests; }, 10000))
            return false;
        size_t count;
        // Then waits in 400 ms steps until a step adds nothing to what the synthesizer received.
        do
        {
            count = toSynth.getReceived().size();
            juce::Thread::sleep (400);
        } while (toSynth.getReceived().size() != count);
        return true;
    }

    int onSynth() const { return synth->getEditBuffer()[(size_t) position]; }
    int shown() { return hub().getEditBufferByte (position); }
    int stored (int bank, int program) { return (*hub().getProgramImage (bank, program))[(size_t) position]; }

    // Where the first message of this kind lies among what reached the synthesizer.
    size_t indexOf (const std::function<bool (const juce::MidiMessage&)>& kind) const
    {
        const auto received = toSynth.getReceived();
        // Returns the number of received messages when none matches, which callers compare with
        // the size.
        return (size_t) (std::find_if (received.begin(), received.end(), kind) - received.begin());
    }

    int position = 0;
};

bool isProgramChange (const juce::MidiMessage& m) { return m.isProgramChange(); }
} // namespace

TEST_F (SoundOrder, TheSynthesizerEndsOnTheSoundThePlugInShows)
{
    struct Case
    {
        const char* what;
        std::function<void (SoundOrder&)> act;
        std::function<int (SoundOrder&)> expected; // what the musician should see
    };
    const auto storedIn20 = [] (SoundOrder& t) { return t.stored (0, 20); };
    const Case cases[] = {
        { "the PROGRAM parameter in the same block as the automation",
          [] (SoundOrder& t) { t.block ({ { 0, sysEx (600) } }); t.automate (3); t.programParameter (20); t.block(); }, storedIn20 },
        { "the PROGRAM parameter 53 ms after the automation, 250 ms of delay",
          [] (SoundOrder& t) { t.delay (250); t.block ({ { 0, sysEx (600) } }); t.automate (3); t.block(); juce::Thread::sleep (53); t.programParameter (20); t.block(); }, storedIn20 },
        { "the PROGRAM parameter 4 blocks later behind a host SysEx of 1200 bytes",
          [] (SoundOrder& t) { t.block ({ { 0, sysEx (1200) } }); t.automate (3); for (int b = 0; b < 4; ++b) t.block(); t.programParameter (20); t.block(); }, storedIn20 },
        { "a MIDI program change at sample 0 of the block of the automation",
          [] (SoundOrder& t) { t.block ({ { 0, sysEx (600) } }); t.automate (3); t.block ({ { 0, juce::MidiMessage::programChange (1, 20) } }); }, storedIn20 },
        { "a MIDI program change in the next block, the cable busy with notes",
          [] (SoundOrder& t) {
              t.block ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, { 1, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) },
                         { 2, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100) }, { 3, sysEx (300) } });
              t.automate (3);
              t.block();
              t.block ({ { 0, juce::MidiMessage::programChange (1, 20) }, { 1, juce::MidiMessage::noteOff (1, 60) } });
          }, storedIn20 },
        { "the editor's knob, then a program chosen in the editor, the cable busy",
          [] (SoundOrder& t) { t.block ({ { 0, sysEx (600) } }); t.knob (77); t.hub().selectProgram (0, 20, true, true); }, storedIn20 },
        { "the DAW's program change with 250 ms of delay, then the editor's knob",
          [] (SoundOrder& t) { t.delay (250); t.block ({ { 0, juce::MidiMessage::programChange (1, 20) } }); juce::Thread::sleep (20); t.knob (77); },
          [] (SoundOrder&) { return 77; } },
        { "the DAW's automation with 250 ms of delay, then the editor's knob on the same parameter",
          [] (SoundOrder& t) { t.delay (250); t.automate (10); t.block(); juce::Thread::sleep (20); t.knob (99); },
          [] (SoundOrder&) { return 99; } },
        { "the editor's knob, then the DAW's automation on the same parameter",
          [] (SoundOrder& t) { t.delay (250); t.knob (99); t.automate (10); t.block(); },
          [] (SoundOrder&) { return 10; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from program 10 on a quiet cable with the received list cleared.
        ASSERT_TRUE (startAfresh());

        c.act (*this);

        ASSERT_TRUE (settled());
        EXPECT_EQ (shown(), c.expected (*this)) << "the case shows what it means to";
        EXPECT_EQ (onSynth(), shown());
    }
}

TEST_F (SoundOrder, TheEditorsKnobReachesTheSynthesizerBeforeTheRequestMadeAfterIt)
{
    // Recv right after the knob: the answer holds the knob's value, and the
    // editor, which loads the answer, keeps showing it.
    ASSERT_TRUE (startAfresh());
    block ({ { 0, sysEx (600) } });
    // A value different from the one shown, so the check can only pass if the knob took effect.
    const int value = shown() == 77 ? 78 : 77;
    knob (value);
    // The edit-buffer request leaves after the knob's NRPN, so the answer the editor loads must
    // already carry the knob's value.
    hub().sendDumpRequest (MophoSysEx::kRequestEditBuffer, 0, 0);

    ASSERT_TRUE (settled());
    EXPECT_EQ (shown(), value);
    EXPECT_EQ (onSynth(), value);
}

TEST_F (SoundOrder, TheProgramParameterTakesTheMidiDelayAndKeepsItsPlaceAfterTheNotesBeforeIt)
{
    ASSERT_TRUE (startAfresh());
    // A note-on, four empty 10 ms blocks, then the program parameter and a note-off in one block:
    // the program change must land between the two notes.
    delay (100);
    block ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });
    for (int b = 0; b < 4; ++b)
        block();
    programParameter (20);
    block ({ { 0, juce::MidiMessage::noteOff (1, 60) } });

    ASSERT_TRUE (settled());
    const auto noteOn = indexOf ([] (const juce::MidiMessage& m) { return m.isNoteOn(); });
    const auto programChange = indexOf (isProgramChange);
    const auto noteOff = indexOf ([] (const juce::MidiMessage& m) { return m.isNoteOff(); });
    const auto received = toSynth.getReceived();
    // indexOf gives the size when no note-off arrived, so this guards the order checks below.
    ASSERT_LT (noteOff, received.size());
    EXPECT_LT (noteOn, programChange);
    EXPECT_LT (programChange, noteOff);
}

TEST_F (SoundOrder, TheLaterOfTheModWheelParameterAndTheDawsControllerWinsOnABusyCable)
{
    ASSERT_TRUE (startAfresh());
    block ({ { 0, sysEx (1200) } });
    // The mod wheel parameter comes first, behind a 1200-byte SysEx, and the DAW's controller 1
    // with value 5 two blocks later, so the synthesizer must end on 5.
    processor->setParameter (HostParameter::kModWheel, 90.0f / 127.0f);
    block();
    block ({ { 0, juce::MidiMessage::controllerEvent (1, 1, 5) } });

    ASSERT_TRUE (settled());
    EXPECT_EQ (synth->getControllerValue (1), 5);
}
