/*
 * Keeps the controller's settings list, its MIDI delay table and its choice of input and output
 * ports. Ports are chosen by the names stored in portSettings and reopened by name when a device
 * comes back. Three flags make up the ports state: input missing, output missing and output still
 * opening. Every change to that state is posted to the UI. openPortsFromSettings must run first,
 * because it creates the ports that everything else here uses. An output whose device reports it
 * is still opening is completed later by finishOpeningOutput, which followDevices calls on each
 * pass.
 */
#include "core/midi/MidiCntrState.h"

#include "core/storage/PortSettingsFile.h"
#include "core/storage/SettingsFile.h"
#include "core/storage/SharedStore.h"

// Copies kNumMidiDelays entries into the table. The first six go into consecutive slots and the
// seventh into its own slot. The list is only changed in memory here; writing the file needs
// loadOrSaveSettings with kSaveSettings.
void MidiCntrState::setMidiDelays (int mode, const juce::Array<int>& table)
{
    delayMode = mode;
    for (int i = 0; i < kNumMidiDelays; ++i)
        midiDelayTable[(size_t) i] = table[i];

    settingsList.set (kSlotDelayMarker, "333");
    for (int i = 0; i < 6; ++i)
        settingsList.set (kSlotDelayFirst + i, juce::String (midiDelayTable[(size_t) i]));
    settingsList.set (kSlotDelayMode, juce::String (mode));
    settingsList.set (kSlotDelaySeventh, juce::String (midiDelayTable[6]));
    publishMidiDelays();
}

void MidiCntrState::publishMidiDelays() noexcept
{
    // A mode of 100 or more puts a zero delay on every entry in force, so 402 zeroes them all; a
    // mode below 100 puts the table in force.
    for (size_t i = 0; i < delaysInForce.size(); ++i)
        delaysInForce[i] = delayMode < 100 ? midiDelayTable[i] : 0;
}

void MidiCntrState::loadMidiDelays()
{
    // If the marker slot lacks the marker, the delay slots are written with zero delays before
    // they are read.
    if (settingsList[kSlotDelayMarker] != "333")
    {
        settingsList.set (kSlotDelayMarker, "333");
        for (int i = 0; i < 6; ++i)
            settingsList.set (kSlotDelayFirst + i, "0");
        settingsList.set (kSlotDelayMode, "402");
        settingsList.set (kSlotDelaySeventh, "0");
    }

    for (int i = 0; i < 6; ++i)
        midiDelayTable[(size_t) i] = settingsList[kSlotDelayFirst + i].getIntValue();
    midiDelayTable[6] = settingsList[kSlotDelaySeventh].getIntValue();

    // A mode of 0 is below 100, so the table just read is what comes into force.
    delayMode = 0;
    publishMidiDelays();
}

//==============================================================================
void MidiCntrState::setDefaultSettings()
{
    // Builds a fresh list: a version entry, then eight fixed entries, then "0" in every slot up to
    // kNumStoredSlots.
    settingsList.clearQuick();
    settingsList.add ("3.0.0");
    settingsList.addArray ({ "-1", "-1", "-1", "100", "0", "", "", "1" });

    while (settingsList.size() < kNumStoredSlots)
        settingsList.add ("0");
}

void MidiCntrState::loadOrSaveSettings (int mode)
{
    const auto file = getGlobalSettingsFile();

    if (mode == kSaveSettings)
    {
        postSettingsSave();
        return;
    }

    if (mode != kLoadSettings)
        return;

    // With no file yet, the defaults become both baselines and are saved at once, so the file is
    // created.
    if (! file.existsAsFile())
    {
        setDefaultSettings();
        savedSettings = fileSettings = settingsList;
        postSettingsSave();
        return;
    }

    const auto entries = parseSettingsText (readSettingsText (file));
    // The raw entries are kept as the baseline against which a later save tells changes apart.
    fileSettings = entries;

    // A file with two entries or fewer counts as unusable; the defaults are used and the help page
    // is asked for. Longer files are cut to kNumStoredSlots entries.
    if (entries.size() > 2)
    {
        settingsList.clearQuick();
        for (int i = 0; i < juce::jmin (entries.size(), (int) kNumStoredSlots); ++i)
            settingsList.add (entries[i]);
    }
    else
    {
        setDefaultSettings();
        helpPageRequested = true;
    }

    // Every load path pads the list, so any slot index below kNumStoredSlots can be read.
    while (settingsList.size() < kNumStoredSlots)
        settingsList.add ("0");
}

