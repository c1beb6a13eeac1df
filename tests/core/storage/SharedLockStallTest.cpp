#include "core/midi/MidiCntrState.h"
#include "core/storage/BankDataFile.h"
#include "core/storage/PortSettingsFile.h"
#include "core/storage/SettingsFile.h"
#include "core/storage/SharedSaver.h"
#include "core/storage/SharedStore.h"
#include "support/ProgramDumps.h"
#include "support/SecondHost.h"
#include "support/SettingsFiles.h"
#include "support/SystemStandIns.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// Another host process holds the settings folder's lock for long (its disk
// stalls a save's flush, or it is stopped inside one): this process's DAW
// threads go on at once, nothing is killed, and nothing is lost.

namespace
{
// The other process holds its lock this long at most, unless released
// sooner: far longer than any of the DAW's calls takes, however slow the
// machine, so that one that returns while the lock is still held did not
// wait for it.
constexpr int kHoldMs = 10000;

ProgramImage::Block slotOnDisk (int bank, int program)
{
    const auto image = readFileToBlock (getBankDataFile());
    ProgramImage::Block slot {};
    const auto at = BankDataFile::slotOffset (bank, program);
    if (image.getSize() >= at + slot.size())
        memcpy (slot.data(), static_cast<const juce::uint8*> (image.getData()) + at, slot.size());
    return slot;
}

std::string settingOnDisk (int slot)
{
    return parseSettingsText (readSettingsText (getGlobalSettingsFile()))[slot].toStdString();
}

// A second host whose save stalls inside the lock until released.
class LockHolder
{
public:
    LockHolder() : host ("SharedLockStallSecondHost.StallsASaveInsideTheLock", "hold")
    {
        held = waitUntil ([] { return hostFlag ("held").existsAsFile(); }, 20000);
    }

    ~LockHolder() { release(); }

    void release()
    {
        hostFlag ("release").create();
        host.finish();
    }

    // True once the other let go of the lock, or is about to.
    static bool letGo() { return hostFlag ("let-go").existsAsFile(); }

    bool held = false;

private:
    SecondHost host;
};

// What the last round's instances left is saved before the folder goes.
void startWithAnEmptyFolder()
{
    SharedSaver::process().waitUntilIdle();
    getSettingsFolder().deleteRecursively();
    getSettingsFolder().createDirectory();
}

const ProgramImage::Block kStored = imageFilledWith (51);
} // namespace

TEST (SharedLockStallSecondHost, StallsASaveInsideTheLock)
{
    if (! secondHostPart())
        GTEST_SKIP() << "the second host's part of a test";

    MidiCntrState second;
    SharedStore::setBeforeRename ([] {
        hostFlag ("held").create();
        waitUntil ([] { return hostFlag ("release").existsAsFile(); }, kHoldMs);
        hostFlag ("let-go").create();
    });
    second.storeProgram (true, 2, 100, imageFilledWith (52));
    second.saveBankDataFile();
    SharedStore::setBeforeRename ({});
}

