#include "alsa/UsbMidiInterface.h"
#include "core/VellixAudioProcessorEditor.h"
#include "core/midi/AlsaMidiDeviceLayer.h"
#include "core/midi/MophoSysEx.h"
#include "editor/MainComp.h"
#include "support/MessageLoop.h"
#include "support/ProgramDumps.h"
#include "support/SynthRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

// Sessions as a studio meets them, on the plug-in's real device layer and the
// sequencer stand-in: several instances and interfaces in one process,
// interfaces that leave and come back, also at the worst instant, or that are
// switched on only after the project opened, no sequencer at all, and
// projects closed, and opened again, while a device still has bytes to play.
namespace
{
using Bytes = std::vector<juce::uint8>;

// One plug-in instance, opened on the port its port file names for both ways.
struct Instance
{
    explicit Instance (const std::string& port)
    {
        writePortFile (getPortSettingsFile(), port, port);
        processor = std::make_unique<VellixAudioProcessor>();
    }

    MidiCntrState& hub() { return processor->getHub(); }

    // The message loop runs meanwhile, as a host's does.
    bool waitForEvent (int type, int timeoutMs)
    {
        return waitUntil ([&] {
            deliverPendingMessages();
            for (auto code : hub().takeEvents())
                events.push_back (code);
            return std::any_of (events.begin(), events.end(), [type] (auto code) { return UiEventCode::type (code) == type; });
        }, timeoutMs);
    }

    int lastValueOf (int type) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (UiEventCode::type (*it) == type)
                return UiEventCode::value (*it);
        return -1;
    }

    // What closing the instance cost the calling thread.
    double closeMs()
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor.reset();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    std::unique_ptr<VellixAudioProcessor> processor;
    std::vector<juce::int64> events;
};

int subscriptionsTo (const UsbMidiInterface& device)
{
    return (int) AlsaSequencerStandIn::connectionsOf (device.clientNumber(), UsbMidiInterface::kPort).size();
}

bool holdsEditBuffer (Instance& instance, UsbMidiInterface& device)
{
    return waitUntil ([&] { return instance.hub().getEditBufferImage() == device.synth().getEditBuffer(); }, 5000);
}

// The interface leaves while the session is in the state given, then comes
// back as a new client. Returns what the lost transfer said: the last program
// moved as bank x 128 + program + 1 (0: none), or -1 when none was lost.
int unplugAndBack (UsbMidiInterface& device, Instance& instance, const std::function<void()>& beforeUnplug)
{
    instance.hub().requestGlobals(); // as the editor does when it opens
    EXPECT_TRUE (instance.waitForEvent (kUiSynthOnLine, 5000)) << "on-line at the start";
    beforeUnplug();
    instance.events.clear();

    device.unplug();
    EXPECT_TRUE (instance.waitForEvent (kUiPortMissing, 5000)) << "said missing";
    EXPECT_TRUE (instance.waitForEvent (kUiSynthOffLine, 0)) << "OFF-LINE";
    EXPECT_FALSE (instance.hub().isSynthesizerFound());
    EXPECT_EQ (instance.hub().getMissingPorts(), UsbMidiInterface::kPortName);
    EXPECT_FALSE (instance.hub().sendProgramDump (0, 1, device.synth().getProgram (0, 1))) << "a dump counted as sent while the port is gone";
    const int lost = instance.lastValueOf (kUiTransferLost);

    const auto globalRequests = device.synth().getRequestCount (SimulatedMopho::Request::globalParameters);
    instance.events.clear();
    device.plugIn (UsbMidiInterface::kClient + 8);
    EXPECT_TRUE (instance.waitForEvent (kUiPortBack, 5000)) << "reopened by itself";
    EXPECT_EQ (subscriptionsTo (device), 2) << "read and write subscriptions to the device back";
    EXPECT_TRUE (instance.waitForEvent (kUiSynthOnLine, 5000)) << "ON-LINE once the synthesizer answers";
    EXPECT_EQ (device.synth().getRequestCount (SimulatedMopho::Request::globalParameters), globalRequests + 1);

    device.synth().panelSendsEditBufferDump();
    EXPECT_TRUE (holdsEditBuffer (instance, device)) << "a dump after the return";
    return lost;
}

