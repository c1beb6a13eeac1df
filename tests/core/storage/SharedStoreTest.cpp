#include "core/midi/MidiCntrState.h"
#include "core/storage/SettingsFile.h"

#include <gtest/gtest.h>

// How a save replaces a file of the settings folder, whatever the folder
// holds: links the user made, and what a save killed midway left.

namespace
{
void saveAChange()
{
    MidiCntrState hub;
    hub.changeBank (0, [] (Bank_Program& bank) { bank.setProgramName (0, "Changed"); });
}
} // namespace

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