//==============================================================================
void MidiCntrState::setOutputOpen (bool open)
{
    // The queue starts each device with no parameter number known: nothing
    // shortened for the device that was listening reaches the next one.
    ports->outputOpen = open;

    // This counts every opening, including reopenings of the same device.
    if (open)
        ++outputOpenings;
}

// Gone by the time it opened, as when a cable is pulled in that instant: not
// open, so the port stays missing.
template <typename Port>
static void dropIfGone (std::unique_ptr<Port>& port)
{
    // The port is reset if the device is gone, which leaves the entry null, as when opening fails.
    if (port != nullptr && port->isGone())
        port.reset();
}

// Index is 0-based into the entry list. The selection is cleared before the attempt, so a failed
// open leaves nothing selected.
void MidiCntrState::openDevice (bool input, int index)
{
    if (input)
    {
        ports->selectedInput = -1;
        ports->inputOpen = false;
        ports->refreshInputNames();

        if (auto* entry = ports->getEntries (true)[index].get())
        {
            // The open call is given this object, which is then used for incoming messages.
            entry->input = ports->getLayer().openInput (entry->info.identifier, this);
            dropIfGone (entry->input);

            if (entry->input != nullptr)
            {
                // A number selected by the last device must not complete a
                // value from this one.
                resetNrpnInput();
                // This key is what receive claims are recorded under during a bank transfer.
                inputPort = ReceiveClaims::keyOf (entry->info.identifier);
                // The port is marked open only after it has started.
                entry->input->start();
                ports->inputOpen = true;
                ports->selectedInput = index;
            }
        }
    }
    else
    {
        ports->refreshOutputNames();
        ports->selectedOutput = -1;
        setOutputOpen (false);
        outputOpening = false;

        if (auto* entry = ports->getEntries (false)[index].get())
        {
            // The old output is released before the same device is opened again.
            entry->output.reset();
            entry->output = ports->getLayer().openOutput (entry->info.identifier);
            dropIfGone (entry->output);

            if (entry->output != nullptr)
            {
                ports->selectedOutput = index;
                outputOpening = true;
                // This completes the output at once unless the device still reports it is opening.
                finishOpeningOutput();
            }
        }
    }
}

void MidiCntrState::finishOpeningOutput()
{
    auto* entry = ports->getEntries (false)[ports->selectedOutput].get();
    // The method does nothing until the output has stopped opening. It can be called at any time,
    // and followDevices calls it on each pass.
    if (! outputOpening || entry == nullptr || entry->output == nullptr || entry->output->isOpening())
        return;

    outputOpening = false;
    ports->startSending (*entry->output);
    // The output counts as open only after sending has started.
    setOutputOpen (true);
}

// A name no device can be found by: nothing to watch for.
static bool namesNoPort (const juce::String& name)
{
    // This matches findDevice, which finds nothing for names of two characters or fewer.
    return name.length() <= 2 || name == "NONE";
}

static int findDevice (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
{
    // The result is 1-based, and 0 means not found. A name matching the third device returns 3,
    // and with duplicate names the first match wins.
    if (name.length() <= 2)
        return 0;

    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name == name)
            return i + 1;

    return 0;
}

int MidiCntrState::findInputDevice (const juce::String& name)
{
    return findDevice (ports->getLayer().getAvailableInputs(), name);
}