// Ports of near names, listed before the interface's: none is opened, none hears a thing.
struct Decoys
{
    Decoys()
    {
        const char* names[] = { "USB MIDI Interface MIDI 10", "USB MIDI Interface MIDI", "USB MIDI Interface MIDI 1 " };
        for (int port = 0; port < 3; ++port)
            client.addPort (port, names[port], SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE, [this] (const snd_seq_event_t&) { ++heard; });
    }

    int subscriptions() const
    {
        int count = 0;
        for (int port = 0; port < 3; ++port)
            count += (int) AlsaSequencerStandIn::connectionsOf (kClient, port).size();
        return count;
    }

    static constexpr int kClient = 16;
    AlsaSequencerStandIn::KernelClient client { kClient, "USB MIDI Interface Decoy" };
    std::atomic<int> heard { 0 };
};

struct Session
{
    Decoys decoys;
    UsbMidiInterface device;
    std::vector<std::unique_ptr<Instance>> instances;

    Instance& add (const std::string& port = UsbMidiInterface::kPortName)
    {
        instances.push_back (std::make_unique<Instance> (port));
        return *instances.back();
    }

    ~Session()
    {
        device.setStalled (false);
        instances.clear();
    }
};

struct Case
{
    const char* name;
    std::function<void (Session&)> run;
};

// Closing with the device's buffer full: the host's SysEx and a note still
// sounding are on their way, the device plays or has stalled. Timed: the
// close must not wait on the device.
void closeWithAFullBuffer (Session& session, bool stalled, bool timed = true)
{
    auto& instance = session.add();
    auto& hub = instance.hub();
    const auto sysex = sysExOfSize (MidiSendQueue::kLongestMessage);
    hub.sendNoteOn (1, 60, 100);
    hub.getPorts().sendSysEx (sysex.data(), (int) sysex.size());
    ASSERT_TRUE (session.device.waitForBytes (3 + sysex.size(), 5000));
    session.device.setStalled (stalled);

    const auto buffered = session.device.bytesBuffered();
    const auto ms = instance.closeMs();
    if (timed)
        EXPECT_LT (ms, 500.0) << "the DAW's thread waited, with " << buffered << " bytes in the device's buffer";

    const auto bytes = session.device.bytesReceived();
    EXPECT_EQ (Bytes (bytes.end() - 3, bytes.end()), (Bytes { 0x80, 60, 0 })) << "the note-off left before the port closed";
}

// What the user sees of the synthesizer on one instance: its events, or the
// bar of its open editor, which takes them instead.
struct Watch
{
    Instance& instance;
    MainComp* editor = nullptr;

    bool offLineSayingMissing()
    {
        if (editor == nullptr)
            return instance.waitForEvent (kUiPortMissing, 5000) && ! instance.hub().isSynthesizerFound()
                && instance.hub().getMissingPorts() == UsbMidiInterface::kPortName;
        return barShows (juce::String ("MIDI port missing: ") + UsbMidiInterface::kPortName, MainComp::kOffLineText);
    }

    bool onLine()
    {
        if (editor == nullptr)
            return instance.waitForEvent (kUiPortBack, 5000) && instance.waitForEvent (kUiSynthOnLine, 5000);
        return barShows ({}, MainComp::kOnLineText);
    }

    bool barShows (const juce::String& notice, const juce::String& status)
    {
        return waitUntil ([&] {
            deliverPendingMessages();
            editor->handleAsyncUpdate();
            return editor->getAppBar().getNotice() == notice && editor->getAppBar().getStatusLabel().getLabelText() == status;
        });
    }
};

