/*
 * Opens, feeds and tears down the MIDI setup page that MainComp owns, and carries the page's
 * events back into the hub. showMidiSetup copies port names, selections, lamps, switches and
 * latency settings from the hub into a new page. The page and its latency panel then broadcast
 * changes, and handleMidiSetupChange routes them either to handleMidiSetupEvent or straight to the
 * hub's delay settings. Switch events go through a small table that pairs each event code with its
 * settings slot and hub setter. Each handled event ends by requesting globals and saving the
 * settings.
 */
#include "editor/MainComp.h"

#include "core/storage/SettingsFile.h"

#include <algorithm>

namespace
{
// Repainted after a port change: the fields and lamps.
const juce::Rectangle<int> portArea { 40, 20, 750, 250 };

// One row of the switch table: handleMidiSetupEvent finds the row by code, calls the member setter
// on the hub and stores the same on/off value in the slot.
struct SwitchReport
{
    MidiSetupEventCode code;
    SettingsSlot slot;
    void (MidiCntrState::*apply) (bool) noexcept;
};

constexpr SwitchReport switchReports[] = {
    { kSetupHostToSynthThru, kSlotHostToSynthThru, &MidiCntrState::setHostToSynthThru },
    { kSetupClock, kSlotClock, &MidiCntrState::setClockOn },
    { kSetupSynthToHostThru, kSlotSynthToHostThru, &MidiCntrState::setSynthToHostThru },
};
} // namespace

void MainComp::showMidiSetup (bool show)
{
    // Closing saves the port choice before the page is destroyed.
    if (! show)
    {
        hub.loadOrSavePortSettings (MidiCntrState::kSavePorts);
        removeMidiSetup();
        return;
    }

    // A second request while a page exists keeps the page already shown.
    if (midiSetup != nullptr)
        return;

    midiSetup = std::make_unique<MIDI_Setup> (hub);
    addChildComponent (*midiSetup);
    midiSetup->addChangeListener (this);

    auto& ports = hub.getPorts();
    ports.refreshOutputNames();
    ports.refreshInputNames();
    midiSetup->setPortNames (ports.getInputNames(), ports.getOutputNames());
    // The page counts ports one above the hub's index, so a selectedInput of 0 shows as
    // chosenInput 1.
    midiSetup->chosenInput = ports.selectedInput + 1;
    midiSetup->chosenOutput = ports.selectedOutput + 1;
    midiSetup->inputOpen = ports.inputOpen;
    midiSetup->outputOpen = ports.outputOpen;

    midiSetup->setSwitch (MIDI_Setup::clockSwitch, hub.isClockOn());
    midiSetup->setSwitch (MIDI_Setup::hostToSynthSwitch, hub.isHostToSynthThruOn());
    midiSetup->setSwitch (MIDI_Setup::synthToHostSwitch, hub.isSynthToHostThruOn());

    midiSetup->setAlwaysOnTop (true);
    // Placed below the app bar and kept above the editor's other children.
    midiSetup->setBounds (0, AppBar::kHeight, getWidth(), getHeight());
    midiSetup->setVisible (true);

    juce::Array<int> delays;
    for (int i = 0; i < MidiCntrState::kNumMidiDelays; ++i)
        delays.add (hub.getMidiDelay (i));
    auto& latency = midiSetup->getLatencyPanel();
    latency.setLatencySettings (hub.getDelayMode(), hub.getSampleRateIndex(), delays);
    // Both the page and its latency panel report to this component; handleMidiSetupChange tells
    // them apart by source.
    latency.addChangeListener (this);

    hub.requestGlobals();
}

void MainComp::removeMidiSetup()
{
    midiSetup.reset();
}

bool MainComp::handleMidiSetupChange (juce::ChangeBroadcaster* source)
{
    // Returns false when there is no page or the source is neither the page nor its panel, so the
    // caller can pass the change on.
    if (midiSetup == nullptr)
        return false;

    if (source == midiSetup.get())
    {
        // Taken whole first: OK deletes the page on the way.
        for (const auto& report : midiSetup->takeReports())
            handleMidiSetupEvent (report.code, report.value);
        return true;
    }

    if (source == &midiSetup->getLatencyPanel())
    {
        const auto& latency = midiSetup->getLatencyPanel();
        hub.setMidiDelays (latency.getDelayMode(), latency.getDelayTable());
        return true;
    }

    return false;
}

void MainComp::followPortLamps()
{
    if (midiSetup == nullptr)
        return;

    auto& ports = hub.getPorts();
    midiSetup->inputOpen = ports.inputOpen;
    midiSetup->outputOpen = ports.outputOpen;
    midiSetup->repaint (portArea);
}

void MainComp::handleMidiSetupEvent (int code, int value)
{
    auto& ports = hub.getPorts();

    if (code == kSetupInputPort || code == kSetupOutputPort)
    {
        // The port is selected first, so the lamp copied below shows whether the hub actually
        // opened it.
        const bool input = code == kSetupInputPort;
        if (input)
            hub.selectInputDevice (value);
        else
            hub.selectOutputDevice (value);

        if (midiSetup != nullptr)
        {
            (input ? midiSetup->chosenInput : midiSetup->chosenOutput) = value;
            (input ? midiSetup->inputOpen : midiSetup->outputOpen) = input ? ports.inputOpen.load() : ports.outputOpen.load();
            midiSetup->repaint (portArea);
        }
    }
    else if (code != kSetupOk)
    {
        const auto* found = std::find_if (std::begin (switchReports), std::end (switchReports),
                                          [code] (const SwitchReport& r) { return r.code == code; });
        // A code with no row in the table ends here, before globals are requested or settings
        // saved.
        if (found == std::end (switchReports))
            return;

        (hub.*(found->apply)) (value == 1);
        // The hub setter and the settings slot get the same flag: only a value of exactly 1 means
        // on, and any other value means off.
        setSettingsEntry (found->slot, value == 1);
    }

    // Port events, table switches and OK all reach this point.
    hub.requestGlobals();
    hub.loadOrSaveSettings (MidiCntrState::kSaveSettings);

    if (code == kSetupOk)
    {
        // Over the write page the port file stays as it is, but the page
        // still goes: left behind, the next MIDI would open a second one.
        if (! writePageShown)
            hub.loadOrSavePortSettings (MidiCntrState::kSavePorts);
        removeMidiSetup();
    }
}

void MainComp::setSettingsEntry (int slot, bool on)
{
    auto& settings = hub.getSettings();
    // Pads the list with "0" until the slot exists: with three entries and slot 5, three entries
    // are added before entry 5 is set.
    while (settings.size() <= slot)
        settings.add ("0");
    settings.set (slot, on ? "1" : "0");
}