// Each of the DAW's calls while the other process holds the lock; what it
// saves lands once the lock is free.
TEST (SharedLockStall, TheDawsCallsReturnAtOnceAndTheirSavesLandAfter)
{
    struct Case
    {
        const char* call;
        std::function<void (std::unique_ptr<MidiCntrState>&)> arrange, act;
        std::function<bool()> landed;
    };
    const Case cases[] = {
        { "adding an instance", [] (auto&) {}, [] (auto& hub) { hub = std::make_unique<MidiCntrState>(); },
          [] { return true; } },
        { "deleting an instance that stored a program", [] (auto& hub) { hub->storeProgram (true, 0, 50, kStored); },
          [] (auto& hub) { hub.reset(); }, [] { return slotOnDisk (0, 50) == kStored; } },
        { "deleting an instance whose save waits for the lock",
          [] (auto& hub) {
              hub->storeProgram (true, 0, 50, kStored);
              juce::Thread::sleep ((int) DeferredSave::kQuietMs + 300); // its save is due, and waits
          },
          [] (auto& hub) { hub.reset(); }, [] { return slotOnDisk (0, 50) == kStored; } },
        { "the open editor's look at the bank file", [] (auto&) {}, [] (auto& hub) { hub->takeInBankDataFileIfNewer(); },
          [] { return true; } },
        { "a transmit's take-in", [] (auto&) {}, [] (auto& hub) { hub->takeInBankDataFile(); }, [] { return true; } },
        { "a setting saved by the setup page", [] (auto& hub) { hub->getSettings().set (kSlotMidiChannel, "9"); },
          [] (auto& hub) { hub->loadOrSaveSettings (MidiCntrState::kSaveSettings); },
          [] { return settingOnDisk (kSlotMidiChannel) == "9"; } },
        { "the ports saved by the setup page",
          [] (auto& hub) {
              auto ports = hub->getPortSettings();
              ports.set (0, "Stalled In");
              hub->setPortSettings (ports);
          },
          [] (auto& hub) { hub->writePortSettings(); },
          [] {
              auto ports = PortSettingsFile::defaults();
              PortSettingsFile::parse (readFileToBlock (getPortSettingsFile()), ports);
              return ports[0] == "Stalled In";
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        startWithAnEmptyFolder();
        for (const auto* flag : { "release", "held", "let-go" })
            hostFlag (flag).deleteFile();
        auto hub = std::make_unique<MidiCntrState>();
        SharedSaver::process().waitUntilIdle();

        LockHolder other;
        ASSERT_TRUE (other.held);
        c.arrange (hub);
        c.act (hub);
        EXPECT_FALSE (LockHolder::letGo()) << "returned only once the other process let go of the lock";

        other.release();
        hub.reset();
        SharedSaver::process().waitUntilIdle();
        EXPECT_TRUE (c.landed());
        EXPECT_TRUE (slotOnDisk (2, 100) == imageFilledWith (52)) << "the other's save";
    }
}

// Two instances store into A:050 one after the other; the first is busy and
// saves last. The newer store is what the file, both instances and a new one
// hold.
TEST (SharedLockStall, TheNewestStoreOfASlotWinsHoweverLateTheOlderIsSaved)
{
    const auto older = imageFilledWith (61), newer = imageFilledWith (62);
    struct Case
    {
        const char* newerBy;
        std::function<std::shared_ptr<MidiCntrState>()> storeNewer;
    };
    const Case cases[] = {
        { "an instance of this process",
          [newer] {
              auto second = std::make_shared<MidiCntrState>();
              second->storeProgram (true, 0, 50, newer);
              EXPECT_TRUE (second->saveBankDataFile());
              return second;
          } },
        { "an instance of another process",
          [] {
              EXPECT_TRUE (SecondHost ("SharedLockStallSecondHost.StoresANewerProgramInA050", "store").finish());
              return std::shared_ptr<MidiCntrState>();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.newerBy);
        startWithAnEmptyFolder();
        MidiCntrState first;
        first.storeProgram (true, 0, 50, older);
        juce::Thread::sleep (5);
        const auto second = c.storeNewer();

        EXPECT_TRUE (first.saveBankDataFile());
        EXPECT_TRUE (slotOnDisk (0, 50) == newer) << "the file";
        EXPECT_TRUE (first.getProgramImage (0, 50) == newer) << "the busy instance";
        if (second != nullptr)
            EXPECT_TRUE (second->getProgramImage (0, 50) == newer) << "the other instance";
        EXPECT_TRUE (MidiCntrState().getProgramImage (0, 50) == newer) << "a new instance";
    }
}

TEST (SharedLockStallSecondHost, StoresANewerProgramInA050)
{
    if (! secondHostPart())
        GTEST_SKIP() << "the second host's part of a test";

    MidiCntrState second;
    second.storeProgram (true, 0, 50, imageFilledWith (62));
    EXPECT_TRUE (second.saveBankDataFile());
}

// The computer's clock is set back between two stores into A:050 made in
// two processes (it came back from a power cut with its clock behind): the
// later store wins all the same.
TEST (SharedLockStall, AStoreMadeAfterAnotherWinsWhateverTheClockDidInBetween)
{
    const char* const secondHosts[] = { "starts after the clock was set back", "looked at the file before the clock was set back" };

    for (const auto* part : secondHosts)
    {
        SCOPED_TRACE (part);
        startWithAnEmptyFolder();
        MidiCntrState first;
        SecondHost second ("SharedLockStallSecondHost.StoresIntoA050AfterTheFirst", part);
        ASSERT_TRUE (waitUntil ([] { return hostFlag ("started").existsAsFile(); }, 20000));

        first.storeProgram (true, 0, 50, imageFilledWith (64));
        ASSERT_TRUE (first.saveBankDataFile());
        hostFlag ("first-saved").create();
        ASSERT_TRUE (second.finish());

        const auto later = imageFilledWith (65);
        EXPECT_TRUE (slotOnDisk (0, 50) == later) << "the file";
        first.takeInBankDataFileIfNewer();
        EXPECT_TRUE (first.getProgramImage (0, 50) == later) << "the first instance";
        EXPECT_TRUE (MidiCntrState().getProgramImage (0, 50) == later) << "a new instance";
    }
}

TEST (SharedLockStallSecondHost, StoresIntoA050AfterTheFirst)
{
    const auto part = secondHostPart();
    if (! part)
        GTEST_SKIP() << "the second host's part of a test";

    const bool startsAfter = part->rfind ("starts after", 0) == 0;
    std::unique_ptr<MidiCntrState> second;
    if (! startsAfter)
        second = std::make_unique<MidiCntrState>();
    hostFlag ("started").create();
    ASSERT_TRUE (waitUntil ([] { return hostFlag ("first-saved").existsAsFile(); }, 20000));

    if (! startsAfter)
        second->takeInBankDataFileIfNewer(); // as its open editor does every second
    SystemStandIns::setWallClockBack (60 * 60);
    if (startsAfter)
        second = std::make_unique<MidiCntrState>();

    second->storeProgram (true, 0, 50, imageFilledWith (65));
    EXPECT_TRUE (second->saveBankDataFile());
}

// The side file of store times gone, cut short or damaged, and the bank
// file put back from a backup: every instance takes in the file's programs,
// as it would with no store times at all.
TEST (SharedLockStall, WithoutItsStoreTimesTheBankFileIsTakenInAsItStands)
{
    const auto stored = imageFilledWith (71), restored = imageFilledWith (72);
    const std::pair<const char*, std::function<void (const juce::File&)>> cases[] = {
        { "missing", [] (const juce::File& times) { times.deleteFile(); } },
        { "short", [] (const juce::File& times) { writeSettingsFile (times, "BrmStore"); } },
        { "damaged",
          [] (const juce::File& times) {
              juce::MemoryBlock noise ((size_t) times.getSize(), false);
              juce::Random (7).fillBitsRandomly (noise.getData(), noise.getSize());
              writeSettingsFile (times, noise.getData(), noise.getSize());
          } },
    };

    for (const auto& [spoilt, spoil] : cases)
    {
        SCOPED_TRACE (spoilt);
        startWithAnEmptyFolder();
        MidiCntrState hub;
        hub.storeProgram (true, 0, 70, stored);
        ASSERT_TRUE (hub.saveBankDataFile());

        spoil (BankDataFile::storeTimesFileFor (getBankDataFile()));
        auto backup = readFileToBlock (getBankDataFile());
        memcpy (static_cast<juce::uint8*> (backup.getData()) + BankDataFile::slotOffset (0, 70), restored.data(), restored.size());
        ASSERT_TRUE (writeSettingsFile (getBankDataFile(), backup.getData(), backup.getSize()));

        hub.takeInBankDataFileIfNewer();
        EXPECT_TRUE (hub.getProgramImage (0, 70) == restored) << "the instance that stored";
        EXPECT_TRUE (MidiCntrState().getProgramImage (0, 70) == restored) << "a new instance";
    }
}

// Files the user linked out of the settings folder, and a lock file that
// cannot be had: the saves go on, and that is said once.
TEST (SharedLockStall, ALinkedTargetsLeftoverGoesAndALockThatCannotBeHadIsSaidOnce)
{
    // A temporary file another program's killed save left two hours ago beside
    // the target of the linked bank file.
    const auto elsewhere = getSettingsFolder().getSiblingFile ("documents").getChildFile ("dataDsk.mph");
    elsewhere.getParentDirectory().createDirectory();
    ASSERT_TRUE (elsewhere.create());
    ASSERT_TRUE (elsewhere.createSymbolicLink (getBankDataFile(), false));
    const auto left = elsewhere.getSiblingFile (".dataDsk_temp5e5e5e5e.mph");
    ASSERT_TRUE (left.replaceWithText ("half a save"));
    ASSERT_TRUE (left.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));

    MidiCntrState hub;
    hub.storeProgram (true, 1, 3, kStored);
    EXPECT_TRUE (hub.saveBankDataFile());
    EXPECT_FALSE (left.exists()) << "the leftover beside the linked target";
    EXPECT_TRUE (getBankDataFile().isSymbolicLink());

    // A lock file that names a place where none can be made.
    const auto lockFile = getSettingsFolder().getChildFile (SharedStore::kLockFileName);
    ASSERT_TRUE (lockFile.deleteFile());
    ASSERT_TRUE (juce::File ("/nonexistent-brindlemark/settings.lock").createSymbolicLink (lockFile, true));
    hub.takeEvents();
    for (int slot : { 4, 5 })
    {
        hub.storeProgram (true, 1, slot, kStored);
        EXPECT_TRUE (hub.saveBankDataFile());
    }

    int said = 0;
    for (auto code : hub.takeEvents())
        said += UiEventCode::type (code) == kUiSaveFailed && UiEventCode::value (code) == MidiCntrState::kNoSharedLock ? 1 : 0;
    EXPECT_EQ (said, 1);
    EXPECT_TRUE (hub.takeSaveFailure (MidiCntrState::kNoSharedLock).getErrorMessage().contains ("settings.lock"));
    EXPECT_TRUE (slotOnDisk (1, 5) == kStored);
    elsewhere.getParentDirectory().deleteRecursively();
}

// A host that quits without deleting its instance, the moment after a store.
TEST (SharedLockStallSecondHost, ExitsWithoutDeletingItsInstance)
{
    if (! secondHostPart())
        GTEST_SKIP() << "the second host's part of a test";

    auto* neverDeleted = new MidiCntrState();
    neverDeleted->storeProgram (true, 0, 60, imageFilledWith (63));
    std::exit (0);
}

TEST (SharedLockStall, WhatAnInstanceAHostNeverDeletedStoredIsSavedAsTheProcessExits)
{
    EXPECT_TRUE (SecondHost ("SharedLockStallSecondHost.ExitsWithoutDeletingItsInstance", "exit").finish());
    EXPECT_TRUE (slotOnDisk (0, 60) == imageFilledWith (63));
}