int MidiCntrState::findOutputDevice (const juce::String& name)
{
    return findDevice (ports->getLayer().getAvailableOutputs(), name);
}

void MidiCntrState::selectInputDevice (int position)
{
    selectDevice (true, position);
}

void MidiCntrState::selectOutputDevice (int position)
{
    selectDevice (false, position);
}

// Position 0 means no device, and 1..size picks a device. Any other position changes nothing.
void MidiCntrState::selectDevice (bool input, int position)
{
    const auto available = input ? ports->getLayer().getAvailableInputs() : ports->getLayer().getAvailableOutputs();
    if (position < 0 || position > available.size())
        return;

    const auto before = getPortsState();
    // The chosen name is stored so it can be reopened by name later. It is not written to the port
    // settings file here.
    portSettings.set (input ? 0 : 1, position == 0 ? juce::String ("NONE") : available[position - 1].name);
    (input ? inputMissing : outputMissing) = false;

    auto& selected = input ? ports->selectedInput : ports->selectedOutput;
    if (! input)
    {
        setOutputOpen (false);
        outputOpening = false;
    }
    if (selected >= 0)
        ports->closeDevice (input, selected);
    selected = -1;

    if (position > 0)
    {
        // The list is rebuilt just before opening, so the index matches the devices just listed.
        ports->rebuildDeviceList (input);
        openDevice (input, position - 1);
    }

    // The UI is told only when the state actually changed.
    if (getPortsState() != before)
        postPortsState();
}

void MidiCntrState::openPortsFromSettings()
{
    // This must come first, since every other method here goes through ports.
    ports = std::make_unique<MIDI_PORTS_Control> (MidiDeviceLayer::getCurrent(), midiOutActivity);
    portSettings = PortSettingsFile::defaults();
    ports->getLayer().addListener (&deviceFollower);

    // Port settings are loaded before the names in slots 0 and 1 are looked up.
    loadOrSavePortSettings (kLoadPorts);

    if (const int input = findInputDevice (portSettings[0]); input > 0)
    {
        if (ports->selectedInput >= 0)
            ports->closeDevice (true, ports->selectedInput);

        ports->rebuildDeviceList (true);
        openDevice (true, input - 1);
    }

    if (const int output = findOutputDevice (portSettings[1]); output > 0)
    {
        ports->rebuildDeviceList (false);
        openDevice (false, output - 1);
    }

    // Not there yet, as when the interface is switched on after the DAW
    // opened the project: watched as one that left.
    watchChosenPorts();

    // These switches are on only when their slot holds exactly 1; host-to-synth thru is always
    // switched on.
    clockSwitch = settingsList[kSlotClock].getIntValue() == 1;
    synthToHostThru = settingsList[kSlotSynthToHostThru].getIntValue() == 1;
    hostToSynthThru = true;

    loadMidiDelays();
}

// Checks each selected device for having gone. Only the first loss stops a running transfer or
// transmission. A lost port is closed and marked missing so that it is reopened when its name
// shows up again.
void MidiCntrState::followDevices()
{
    const auto before = getPortsState();
    bool lost = false;
    for (const bool input : { true, false })
    {
        auto& selected = input ? ports->selectedInput : ports->selectedOutput;
        auto* entry = ports->getEntries (input)[selected].get();
        if (entry == nullptr || ! (input ? entry->input != nullptr && entry->input->isGone()
                                         : entry->output != nullptr && entry->output->isGone()))
            continue;

        // A transmission stops before its next dump would go nowhere.
        if (! lost && (transfer.isBusy() || transmitter.isRunning()))
        {
            transmitter.stop();
            endTransfer();
            postEvent (kUiTransferLost, 0, 0, transferDone);
        }
        lost = true;

        if (! input)
        {
            setOutputOpen (false);
            outputOpening = false;
        }
        ports->closeDevice (input, selected);
        selected = -1;
        (input ? inputMissing : outputMissing) = true;
    }

    if (lost)
    {
        synthesizerFound = false;
        postEvent (kUiSynthOffLine, 0, 0, 0);
    }

    // An output still opening from an earlier pass is completed here.
    finishOpeningOutput();

    if (inputMissing)
        if (const int input = findInputDevice (portSettings[0]); input > 0)
        {
            ports->rebuildDeviceList (true);
            openDevice (true, input - 1);
            // The port stays missing if it could not be opened.
            inputMissing = ! ports->inputOpen;
        }

    if (outputMissing)
        if (const int output = findOutputDevice (portSettings[1]); output > 0)
        {
            ports->rebuildDeviceList (false);
            openDevice (false, output - 1);
            // An output that is still opening no longer counts as missing.
            outputMissing = ! ports->outputOpen && ! outputOpening;
        }

    if (lost || getPortsState() != before)
    {
        postPortsState();
        // Once the ports are back, the synthesizer is asked for its globals, and its answer brings
        // it back online.
        if (getPortsState() == PortsState::open)
            requestGlobals();
    }
}