// The interface is switched on only after the DAW opened the project: every
// instance watches for it from the start, as for one that left, and opens it
// by itself when it comes.
void pluggedInAfterTheStart (Session& s, int instances, bool withEditor)
{
    s.device.unplug();
    for (int i = 0; i < instances; ++i)
        s.add();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<Watch> watches;
    for (auto& instance : s.instances)
        watches.push_back ({ *instance });
    MainComp* main = nullptr;
    if (withEditor)
    {
        editor.reset (s.instances.front()->processor->createEditorIfNeeded());
        main = watches.front().editor = dynamic_cast<MainComp*> (editor->getChildComponent (0));
        main->showMidiSetup (true);
    }
    const auto lampsLit = [&] { return main->getMidiSetup()->inputOpen && main->getMidiSetup()->outputOpen; };

    for (auto& watch : watches)
        EXPECT_TRUE (watch.offLineSayingMissing()) << "OFF-LINE, the port said missing";
    if (main != nullptr)
        EXPECT_FALSE (main->getMidiSetup()->inputOpen || main->getMidiSetup()->outputOpen) << "the setup page's lamps lit";

    const auto asked = s.device.synth().getRequestCount (SimulatedMopho::Request::globalParameters);
    s.device.plugIn (UsbMidiInterface::kClient + 8);
    for (auto& watch : watches)
        EXPECT_TRUE (watch.onLine()) << "opened by itself, ON-LINE once the synthesizer answers";
    if (main != nullptr)
        EXPECT_TRUE (lampsLit()) << "the setup page's lamps follow the ports";
    EXPECT_EQ (subscriptionsTo (s.device), 2) << "one port and one subscription each way";
    EXPECT_EQ (s.device.synth().getRequestCount (SimulatedMopho::Request::globalParameters), asked + instances) << "the globals asked";

    s.device.synth().panelSendsEditBufferDump();
    for (auto& instance : s.instances)
        EXPECT_TRUE (holdsEditBuffer (*instance, s.device)) << "a dump once plugged in";
}

// The project is closed while the interface still plays what the plug-in
// sent, and opened again once the device is being drained: neither waits on
// the device; the new instance's output opens by itself once the drain is
// over, and the synthesizer is asked.
void reopenedWhileTheDeviceDrains (Session& s, bool stalled)
{
    closeWithAFullBuffer (s, stalled, false); // its time is held in the cases of the close alone
    ASSERT_TRUE (waitUntil ([&] { return subscriptionsTo (s.device) == 0; })) << "the device's drain never began";
    ASSERT_GT (s.device.bytesBuffered(), 0) << "nothing left to drain";

    const auto toDrain = s.device.bytesBuffered();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto& reopened = s.add();
    const auto ms = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_LT (ms, 500.0) << "the DAW's thread waited to make the instance, with " << toDrain << " bytes to drain";
    EXPECT_EQ (reopened.hub().getOpeningPorts(), juce::String (UsbMidiInterface::kPortName)) << "shown as opening";
    reopened.hub().requestGlobals(); // as the editor does when it opens

    s.device.setStalled (false);
    EXPECT_TRUE (reopened.waitForEvent (kUiPortBack, 15000)) << "opened once the drain was over";
    EXPECT_TRUE (reopened.waitForEvent (kUiSynthOnLine, 5000));
    EXPECT_EQ (subscriptionsTo (s.device), 2);
    reopened.hub().sendNrpn (15, 33);
    EXPECT_TRUE (waitUntil ([&] { return s.device.synth().getEditBuffer()[20] == 33; })) << "a change reaches the synthesizer";
}

