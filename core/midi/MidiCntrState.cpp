/*
 * Construction and teardown of the hub, its listener lists and queues, and the reading, changing
 * and selecting of programs. The constructor loads the settings, builds banks A–C, joins the
 * shared bank file and opens the ports. The destructor closes the input and the ports before it
 * saves, then hands any unsaved bank stores to the save link. Every whole image in a bank or in
 * the edit buffer is copied or replaced under imageLock. Each slot write goes through
 * markSlotChanged, which schedules a bank save. Events are queued first and the listeners are
 * woken after.
 */
#include "core/midi/MidiCntrState.h"

#include "core/HostParameters.h"
#include "core/midi/MophoSysEx.h"
#include "core/storage/SettingsFile.h"

using namespace ProgramImage;

// The hub's implementation is spread by concern: this file holds construction,
// listeners, queues and program selection; MidiCntrStateInput.cpp the hardware
// input, MidiCntrStateSysEx.cpp dumps and transfers, MidiCntrStateOutput.cpp
// MIDI output and NRPN, MidiCntrStateHostMidi.cpp host MIDI and thru,
// MidiCntrStatePorts.cpp ports and settings, and MidiCntrStateBankFile.cpp
// the bank-data file the instances share.

MidiCntrState::MidiCntrState() : claimFiles (getSettingsFolder(), this)
{
    initialise();
}

void MidiCntrState::initialise()
{
    // The files as at construction: a save finishing after the instance
    // went still writes where it read.
    saveLink->owner = this;
    // These file paths are fixed before any save job can exist, which is why a job may read them
    // from any thread without the link's mutex.
    saveLink->settingsFolder = getSettingsFolder();
    saveLink->bankFile = getBankDataFile();
    saveLink->settingsFile = getGlobalSettingsFile();
    saveLink->portsFile = getPortSettingsFile();

    loadOrSaveSettings (kLoadSettings);
    for (int i = 0; i < kNumAppendedSlots; ++i)
        settingsList.add ("0");

    // getIntValue gives 0 for empty or non-numeric text, so a missing or garbled entry falls to
    // channel 1, as does "17". The list is corrected as well, so the next save writes the repaired
    // value.
    midiChannel = settingsList[kSlotMidiChannel].getIntValue();
    if (midiChannel < 1 || midiChannel > 16)
    {
        midiChannel = 1;
        settingsList.set (kSlotMidiChannel, "1");
    }

    parameterTables.buildParameterTables();

    bankA = std::make_unique<Bank_Program> ("Program Bank A");
    bankB = std::make_unique<Bank_Program> ("Program Bank B");
    bankC = std::make_unique<Bank_Program> ("Program Bank C");

    // The order fixes the indices that getBank uses: 0 is A, 1 is B and 2 is C.
    bankList = { bankA.get(), bankB.get(), bankC.get() };
    fillHardwareBanks();
    joinInstancesHere();
    // The saver starts only once the banks exist and are filled, since the save it posts reads
    // them.
    bankDataSaver.start();

    openPortsFromSettings();
    // This is taken last, so anything the start itself put into the list does not count as this
    // instance's change when the destructor compares the lists.
    savedSettings = settingsList;
}

MidiCntrState::~MidiCntrState()
{
    // No hardware input may arrive, nor a transmission send, while the files
    // are written and the banks and ports go. A receive still running ends:
    // the other instances on its input go on taking its answer as its.
    endTransfer();
    ReceiveClaims::shared().leave (this, juce::Time::getMillisecondCounter());
    ports->getLayer().removeListener (&deviceFollower);
    deviceFollower.cancelPendingUpdate();
    // The input goes first: what it delivers reaches the ports.
    if (ports->selectedInput >= 0)
        ports->closeDevice (true, ports->selectedInput);
    // The ports go only after the input is closed, so nothing delivered from the input can still
    // reach them.
    ports.reset();
    scanResultSaver.cancelPendingUpdate();
    // Both savers are stopped before the final saves below, so no deferred save runs alongside
    // them.
    bankDataSaver.stop();

    // Another instance may have written since: only what this one changed.
    // What is still to save goes to the SharedSaver, which outlives us; a
    // save of ours waiting there for the lock saves it once the lock is had.
    if (settingsList != savedSettings || savedSettings != fileSettings)
        loadOrSaveSettings (kSaveSettings);
    leaveInstancesHere();
    {
        // The banks' image only when there is something to save: a gone
        // instance's save may wait long for the lock.
        const std::lock_guard<std::mutex> sl (saveLink->mutex);
        // When the bank file does not exist yet, the whole image is taken even if no slot was
        // stored, so a first file gets written.
        saveLink->left = takePendingStores (! saveLink->bankFile.existsAsFile());
        // With owner cleared under the mutex, a save job still waiting for the lock saves `left`
        // rather than calling into this instance.
        saveLink->owner = nullptr;
    }
    postBankSave();
}

//==============================================================================
void MidiCntrState::addListener (MidiCntrStateListener* listener)
{
    hubListeners.add (listener, lock);
}

