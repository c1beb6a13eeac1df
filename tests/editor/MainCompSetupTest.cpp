/*
 * Tests the main component's MIDI setup page: choosing ports, the three switches, the latency
 * slider, and what closing the page writes to the port file and the global settings. TwoPairs
 * offers four virtual ports with a SimulatedMopho on the second pair and no port chosen.
 * SetupEditor uses SynthRig's simulated synthesizer with an editor open on the MIDI page. EditorOf
 * does the work of the editor's timer and message loop: drainUntil calls handleAsyncUpdate until a
 * condition holds, and deliverSetupMessages dispatches the page's pending change messages by hand.
 * File checks follow SharedSaver::process().waitUntilIdle().
 */
#include "core/storage/SharedSaver.h"
#include "core/VellixAudioProcessor.h"
#include "core/storage/PortSettingsFile.h"
#include "core/storage/SettingsFile.h"
#include "editor/MainComp.h"
#include "editor/widgets/WidgetHarness.h"
#include "support/SettingsFiles.h"
#include "support/SimulatedMopho.h"
#include "support/SynthRig.h"
#include "support/VirtualMidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace widgetharness;
using PortMenu = MIDI_Setup::PortMenu;

namespace
{
// Parses the global settings file into one string per slot, so tests index it with the kSlot
// constants.
juce::StringArray settingsOnDisk()
{
    return parseSettingsText (readSettingsText (getGlobalSettingsFile()));
}

juce::MemoryBlock portFileOnDisk()
{
    return readFileToBlock (getPortSettingsFile());
}

// The port file a test expects: input and output names, "NONE" in the third field, and a mode that
// tests match to the value they give the ports' sysExBufferSizeMode.
juce::MemoryBlock portFileFor (const char* input, const char* output, const char* mode = "0")
{
    return PortSettingsFile::build ({ input, output, "NONE", mode });
}

// An editor for a processor: opened, drained as its timer would, closed.
struct EditorOf
{
    // Takes the editor's first child as the MainComp. If that child is not one, main stays null.
    explicit EditorOf (VellixAudioProcessor& p) : editor (p.createEditorIfNeeded())
    {
        main = dynamic_cast<MainComp*> (editor->getChildComponent (0));
    }

    // Each poll runs the main component's async update before testing the condition, so replies
    // from the synthesizer reach the page without a running timer.
    bool drainUntil (const std::function<bool()>& condition)
    {
        return waitUntil ([&] {
            main->handleAsyncUpdate();
            return condition();
        });
    }

    MIDI_Setup& setup() { return *main->getMidiSetup(); }
    juce::String setupStatus() { return setup().getStatusLabel().getLabelText(); }

    // What the message thread does with the page's change messages.
    void deliverSetupMessages()
    {
        // Dispatches the three switches, then the latency slider and its panel, then the page
        // itself. Changes that were reported but not yet delivered take effect only here.
        for (auto& box : { &setup().getSwitch (MIDI_Setup::clockSwitch), &setup().getSwitch (MIDI_Setup::synthToHostSwitch),
                           &setup().getSwitch (MIDI_Setup::hostToSynthSwitch) })
            box->dispatchPendingMessages();
        setup().getLatencyPanel().getSlider().dispatchPendingMessages();
        setup().getLatencyPanel().dispatchPendingMessages();
        setup().dispatchPendingMessages();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    MainComp* main = nullptr;
};

// A desk with two ports each way; the synthesizer is on the second pair, and
// no port is chosen yet.
struct TwoPairs : testing::Test
{
    // Members are built in declaration order: the layer, then the four ports, then the synthesizer
    // on them, and only then the processor. So the processor starts with every port already
    // present.
    ScopedMidiDeviceLayer layer;
    VirtualMidiInput& deskIn = layer->addInput ("Desk Keys", "in-1");
    VirtualMidiInput& fromSynth = layer->addInput ("Mopho Out", "in-2");
    VirtualMidiOutput& deskOut = layer->addOutput ("Desk Lights", "out-1");
    VirtualMidiOutput& toSynth = layer->addOutput ("Mopho In", "out-2");
    SimulatedMopho synth { toSynth, fromSynth };
    std::unique_ptr<VellixAudioProcessor> processor = std::make_unique<VellixAudioProcessor>();
};

// The simulated synthesizer on the ports from the port file, an editor open.
struct SetupEditor : testing::Test, SynthRig
{
    // Opens the MIDI page and discards the hub events posted so far, so each test sees only its
    // own.
    SetupEditor()
    {
        view.main->kwsButtonClicked (AppBar::kMidi);
        hub().takeEvents();
    }