// The interface goes again right after the plug-in's subscription that
// reopens one side of it, and then comes back: the plug-in sees it go and
// opens both sides again.
void leavesRightAfterTheReopeningSubscription (Session& s, UsbMidiInterface::Side side)
{
    auto& instance = s.add();
    instance.hub().requestGlobals();
    ASSERT_TRUE (instance.waitForEvent (kUiSynthOnLine, 5000));
    s.device.unplug();
    ASSERT_TRUE (instance.waitForEvent (kUiPortMissing, 5000));

    s.device.unplugAfterNextSubscription (side);
    s.device.plugIn (UsbMidiInterface::kClient + 8);
    ASSERT_TRUE (waitUntil ([&] {
        deliverPendingMessages();
        return ! s.device.isPlugged();
    })) << "never reopened";
    deliverPendingMessages(); // what the layer said of the going
    instance.hub().takeEvents();
    instance.events.clear();
    const auto asked = s.device.synth().getRequestCount (SimulatedMopho::Request::globalParameters);
    s.device.plugIn (UsbMidiInterface::kClient + 9);
    EXPECT_TRUE (instance.waitForEvent (kUiPortBack, 5000)) << "reopened by itself";
    EXPECT_TRUE (instance.waitForEvent (kUiSynthOnLine, 5000)) << "the synthesizer asked, and its answer heard";
    EXPECT_EQ (s.device.synth().getRequestCount (SimulatedMopho::Request::globalParameters), asked + 1);
    EXPECT_EQ (subscriptionsTo (s.device), 2);

    s.device.synth().panelSendsNrpn (15, 77); // filter frequency, turned on the synthesizer
    EXPECT_TRUE (waitUntil ([&] {
        deliverPendingMessages(); // the processor takes the value in there
        return instance.hub().getEditBufferImage()[20] == 77;
    })) << "the synthesizer's knob reaches the instance";
    instance.hub().sendNrpn (15, 33);
    EXPECT_TRUE (waitUntil ([&] { return s.device.synth().getEditBuffer()[20] == 33; })) << "a change reaches the synthesizer";
}

// Twenty unplugs and returns in a row during a receive, an instance deleted
// or made (so starting without the interface) in each while the interface is
// away, and a knob turned meanwhile: each return reopens it, nothing turned
// while it was away reaches it, and at the end both instances hear it and
// are heard, through one port and one subscription each way.
void twentyUnplugsWhileInstancesComeAndGo (Session& s)
{
    auto& first = s.add();
    s.add();
    first.hub().requestGlobals();
    ASSERT_TRUE (first.waitForEvent (kUiSynthOnLine, 5000));
    first.hub().startTransfer (MidiCntrState::kReceiveOneBank, 1);
    const auto filter = s.device.synth().getEditBuffer()[20];

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        first.events.clear();
        s.device.unplug();
        ASSERT_TRUE (first.waitForEvent (kUiPortMissing, 5000)) << "cycle " << cycle;
        first.hub().sendNrpn (15, (filter + 1 + cycle) % 128);
        if (cycle % 2 == 0)
            s.instances.pop_back();
        else
            s.add();
        s.device.plugIn (UsbMidiInterface::kClient + 8);
        ASSERT_TRUE (first.waitForEvent (kUiPortBack, 5000)) << "cycle " << cycle;
    }

    EXPECT_EQ (subscriptionsTo (s.device), 2);
    EXPECT_EQ (s.device.synth().getEditBuffer()[20], filter) << "a value turned while the interface was away reached it";
    for (auto& instance : s.instances)
    {
        instance->hub().requestGlobals();
        EXPECT_TRUE (instance->waitForEvent (kUiSynthOnLine, 5000));
    }
    s.device.synth().panelSendsEditBufferDump();
    for (auto& instance : s.instances)
        EXPECT_TRUE (holdsEditBuffer (*instance, s.device));
}

// The layer's input thread held as it takes the interface's exit of the type
// given, as a busy machine may hold it while the sequencer goes on: what came
// before is read, the rest waits.
class LateReader
{
public:
    LateReader (int type, int client)
    {
        AlsaSequencerStandIn::afterReads ([this, type, client] (int, const snd_seq_event_t& event) {
            if (event.type != type || event.data.addr.client != client)
                return false;

            std::unique_lock<std::mutex> guard (mutex);
            held = true;
            changed.notify_all();
            changed.wait (guard, [this] { return released; });
            return true;
        });
    }