void MidiCntrState::removeListener (MidiCntrStateListener* listener)
{
    hubListeners.remove (listener, lock);
}

void MidiCntrState::addStateListener (stateListener* listener)
{
    stateListeners.add (listener, lock);
}

void MidiCntrState::removeStateListener (stateListener* listener)
{
    stateListeners.remove (listener, lock);
}

void MidiCntrState::postEvent (int type, int channel, int position, int value)
{
    // The exchange posts the signal only when the flag turns from false to true. Several
    // replacements before takeEditBufferReplaced therefore wake the waiter once.
    if (type == kUiEditBufferReplaced && ! editBufferReplaced.exchange (true))
        editBufferReplacedSignal.post();

    eventQueue.push (UiEventCode::make (type, channel, position, value));
    // Listeners run after the push, so one that drains takeEvents finds this event already queued.
    hubListeners.call ([this] (MidiCntrStateListener& l) { l.midiCntrStateChanged (this); });
}

void MidiCntrState::postStateCommand (int value)
{
    eventQueue.push (UiEventCode::make (kUiKeyCommand, 0, 0, value));
    stateListeners.call ([] (stateListener& l) { l.stateCommandPosted(); });
}

juce::Array<juce::int64> MidiCntrState::takeEvents()
{
    return eventQueue.takeAll();
}

void MidiCntrState::queueControllerChange (int position, int value)
{
    controllerQueue.push (ControllerChangeCode::make (position, value));
    // The change message reaches the listeners asynchronously on the message thread, where they
    // drain the queue with takeControllerChanges.
    sendChangeMessage();
}

juce::Array<int> MidiCntrState::takeControllerChanges()
{
    return controllerQueue.takeAll();
}

//==============================================================================
Bank_Program* MidiCntrState::getBank (int bankIndex) const noexcept
{
    // This is the only range check on bank numbers. Callers rely on nullptr here to reject any
    // index outside 0–2.
    if (bankIndex < 0 || bankIndex >= kNumHardwareBanks)
        return nullptr;

    return bankList[(size_t) bankIndex];
}

std::optional<Block> MidiCntrState::getProgramImage (int bank, int program) const
{
    auto* source = getBank (bank);
    if (source == nullptr || ! juce::isPositiveAndBelow (program, Bank_Program::kNumPrograms))
        return std::nullopt;

    const juce::SpinLock::ScopedLockType sl (imageLock);
    return source->getProgramBlock (program);
}

juce::String MidiCntrState::getProgramName (const Bank_Program& bank, int program) const
{
    if (! juce::isPositiveAndBelow (program, Bank_Program::kNumPrograms))
        return {};

    Block image;
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        image = bank.getProgramBlock (program);
    }
    // The name is decoded from the copy outside the spin lock, so the lock is held only for the
    // copy.
    return readName (toArray (image), kNameOffset);
}

std::unique_ptr<Bank_Program> MidiCntrState::copyBank (int bank) const
{
    auto* source = getBank (bank);
    if (source == nullptr)
        return nullptr;

    auto copy = std::make_unique<Bank_Program> (source->getBankName());
    // All slots are copied in one hold of the lock, so the copy is one consistent bank rather than
    // slots from different moments.
    const juce::SpinLock::ScopedLockType sl (imageLock);
    for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
        copy->setProgramBlock (slot, source->getProgramBlock (slot));
    return copy;
}

void MidiCntrState::changeBank (int bank, const std::function<void (Bank_Program&)>& change)
{
    auto copy = copyBank (bank);
    if (copy == nullptr)
        return;

    // `change` runs on the copy without the lock, so it may take its time without stalling readers
    // of the images.
    change (*copy);

    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        // This cannot be null here, because copyBank succeeded for the same index.
        auto* target = getBank (bank);
        for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
        {
            const auto image = copy->getProgramBlock (slot);
            // Only slots that differ are written and marked. An untouched slot keeps its store
            // time and is not pushed to the file as this instance's store.
            if (image == target->getProgramBlock (slot))
                continue;
            target->setProgramBlock (slot, image);
            markSlotChanged (bank, slot);
        }
    }
    postEvent (kUiBankContentsChanged, 0, 0, 0);
}

void MidiCntrState::setSlotByte (int bank, int program, int position, int value)
{
    auto* target = getBank (bank);
    if (target == nullptr || ! juce::isPositiveAndBelow (program, Bank_Program::kNumPrograms)
        || ! juce::isPositiveAndBelow (position, ProgramImage::kSize))
        return;

    const juce::SpinLock::ScopedLockType sl (imageLock);
    auto block = target->getProgramBlock (program);
    // An equal byte returns early, so no slot is marked and no save is scheduled. The value is
    // truncated to 8 bits, so 300 is written as 44.
    if (block[(size_t) position] == (juce::uint8) value)
        return;
    block[(size_t) position] = (juce::uint8) value;
    target->setProgramBlock (program, block);
    markSlotChanged (bank, program);
}

