#include "core/midi/MidiCntrState.h"
#include "core/storage/BankDataFile.h"
#include "core/storage/DeferredSave.h"
#include "core/storage/PortSettingsFile.h"
#include "core/storage/SettingsFile.h"
#include "core/storage/SharedSaver.h"
#include "core/storage/SharedStore.h"
#include "support/FileLimit.h"
#include "support/HubRig.h"
#include "support/MessageLoop.h"
#include "support/ProgramDumps.h"
#include "support/SecondHost.h"
#include "support/SynthRig.h"
#include "support/SystemStandIns.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>

// Two instances of the plug-in share the settings folder, as a duplicated
// track or two open projects do, and a host may crash or be killed at any
// time: what one instance changes reaches the files soon, and nothing it
// did not change goes back over the other's.

namespace
{
ProgramImage::Block slotOnDisk (int bank, int program)
{
    const auto image = readFileToBlock (getBankDataFile());
    ProgramImage::Block slot {};
    const auto at = (size_t) (BankDataFile::bankOffset (bank) + program * ProgramImage::kSize);
    if (image.getSize() >= at + slot.size())
        memcpy (slot.data(), static_cast<const juce::uint8*> (image.getData()) + at, slot.size());
    return slot;
}

void receiveProgram (HubRig& rig, int bank, int program, const ProgramImage::Block& image)
{
    const auto dump = buildProgramDump (bank, program, image);
    rig.receive (juce::MidiMessage (dump.data(), (int) dump.size()));
}

// The save waits for a second of quiet; the rest is room for a slow, busy
// machine, and still short of the longest wait a stream of changes may take.
constexpr int kWithinMs = 4000;
static_assert (kWithinMs < DeferredSave::kLongestWaitMs);

// What the instances handed the process's saver is written.
void waitForSaves()
{
    SharedSaver::process().waitUntilIdle();
}
} // namespace

TEST (SharedSettingsFolder, AReceivedProgramReachesTheFileSoonAndOutlivesAnInstanceClosedAfter)
{
    auto first = std::make_unique<HubRig>();
    auto second = std::make_unique<HubRig>(); // read the file before the program came
    const auto received = imageFilledWith (42);

    receiveProgram (*first, 1, 10, received);
    EXPECT_TRUE (waitUntil ([&] { return slotOnDisk (1, 10) == received; }, kWithinMs)) << "while the instance is open";

    first.reset();
    second.reset();
    waitForSaves();
    EXPECT_EQ (slotOnDisk (1, 10), received);
}

TEST (SharedSettingsFolder, SlotsChangedByTwoInstancesAreBothKept)
{
    auto first = std::make_unique<HubRig>();
    auto second = std::make_unique<HubRig>();
    const auto received = imageFilledWith (42);
    const auto factoryA6 = first->hub.getBank (0)->getProgramBlock (6);

    receiveProgram (*first, 1, 10, received);
    second->hub.changeBank (0, [] (Bank_Program& bank) { bank.setProgramName (5, "Renamed"); }); // the bank page
    const auto renamed = second->hub.getBank (0)->getProgramBlock (5);

    second.reset();
    first.reset();
    waitForSaves();
    EXPECT_EQ (slotOnDisk (1, 10), received);
    EXPECT_EQ (slotOnDisk (0, 5), renamed);
    EXPECT_EQ (slotOnDisk (0, 6), factoryA6);
}

TEST (SharedSettingsFolder, AFailedWriteIsTriedAgainWithTheNextOne)
{
    HubRig rig;
    const auto firstProgram = imageFilledWith (11), secondProgram = imageFilledWith (12);
    receiveProgram (rig, 2, 0, firstProgram);
    {
        const ScopedFileSizeLimit diskFull (4096);
        EXPECT_FALSE (rig.hub.saveBankDataFile());
    }
    EXPECT_EQ (rig.hub.getBank (2)->getProgramBlock (0), firstProgram) << "nothing lost in memory";

    receiveProgram (rig, 2, 1, secondProgram);
    EXPECT_TRUE (waitUntil ([&] { return slotOnDisk (2, 0) == firstProgram && slotOnDisk (2, 1) == secondProgram; }, kWithinMs));
}

