#pragma once

#include "core/midi/ActivityMark.h"
#include "core/midi/BankTransfer.h"
#include "core/midi/BankTransmitter.h"
#include "core/midi/CodeQueue.h"
#include "core/midi/DeviceInputFifo.h"
#include "core/midi/HubEvents.h"
#include "core/midi/ListenerSlots.h"
#include "core/midi/MIDI_PORTS_Control.h"
#include "core/midi/ReceiveClaimFiles.h"
#include "core/midi/ReceiveClaims.h"
#include "core/midi/SysExAssembler.h"
#include "core/midi/WakeSignal.h"
#include "core/model/Bank_Program.h"
#include "core/model/KwsResor.h"
#include "core/model/ParDes.h"
#include "core/model/ParamTables.h"
#include "core/storage/BankDataFile.h"
#include "core/storage/DeferredSave.h"
#include "core/storage/SettingsFile.h"
#include "core/storage/SharedSaver.h"
#include "core/storage/SharedStore.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The plug-in's model and MIDI hub: the synthesizer's three banks, the host
// bank's edit buffer, the MIDI ports, the settings, and the queues that tell
// the interface and the host of every change.
class MidiCntrState : public juce::MidiInputCallback,
                      public juce::ChangeBroadcaster
{
public:
    static constexpr int kNumHardwareBanks = 3;
    static constexpr int kNumGlobalValues = 100;
    static constexpr int kLoadSettings = 0;
    static constexpr int kSaveSettings = 1;
    static constexpr int kEventQueueCapacity = 4096;
    static constexpr int kControllerQueueCapacity = 4096;

    MidiCntrState();
    ~MidiCntrState() override;

    // Hardware input, on the MIDI input thread: stores what arrives and
    // queues events, nothing more.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}
    void handleDeviceChannelMessage (const juce::MidiMessage& message);

    // The VST2 build hands hardware MIDI to the host under the synth-to-host
    // thru switch and tells the host of the wheels and program selections with
    // MIDI instead of controller parameters. Set by the processor once.
    void setVst2Form (bool on) noexcept { vst2Form = on; }
    bool isVst2Form() const noexcept { return vst2Form; }
    void resetNrpnInput() noexcept;

    //==============================================================================
    // SysEx exchange with the synthesizer.
    void sendDumpRequest (int type, int bank, int program);
    void requestGlobals();
    void handleSysEx (const juce::uint8* data, int size);
    void handleProgramDump (const juce::uint8* data, int size);
    void handleGlobalDump (const juce::uint8* data, int size);
    bool isSynthesizerFound() const noexcept { return synthesizerFound; }

    // Bank transfers (see BankTransfer for the operations).
    static constexpr int kReceiveOneBank = BankTransfer::kReceiveOneBank;
    static constexpr int kReceiveAllBanks = BankTransfer::kReceiveAllBanks;
    static constexpr int kTransmitOneBank = BankTransfer::kTransmitOneBank;
    static constexpr int kTransmitAllBanks = BankTransfer::kTransmitAllBanks;
    static constexpr int kNoTransfer = BankTransfer::kNoTransfer;
    // A transmission sends while the output is open. A dump that cannot
    // leave (the output closed, or the send queue full) stops it there, with
    // kUiTransferStopped naming that dump; the transfer then waits to be
    // ended, as a receive with no answer does.
    void startTransfer (int operation, int startBank);
    // Message thread. A transmission stops after the dump being handed over;
    // the answer to a request still on its way goes to its slot only.
    // While a receive runs, and until its answer on its way is no longer
    // expected, the other instances on the same input, in this process or
    // another, store the program dumps arriving there in their slots only
    // (ReceiveClaims, ReceiveClaimFiles).
    void endTransfer();
    bool isTransmitting() const { return transmitter.isRunning(); }

    // The edit buffer to the synthesizer as an edit-buffer dump.
    void sendEditBuffer();
    // One program to a slot of the synthesizer's memory, as a program dump.
    // False when the dump did not leave: no such slot, or the output is closed.
    bool sendProgramDump (int bank, int program, const ProgramImage::Block& image);
    bool isTransferBusy() const noexcept { return transfer.isBusy(); }
    bool isTransferFetching() const noexcept { return transfer.isFetching(); }
    int getTransferOperation() const noexcept { return transfer.getOperation(); }

    void setHelpPageShown (bool shown) noexcept { helpPageShown = shown; }
    bool isHelpPageShown() const noexcept { return helpPageShown; }

    // The editor's marks: the first opening shows the about box, and layout
    // writes the window size into the settings only once an editor is open.
    bool isEditorOpen() const noexcept { return editorOpen; }
    void setEditorOpen() noexcept { editorOpen = true; }
    bool isFirstOpenDone() const noexcept { return firstOpenDone; }
    void setFirstOpenDone() noexcept { firstOpenDone = true; }
    // The pair the connection help page is probing (list positions, 1 for
    // the first device), and the pair that was being probed when a global
    // dump came in: an answer belongs to the ports open when it arrived.
    struct ScanPair
    {
        int input = -1, output = -1;
    };
    void setScanResults (int input, int output) noexcept { probedPair = packPair ({ input, output }); }
    ScanPair getAnsweredPair() const noexcept { return unpackPair (answeredPair.load()); }

    // The scan restores the user's choice of ports after trying others.
    void setPortSettings (const juce::StringArray& entries)
    {
        portSettings = entries;
        watchChosenPorts();
    }

    //==============================================================================
    // Listeners: added once, notified last-added first, never under the lock.
    void addListener (MidiCntrStateListener* listener);
    void removeListener (MidiCntrStateListener* listener);
    void addStateListener (stateListener* listener);
    void removeStateListener (stateListener* listener);

    int getNumListeners() const noexcept { return hubListeners.size(); }
    int getNumStateListeners() const noexcept { return stateListeners.size(); }

    void postEvent (int type, int channel, int position, int value);
    void postStateCommand (int value);
    juce::Array<juce::int64> takeEvents();

    void queueControllerChange (int position, int value);
    juce::Array<int> takeControllerChanges();

    // Whether the edit buffer was replaced as a whole since the last call:
    // the processor tells the host from the message thread. The signal is
    // posted each time the answer turns from no to yes, on whatever thread.
    bool takeEditBufferReplaced() noexcept { return editBufferReplaced.exchange (false); }
    WakeSignal& getEditBufferReplacedSignal() noexcept { return editBufferReplacedSignal; }

    //==============================================================================
    // The one guarded look-up of a hardware bank: nullptr for any number but 0-2.
    Bank_Program* getBank (int bankIndex) const noexcept;
    Bank_Program* getHostBank() const noexcept { return hostBank; }
    // Under the image lock: a dump on the MIDI input thread may be writing the old one.
    void setHostBank (Bank_Program* bank) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        hostBank = bank;
    }

    int getCurrentHostProgram() const noexcept { return currentHostProgram; }
    void setCurrentHostProgram (int index) noexcept { currentHostProgram = index; }
    int getCurrentHardwareBank() const noexcept { return currentHardwareBank; }
    int getCurrentHardwareProgram() const noexcept { return currentHardwareProgram; }

    // A copy of a slot, or of a whole hardware bank, taken under the image
    // lock; nothing for a bank or slot that we do not have.
    std::optional<ProgramImage::Block> getProgramImage (int bank, int program) const;
    // A slot's name from a copy taken under the image lock, since hosts ask
    // for names from any thread; empty for a slot that we do not have.
    juce::String getProgramName (const Bank_Program& bank, int program) const;
    std::unique_ptr<Bank_Program> copyBank (int bank) const;
    // Changes a hardware bank as a whole: a copy is changed outside the image
    // lock and put back under it, then event 39.
    void changeBank (int bank, const std::function<void (Bank_Program&)>& change);
    // One byte of one slot, posting nothing: the bank page's category chooser.
    void setSlotByte (int bank, int program, int position, int value);

    void selectProgram (int bank, int program, bool sendToSynth, bool notifyHost);
    void storeProgram (bool toBank, int bank, int program, const ProgramImage::Block& image);
    void recallHostProgram();

    // One byte of the edit buffer: writes above 255 do nothing, reads outside give 0.
    int getEditBufferByte (int position) const;
    void setEditBufferByte (int position, int value);
    ProgramImage::Block getEditBufferImage() const;

    // Whole program images in the banks and the edit buffer change under this
    // lock, and readers that need a whole image take it, so no one sees an
    // image half written by another thread. Held only for a copy.
    juce::SpinLock& getImageLock() noexcept { return imageLock; }

    int getGlobalValue (int index) const noexcept;
    void setGlobalValue (int index, int value);

    //==============================================================================
    // Sends to the synthesizer, from any thread; dropped while the output is closed.
    // A program or global parameter's latest value: the plug-in's own change
    // leaves now, the host's with the block it came in and the MIDI delay.
    void sendNrpn (int number, int value);
    void sendHostNrpn (int number, int value);
    // The whole sequence, and the next one after it too.
    void sendNrpnNow (int number, int value);
    void resetNrpnCache();
    void sendNoteOn (int channel, int note, int velocity);
    void sendNoteOff (int channel, int note);
    void sendPitchBend (int channel, int value);
    void sendModWheel (int channel, int value);
    void sendControllerParameter (int index, int value);

    // The host's way of changing one program byte without a gesture (VST2 build).
    void setProgramParameter (int position, int value);

    static constexpr int kNumMidiDelays = 7;
    void setMidiDelays (int mode, const juce::Array<int>& table);
    void loadMidiDelays();
    int getMidiDelayInForce() const noexcept;
    int getDelayMode() const noexcept { return delayMode; }
    int getMidiDelay (int entry) const noexcept { return entry >= 0 && entry < kNumMidiDelays ? midiDelayTable[(size_t) entry] : 0; }
    int getSampleRateIndex() const noexcept { return sampleRateIndex; }
    static int sampleRateIndexFor (int rate) noexcept;

    //==============================================================================
    void updateSampleRate (int newSampleRate);
    double getSampleRate() const noexcept { return sampleRate.load(); }
    void setBlockSize (int samples) noexcept { blockSize = samples; }
    int getBlockSize() const noexcept { return blockSize; }

    void clearDeviceInputBuffer();

    // Audio thread: places the block on the output's timeline, passes the
    // host's MIDI and the block's clock to the synthesizer in the order of
    // their samples, lets the model react to the host's MIDI, and hands the
    // host the hardware notes gathered since the previous block in its place.
    // Takes no lock.
    void processHostMidi (juce::MidiBuffer& midi, int numSamples, int rate, const juce::MidiBuffer* clock = nullptr);
    // When the host's MIDI stops reaching the synthesizer (the processor
    // deactivated, bypassed, or rendering offline): every note it left
    // sounding there is let go, and the clock stopped when asked, after what
    // is already on its way. Any thread.
    void stopHostForwarding (bool stopClock);
    // Raw bytes: a host's SysEx must not cost the audio thread an allocation.
    static bool shouldThruHostMessage (const juce::uint8* data, int size) noexcept;
    // The length of the longest SysEx from the host that thru could not pass
    // on since the last call (longer than the port takes whole), 0 for none;
    // each refusal posts kUiHostSysExRefused too. Any thread.
    int takeRefusedHostSysEx() noexcept { return refusedHostSysEx.exchange (0); }
    // A selection it makes reaches the synthesizer at that sample of the block.
    void handleHostMessage (const juce::uint8* data, int size, int samplePosition);

    // A hardware note for the host, stamped with the millisecond counter.
    void addToDeviceInputBuffer (const juce::MidiMessage& message, juce::uint32 stamp);

    // The display's activity lights: every message sent through the ports
    // marks MIDI-out, every message from the input MIDI-in.
    bool takeMidiOutActivity() noexcept { return midiOutActivity.take(); }
    bool takeMidiInActivity() noexcept { return midiInActivity.take(); }

    float getEditorScale() const noexcept { return editorScale; }
    void setEditorScale (float scale) noexcept { editorScale = scale; }

    // The bank page's "Use Loaded Data": a chosen slot is loaded without
    // asking the synthesizer to select it.
    bool isUseLoadedData() const noexcept { return useLoadedData; }
    void setUseLoadedData (bool on) noexcept { useLoadedData = on; }

    // The on-screen keyboard's octave and note velocity: kept here so that
    // they outlive the editor.
    static constexpr int kStartKeyboardOctave = 2, kStartKeyboardVelocity = 100;
    int getKeyboardOctave() const noexcept { return keyboardOctave; }
    void setKeyboardOctave (int octave) noexcept { keyboardOctave = octave; }
    int getKeyboardVelocity() const noexcept { return keyboardVelocity; }
    void setKeyboardVelocity (int velocity) noexcept { keyboardVelocity = velocity; }

    //==============================================================================
    // Settings list: read at start-up, written whole at every save.
    void loadOrSaveSettings (int mode);
    void setDefaultSettings();
    juce::StringArray& getSettings() noexcept { return settingsList; }
    bool isHelpPageRequested() const noexcept { return helpPageRequested; }
    int getMidiChannel() const noexcept { return midiChannel; }
    void setMidiChannel (int channel) noexcept;

    // Switched on the MIDI setup page (message thread), read on the audio thread.
    void setClockOn (bool on) noexcept { clockSwitch = on; }
    void setHostToSynthThru (bool on) noexcept { hostToSynthThru = on; }
    void setSynthToHostThru (bool on) noexcept { synthToHostThru = on; }
    bool isClockOn() const noexcept { return clockSwitch; }
    bool isHostToSynthThruOn() const noexcept { return hostToSynthThru; }
    bool isSynthToHostThruOn() const noexcept { return synthToHostThru; }

    // Bank-data file: banks A, B and C between sessions, shared by every
    // instance. A save puts the slots changed since the file was read over
    // the file as it stands, each unless the file holds a newer store of it,
    // and takes in the others; it runs on the process's SharedSaver soon
    // after each change, and once more after the instance is gone, and
    // writes nothing when nothing changed and the file exists. A save that
    // fails is said once (kUiSaveFailed) and tried again.
    juce::MemoryBlock loadBankDataFile() const;
    // The save itself, on the calling thread, which waits for the lock: a
    // plug-in's thread or a test's, never the DAW's. False when it failed.
    bool saveBankDataFile();
    // Before a slot is shown, loaded or sent: the newer stores the other
    // instances of this process have not saved yet, and a file written since
    // this one last read or wrote it, are taken in, but for the slots stored
    // here later. Any thread but the audio thread; waits for no lock.
    void takeInBankDataFile();
    // The same without the others' stores: what the editor's poll does.
    void takeInBankDataFileIfNewer();
    // After a slot was loaded into the edit buffer: a file written before the
    // load is taken in, and the edit buffer, still the stale program it
    // loaded, becomes the newest. Nothing goes to the synthesizer, which
    // loads that slot from its own memory. The host-view thread calls it
    // after each replacement; any thread but the audio thread.
    void takeInBankDataFileAfterLoad();

    // The files the hub saves by itself. One whose save fails is said once
    // (kUiSaveFailed, with the file) and tried again by the SharedSaver
    // every kSaveRetryMs until a save works, after the instance is gone too.
    // kNoSharedLock: the lock other processes honour could not be had, and
    // the saves go on without it; said once.
    enum AutoSaved : int { kBanksFile, kSettingsFile, kPortsFile, kNumAutoSaved };
    static constexpr int kNoSharedLock = kNumAutoSaved;
    static constexpr int kSaveRetryMs = (int) SharedSaver::kRetryMs;
    // Message thread: why the file's last failed save failed, once per failure.
    juce::Result takeSaveFailure (int file);

    const ParameterTables& getParameterTables() const noexcept { return parameterTables; }
    int nrpnToParam (int nrpn) const noexcept { return parameterTables.nrpnToParam (nrpn); }
    static int globalNrpnToSlot (int nrpn) noexcept { return ParameterTables::globalNrpnToSlot (nrpn); }
    const ParDes& getParDes() const noexcept { return parDes; }
    const KwsResor& getKeyImages() const noexcept { return keyImages; }

    //==============================================================================
    // Ports: message thread only.
    MIDI_PORTS_Control& getPorts() noexcept { return *ports; }
    // Counts the openings of an output, so that a sender keeping state of the
    // device it sends to sees when another may be listening. Any thread.
    juce::uint32 getOutputOpenings() const noexcept { return outputOpenings.load(); }
    void openDevice (bool input, int index);
    int findInputDevice (const juce::String& name);
    int findOutputDevice (const juce::String& name);
    void selectInputDevice (int position);
    void selectOutputDevice (int position);
    // A port the port file names that is not there is watched from the
    // start, as one that left.
    void openPortsFromSettings();
    // A port chosen in the port file that left the system: it is closed, the
    // synthesizer is off-line (kUiSynthOffLine, kUiPortMissing) and a running
    // transfer stops (kUiTransferLost). A port of its name that appears again
    // is opened, and the globals asked for (kUiPortBack); an output that the
    // layer is still opening (kUiPortOpening) starts sending once open, and
    // the globals are asked for then. Message thread, on the layer's word
    // that devices came or went.
    void followDevices();
    // The names of the chosen ports that are missing, or empty.
    juce::String getMissingPorts() const;
    // The name of the chosen output while the layer still opens it, or empty.
    juce::String getOpeningPorts() const;
    // The chosen ports taken together: missing when one is, else opening
    // when one is (events kUiPortMissing, kUiPortOpening, kUiPortBack).
    enum class PortsState { open, opening, missing };
    PortsState getPortsState() const noexcept;

    static constexpr int kLoadPorts = 0;
    static constexpr int kSavePorts = 1;
    void loadOrSavePortSettings (int mode);
    void readPortSettings();
    // Only the items this instance changed since it read or wrote the file
    // go over the file as it stands.
    void writePortSettings();
    const juce::StringArray& getPortSettings() const noexcept { return portSettings; }

