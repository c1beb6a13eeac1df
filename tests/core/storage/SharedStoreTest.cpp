#include "core/midi/MidiCntrState.h"
#include "core/storage/SettingsFile.h"
#include "core/storage/SharedSaver.h"
#include "core/storage/SharedStore.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <mutex>

// How a save replaces a file of the settings folder, whatever the folder
// holds: links the user made, and what a save killed midway left.

namespace
{
// What this process flushed to the disk, by path, while a test listens: the
// system's own fsync does the flushing.
std::atomic<bool> listening { false };
std::mutex flushedLock;
std::vector<std::string> flushed;

std::vector<std::string> flushedSoFar()
{
    const std::lock_guard<std::mutex> sl (flushedLock);
    return flushed;
}

void saveAChange()
{
    {
        MidiCntrState hub;
        hub.changeBank (0, [] (Bank_Program& bank) { bank.setProgramName (0, "Changed"); });
    }
    SharedSaver::process().waitUntilIdle();
}
} // namespace

extern "C" int fsync (int fd)
{
    if (listening)
    {
        char path[PATH_MAX] {};
        const auto link = "/proc/self/fd/" + std::to_string (fd);
        if (::readlink (link.c_str(), path, sizeof (path) - 1) > 0)
        {
            const std::lock_guard<std::mutex> sl (flushedLock);
            flushed.emplace_back (path);
        }
    }
    return (int) ::syscall (SYS_fsync, fd);
}

// A crash or power cut just after a save finds the old file or the new one
// whole: the new file is on the disk before it is renamed over the old, and
// the rename is, before the save returns.
TEST (SharedStore, TheNewFileReachesTheDiskBeforeItsRenameAndTheRenameBeforeTheSaveReturns)
{
    const auto folder = getSettingsFolder().getLinkedTarget();
    std::vector<std::string> beforeRename;
    SharedStore::setBeforeRename ([&] { beforeRename = flushedSoFar(); });
    listening = true;
    const auto saved = SharedStore::replace (folder.getChildFile ("kept.dat"), "data", 4);
    listening = false;
    SharedStore::setBeforeRename ({});
    ASSERT_TRUE (saved);

    const auto isTheNewFile = [&] (const std::string& path) {
        const juce::File file (path);
        return file.getParentDirectory() == folder && file.getFileName().startsWith (".kept_temp");
    };
    EXPECT_TRUE (std::any_of (beforeRename.begin(), beforeRename.end(), isTheNewFile));
    const auto all = flushedSoFar();
    EXPECT_NE (std::find (all.begin(), all.end(), folder.getFullPathName().toStdString()), all.end()) << "the folder";
}

TEST (SharedStore, ALinkedFileIsWrittenThroughItsLinkWhichStaysALink)
{
    const auto elsewhere = getSettingsFolder().getChildFile ("synced/dataDsk.mph");
    elsewhere.getParentDirectory().createDirectory();
    ASSERT_TRUE (elsewhere.create());
    ASSERT_TRUE (elsewhere.createSymbolicLink (getBankDataFile(), false));

    saveAChange();

    EXPECT_TRUE (getBankDataFile().isSymbolicLink());
    EXPECT_EQ (elsewhere.getSize(), 98331);
}

TEST (SharedStore, TemporaryFilesAKilledSaveLeftGoWithTheNextSave)
{
    const juce::File left[] = { getSettingsFolder().getChildFile (".dataDsk_temp1a2b3c4d.mph"),
                                getSettingsFolder().getChildFile (".mphedstd_temp99.dat") };
    for (const auto& file : left)
        ASSERT_TRUE (file.replaceWithText ("half a save"));

    saveAChange();

    for (const auto& file : left)
        EXPECT_FALSE (file.exists()) << file.getFileName();
}

TEST (SharedStore, ALoopOfLinksIsRefusedWithItsReason)
{
    const auto other = getSettingsFolder().getChildFile ("loop");
    ASSERT_TRUE (other.createSymbolicLink (getBankDataFile(), false));
    ASSERT_TRUE (getBankDataFile().createSymbolicLink (other, false));

    MidiCntrState hub;
    hub.changeBank (0, [] (Bank_Program& bank) { bank.setProgramName (0, "Changed"); });
    EXPECT_FALSE (hub.saveBankDataFile());
    EXPECT_TRUE (hub.takeSaveFailure (MidiCntrState::kBanksFile).getErrorMessage().contains ("dataDsk.mph"));
}