    ~LateReader()
    {
        release();
        AlsaSequencerStandIn::afterReads (nullptr);
    }

    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> guard (mutex);
        return changed.wait_for (guard, std::chrono::seconds (5), [this] { return held; });
    }

    // It reads on; true once it has read everything.
    bool release()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            released = true;
        }
        changed.notify_all();
        return AlsaSequencerStandIn::waitUntilClientsRead (5000);
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
};

// An instance on the interface, the synthesizer answering it.
Instance& addOnLine (Session& s)
{
    auto& instance = s.add();
    instance.hub().requestGlobals();
    EXPECT_TRUE (instance.waitForEvent (kUiSynthOnLine, 5000)) << "on-line at the start";
    return instance;
}

// A change of the filter's frequency that the synthesizer does not hold yet.
int changeTheFilter (Instance& instance, UsbMidiInterface& device)
{
    const int value = (device.synth().getEditBuffer()[20] + 1) % 128;
    instance.hub().sendNrpn (15, value);
    return value;
}

// Tight: a change takes a few milliseconds of cable.
bool reachesTheSynthesizer (int value, UsbMidiInterface& device)
{
    return waitUntil ([&] {
        deliverPendingMessages();
        return device.synth().getEditBuffer()[20] == value;
    }, 2000);
}

// The interface comes back at its address, as a USB interface plugged back
// takes its card's client number again, and the plug-in reopens it before its
// layer has read the client's exit of the one before it there. Twenty times:
// that exit, read late, closes nothing, the globals are asked once, and the
// first change made once the port is open again reaches the synthesizer.
void backAtItsAddressBeforeItsGoingIsRead (Session& s)
{
    auto& instance = addOnLine (s);
    const int client = s.device.clientNumber();

    for (int round = 0; round < 20; ++round)
    {
        const auto asked = s.device.synth().getRequestCount (SimulatedMopho::Request::globalParameters);
        instance.events.clear();
        {
            LateReader late (SND_SEQ_EVENT_CLIENT_EXIT, client);
            s.device.unplug();
            ASSERT_TRUE (late.waitUntilHeld()) << "round " << round;
            s.device.plugIn (client);
            ASSERT_TRUE (instance.waitForEvent (kUiPortBack, 5000)) << "round " << round << ": reopened on the port's exit";
            instance.events.clear();
            ASSERT_TRUE (late.release());
        }

        const int value = changeTheFilter (instance, s.device);
        EXPECT_TRUE (reachesTheSynthesizer (value, s.device)) << "round " << round << ": the first change once open again";
        EXPECT_FALSE (instance.waitForEvent (kUiSynthOffLine, 0)) << "round " << round << ": the late exit closed the ports";
        EXPECT_TRUE (instance.waitForEvent (kUiSynthOnLine, 5000)) << "round " << round;
        EXPECT_EQ (s.device.synth().getRequestCount (SimulatedMopho::Request::globalParameters), asked + 1) << "round " << round;
        EXPECT_EQ (subscriptionsTo (s.device), 2);
    }
}