    EditorOf view { *processor };
};
} // namespace

TEST_F (TwoPairs, ChoosingThePortsInThePageConnectsAndIsRememberedForTheNextStart)
{
    {
        EditorOf view (*processor);
        view.main->kwsButtonClicked (AppBar::kMidi);
        ASSERT_NE (view.main->getMidiSetup(), nullptr);
        EXPECT_EQ (view.setup().getInputNames(), juce::StringArray ({ "NONE", "Desk Keys", "Mopho Out" }));
        EXPECT_FALSE (view.setup().inputOpen);

        // Menu item 3 is the third name, "Mopho Out", and the matching output is chosen the same
        // way. chosenOutput then reads 2, that name's index in the list.
        view.setup().handlePortMenu (PortMenu::input, 3);
        view.setup().handlePortMenu (PortMenu::output, 3);
        view.deliverSetupMessages();

        EXPECT_TRUE (fromSynth.isOpen());
        EXPECT_TRUE (toSynth.isOpen());
        EXPECT_FALSE (deskIn.isOpen());
        EXPECT_TRUE (view.setup().inputOpen);
        EXPECT_TRUE (view.setup().outputOpen);
        EXPECT_EQ (view.setup().chosenOutput, 2);
        EXPECT_TRUE (view.drainUntil ([&] { return view.setupStatus() == MainComp::kOnLineText; }))
            << "the global dump came back over the new ports";
        EXPECT_GE (synth.getRequestCount (SimulatedMopho::Request::globalParameters), 1);

        // OK closes the page. The port file written afterwards must name the synthesizer's pair.
        view.setup().kwsButtonChanged (&view.setup().getOkButton());
        view.deliverSetupMessages();
        EXPECT_EQ (view.main->getMidiSetup(), nullptr);
        SharedSaver::process().waitUntilIdle();
        EXPECT_EQ (portFileOnDisk(), portFileFor ("Mopho Out", "Mopho In"));
    }

    {
        // A second editor on the same processor must reach the on-line status without choosing
        // ports again.
        EditorOf next (*processor);
        EXPECT_TRUE (next.drainUntil ([&] { return next.main->getAppBar().getStatusLabel().getLabelText() == MainComp::kOnLineText; }));
    }

    // A new processor must reopen the ports from the port file. The two opens of the synthesizer's
    // input are the page's choice and this restart.
    processor.reset();
    processor = std::make_unique<VellixAudioProcessor>();
    EXPECT_TRUE (fromSynth.isOpen());
    EXPECT_TRUE (toSynth.isOpen());
    EXPECT_EQ (toSynth.getTimesOpened(), 2);

    EditorOf afterRestart (*processor);
    EXPECT_TRUE (afterRestart.drainUntil ([&] {
        return afterRestart.main->getAppBar().getStatusLabel().getLabelText() == MainComp::kOnLineText;
    }));
}

TEST_F (SetupEditor, TheLatencySliderDelaysTheNextParameterChange)
{
    // How long the host's next change takes to reach the synthesizer, in milliseconds.
    int value = 10;
    // Each call raises the value, so the wait can tell this change from the last one. It returns
    // -1 on a timeout, and otherwise the time from sending to the last received message's
    // timestamp.
    const auto nextChangeTakes = [&] {
        toSynth.clearReceived();
        ++value;
        const auto sent = juce::Time::getMillisecondCounterHiRes();
        hub().setProgramParameter (20, value);
        if (! waitUntil ([&] { return synth->getEditBuffer()[20] == value; }))
            return -1.0;
        return toSynth.getReceived().back().getTimeStamp() - sent;
    };

    // Before the slider moves no delay is in force, and the change arrives.
    EXPECT_EQ (hub().getMidiDelayInForce(), 0);
    EXPECT_GE (nextChangeTakes(), 0.0);

    auto& latency = view.setup().getLatencyPanel();
    EXPECT_EQ (latency.getSampleRateLabel().getLabelText(), "44100 Hz");
    // 300 ms must reach the first delay, its settings slot and the delay in force. The next change
    // must then take at least 295 ms, which leaves 5 ms of slack in timing.
    latency.getSlider().setValueAndNotify (300);
    view.deliverSetupMessages();

    EXPECT_EQ (hub().getMidiDelay (0), 300);
    EXPECT_EQ (hub().getSettings()[kSlotDelayFirst], "300");
    EXPECT_EQ (hub().getMidiDelayInForce(), 300);
    EXPECT_GE (nextChangeTakes(), 295.0);
}

TEST_F (SetupEditor, TheLatencySliderMovesWhileTheHostPlaysThrough)
{
    // The host plays a note in every block on its audio thread while the
    // slider is dragged down to nothing on the message thread.
    view.main->handleMidiSetupEvent (kSetupHostToSynthThru, 1);
    processor->prepareToPlay (44100.0, 256);

    std::atomic<bool> dragging { true };
    std::atomic<int> notesPlayed { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (1, 256);
        while (dragging)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 128);
            processor->processBlock (buffer, midi);
            ++notesPlayed;
            juce::Thread::sleep (1);
        }
    });

    auto& slider = view.setup().getLatencyPanel().getSlider();
    // Drags from 100 ms down to 0 in 2 ms steps, 51 values, with the notes still flowing. At the
    // end no delay may be in force, and every note played must arrive.
    for (int ms = 100; ms >= 0; ms -= 2)
    {
        slider.setValueAndNotify (ms);
        view.deliverSetupMessages();
        juce::Thread::sleep (1);
    }
    dragging = false;
    audio.join();

    EXPECT_EQ (hub().getMidiDelayInForce(), 0);
    const auto notesReceived = [&] {
        const auto received = toSynth.getReceived();
        return (int) std::count_if (received.begin(), received.end(), [] (const auto& m) { return m.isNoteOn(); });
    };
    EXPECT_TRUE (waitUntil ([&] { return notesReceived() == notesPlayed; })) << notesReceived() << " of " << notesPlayed;
}

