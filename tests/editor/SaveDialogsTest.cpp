#include "EditorRig.h"
#include "core/storage/FileMan.h"
#include "core/storage/SharedSaver.h"
#include "support/FileLimit.h"

#include <gtest/gtest.h>

#include <optional>

// The save dialogs as the musician meets them: each proposes a file in the
// folder it shows, named after the program, bank or library, with the save's
// own extension, and the matching load dialog lists the file saved.

using namespace ProgramImage;

namespace
{
// The framework's own dialog, open on the desktop.
juce::FileBrowserComponent* openBrowser()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                for (auto* inner : child->getChildren())
                    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (inner))
                        return browser;
    return nullptr;
}

juce::Button* saveButtonOf (juce::FileBrowserComponent& browser)
{
    for (auto* sibling : browser.getParentComponent()->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (sibling); button != nullptr && button->getButtonText() == "Save")
            return button;
    return nullptr;
}

struct SaveDialogs : testing::Test, EditorRig
{
    void SetUp() override
    {
        ASSERT_NE (main, nullptr);
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the system's own dialog would open, out of the test's reach";
        main->handleAsyncUpdate();
    }

    void nameEditBuffer (const juce::String& name)
    {
        auto image = hub().getEditBufferImage();
        const auto codes = encodeName (name);
        std::copy (codes.begin(), codes.end(), image.begin() + kNameOffset);
        hub().storeProgram (false, 0, 0, image);
    }
};
} // namespace

TEST_F (SaveDialogs, EachSaveProposesItsNameWithItsExtensionAndItsLoadDialogListsTheFile)
{
    struct Case
    {
        const char* what;
        std::function<void (SaveDialogs&)> openDialog;
        const char* proposed;
        const char* typed; // over the proposal, or nothing
        const char* saved;
        int loadMode;
    };
    const auto fileSave = [] (const char* name) {
        return [name] (SaveDialogs& t) {
            t.nameEditBuffer (name);
            t.main->handleFileMenu (2);
        };
    };
    const Case cases[] = {
        { "a slash", fileSave ("Pad w/ LFO"), "Pad w- LFO.m_p", nullptr, "Pad w- LFO.m_p", 1 },
        { "a backslash", fileSave ("Pad w\\ LFO"), "Pad w- LFO.m_p", nullptr, "Pad w- LFO.m_p", 1 },
        { "a dot", fileSave ("Mr. Fat"), "Mr. Fat.m_p", nullptr, "Mr. Fat.m_p", 1 },
        { "a dot typed over", fileSave ("Mr. Fat"), "Mr. Fat.m_p", "Mr. Fat Too", "Mr. Fat Too.m_p", 1 },
        { ".syx typed", fileSave ("Mr. Fat"), "Mr. Fat.m_p", "Mr. Fat.syx", "Mr. Fat.syx", 1 },
        { "only dots", fileSave (".."), "Untitled.m_p", nullptr, "Untitled.m_p", 1 },
        { "a bank slot",
          [] (SaveDialogs& t) {
              t.hub().getBank (1)->setProgramName (6, "Vol.2 Pad");
              t.main->handleProgramMenu (1, 6, 3);
          },
          "Vol.2 Pad.m_p", nullptr, "Vol.2 Pad.m_p", 1 },
        { "a bank", [] (SaveDialogs& t) { t.main->handleBankFileMenu (200); }, "Program Bank A.m_b", nullptr, "Program Bank A.m_b", 3 },
        { "a bank as .syx", [] (SaveDialogs& t) { t.main->handleBankFileMenu (201); }, "Program Bank B.m_b", "B.syx", "B.syx", 3 },
        { "an FX preset",
          [] (SaveDialogs& t) {
              auto& presets = t.presetBankPage();
              t.processor->getHostBank().setProgramName (t.processor->getCurrentProgram(), "Lead 1/2. Up");
              presets.handleSaveMenu (Plugin_Bank::kSavePresetFile);
          },
          "Lead 1-2. Up.fxp", nullptr, "Lead 1-2. Up.fxp", 11 },
        { "an FX bank", [] (SaveDialogs& t) { t.presetBankPage().handleSaveMenu (Plugin_Bank::kSaveBankFile); },
          "Mopho Preset Bank.fxb", nullptr, "Mopho Preset Bank.fxb", 10 },
        { "a library",
          [] (SaveDialogs& t) {
              auto& library = t.libraryPage();
              library.addCurrentNamed ("Kept", 0);
              // The page's own save of it first: a save under the lock takes
              // every temporary file in the folder for a killed save's.
              SharedSaver::process().waitUntilIdle();
              library.saveLibraryAs (LibClass::AfterSave::nothing);
          },
          "Untitled.m_l", "My v1.0 Library", "My v1.0 Library.m_l", 4 },
    };

    const auto folder = getSettingsFolder();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto saved = folder.getChildFile (c.saved);
        saved.deleteFile();

        c.openDialog (*this);
        auto* browser = openBrowser();
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->getRoot(), folder) << "the dialog shows the settings folder";
        EXPECT_EQ (browser->getSelectedFile (0), folder.getChildFile (c.proposed));

        if (c.typed != nullptr)
            browser->setFileName (c.typed);
        auto* save = saveButtonOf (*browser);
        ASSERT_NE (save, nullptr);
        save->triggerClick(); // Return
        ASSERT_TRUE (runUntil ([&] { return saved.existsAsFile() && openBrowser() == nullptr; }));

        FileMan loading;
        loading.setFileMode (c.loadMode, {});
        EXPECT_TRUE (juce::WildcardFileFilter (loading.getPatternString(), "*", {}).isFileSuitable (saved))
            << "listed by " << loading.getTitle();
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findDirectories), 0) << "no folder made";
    }
}

// A file name the system allows, however long: a save that fails says why in
// the bar, with the name shortened and the reason whole and in sight.
TEST_F (SaveDialogs, AFailedSaveOfALongFileNameKeepsItsReasonInSight)
{
    const auto name = juce::String::repeatedString ("a", 246) + ".m_p"; // 250 bytes
    const auto path = getSettingsFolder().getChildFile (name).getFullPathName();
    {
        ScopedFileSizeLimit fullDisk (100);
        EXPECT_FALSE (main->saveProgramFile (path, false, 0, 0));
    }

    const auto notice = main->getAppBar().getNotice();
    const auto reason = notice.fromFirstOccurrenceOf (": ", false, false);
    EXPECT_TRUE (notice.startsWith ("Could not save aaaa")) << notice;
    EXPECT_TRUE (notice.contains (juce::String::charToString (0x2026))) << notice;
    EXPECT_TRUE (notice.contains ("aaa.m_p: ")) << "the extension stays: " << notice;
    EXPECT_TRUE (reason.length() > 1 && reason.endsWith (".")) << notice;

    // Whole in the bar: the notice grows as far left as it may, and the text
    // fits without an ellipsis of its own, with the longest reasons too.
    const auto& label = main->getAppBar().getNoticeLabel();
    EXPECT_LE (label.getFont().getStringWidthFloat (notice), (float) label.getWidth()) << notice;
    for (const char* longReason : { "No space left on device", "Disk quota exceeded", "Read-only file system" })
    {
        main->getAppBar().showNotice (FileMan::notSavedMessage (path, longReason));
        EXPECT_LE (label.getFont().getStringWidthFloat (main->getAppBar().getNotice()), (float) label.getWidth()) << longReason;
    }
}