// Another instance opens the interface, back at its address, before the
// layer has read that the one before it there left: it gets subscriptions
// of its own to the interface there now, not those that left with the
// first's, and its first change reaches the synthesizer. The first reopens
// once the going is read, and its first change reaches it too. Twenty times.
void openedByAnotherBeforeItsGoingIsRead (Session& s)
{
    auto& first = addOnLine (s);
    const int client = s.device.clientNumber();

    for (int round = 0; round < 20; ++round)
    {
        first.events.clear();
        {
            LateReader late (SND_SEQ_EVENT_PORT_EXIT, client);
            s.device.unplug();
            ASSERT_TRUE (late.waitUntilHeld()) << "round " << round;
            s.device.plugIn (client);

            auto& second = s.add();
            EXPECT_TRUE (second.hub().getPorts().inputOpen && second.hub().getPorts().outputOpen) << "round " << round;
            const int value = changeTheFilter (second, s.device);
            EXPECT_TRUE (reachesTheSynthesizer (value, s.device)) << "round " << round << ": the second's first change";
            ASSERT_TRUE (late.release());
        }

        EXPECT_TRUE (first.waitForEvent (kUiPortBack, 5000)) << "round " << round << ": the first reopened";
        const int value = changeTheFilter (first, s.device);
        EXPECT_TRUE (reachesTheSynthesizer (value, s.device)) << "round " << round << ": the first's first change";
        EXPECT_EQ (subscriptionsTo (s.device), 2) << "round " << round << ": one port each way for both";
        s.instances.pop_back();
    }
}