TEST_F (SetupEditor, TwoReportsBeforeTheMessageThreadRunsBothTakeEffect)
{
    auto& setup = view.setup();
    // Both switches are pressed before any message is delivered. A single delivery must then apply
    // both, and both slots must be saved as "1".
    press (setup.getSwitch (MIDI_Setup::clockSwitch), 5, 5);
    press (setup.getSwitch (MIDI_Setup::synthToHostSwitch), 5, 5);

    view.deliverSetupMessages();

    EXPECT_TRUE (hub().isClockOn());
    EXPECT_TRUE (hub().isSynthToHostThruOn());
    SharedSaver::process().waitUntilIdle();
    const auto saved = settingsOnDisk();
    EXPECT_EQ (saved[kSlotClock], "1");
    EXPECT_EQ (saved[kSlotSynthToHostThru], "1");
}

TEST_F (SetupEditor, SwitchReportsSetTheHubAndTheSavedSettings)
{
    struct Case
    {
        int code;
        SettingsSlot slot;
        std::function<bool()> flag;
    };
    const Case cases[] = {
        { kSetupHostToSynthThru, kSlotHostToSynthThru, [&] { return hub().isHostToSynthThruOn(); } },
        { kSetupClock, kSlotClock, [&] { return hub().isClockOn(); } },
        { kSetupSynthToHostThru, kSlotSynthToHostThru, [&] { return hub().isSynthToHostThruOn(); } },
    };

    for (const auto& c : cases)
    {
        // Each switch is turned on and then off. Every report must set the hub's flag, save its
        // slot, and post kUiSynthOffLine, which shows the global parameters were asked for again.
        for (const int value : { 1, 0 })
        {
            view.main->handleMidiSetupEvent (c.code, value);

            EXPECT_EQ (c.flag(), value == 1) << c.code;
            SharedSaver::process().waitUntilIdle();
            EXPECT_EQ (settingsOnDisk()[c.slot], juce::String (value)) << c.code;
            const auto events = hub().takeEvents();
            EXPECT_TRUE (events.contains (UiEventCode::make (kUiSynthOffLine, 0, 0, 0))) << "the globals were asked for";
        }
    }
}

TEST_F (SetupEditor, ChoosingNoOutputClosesIt)
{
    ASSERT_TRUE (view.setup().outputOpen);

    // Port 0 is NONE, so the output is closed and nothing is chosen.
    view.main->handleMidiSetupEvent (kSetupOutputPort, 0);

    EXPECT_FALSE (toSynth.isOpen());
    EXPECT_FALSE (view.setup().outputOpen);
    EXPECT_EQ (view.setup().chosenOutput, 0);
}

TEST_F (SetupEditor, TheMidiButtonClosesThePageAndWritesThePortFile)
{
    // The ports' mode is changed without opening the page, so the expected "1" in the port file
    // can come only from the page closing. The global settings text must stay exactly as it was.
    hub().getPorts().sysExBufferSizeMode = 1;
    const auto settingsBefore = readSettingsText (getGlobalSettingsFile());

    view.main->kwsButtonClicked (AppBar::kMidi);

    EXPECT_EQ (view.main->getMidiSetup(), nullptr);
    SharedSaver::process().waitUntilIdle();
    EXPECT_EQ (portFileOnDisk(), portFileFor ("Synth Out", "Synth In", "1"));
    EXPECT_EQ (readSettingsText (getGlobalSettingsFile()), settingsBefore);
}