TEST (SharedSettingsFolder, AFetchedBankIsWrittenAFewTimesNotOncePerProgram)
{
    SynthRig rig;
    auto& hub = rig.hub();

    // Each write replaces the file through a temporary one: a new inode.
    std::set<ino_t> versions;
    std::atomic<bool> watching { true };
    std::thread watcher ([&] {
        struct stat info {};
        while (watching)
        {
            if (stat (getBankDataFile().getFullPathName().toRawUTF8(), &info) == 0)
                versions.insert (info.st_ino);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    const auto start = juce::Time::getMillisecondCounterHiRes();
    hub.startTransfer (MidiCntrState::kReceiveOneBank, 1);
    const auto fetched = [&] {
        for (int program = 0; program < 128; ++program)
            if (slotOnDisk (1, program) != rig.synth->getProgram (1, program))
                return false;
        return true;
    };
    const bool written = waitUntil (fetched, 30000);
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - start;
    juce::Thread::sleep ((int) DeferredSave::kQuietMs + 200); // any write still to come
    watching = false;
    watcher.join();
    hub.endTransfer();

    EXPECT_TRUE (written);
    // One at the end, and one for each longest wait the fetch took.
    EXPECT_LE (versions.size(), 2 + (size_t) (tookMs / DeferredSave::kLongestWaitMs)) << "in " << tookMs << " ms";
}

TEST (SharedSettingsFolder, AnInstanceThatChangedNoSettingLeavesAnothersChange)
{
    auto first = std::make_unique<MidiCntrState>();
    auto second = std::make_unique<MidiCntrState>();
    auto third = std::make_unique<MidiCntrState>();

    // As the MIDI setup page does: set, then save.
    first->getSettings().set (kSlotMidiChannel, "9");
    first->loadOrSaveSettings (MidiCntrState::kSaveSettings);
    second->getSettings().set (kSlotClock, "1");
    second->loadOrSaveSettings (MidiCntrState::kSaveSettings);

    first.reset();
    third.reset();
    second.reset();
    waitForSaves();

    const auto saved = parseSettingsText (getGlobalSettingsFile().loadFileAsString());
    EXPECT_EQ (saved[kSlotMidiChannel], "9");
    EXPECT_EQ (saved[kSlotClock], "1");
}

namespace
{
const std::vector<int> kUserDelays { 256, 250, 240, 230, 220, 210, 200 };

// As the latency page does, then its OK.
void setDelaysOnTheLatencyPage (MidiCntrState& hub)
{
    hub.setMidiDelays (0, juce::Array<int> (kUserDelays.data(), (int) kUserDelays.size()));
    hub.loadOrSaveSettings (MidiCntrState::kSaveSettings);
    waitForSaves();
}

// As a version that kept no delay table left it: no marker, and no valid
// MIDI channel either.
void writeSettingsWithoutTheDelayMarker()
{
    juce::StringArray list;
    for (int i = 0; i < kNumStoredSlots; ++i)
        list.add ("7");
    list.set (kSlotVersion, "3.0.0");
    list.set (kSlotDelayMarker, "0");
    list.set (kSlotMidiChannel, "0");
    ASSERT_TRUE (writeTextFile (buildSettingsText (list), getGlobalSettingsFile()));
}

std::vector<int> delaysOf (const MidiCntrState& hub)
{
    std::vector<int> delays;
    for (int i = 0; i < MidiCntrState::kNumMidiDelays; ++i)
        delays.push_back (hub.getMidiDelay (i));
    return delays;
}

std::string settingOnDisk (int slot)
{
    return parseSettingsText (readSettingsText (getGlobalSettingsFile()))[slot].toStdString();
}
} // namespace

TEST (SharedSettingsFolder, DelaysSetOnTheLatencyPageAreInForceAtTheNextStart)
{
    struct Case
    {
        const char* firstStartFinds;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        { "no file", [] {} },
        { "a file a first start wrote", [] { MidiCntrState firstStart; waitForSaves(); } },
        { "a file without the delay table", [] { writeSettingsWithoutTheDelayMarker(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.firstStartFinds);
        getSettingsFolder().deleteRecursively();
        getSettingsFolder().createDirectory();
        c.arrange();

        {
            MidiCntrState hub;
            setDelaysOnTheLatencyPage (hub);
        }
        waitForSaves();

        EXPECT_EQ (settingOnDisk (kSlotDelayMarker), "333");
        EXPECT_EQ (settingOnDisk (kSlotMidiChannel), "1") << "a channel put right at start is saved too";

        MidiCntrState nextStart;
        nextStart.updateSampleRate (48000);
        EXPECT_EQ (delaysOf (nextStart), kUserDelays);
        EXPECT_EQ (nextStart.getMidiDelayInForce(), 250);
    }
}

TEST (SharedSettingsFolder, AnInstanceThatStartedBeforeTheDelaysWereSetAndClosedAfterLeavesThem)
{
    writeSettingsWithoutTheDelayMarker();
    auto first = std::make_unique<MidiCntrState>();
    auto second = std::make_unique<MidiCntrState>(); // put the same table right in memory

    setDelaysOnTheLatencyPage (*first);
    first.reset();
    second.reset();
    waitForSaves();

    MidiCntrState third;
    EXPECT_EQ (delaysOf (third), kUserDelays);
}

namespace
{
// One item of each kind that instances share, changed by one instance (first)
// or another, and saved as the plug-in saves it.
struct SharedKind
{
    const char* name;
    std::function<void (MidiCntrState&, bool first)> change;
    std::function<void (MidiCntrState&)> save;
    std::function<bool (bool first)> keptOnDisk;
};

ProgramImage::Block programOf (bool first) { return imageFilledWith (first ? 21 : 22); }
int slotOf (bool first) { return first ? 10 : 20; }
int settingSlotOf (bool first) { return first ? kSlotMidiChannel : kSlotClock; }
const char* settingOf (bool first) { return first ? "9" : "1"; }
const char* portOf (bool first) { return first ? "First In" : "Second Out"; }

const SharedKind sharedKinds[] = {
    { "bank slot",
      [] (MidiCntrState& hub, bool first) { hub.storeProgram (true, 1, slotOf (first), programOf (first)); }, // WRITE
      [] (MidiCntrState& hub) { hub.saveBankDataFile(); },
      [] (bool first) { return slotOnDisk (1, slotOf (first)) == programOf (first); } },
    { "setting",
      [] (MidiCntrState& hub, bool first) { hub.getSettings().set (settingSlotOf (first), settingOf (first)); },
      [] (MidiCntrState& hub) {
          hub.loadOrSaveSettings (MidiCntrState::kSaveSettings);
          waitForSaves();
      },
      [] (bool first) { return settingOnDisk (settingSlotOf (first)) == settingOf (first); } },
    { "port",
      [] (MidiCntrState& hub, bool first) {
          auto ports = hub.getPortSettings();
          ports.set (first ? 0 : 1, portOf (first));
          hub.setPortSettings (ports);
      },
      [] (MidiCntrState& hub) {
          hub.writePortSettings(); // leaving the MIDI setup page
          waitForSaves();
      },
      [] (bool first) {
          auto ports = PortSettingsFile::defaults();
          PortSettingsFile::parse (readFileToBlock (getPortSettingsFile()), ports);
          return ports[first ? 0 : 1] == portOf (first);
      } },
};

void startWithAnEmptyFolder()
{
    waitForSaves(); // what the last round's instances left
    getSettingsFolder().deleteRecursively();
    getSettingsFolder().createDirectory();
}
} // namespace

TEST (SharedSettingsFolder, AnInstanceSavesOnlyWhatItChangedOverWhatAnotherSaved)
{
    for (const auto& kind : sharedKinds)
    {
        SCOPED_TRACE (kind.name);
        startWithAnEmptyFolder();
        auto first = std::make_unique<MidiCntrState>();
        auto second = std::make_unique<MidiCntrState>(); // read the files before the first changed them

        kind.change (*first, true);
        kind.save (*first);
        kind.save (*second); // with nothing changed
        EXPECT_TRUE (kind.keptOnDisk (true)) << "after a save that changed nothing";

        kind.change (*second, false);
        kind.save (*second);
        second.reset();
        first.reset();
        waitForSaves();
        EXPECT_TRUE (kind.keptOnDisk (true));
        EXPECT_TRUE (kind.keptOnDisk (false));
    }
}

// The second host holds its save between reading the file and renaming the
// new one over it, until the first host's save has returned or a second has
// passed: a save that honours the other's lock waits for the rename and
// merges what it wrote.
TEST (SharedSettingsFolder, TwoProcessesSavingAtOnceKeepBothChanges)
{
    // A lock file that may not be written (here a file of the system's that
    // no one may write, not even root) is locked all the same; every kind
    // takes the one lock, so one kind shows it.
    const juce::File readOnly ("/proc/sys/kernel/ostype");
    const bool readOnlyAtHand = ::access (readOnly.getFullPathName().toRawUTF8(), R_OK) == 0
                                && ::open (readOnly.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC) < 0;
    struct Row
    {
        int kind;
        bool lockReadOnly;
    };
    const Row rows[] = { { 0, false }, { 1, false }, { 2, false }, { 0, true } };
    static_assert (std::size (sharedKinds) == 3);

    for (const auto& row : rows)
    {
        if (row.lockReadOnly && ! readOnlyAtHand)
            continue;

        const auto& kind = sharedKinds[row.kind];
        SCOPED_TRACE (kind.name);
        SCOPED_TRACE (row.lockReadOnly ? "a lock file that may not be written" : "a lock file as made");
        startWithAnEmptyFolder();
        if (row.lockReadOnly)
            ASSERT_TRUE (readOnly.createSymbolicLink (getSettingsFolder().getChildFile (SharedStore::kLockFileName), true));
        MidiCntrState first;

        SecondHost second ("SharedSettingsFolderSecondHost.SavesWhileTheFirstHolds", std::to_string (row.kind));
        ASSERT_TRUE (waitUntil ([] { return hostFlag ("held").existsAsFile(); }, 20000));

        kind.change (first, true);
        kind.save (first);
        hostFlag ("first-saved").create();

        ASSERT_TRUE (second.finish());
        EXPECT_TRUE (kind.keptOnDisk (false));
        EXPECT_TRUE (kind.keptOnDisk (true));
    }
}

TEST (SharedSettingsFolderSecondHost, SavesWhileTheFirstHolds)
{
    const auto part = secondHostPart();
    if (! part)
        GTEST_SKIP() << "the second host's part of a test";

    const auto& kind = sharedKinds[std::stoi (*part)];
    MidiCntrState second;
    SharedStore::setBeforeRename ([] {
        hostFlag ("held").create();
        waitUntil ([] { return hostFlag ("first-saved").existsAsFile(); }, 1000);
    });
    kind.change (second, false);
    kind.save (second);
    SharedStore::setBeforeRename ({});
    EXPECT_TRUE (kind.keptOnDisk (false)) << "saved at once, not by a later try";
}

namespace
{
const ProgramImage::Block kWrittenHere = imageFilledWith (31), kWrittenElsewhere = imageFilledWith (32);
} // namespace

// An instance opened before another WRITEs a program to A:006 transmits bank
// A: the synthesizer gets the new program, not the one the first read.
TEST (SharedSettingsFolder, ATransmitSendsTheProgramAnotherInstanceWroteSince)
{
    struct Case
    {
        const char* writer;
        ProgramImage::Block written;
        std::function<std::shared_ptr<void>()> write; // returns the writer, if it stays open
    };
    const Case cases[] = {
        { "an instance of this process, not saved yet", kWrittenHere,
          [] {
              auto other = std::make_shared<MidiCntrState>();
              other->storeProgram (true, 0, 5, kWrittenHere);
              return std::shared_ptr<void> (other);
          } },
        { "an instance of another process, closed since", kWrittenElsewhere,
          [] {
              SecondHost second ("SharedSettingsFolderSecondHost.WritesAProgramToA006", "write");
              EXPECT_TRUE (second.finish());
              return std::shared_ptr<void>();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.writer);
        startWithAnEmptyFolder();
        SynthRig rig; // opened first
        const auto writer = c.write();

        rig.hub().startTransfer (MidiCntrState::kTransmitOneBank, 0);
        const auto nextSent = rig.hub().getBank (0)->getProgramBlock (6);
        EXPECT_TRUE (waitUntil ([&] { return rig.synth->getProgram (0, 6) == nextSent; }, 20000));
        rig.hub().endTransfer();

        EXPECT_TRUE (rig.synth->getProgram (0, 5) == c.written) << "what the synthesizer got";
        EXPECT_TRUE (rig.hub().getProgramImage (0, 5) == c.written) << "what the bank page shows";
    }
}

TEST (SharedSettingsFolderSecondHost, WritesAProgramToA006)
{
    if (! secondHostPart())
        GTEST_SKIP() << "the second host's part of a test";

    MidiCntrState second;
    second.storeProgram (true, 0, 5, kWrittenElsewhere);
}

// An instance opened before another process WRITEs a program to A:006, its
// editor closed, is then asked for A:006: it loads the new program, as the
// synthesizer does from its own memory.
TEST (SharedSettingsFolder, AProgramChangeLoadsTheProgramAnotherProcessWroteSince)
{
    struct Case
    {
        const char* from;
        std::function<void (SynthRig&)> selectA006;
    };
    const Case cases[] = {
        { "the host's MIDI",
          [] (SynthRig& rig) {
              juce::AudioBuffer<float> audio (1, 256);
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::programChange (1, 5), 0);
              rig.processor->processBlock (audio, midi);
          } },
        { "the synthesizer's panel",
          [] (SynthRig& rig) { rig.synth->panelSends (juce::MidiMessage::programChange (1, 5)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.from);
        startWithAnEmptyFolder();
        SynthRig rig; // opened first
        rig.processor->prepareToPlay (48000, 256);
        const auto readAtStart = rig.hub().getBank (0)->getProgramBlock (5);
        ASSERT_TRUE (SecondHost ("SharedSettingsFolderSecondHost.WritesAProgramToA006", "write").finish());

        c.selectA006 (rig);

        EXPECT_TRUE (waitUntil ([&] { return rig.hub().getEditBufferImage() == kWrittenElsewhere; }, 10000))
            << "still the program read at the start: " << (rig.hub().getEditBufferImage() == readAtStart);
    }
}

// The banks are saved by their own thread, soon after a change; the settings
// and the ports by the page that changed them. Each tries again by itself,
// whether the disk is full or fails to flush the folder after the rename.
TEST (SharedSettingsFolder, AFailedAutomaticSaveIsSaidOnceKeepsTheOldFileAndIsTriedAgain)
{
    const juce::File files[] = { getBankDataFile(), getGlobalSettingsFile(), getPortSettingsFile() };
    static_assert (std::size (sharedKinds) == MidiCntrState::kNumAutoSaved);
    const auto folder = getSettingsFolder().getLinkedTarget().getFullPathName().toStdString();
    const auto folderFlushed = [&folder] {
        const auto flushed = SystemStandIns::flushedSoFar();
        return std::find (flushed.begin(), flushed.end(), folder) != flushed.end();
    };

    struct Fault
    {
        const char* what;
        std::function<std::shared_ptr<void>()> begin;
        bool oldFileStays;                  // the failure came before the rename
        std::function<bool()> triedAgain;   // beyond the changed file on the disk
    };
    const Fault faults[] = {
        { "a full disk", [] { return std::make_shared<ScopedFileSizeLimit> (16); }, true, [] { return true; } },
        { "a folder flush that fails", [] { return std::make_shared<SystemStandIns::ScopedFolderFlushFailure>(); }, false,
          folderFlushed },
    };

    for (const auto& fault : faults)
    {
        for (int k = 0; k < MidiCntrState::kNumAutoSaved; ++k)
        {
            const auto& kind = sharedKinds[k];
            SCOPED_TRACE (kind.name);
            SCOPED_TRACE (fault.what);
            startWithAnEmptyFolder();
            HubRig rig;
            ASSERT_TRUE (rig.hub.saveBankDataFile()); // a first start writes the factory banks
            waitForSaves();                            // and the settings and ports
            ASSERT_TRUE (files[k].existsAsFile());
            const auto before = readFileToBlock (files[k]);

            int failuresSaid = 0;
            const auto messagesAnd = [&] (auto condition) {
                return [&rig, &failuresSaid, k, condition] {
                    deliverPendingMessages(); // the settings' and the ports' tries come on the message thread
                    for (auto code : rig.hub.takeEvents())
                        failuresSaid += UiEventCode::type (code) == kUiSaveFailed && UiEventCode::value (code) == k ? 1 : 0;
                    return condition();
                };
            };

            SystemStandIns::noteFlushes (true); // those that work
            {
                const auto failing = fault.begin();
                kind.change (rig.hub, true);
                kind.save (rig.hub);
                EXPECT_TRUE (waitUntil (messagesAnd ([&] { return failuresSaid > 0; }), kWithinMs));
                const auto secondTry = juce::Time::getMillisecondCounter() + (juce::uint32) DeferredSave::kRetryMs + 500;
                waitUntil (messagesAnd ([&] { return juce::Time::getMillisecondCounter() > secondTry; }), 10000); // fails too
                if (fault.oldFileStays)
                    EXPECT_EQ (readFileToBlock (files[k]), before) << "the old file stays whole";
            }

            EXPECT_EQ (failuresSaid, 1);
            EXPECT_TRUE (rig.hub.takeSaveFailure ((MidiCntrState::AutoSaved) k).getErrorMessage().contains (files[k].getFullPathName()));
            EXPECT_TRUE (waitUntil (messagesAnd ([&] { return kind.keptOnDisk (true) && fault.triedAgain(); }),
                                    (int) DeferredSave::kRetryMs + kWithinMs))
                << "tried again with no other change";
            SystemStandIns::noteFlushes (false);
        }
    }
}