private:
    void initialise();
    void fillHardwareBanks();
    void joinInstancesHere();
    void leaveInstancesHere();
    // The four controllers of an incoming NRPN; false for any other.
    bool takeNrpnController (int controller, int value);
    void completeNrpn();
    void publishMidiDelays() noexcept;
    void handleIncomingMidiMessageVst2 (const juce::MidiMessage& message);
    void forwardToHost (const juce::uint8* data, int size);
    void assembleSysEx (const juce::uint8* data, int size);
    void loadEditBufferFromDump (const ProgramImage::Block& image);
    // With the image lock held and the host bank set.
    void loadEditBufferFromSlot (int bank, int program) noexcept;
    // With the image lock held: the slot goes to the file soon.
    void markSlotChanged (int bank, int program) noexcept;
    // The image's whole slots (only those of `only`, if given) into the
    // banks where they are newer than what a slot holds: stored later than a
    // store made here and not saved yet, or no older than what the slot was
    // last given. The edit buffer that holds a slot's old program as loaded
    // and not yet checked (see takeInBankDataFileAfterLoad) follows. True
    // when a slot changed.
    bool takeInBankImage (const juce::MemoryBlock& image, const BankDataFile::StoreTimes& times,
                          const BankDataFile::ChangedSlots* only = nullptr);

    // What a bank save writes: the banks as they are (only when a slot was
    // stored, or wholeImage), the slots stored here since the last save,
    // and when each slot was stored.
    struct PendingStores
    {
        juce::MemoryBlock image;
        BankDataFile::ChangedSlots changed;
        BankDataFile::StoreTimes times {};
    };
    PendingStores takePendingStores (bool wholeImage = false) const;

    // What the SharedSaver's jobs share with the instance, which may go
    // while a job waits for the lock: the job then saves what it left.
    struct SaveLink
    {
        // Set as the instance is made, before any job: read by any thread.
        juce::File settingsFolder, bankFile, settingsFile, portsFile;
        // The rest under mutex, which the message thread and the saver's
        // thread hold for copies only, never across a file's I/O. The saver
        // calls the owner only with it held; the destructor clears owner.
        std::mutex mutex;
        MidiCntrState* owner = nullptr;
        PendingStores left; // the bank stores the instance left
        // The settings and ports to save, and what the instance changed.
        struct Settings
        {
            juce::StringArray list;
            std::bitset<kNumStoredSlots> changed; // here, since the file was read or written
            juce::StringArray file;
        };
        struct Ports
        {
            juce::StringArray list;
            std::vector<bool> changed; // here, since the file was read or written
        };
        std::optional<Settings> settings;
        std::optional<Ports> ports;
    };
    static bool runBankSave (const std::shared_ptr<SaveLink>& link);
    static bool runSettingsSave (const std::shared_ptr<SaveLink>& link);
    static bool runPortsSave (const std::shared_ptr<SaveLink>& link);
    // On the saving thread, after the Lock, with the link's mutex held: the
    // save's outcome, and a missing cross-process lock once, to the instance
    // if it is still there.
    static void noteOwner (SaveLink& link, int file, const juce::Result& written);
    void postBankSave();
    void postSettingsSave();
    void postPortsSave();
    // A dump the synthesizer stores (a program) is followed by the silence
    // it needs for that.
    bool sendDump (const juce::uint8* bytes, int size, bool stored);
    // At that sample of the host's block, or kAfterHost: after what the
    // host sent so far (a parameter, which comes outside the blocks).
    static constexpr int kAfterHost = -1;
    void selectProgramFromHost (int bank, int program, int samplePosition);
    void noteRefused (const juce::uint8* data, int size) noexcept;
    void applyTransferStep (const BankTransfer::Step& step, int bank, int program);
    void startTransmit (int operation, int startBank);

    // Saves the connection scan's result on the message thread, never on the
    // MIDI input thread that learns of it.
    struct ScanResultSaver : juce::AsyncUpdater
    {
        explicit ScanResultSaver (MidiCntrState& h) : hub (h) {}
        void handleAsyncUpdate() override;
        MidiCntrState& hub;
    };
    // Follows the devices that come and go, on the message thread.
    struct DeviceFollower : juce::AsyncUpdater,
                            MidiDeviceLayer::Listener
    {
        explicit DeviceFollower (MidiCntrState& h) : hub (h) {}
        void midiDevicesChanged() override { triggerAsyncUpdate(); }
        void handleAsyncUpdate() override { hub.followDevices(); }
        MidiCntrState& hub;
    };
    // Any thread: a failure is kept for the bar and posted once; a success
    // ends the spell.
    void noteSave (int file, const juce::Result& result);
    void selectDevice (bool input, int position);
    // Every output opening and closing goes through here.
    void setOutputOpen (bool open);
    // Sends start on the selected output once the layer has opened it.
    void finishOpeningOutput();
    void postPortsState();
    // A chosen port that is not open is watched for, as one that left.
    void watchChosenPorts();

    // Any thread appends; the message thread drains (events: the editor;
    // controller changes: the processor).
    CodeQueue<juce::int64, kEventQueueCapacity> eventQueue;
    std::atomic<bool> editBufferReplaced { false }; // any thread sets, the message thread takes
    WakeSignal editBufferReplacedSignal; // any thread posts; the processor's host-view thread waits
    CodeQueue<int, kControllerQueueCapacity> controllerQueue;

    ListenerSlots<MidiCntrStateListener> hubListeners;
    ListenerSlots<stateListener> stateListeners;

    // Written by the MIDI input thread and the global panel, read by the
    // panel and the help page: single bytes, relaxed, as a row that paints a
    // value being replaced only shows it one repaint later.
    std::array<std::atomic<juce::uint8>, kNumGlobalValues> globalValues {};
    void storeGlobal (int index, int value) noexcept { globalValues[(size_t) index].store ((juce::uint8) value, std::memory_order_relaxed); }

    std::unique_ptr<MIDI_PORTS_Control> ports;   // message thread
    bool inputMissing = false, outputMissing = false; // message thread
    bool outputOpening = false;                       // message thread: selected, not yet sending
    std::atomic<juce::uint32> outputOpenings { 0 };
    juce::StringArray portSettings;              // message thread
    juce::StringArray filePortSettings;          // message thread: as last read from or written to the file

    // Message or host thread only: the connection scan's result, learnt on the
    // MIDI input thread, is written through scanResultSaver.
    juce::StringArray settingsList;
    // savedSettings is the list as the start left it, or as last saved: what
    // changed since is this instance's own and goes to the file. fileSettings
    // is what the start found in the file, until the first save: a slot the
    // start put right goes to the file too, unless another instance wrote it
    // meanwhile.
    juce::StringArray savedSettings, fileSettings;
    bool helpPageRequested = false;
    std::atomic<int> midiChannel { 1 }; // message thread writes; every thread that sends reads
    std::atomic<bool> clockSwitch { false }, hostToSynthThru { false }, synthToHostThru { false };
    std::atomic<int> refusedHostSysEx { 0 }; // the audio thread raises it, the editor takes it

    ParameterTables parameterTables;
    ParDes parDes;
    KwsResor keyImages;

    // Host or message thread. The audio thread reads only delaysInForce: each
    // entry's delay with the mode applied, published as one word, so that no
    // block takes a mode and a table that disagree.
    std::array<int, kNumMidiDelays> midiDelayTable {};
    int delayMode = 0;
    std::array<std::atomic<int>, kNumMidiDelays> delaysInForce {};
    std::atomic<int> sampleRateIndex { 0 };

    // Written by the processor (host or audio thread); read on any thread.
    std::atomic<double> sampleRate { 44100.0 };
    // Audio thread, and prepareToPlay before the blocks start.
    int blockSize = 0;
    // The host's program calls (host or message thread) and the editor; -1
    // until a program is chosen.
    std::atomic<int> currentHostProgram { -1 };
    // The bank and program last selected on or received from the synthesizer;
    // any thread. The bank may name none of A-C after a hardware bank select.
    std::atomic<int> currentHardwareBank { 0 }, currentHardwareProgram { 0 };
    float editorScale = 1.0f; // message thread: MainComp writes, the pages read
    bool useLoadedData = false; // message thread
    int keyboardOctave = kStartKeyboardOctave, keyboardVelocity = kStartKeyboardVelocity; // message thread

    std::unique_ptr<Bank_Program> bankA, bankB, bankC;
    std::array<Bank_Program*, kNumHardwareBanks> bankList {};
    BankDataFile::ChangedSlots changedSlots; // under imageLock: stored here since the file was written
    BankDataFile::StoreTimes slotTimes {};   // under imageLock: when each slot's program was stored
    // Under takeInLock, which a reader holds for a read of the file: the bank
    // file and its store times as last read or written.
    std::mutex takeInLock;
    SharedStore::Stamp bankFileStamp, timesFileStamp;
    // The saving thread sets the reason and raises the flag once; the message
    // thread takes the reason. A save that works lowers the flag.
    std::mutex saveFailureLock;
    std::array<juce::String, kNumAutoSaved + 1> saveFailures;
    std::array<std::atomic<bool>, kNumAutoSaved + 1> saveFailing {};
    std::shared_ptr<SaveLink> saveLink = std::make_shared<SaveLink>();
    // The processor's, not ours, and it outlives us; set under imageLock.
    Bank_Program* hostBank = nullptr;
    // Under imageLock: the slot last loaded into the edit buffer, as
    // bank x 128 + program + 1, until the file is checked after the load; 0 for none.
    int slotLoadedUnchecked = 0;

    juce::CriticalSection lock; // guards changes to the listener lists
    juce::SpinLock imageLock;

    // Hardware notes for the host: MIDI input thread to audio thread.
    DeviceInputFifo deviceInputBuffer;
    std::array<DeviceInputFifo::Note, DeviceInputFifo::kCapacity> takenNotes {}; // audio thread
    ActivityMark midiOutActivity, midiInActivity; // any thread marks, the message thread takes
    std::atomic<bool> vst2Form { false };

    // MIDI input thread only.
    SysExAssembler sysEx;
    juce::uint8 nrpnValueMsb = 0, nrpnValueLsb = 0;
    // MIDI input thread; the editor resets them when it opens, and so does
    // the opening of an input.
    std::atomic<juce::uint8> nrpnNumberMsb { 255 }, nrpnNumberLsb { 255 };

    // Written by the editor (message thread) and the MIDI input thread.
    BankTransfer transfer;
    // The open input's key in ReceiveClaims: written when an input opens
    // (message thread), read by the MIDI input thread.
    std::atomic<juce::uint32> inputPort { ReceiveClaims::kNoPort };
    // Claims for the instances of other processes: the folder is fixed at
    // construction, so the MIDI input thread reads without a lock.
    ReceiveClaimFiles claimFiles;
    BankTransmitter transmitter; // started and stopped on the message thread
    std::atomic<bool> synthesizerFound { false }, helpPageShown { false };
    // Both positions in one word, so that a pair is never read half old.
    static int packPair (ScanPair p) noexcept { return ((p.input + 1) << 16) | ((p.output + 1) & 0xffff); }
    static ScanPair unpackPair (int packed) noexcept { return { (packed >> 16) - 1, (packed & 0xffff) - 1 }; }
    std::atomic<int> probedPair { packPair ({}) }, answeredPair { packPair ({}) };
    ScanResultSaver scanResultSaver { *this };
    DeviceFollower deviceFollower { *this };
    // The last program a transfer moved, as bank x 128 + program + 1, or 0:
    // the message thread resets it, the threads that move programs set it.
    std::atomic<int> transferDone { 0 };
    bool editorOpen = false, firstOpenDone = false; // message thread

    // Last: its thread stops before anything it saves goes. It only hands
    // the save to the SharedSaver, and so never waits for the lock.
    DeferredSave bankDataSaver { "Brm bank save", [this] {
                                    postBankSave();
                                    return true;
                                } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