TEST_F (SetupEditor, OkClosesThePageButKeepsThePortFileOverTheWritePage)
{
    struct Case
    {
        bool writePageShown;
        const char* modeOnDisk;
    };
    // Without the write page, OK writes the port file with mode "1". Over the write page, the file
    // keeps the "0" written before. In both cases the deleted global settings file is written
    // again.
    const Case cases[] = { { false, "1" }, { true, "0" } };

    for (const auto& c : cases)
    {
        const auto start = portFileFor ("Synth Out", "Synth In");
        writeSettingsFile (getPortSettingsFile(), start.getData(), start.getSize());
        if (view.main->getMidiSetup() == nullptr)
            view.main->kwsButtonClicked (AppBar::kMidi);
        hub().getPorts().sysExBufferSizeMode = 1;
        view.main->setWritePageShown (c.writePageShown);
        getGlobalSettingsFile().deleteFile();

        view.setup().kwsButtonChanged (&view.setup().getOkButton());
        view.deliverSetupMessages();

        EXPECT_EQ (view.main->getMidiSetup(), nullptr) << "gone either way";
        SharedSaver::process().waitUntilIdle();
        EXPECT_TRUE (getGlobalSettingsFile().existsAsFile());
        EXPECT_EQ (portFileOnDisk(), portFileFor ("Synth Out", "Synth In", c.modeOnDisk));

        // Both values are reset, so the next case starts from the same state.
        view.main->setWritePageShown (false);
        hub().getPorts().sysExBufferSizeMode = 0;
    }
}

TEST_F (SetupEditor, OverTheWritePageTheMidiButtonDoesNothing)
{
    // The first press closes the page the fixture opened. With the write page shown, a second
    // press must not open it again.
    view.main->kwsButtonClicked (AppBar::kMidi);
    ASSERT_EQ (view.main->getMidiSetup(), nullptr);
    view.main->setWritePageShown (true);

    view.main->kwsButtonClicked (AppBar::kMidi);

    EXPECT_EQ (view.main->getMidiSetup(), nullptr);
}

TEST_F (SetupEditor, ClosingTheEditorWithThePageOpenWritesNoPortFile)
{
    const auto before = portFileOnDisk();
    hub().getPorts().sysExBufferSizeMode = 1;

    // Destroying the editor while the page is open must leave the port file byte for byte as it
    // was, even though the mode has changed.
    view.editor.reset();

    EXPECT_EQ (portFileOnDisk(), before);
}

TEST_F (SetupEditor, ThePageOpensOnTheHubsStateAndFollowsTheSynthesizer)
{
    // The page is closed and the hub and component size are changed, so the page reopened below
    // must build its switches, ports, sample rate label and slider from the hub's current state.
    view.main->kwsButtonClicked (AppBar::kMidi);
    hub().setClockOn (true);
    hub().setSynthToHostThru (true);
    hub().setHostToSynthThru (false);
    hub().updateSampleRate (96000);
    juce::Array<int> delays { 0, 0, 0, 1500, 0, 0, 0 };
    hub().setMidiDelays (0, delays);
    view.main->setSize (975, 595);

    view.main->kwsButtonClicked (AppBar::kMidi);
    auto& setup = view.setup();

    EXPECT_EQ (setup.getBounds(), juce::Rectangle<int> (0, 23, 975, 595));
    EXPECT_EQ (setup.chosenInput, 1);
    EXPECT_EQ (setup.chosenOutput, 1);
    EXPECT_TRUE (setup.getSwitch (MIDI_Setup::clockSwitch).isChecked());
    EXPECT_TRUE (setup.getSwitch (MIDI_Setup::synthToHostSwitch).isChecked());
    EXPECT_FALSE (setup.getSwitch (MIDI_Setup::hostToSynthSwitch).isChecked());
    EXPECT_EQ (setup.getLatencyPanel().getSampleRateLabel().getLabelText(), "96000 Hz");
    EXPECT_EQ (setup.getLatencyPanel().getSlider().getValue(), 1000);

    EXPECT_TRUE (view.drainUntil ([&] { return view.setupStatus() == MainComp::kOnLineText; }));
    // A synthesizer off-line event switches the page's status back from on-line at once.
    view.main->handleUiEvent (UiEventCode::make (kUiSynthOffLine, 0, 0, 0));
    EXPECT_EQ (view.setupStatus(), MainComp::kOffLineText);
}
