#include "core/midi/MidiCntrState.h"
#include "core/storage/SettingsFile.h"
#include "support/ChildTestProcess.h"
#include "support/HubRig.h"
#include "support/ProgramDumps.h"
#include "support/SynthRig.h"

#include <gtest/gtest.h>

// Instances on one synthesizer in two processes, as a DAW that runs each
// plug-in in a process of its own, or two DAWs, have them: one receives a
// bank, the other hears the answers on the same input port.

namespace
{
const char* const kFolderVariable = "BRINDLEMARK_SHARED_SETTINGS";

// Both processes open the synthesizer's ports, known to both by the same
// identifiers, as two hosts on one computer see one interface.
struct SharedSynthPorts
{
    SharedSynthPorts() { writeSimulatorPortFile (getPortSettingsFile()); }

    ScopedMidiDeviceLayer layer;
    VirtualMidiInput& fromSynth = layer->addInput ("Synth Out", "shared-synth-out");
    VirtualMidiOutput& toSynth = layer->addOutput ("Synth In", "shared-synth-in");
};

// The child's part: an instance that receives bank A until told to end it,
// with the request for A:000 on its way, unanswered.
void receiveBankAInThisProcess()
{
    setSettingsFolderOverride (juce::File (std::getenv (kFolderVariable)));
    SharedSynthPorts ports;
    HubRig rig;
    rig.hub.startTransfer (MidiCntrState::kReceiveOneBank, 0);
    ChildTestProcess::tell ("receiving");

    for (auto command = ChildTestProcess::nextCommand(); ! command.empty(); command = ChildTestProcess::nextCommand())
    {
        if (command == "end")
        {
            rig.hub.endTransfer();
            ChildTestProcess::tell ("ended");
        }
    }
}
} // namespace

TEST (ReceiveClaims, AReceiveInAnotherProcessLeavesTheSoundOfAnInstanceHereOnTheSameInput)
{
    if (ChildTestProcess::isChild())
        return receiveBankAInThisProcess();

    enum class Receiver
    {
        none,
        thisProcess,
        otherProcess
    };

    enum class Then
    {
        keepsReceiving,
        endsWithA000OnItsWay,
        isKilled
    };

    struct Case
    {
        const char* what;
        Receiver receiver;
        Then then;
        int program; // the dump that arrives, in bank A
        bool lands;  // in the edit buffer, as a sound sent from the panel
    };

    const Case cases[] = {
        { "another process receives", Receiver::otherProcess, Then::keepsReceiving, 5, false },
        { "its answer on its way after its end", Receiver::otherProcess, Then::endsWithA000OnItsWay, 0, false },
        { "a panel dump after its end", Receiver::otherProcess, Then::endsWithA000OnItsWay, 9, true },
        { "a panel dump after its process died receiving", Receiver::otherProcess, Then::isKilled, 7, true },
        { "no receive anywhere", Receiver::none, Then::keepsReceiving, 6, true },
        { "this process receives", Receiver::thisProcess, Then::keepsReceiving, 5, false },
    };

    SharedSynthPorts ports;
    HubRig here;
    juce::uint8 fill = 0;

    for (const auto& c : cases)
    {
        std::unique_ptr<ChildTestProcess> child;
        std::unique_ptr<HubRig> neighbour;

        if (c.receiver == Receiver::otherProcess)
        {
            child = std::make_unique<ChildTestProcess> (std::vector<std::string> {
                std::string (kFolderVariable) + "=" + getSettingsFolder().getFullPathName().toStdString() });
            ASSERT_TRUE (child->waitForLine ("receiving")) << c.what;

            if (c.then == Then::endsWithA000OnItsWay)
            {
                child->send ("end");
                ASSERT_TRUE (child->waitForLine ("ended")) << c.what;
            }
            else if (c.then == Then::isKilled)
            {
                child->kill();
            }
        }
        else if (c.receiver == Receiver::thisProcess)
        {
            neighbour = std::make_unique<HubRig>();
            neighbour->hub.startTransfer (MidiCntrState::kReceiveOneBank, 0);
        }

        const auto before = here.hub.getEditBufferImage();
        const auto sound = imageFilledWith (++fill);
        const auto dump = buildProgramDump (0, c.program, sound);
        here.receive (juce::MidiMessage (dump.data(), (int) dump.size()));

        EXPECT_EQ (here.hub.getProgramImage (0, c.program), sound) << c.what << ": the slot";
        EXPECT_EQ (here.hub.getEditBufferImage(), c.lands ? sound : before) << c.what << ": the sound being edited";
    }
}
