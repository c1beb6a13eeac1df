#include "core/midi/MidiCntrState.h"

#include "core/storage/BankDataFile.h"
#include "core/storage/SettingsFile.h"
#include "core/storage/SharedStore.h"

#include <algorithm>
#include <mutex>

namespace
{
// The instances of this process, so that one about to use its banks can have
// the others save what they changed first.
struct InstancesHere
{
    std::mutex lock;
    std::vector<MidiCntrState*> list;
};

InstancesHere& instancesHere()
{
    static InstancesHere instances;
    return instances;
}
} // namespace

void MidiCntrState::joinInstancesHere()
{
    auto& here = instancesHere();
    const std::lock_guard<std::mutex> sl (here.lock);
    here.list.push_back (this);
}

void MidiCntrState::leaveInstancesHere()
{
    auto& here = instancesHere();
    const std::lock_guard<std::mutex> sl (here.lock);
    here.list.erase (std::remove (here.list.begin(), here.list.end(), this), here.list.end());
}

void MidiCntrState::fillHardwareBanks()
{
    // Slots the file holds whole come from it, even from a short or damaged
    // file; only the others take factory programs.
    for (int i = 0; i < kNumHardwareBanks; ++i)
        bankList[(size_t) i]->loadFactoryBank (i);

    const SharedStore::Lock shared;
    bankFileStamp = SharedStore::stampOf (getBankDataFile());
    takeInBankImage (loadBankDataFile());
}

juce::MemoryBlock MidiCntrState::loadBankDataFile() const
{
    return readFileToBlock (getBankDataFile());
}

bool MidiCntrState::takeInBankImage (const juce::MemoryBlock& image)
{
    bool changed = false, editBufferChanged = false;
    const auto* bytes = static_cast<const juce::uint8*> (image.getData());

    for (int bank = 0; bank < kNumHardwareBanks; ++bank)
    {
        for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
        {
            if (! BankDataFile::holdsSlot (image, bank, slot))
                continue;

            ProgramImage::Block block;
            memcpy (block.data(), bytes + BankDataFile::slotOffset (bank, slot), block.size());

            // One slot at a time: the audio thread waits no longer than a copy.
            const juce::SpinLock::ScopedLockType sl (imageLock);
            const auto key = bank * Bank_Program::kNumPrograms + slot;
            const auto old = bankList[(size_t) bank]->getProgramBlock (slot);
            if (changedSlots[(size_t) key] || old == block)
                continue;
            bankList[(size_t) bank]->setProgramBlock (slot, block);
            changed = true;

            // Loaded stale, and neither edited nor replaced since.
            if (slotLoadedUnchecked == key + 1 && hostBank != nullptr && hostBank->getEditBufferBlock() == old)
            {
                hostBank->setEditBufferBlock (block);
                editBufferChanged = true;
            }
        }
    }

    if (editBufferChanged)
        postEvent (kUiEditBufferReplaced, 0, 0, 0);
    return changed;
}

void MidiCntrState::takeInBankDataFileIfNewer()
{
    const SharedStore::Lock shared;
    const auto file = getBankDataFile();
    const auto stamp = SharedStore::stampOf (file);
    if (stamp == bankFileStamp)
        return;

    bankFileStamp = stamp;
    if (takeInBankImage (readFileToBlock (file)))
        postEvent (kUiBankContentsChanged, 0, 0, 0);
}

void MidiCntrState::takeInBankDataFileAfterLoad()
{
    int loaded;
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        loaded = slotLoadedUnchecked;
    }
    if (loaded == 0)
        return;

    takeInBankDataFileIfNewer();

    // A file written after the load is no reason to change what the
    // synthesizer already loaded; a load since waits for its own check.
    const juce::SpinLock::ScopedLockType sl (imageLock);
    if (slotLoadedUnchecked == loaded)
        slotLoadedUnchecked = 0;
}

void MidiCntrState::takeInBankDataFile()
{
    const SharedStore::Lock shared;
    {
        auto& here = instancesHere();
        const std::lock_guard<std::mutex> sl (here.lock);
        for (auto* other : here.list)
            if (other != this)
                other->saveBankDataFile();
    }
    takeInBankDataFileIfNewer();
}

bool MidiCntrState::saveBankDataFile()
{
    const SharedStore::Lock shared;
    const auto file = getBankDataFile();

    BankDataFile::ChangedSlots changed;
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        changed = changedSlots;
    }

    // An instance that changed nothing leaves a file that exists as it is,
    // short or damaged: what it holds may be another's work.
    if (changed.none() && file.existsAsFile())
        return true;

    const auto onDisk = loadBankDataFile();
    juce::MemoryBlock image;
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        changed = changedSlots;
        changedSlots.reset();
        image = BankDataFile::merge (onDisk, *bankA, *bankB, *bankC, changed);
    }

    const auto written = SharedStore::replace (file, image.getData(), image.getSize());
    noteSave (kBanksFile, written);
    if (written.wasOk())
    {
        bankFileStamp = SharedStore::stampOf (file);
        if (takeInBankImage (image))
            postEvent (kUiBankContentsChanged, 0, 0, 0);
        return true;
    }

    // Nothing is lost: these slots go with the next write.
    const juce::SpinLock::ScopedLockType sl (imageLock);
    changedSlots |= changed;
    return false;
}

void MidiCntrState::noteSave (AutoSaved file, const juce::Result& result)
{
    if (result.wasOk())
    {
        saveFailing[(size_t) file] = false;
        return;
    }

    {
        const std::lock_guard<std::mutex> sl (saveFailureLock);
        saveFailures[(size_t) file] = result.getErrorMessage();
    }
    if (! saveFailing[(size_t) file].exchange (true))
        postEvent (kUiSaveFailed, 0, 0, file);

    // The banks' saving thread tries again by itself.
    if (file != kBanksFile && ! saveRetry.isTimerRunning())
        saveRetry.startTimer (kSaveRetryMs);
}

juce::Result MidiCntrState::takeSaveFailure (AutoSaved file)
{
    const std::lock_guard<std::mutex> sl (saveFailureLock);
    const auto reason = std::exchange (saveFailures[(size_t) file], {});
    return reason.isEmpty() ? juce::Result::ok() : juce::Result::fail (reason);
}

void MidiCntrState::SaveRetry::timerCallback()
{
    if (hub.saveFailing[kSettingsFile])
        hub.loadOrSaveSettings (kSaveSettings);
    if (hub.saveFailing[kPortsFile])
        hub.writePortSettings();
    if (! hub.saveFailing[kSettingsFile] && ! hub.saveFailing[kPortsFile])
        stopTimer();
}
