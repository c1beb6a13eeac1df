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

// Never destroyed: the SharedSaver, made earlier, walks it as the process
// exits, after the statics made later are gone.
InstancesHere& instancesHere()
{
    static auto* instances = new InstancesHere();
    return *instances;
}
} // namespace

void MidiCntrState::joinInstancesHere()
{
    // A host that quits without deleting its instances: what they stored
    // is saved as the process exits.
    static std::once_flag finishing;
    std::call_once (finishing, [] {
        SharedSaver::process().whenFinishing ([] {
            auto& here = instancesHere();
            const std::lock_guard<std::mutex> sl (here.lock);
            for (auto* instance : here.list)
                instance->postBankSave();
        });
    });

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
    // file; only the others take factory programs. No lock: every replace is
    // a rename, so the file read is whole.
    for (int i = 0; i < kNumHardwareBanks; ++i)
        bankList[(size_t) i]->loadFactoryBank (i);

    takeInBankDataFileIfNewer();
}

juce::MemoryBlock MidiCntrState::loadBankDataFile() const
{
    return readFileToBlock (getBankDataFile());
}

bool MidiCntrState::takeInBankImage (const juce::MemoryBlock& image, const BankDataFile::StoreTimes& times,
                                     const BankDataFile::ChangedSlots* only)
{
    bool changed = false, editBufferChanged = false;
    const auto* bytes = static_cast<const juce::uint8*> (image.getData());

    for (int bank = 0; bank < kNumHardwareBanks; ++bank)
    {
        for (int slot = 0; slot < Bank_Program::kNumPrograms; ++slot)
        {
            const auto key = (size_t) (bank * Bank_Program::kNumPrograms + slot);
            if ((only != nullptr && ! (*only)[key]) || ! BankDataFile::holdsSlot (image, bank, slot))
                continue;

            ProgramImage::Block block;
            memcpy (block.data(), bytes + BankDataFile::slotOffset (bank, slot), block.size());

            // One slot at a time: the audio thread waits no longer than a copy.
            // A store time of 0 is unknown (no side file, or a damaged one):
            // the file then wins but over a store made here and not saved.
            const juce::SpinLock::ScopedLockType sl (imageLock);
            const bool newer = changedSlots[key] ? times[key] > slotTimes[key] : (times[key] >= slotTimes[key] || times[key] == 0);
            if (! newer)
                continue;
            changedSlots.reset (key);
            slotTimes[key] = times[key];

            const auto old = bankList[(size_t) bank]->getProgramBlock (slot);
            if (old == block)
                continue;
            bankList[(size_t) bank]->setProgramBlock (slot, block);
            changed = true;

            // Loaded stale, and neither edited nor replaced since.
            if (slotLoadedUnchecked == (int) key + 1 && hostBank != nullptr && hostBank->getEditBufferBlock() == old)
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
    const std::lock_guard<std::mutex> sl (takeInLock);
    const auto file = saveLink->bankFile;
    const auto timesFile = BankDataFile::storeTimesFileFor (file);

    // The times before the file: a save renames them in after the file, so
    // the times read are never newer than the programs read after them.
    const auto stamp = SharedStore::stampOf (file), timesStamp = SharedStore::stampOf (timesFile);
    if (stamp == bankFileStamp && timesStamp == timesFileStamp)
        return;

    bankFileStamp = stamp;
    timesFileStamp = timesStamp;
    const auto times = BankDataFile::readStoreTimes (timesFile);
    BankDataFile::storeTimesSeen (times);
    if (takeInBankImage (readFileToBlock (file), times))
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
    takeInBankDataFileIfNewer();

    // The others' stores not saved yet come from their memory, after the
    // file, which may not know their times yet: a save of theirs may wait
    // for another process's lock for long.
    std::vector<PendingStores> others;
    {
        auto& here = instancesHere();
        const std::lock_guard<std::mutex> sl (here.lock);
        for (auto* other : here.list)
            if (other != this)
                others.push_back (other->takePendingStores());
    }

    bool changed = false;
    for (const auto& other : others)
        if (other.changed.any())
            changed = takeInBankImage (other.image, other.times, &other.changed) || changed;
    if (changed)
        postEvent (kUiBankContentsChanged, 0, 0, 0);
}

MidiCntrState::PendingStores MidiCntrState::takePendingStores (bool wholeImage) const
{
    PendingStores stores;
    const juce::SpinLock::ScopedLockType sl (imageLock);
    if (wholeImage || changedSlots.any())
        stores.image = BankDataFile::build (*bankA, *bankB, *bankC);
    stores.changed = changedSlots;
    stores.times = slotTimes;
    return stores;
}

namespace
{
struct BankSaveResult
{
    juce::Result written = juce::Result::ok();
    juce::MemoryBlock image;
    BankDataFile::StoreTimes times {};
};

// With the Lock held: the stores over the file as it stands, each slot
// unless the file holds a newer store of it; then the store times.
BankSaveResult mergeIntoBankFile (const juce::File& file, const juce::MemoryBlock& ours, BankDataFile::ChangedSlots changed,
                                  const BankDataFile::StoreTimes& ourTimes)
{
    const auto timesFile = BankDataFile::storeTimesFileFor (file);
    const auto onDisk = readFileToBlock (file);
    BankSaveResult result;
    result.times = BankDataFile::readStoreTimes (timesFile);
    BankDataFile::storeTimesSeen (result.times);

    for (size_t key = 0; key < changed.size(); ++key)
    {
        const int bank = (int) key / Bank_Program::kNumPrograms, slot = (int) key % Bank_Program::kNumPrograms;
        if (changed[key] && ourTimes[key] < result.times[key] && BankDataFile::holdsSlot (onDisk, bank, slot))
            changed.reset (key);
        if (changed[key] || ! BankDataFile::holdsSlot (onDisk, bank, slot))
            result.times[key] = ourTimes[key];
    }

    result.image = BankDataFile::merge (onDisk, ours, changed);
    result.written = SharedStore::replace (file, result.image.getData(), result.image.getSize());
    if (result.written.wasOk())
    {
        const auto times = BankDataFile::buildStoreTimes (result.times);
        result.written = SharedStore::replace (timesFile, times.getData(), times.getSize());
    }
    return result;
}
} // namespace

void MidiCntrState::noteOwner (SaveLink& link, int file, const juce::Result& written)
{
    // A gone instance leaves a missing lock to the next that can say it.
    if (link.owner == nullptr)
        return;
    if (const auto why = SharedStore::takeLockFailure (link.settingsFolder); why.isNotEmpty())
        link.owner->noteSave (kNoSharedLock, juce::Result::fail (why));
    link.owner->noteSave (file, written);
}

bool MidiCntrState::saveBankDataFile()
{
    return runBankSave (saveLink);
}

void MidiCntrState::postBankSave()
{
    auto link = saveLink;
    SharedSaver::process().post (&link->left, [link] { return runBankSave (link); });
}

bool MidiCntrState::runBankSave (const std::shared_ptr<SaveLink>& link)
{
    // An instance that changed nothing leaves a file that exists as it is,
    // short or damaged: what it holds may be another's work.
    const bool fileMissing = ! link->bankFile.existsAsFile();
    PendingStores stores;
    {
        const std::lock_guard<std::mutex> sl (link->mutex);
        stores = link->owner != nullptr ? link->owner->takePendingStores (fileMissing) : link->left;
    }
    if (stores.changed.none() && (! fileMissing || stores.image.isEmpty()))
        return true;

    const SharedStore::Lock shared (link->settingsFolder, SharedSaver::shouldGiveUp);
    if (! shared.isHeld())
        return false;

    const auto saved = mergeIntoBankFile (link->bankFile, stores.image, stores.changed, stores.times);

    const std::lock_guard<std::mutex> sl (link->mutex);
    noteOwner (*link, kBanksFile, saved.written);
    auto* owner = link->owner;
    if (owner == nullptr)
    {
        // What was saved leaves what the instance left, unless stored again since.
        if (saved.written.wasOk())
            for (size_t key = 0; key < stores.changed.size(); ++key)
                if (stores.changed[key] && link->left.times[key] == stores.times[key])
                    link->left.changed.reset (key);
        return saved.written.wasOk();
    }

    if (saved.written.failed())
        return false; // nothing is lost: these slots go with the next try

    {
        // A slot stored again during the save goes with the next one.
        const juce::SpinLock::ScopedLockType il (owner->imageLock);
        for (size_t key = 0; key < stores.changed.size(); ++key)
            if (stores.changed[key] && owner->slotTimes[key] == stores.times[key])
                owner->changedSlots.reset (key);
    }

    const std::lock_guard<std::mutex> tl (owner->takeInLock);
    owner->bankFileStamp = SharedStore::stampOf (link->bankFile);
    owner->timesFileStamp = SharedStore::stampOf (BankDataFile::storeTimesFileFor (link->bankFile));
    if (owner->takeInBankImage (saved.image, saved.times))
        owner->postEvent (kUiBankContentsChanged, 0, 0, 0);
    return true;
}

void MidiCntrState::noteSave (int file, const juce::Result& result)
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
}

juce::Result MidiCntrState::takeSaveFailure (int file)
{
    if (! juce::isPositiveAndNotGreaterThan (file, (int) kNoSharedLock))
        return juce::Result::ok();

    const std::lock_guard<std::mutex> sl (saveFailureLock);
    const auto reason = std::exchange (saveFailures[(size_t) file], {});
    return reason.isEmpty() ? juce::Result::ok() : juce::Result::fail (reason);
}