void MidiCntrState::markSlotChanged (int bank, int program) noexcept
{
    // One key per slot across the banks. With 128 programs a bank, bank 2 program 3 gives 2 × 128
    // + 3 = 259.
    const auto key = (size_t) (bank * Bank_Program::kNumPrograms + program);
    changedSlots.set (key);
    slotTimes[key] = BankDataFile::storeTimeNow();
    bankDataSaver.changed();
}

void MidiCntrState::selectProgram (int bank, int program, bool sendToSynthesizer, bool notifyHost)
{
    auto* source = getBank (bank);
    // Without a host bank there is no edit buffer to load into, so the selection is refused
    // entirely.
    if (source == nullptr || hostBank == nullptr || program < 0 || program >= Bank_Program::kNumPrograms)
        return;

    currentHardwareBank = bank;
    currentHardwareProgram = program;

    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        loadEditBufferFromSlot (bank, program);
    }
    postEvent (kUiEditBufferReplaced, 0, 0, 0);

    if (notifyHost)
    {
        if (vst2Form)
        {
            // The channel is clamped and goes into the status byte's low nibble: channel 10 gives
            // 0xB9 and 0xC9.
            const int channel = juce::jlimit (1, 16, (int) midiChannel);
            const juce::uint8 bankSelect[] = { (juce::uint8) (0xB0 | (channel - 1)), MophoSysEx::kBankSelect, (juce::uint8) bank };
            const juce::uint8 programChange[] = { (juce::uint8) (0xC0 | (channel - 1)), (juce::uint8) program };
            forwardToHost (bankSelect, 3);
            forwardToHost (programChange, 2);
        }
        else
        {
            // Builds other than VST2 report the selection through the controller queue, which the
            // processor drains.
            queueControllerChange (HostParameter::kBank, bank);
            queueControllerChange (HostParameter::kProgram, program);
        }
    }

    if (sendToSynthesizer)
    {
        resetNrpnCache();
        // Bank select goes before program change, since a MIDI program change picks within the
        // bank last selected.
        ports->sendController (midiChannel, MophoSysEx::kBankSelect, bank);
        ports->sendProgramChange (midiChannel, program);
    }
}

void MidiCntrState::loadEditBufferFromSlot (int bank, int program) noexcept
{
    hostBank->setEditBufferBlock (bankList[(size_t) bank]->getProgramBlock (program));
    // The + 1 keeps 0 free for "none": bank 0, program 0 is stored as 1.
    slotLoadedUnchecked = bank * Bank_Program::kNumPrograms + program + 1;
}

void MidiCntrState::storeProgram (bool toBank, int bank, int program, const Block& image)
{
    if (toBank)
    {
        auto* target = getBank (bank);
        if (target == nullptr || program < 0 || program >= Bank_Program::kNumPrograms)
            return;

        {
            const juce::SpinLock::ScopedLockType sl (imageLock);
            target->setProgramBlock (program, image);
            // markSlotChanged is called inside the lock, as it requires.
            markSlotChanged (bank, program);
        }
        postEvent (kUiBankContentsChanged, 0, 0, 0);
    }
    else if (hostBank != nullptr)
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        hostBank->setEditBufferBlock (image);
    }

    postEvent (kUiEditBufferReplaced, 0, 0, 0);
}

void MidiCntrState::recallHostProgram()
{
    // -1 means no host program was chosen yet, and it falls back to program 0.
    if (currentHostProgram < 0)
        currentHostProgram = 0;

    if (hostBank != nullptr)
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        hostBank->setEditBufferBlock (hostBank->getProgramBlock (currentHostProgram));
    }

    postEvent (kUiEditBufferReplaced, 0, 0, 0);
}

int MidiCntrState::getEditBufferByte (int position) const
{
    if (hostBank == nullptr || position < 0 || position >= kSize)
        return 0;

    // Host automation reads while a state restore or a dump writes the buffer.
    const juce::SpinLock::ScopedLockType sl (imageLock);
    return hostBank->getEditBufferByte (position);
}

void MidiCntrState::setEditBufferByte (int position, int value)
{
    if (hostBank == nullptr || position < 0 || position >= kSize)
        return;

    const juce::SpinLock::ScopedLockType sl (imageLock);
    hostBank->setEditBufferByte (position, (juce::uint8) value);
}

Block MidiCntrState::getEditBufferImage() const
{
    if (hostBank == nullptr)
        return {};

    const juce::SpinLock::ScopedLockType sl (imageLock);
    return hostBank->getEditBufferBlock();
}

int MidiCntrState::getGlobalValue (int index) const noexcept
{
    // Relaxed loads suffice because each value is a single byte read on its own. Out-of-range
    // indices read as 0.
    return index >= 0 && index < kNumGlobalValues ? globalValues[(size_t) index].load (std::memory_order_relaxed) : 0;
}

void MidiCntrState::setGlobalValue (int index, int value)
{
    if (index < 0 || index >= kNumGlobalValues)
        return;

    storeGlobal (index, value);
    // The index travels as the event's value, so the panel knows which global to repaint.
    postEvent (kUiGlobalReceived, 0, 0, index);
}