void MidiCntrState::watchChosenPorts()
{
    const auto before = getPortsState();
    // A port counts as missing only when its stored name can name a device and the port is not
    // open; an output that is still opening is not missing.
    inputMissing = ! namesNoPort (portSettings[0]) && ! ports->inputOpen;
    outputMissing = ! namesNoPort (portSettings[1]) && ! ports->outputOpen && ! outputOpening;
    if (getPortsState() == before)
        return;

    // The synthesizer is marked offline as soon as the ports are not fully open.
    if (getPortsState() != PortsState::open)
    {
        synthesizerFound = false;
        postEvent (kUiSynthOffLine, 0, 0, 0);
    }
    postPortsState();
}

MidiCntrState::PortsState MidiCntrState::getPortsState() const noexcept
{
    // A missing port outranks an output that is still opening, so an input missing while the
    // output opens reports missing.
    if (inputMissing || outputMissing)
        return PortsState::missing;
    return outputOpening ? PortsState::opening : PortsState::open;
}

void MidiCntrState::postPortsState()
{
    switch (getPortsState())
    {
        case PortsState::missing:
            postEvent (kUiPortMissing, 0, 0, 0);
            break;
        case PortsState::opening:
            postEvent (kUiPortOpening, 0, 0, 0);
            break;
        case PortsState::open:
            postEvent (kUiPortBack, 0, 0, 0);
            break;
    }
}

juce::String MidiCntrState::getMissingPorts() const
{
    juce::StringArray missing;
    if (inputMissing)
        missing.add (portSettings[0]);
    if (outputMissing)
        missing.addIfNotAlreadyThere (portSettings[1]);
    return missing.joinIntoString (", ");
}

juce::String MidiCntrState::getOpeningPorts() const
{
    return outputOpening ? portSettings[1] : juce::String();
}

void MidiCntrState::loadOrSavePortSettings (int mode)
{
    // With no file on disk, a save is posted first from the current port settings, so the file
    // exists.
    if (! getPortSettingsFile().existsAsFile())
        postPortsSave();

    if (mode == kLoadPorts)
        readPortSettings();
    else if (mode == kSavePorts)
        writePortSettings();
}

void MidiCntrState::readPortSettings()
{
    const auto file = readFileToBlock (getPortSettingsFile());

    // A file of two bytes or fewer is treated as empty and gets the current settings written over
    // it.
    if (file.getSize() <= 2)
    {
        writePortSettings();
        return;
    }

    // A mode of 0 leaves the current SysEx buffer size mode unchanged.
    if (const int mode = PortSettingsFile::parse (file, portSettings); mode != 0)
        ports->sysExBufferSizeMode = mode;
    // This becomes the baseline against which postPortsSave tells changed items apart.
    filePortSettings = portSettings;
}

void MidiCntrState::writePortSettings()
{
    // Slot 3 carries the SysEx buffer size mode into the file.
    portSettings.set (3, juce::String (ports->sysExBufferSizeMode));
    postPortsSave();
}