const Case cases[] = {
    { "TwoInstancesOnOneSynthesizer",
      [] (Session& s) {
          auto& first = s.add();
          auto& second = s.add();
          for (int round = 0; round < 3; ++round)
          {
              s.device.synth().setEditBuffer (s.device.synth().getProgram (1, round));
              s.device.synth().panelSendsEditBufferDump();
              EXPECT_TRUE (holdsEditBuffer (first, s.device)) << "first, round " << round;
              EXPECT_TRUE (holdsEditBuffer (second, s.device)) << "second, round " << round;
          }
          second.hub().sendDumpRequest (MophoSysEx::kRequestProgram, 2, 7);
          EXPECT_TRUE (waitUntil ([&] { return *second.hub().getProgramImage (2, 7) == s.device.synth().getProgram (2, 7); }))
              << "the answer to the second's request";
      } },
    { "TwoSynthesizersDumpingAtOnce",
      [] (Session& s) {
          UsbMidiInterface other ({ UsbMidiInterface::kClient + 4, "USB MIDI Interface 2", "USB MIDI Interface 2 MIDI 1", 7 });
          auto& first = s.add();
          auto& second = s.add ("USB MIDI Interface 2 MIDI 1");
          for (int round = 0; round < 3; ++round)
          {
              s.device.synth().setEditBuffer (s.device.synth().getProgram (0, round));
              other.synth().setEditBuffer (other.synth().getProgram (0, round));
              s.device.synth().panelSendsEditBufferDump();
              other.synth().panelSendsEditBufferDump();
              EXPECT_TRUE (holdsEditBuffer (first, s.device)) << "first, round " << round;
              EXPECT_TRUE (holdsEditBuffer (second, other)) << "second, round " << round;
          }
          s.instances.clear(); // before the other interface goes
      } },
    { "UnplugAtRestThenBack",
      [] (Session& s) {
          auto& instance = s.add();
          EXPECT_EQ (unplugAndBack (s.device, instance, [] {}), -1) << "no transfer to stop";
      } },
    { "UnplugDuringAReceiveThenBack",
      [] (Session& s) {
          auto& instance = s.add();
          const int done = unplugAndBack (s.device, instance, [&] {
              instance.hub().startTransfer (MidiCntrState::kReceiveOneBank, 1);
              EXPECT_TRUE (waitUntil ([&] { return *instance.hub().getProgramImage (1, 3) == s.device.synth().getProgram (1, 3); }));
          }) - 1;
          EXPECT_GE (done, 128 + 3) << "the last program received, B:4 or later";
          EXPECT_LT (done, 128 + 127);
          EXPECT_FALSE (instance.hub().isTransferBusy());
      } },
    { "UnplugDuringATransmitThenBack",
      [] (Session& s) {
          auto& instance = s.add();
          const int done = unplugAndBack (s.device, instance, [&] {
              instance.hub().startTransfer (MidiCntrState::kTransmitOneBank, 0);
              EXPECT_TRUE (waitUntil ([&] { return s.device.synth().getProgram (0, 3) == *instance.hub().getProgramImage (0, 3); }, 10000));
          }) - 1;
          EXPECT_GE (done, 3) << "the last program sent, A:4 or later";
          EXPECT_LT (done, 127);
          EXPECT_FALSE (instance.hub().isTransmitting());
      } },
    { "NoSequencerAtAll",
      [] (Session&) {
          AlsaSequencerStandIn::setSequencerPresent (false);
          writePortFile (getPortSettingsFile(), UsbMidiInterface::kPortName, UsbMidiInterface::kPortName);
          auto layer = std::make_shared<AlsaMidiDeviceLayer>();
          MidiDeviceLayer::setCurrent (layer);
          {
              VellixAudioProcessor processor;
              auto& hub = processor.getHub();
              EXPECT_TRUE (hub.getPorts().getInputNames().isEmpty());
              EXPECT_FALSE (hub.getPorts().outputOpen);
              EXPECT_FALSE (hub.sendProgramDump (0, 1, ProgramImage::Block {})) << "counted as sent";
          }
          MidiDeviceLayer::setCurrent (nullptr);
          AlsaSequencerStandIn::setSequencerPresent (true);
          EXPECT_FALSE (layer->hasSequencer());
      } },
    { "CloseWithAFullBufferDraining", [] (Session& s) { closeWithAFullBuffer (s, false); } },
    { "CloseWithAFullBufferStalled", [] (Session& s) { closeWithAFullBuffer (s, true); } },
    { "PluggedInAfterTheStart", [] (Session& s) { pluggedInAfterTheStart (s, 1, false); } },
    { "PluggedInAfterTheStartTwoInstances", [] (Session& s) { pluggedInAfterTheStart (s, 2, false); } },
    { "PluggedInAfterTheStartEditorOpen", [] (Session& s) { pluggedInAfterTheStart (s, 1, true); } },
    { "ReopenedWhileTheDeviceDrains", [] (Session& s) { reopenedWhileTheDeviceDrains (s, false); } },
    { "ReopenedWhileTheDeviceHasStalled", [] (Session& s) { reopenedWhileTheDeviceDrains (s, true); } },
    { "LeavesRightAfterTheReopeningInput", [] (Session& s) { leavesRightAfterTheReopeningSubscription (s, UsbMidiInterface::Side::reading); } },
    { "LeavesRightAfterTheReopeningOutput", [] (Session& s) { leavesRightAfterTheReopeningSubscription (s, UsbMidiInterface::Side::writing); } },
    { "TwentyUnplugsWhileInstancesComeAndGo", twentyUnplugsWhileInstancesComeAndGo },
    { "BackAtItsAddressBeforeItsGoingIsRead", backAtItsAddressBeforeItsGoingIsRead },
    { "OpenedByAnotherBeforeItsGoingIsRead", openedByAnotherBeforeItsGoingIsRead },
    { "SixteenInstancesOnOneSynthesizer",
      [] (Session& s) {
          for (int i = 0; i < 16; ++i)
              s.add();
          EXPECT_EQ (subscriptionsTo (s.device), 2) << "one client, one port each way";
          s.device.synth().setEditBuffer (s.device.synth().getProgram (2, 5));
          s.device.synth().panelSendsEditBufferDump();
          int whole = 0;
          for (auto& instance : s.instances)
              whole += holdsEditBuffer (*instance, s.device) ? 1 : 0;
          EXPECT_EQ (whole, 16) << "instances that got the dump whole";
      } },
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

struct AlsaSession : testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (AlsaSession, EveryInstanceHearsItsSynthesizerWholeAndNoCloseWaitsOnADevice)
{
    Session session;
    GetParam().run (session);
    EXPECT_EQ (session.decoys.subscriptions(), 0) << "a port of a near name opened";
    EXPECT_EQ (session.decoys.heard.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Sessions, AlsaSession, testing::ValuesIn (cases), [] (const auto& param) { return std::string (param.param.name); });
