#include "core/midi/MidiCntrState.h"
#include "core/storage/SettingsFile.h"
#include "core/storage/SharedSaver.h"
#include "core/storage/SharedStore.h"
#include "support/ChildTestProcess.h"
#include "support/SystemStandIns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// How a save replaces a file of the settings folder, whatever the folder
// holds: links the user made, what a save killed midway left, and what other
// programs are writing there.

namespace
{
void saveAChange()
{
    {
        MidiCntrState hub;
        hub.changeBank (0, [] (Bank_Program& bank) { bank.setProgramName (0, "Changed"); });
    }
    SharedSaver::process().waitUntilIdle();
}
} // namespace

// A crash or power cut just after a save finds the old file or the new one
// whole: the new file is on the disk before it is renamed over the old, and
// the rename is, before the save returns.
TEST (SharedStore, TheNewFileReachesTheDiskBeforeItsRenameAndTheRenameBeforeTheSaveReturns)
{
    const auto folder = getSettingsFolder().getLinkedTarget();
    std::vector<std::string> beforeRename;
    SharedStore::setBeforeRename ([&] { beforeRename = SystemStandIns::flushedSoFar(); });
    SystemStandIns::noteFlushes (true);
    const auto saved = SharedStore::replace (folder.getChildFile ("kept.dat"), "data", 4);
    SystemStandIns::noteFlushes (false);
    SharedStore::setBeforeRename ({});
    ASSERT_TRUE (saved);

    const auto isTheNewFile = [&] (const std::string& path) {
        const juce::File file (path);
        return file.getParentDirectory() == folder && file.getFileName().startsWith (".kept.dat");
    };
    EXPECT_TRUE (std::any_of (beforeRename.begin(), beforeRename.end(), isTheNewFile));
    const auto all = SystemStandIns::flushedSoFar();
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

namespace
{
constexpr const char* kFolderVariable = "BRINDLEMARK_TEST_FOLDER";
const juce::String kSavedByHand = "Saved by hand";

// Another process's save of a file of the user's into the settings folder,
// made without the saves' lock, as every save the user asks for is: it
// stops before its rename until told to go on, or is killed there.
class SaveByHand
{
public:
    SaveByHand() : child ({ std::string (kFolderVariable) + "=" + getSettingsFolder().getFullPathName().toStdString() })
    {
        held = child.waitForLine ("held");
    }

    // The child's part.
    static void run()
    {
        setSettingsFolderOverride (juce::File (std::getenv (kFolderVariable)));
        SharedStore::setBeforeRename ([] {
            ChildTestProcess::tell ("held");
            ChildTestProcess::nextCommand();
        });
        const auto saved = SharedStore::replace (file(), kSavedByHand.toRawUTF8(), kSavedByHand.getNumBytesAsUTF8());
        ChildTestProcess::tell (saved.wasOk() ? "saved" : "failed");
    }

    bool goOn()
    {
        child.send ("go");
        return child.waitForLine ("saved") && file().loadFileAsString() == kSavedByHand;
    }

    void kill() { child.kill(); }

    static juce::File file() { return getSettingsFolder().getChildFile ("My bank.m_b"); }

    bool held = false;

private:
    ChildTestProcess child;
};

// The hidden files in the folder but the lock file: temporary files.
juce::Array<juce::File> hiddenFiles()
{
    return getSettingsFolder().findChildFiles (juce::File::findFiles, false, ".*");
}

// A temporary file in the folder as the saves find it, and, for a save in
// flight, its writer going on once they are done.
struct Writer
{
    std::function<bool()> temporaryThere;
    std::function<bool()> goOnWhole = [] { return true; };
};

constexpr juce::int64 kTwoHoursMs = 2 * 60 * 60 * 1000;

Writer foreignLeftover (const char* name, juce::int64 modifiedAgoMs)
{
    const auto file = getSettingsFolder().getChildFile (name);
    EXPECT_TRUE (file.replaceWithText ("half a save"));
    EXPECT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (modifiedAgoMs)));
    return { [file] { return file.exists(); } };
}
} // namespace

// A save removes a temporary file that no live writer can still be writing,
// and only such a file: another program's save in flight (one that takes no
// lock: an older build, the framework's File::replaceWithData) and another
// process's save of ours made without the lock stay, and their renames land
// with their files whole.
TEST (SharedStore, ASaveRemovesOnlyTemporaryFilesNoLiveWriterCanStillBeWriting)
{
    if (ChildTestProcess::isChild())
        return SaveByHand::run();

    struct Case
    {
        const char* temporary;
        bool kept;
        std::function<Writer()> arrange;
    };
    const Case cases[] = {
        { "another program's, in flight (the framework's replace)", true,
          [] {
              const auto temp = std::make_shared<juce::TemporaryFile> (getDefaultLibraryFile(), juce::TemporaryFile::useHiddenFile);
              EXPECT_TRUE (temp->getFile().replaceWithText ("a library, whole"));
              return Writer { [temp] { return temp->getFile().exists(); },
                              [temp] {
                                  return temp->overwriteTargetFileWithTemporary()
                                         && getDefaultLibraryFile().loadFileAsString() == "a library, whole";
                              } };
          } },
        { "ours, in flight in another process without the lock", true,
          [] {
              auto save = std::make_shared<SaveByHand>();
              EXPECT_TRUE (save->held);
              return Writer { [] { return hiddenFiles().size() == 1; }, [save] { return save->goOn(); } };
          } },
        { "another program's, its time ahead of the clock, which stepped back since", true,
          [] { return foreignLeftover (".mphedstd_temp99.dat", -kTwoHoursMs); } },
        { "ours, left by a save killed before its rename", false,
          [] {
              SaveByHand save;
              EXPECT_TRUE (save.held);
              save.kill();
              return Writer { [] { return hiddenFiles().size() == 1; } };
          } },
        { "another program's, not changed for two hours", false,
          [] { return foreignLeftover (".dataDsk_temp1a2b3c4d.mph", kTwoHoursMs); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.temporary);
        SharedSaver::process().waitUntilIdle();
        getSettingsFolder().deleteRecursively();
        getSettingsFolder().createDirectory();

        const auto writer = c.arrange();
        ASSERT_TRUE (writer.temporaryThere());
        saveAChange();
        saveAChange();

        EXPECT_EQ (writer.temporaryThere(), c.kept);
        if (c.kept)
            EXPECT_TRUE (writer.goOnWhole()) << "the writer's rename lands, its file whole";
    }
}

// A name the system allows, up to its 255 bytes, in letters of one byte or
// more: the temporary file's name is cut to fit, never the file's.
TEST (SharedStore, AFileNameAsLongAsTheSystemAllowsIsSaved)
{
    const std::pair<const char*, juce::String> cases[] = {
        { "250 bytes", juce::String::repeatedString ("a", 246) + ".m_p" },
        { "255 bytes", juce::String::repeatedString ("b", 251) + ".m_p" },
        { "254 bytes of two-byte letters", juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 125) + ".m_p" },
    };

    for (const auto& [what, name] : cases)
    {
        SCOPED_TRACE (what);
        const auto file = getSettingsFolder().getChildFile (name);
        const auto saved = SharedStore::replace (file, "data", 4);
        EXPECT_TRUE (saved) << saved.getErrorMessage();
        EXPECT_EQ (file.loadFileAsString(), "data");
        EXPECT_TRUE (hiddenFiles().isEmpty()) << "no temporary file left";
        file.deleteFile();
    }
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
