/*
 * Tests the editor's library window and the library file it shares with other pages and processes,
 * using the EditorRig fixture's main component, processor, editor, hub() and toSynth. Most tests
 * write a known image to the default library file with writeSettingsFile, drive a LibClass page or
 * the window, and then wait before reading the file back with LibraryFile::read. Waiting is done
 * with waitUntil around deliverPendingMessages, or with SharedSaver::process().waitUntilIdle().
 * Cross-process cases start LibraryWindowSecondHost.AppendsABank as a SecondHost and take turns
 * with it through the flag files "held", "renamed" and "let-go".
 */
#include "EditorRig.h"
#include "core/storage/SettingsFile.h"
#include "core/storage/SharedSaver.h"
#include "core/storage/SharedStore.h"
#include "support/FileLimit.h"
#include "support/LibraryPrograms.h"
#include "support/MessageLoop.h"
#include "support/SecondHost.h"
#include "support/SettingsFiles.h"
#include "support/VirtualMidi.h"
#include "support/Waiting.h"
#include "widgets/WidgetHarness.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Counts the desktop's top-level components that are Lib_Manager_Win. Tests use it to see whether
// a second open added a window, or whether closing the editor left one behind.
int libraryWindowsOnDesktop()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<Lib_Manager_Win*> (desktop.getComponent (i)) != nullptr)
            ++count;
    return count;
}

// The fixture joins gtest to EditorRig, so each test reaches the rig's members directly, and each
// test gets a fresh rig.
struct LibraryWindow : testing::Test, EditorRig
{
    // Loads the file as raw bytes, so a comparison also sees bytes past the last whole record,
    // which a read through LibraryFile would not keep.
    juce::MemoryBlock defaultFileBytes() const
    {
        juce::MemoryBlock bytes;
        getDefaultLibraryFile().loadFileAsData (bytes);
        return bytes;
    }
};
} // namespace

// The first open lands on the PRESET BANK tab at 1000x620. The test then moves to tab 1, selects
// row 3 of five programs and presses Done. The second open must hand back the same window object,
// with one window on the desktop, still on the LIBRARY tab with the same page and row. So Done
// hides the window and keeps it.
TEST_F (LibraryWindow, OpeningTwiceShowsOneWindowAsTheUserLeftIt)
{
    main->openLibraryWindow();
    auto* window = main->getLibraryWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getContent().getTitle(), "PRESET BANK");
    EXPECT_EQ (window->getContent().getBounds(), juce::Rectangle<int> (0, 0, 1000, 620));

    window->getContent().getTab (1).triggerClick();
    auto* page = window->getContent().getLibraryPage();
    ASSERT_NE (page, nullptr);
    // Assigning to the model's library skips the file entirely; rebuildList over all categories
    // then makes rows for the five programs, so row 3 exists to be selected.
    page->getList().getModel().getLibrary() = numberedLibrary (5);
    page->getList().rebuildList (KwsFile::kAllCategories);
    page->getList().selectRow (3);

    page->getButton (LibClass::kDoneButton).triggerClick();
    EXPECT_FALSE (window->isVisible());

    main->openLibraryWindow();
    EXPECT_EQ (main->getLibraryWindow(), window);
    EXPECT_EQ (libraryWindowsOnDesktop(), 1);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_EQ (window->getContent().getTitle(), "LIBRARY");
    EXPECT_EQ (window->getContent().getLibraryPage(), page);
    EXPECT_EQ (page->getList().getSelectedRow(), 3);
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (0, 50, 1000, 528));
}

TEST_F (LibraryWindow, AnEditorThatNeverShowedTheLibraryNeitherReadsNorWritesItsFile)
{
    // A read and a write would drop the bytes past the last whole record.
    auto before = LibraryFile::buildImage (numberedLibrary (2));
    // Four stray bytes make the file's length not a whole number of records, so any
    // read-and-rewrite would show up as a changed byte count.
    before.append ("tail", 4);
    writeSettingsFile (getDefaultLibraryFile(), before.getData(), before.getSize());

    // Tab 0 is shown, and the check below confirms it creates no library page, so the page's file
    // handling never runs before the editor is destroyed.
    main->openLibraryWindow();
    main->getLibraryWindow()->getContent().getTab (0).triggerClick();
    EXPECT_EQ (main->getLibraryWindow()->getContent().getLibraryPage(), nullptr);

    editor.reset();
    EXPECT_EQ (defaultFileBytes(), before);
}

// Two pages read the same two-program file, and only one adds a program. The file must show three
// programs while the pages are still open. It must still show three after both close and the saver
// is idle, so the idle page's teardown does not write back its stale two-program copy.
TEST_F (LibraryWindow, AChangeReachesTheFileSoonAndAPageThatChangedNothingLeavesIt)
{
    const auto twoPrograms = LibraryFile::buildImage (numberedLibrary (2));
    writeSettingsFile (getDefaultLibraryFile(), twoPrograms.getData(), twoPrograms.getSize());

    // Two library pages, as two instances' windows: both read the file.
    auto changing = std::make_unique<LibClass> (*processor);
    auto idle = std::make_unique<LibClass> (*processor);
    changing->loadDefaultLibrary();
    idle->loadDefaultLibrary();

    changing->getList().addProgram ("Added", libraryProgram (77));
    EXPECT_TRUE (waitUntil ([&] {
        deliverPendingMessages();
        return LibraryFile::read (getDefaultLibraryFile()).getNumPrograms() == 3;
    }, 2000)) << "while the page is open";

    // The idle page is destroyed last, so if it saved its own copy on closing, that copy would be
    // the one left on disk.
    changing.reset();
    idle.reset();
    SharedSaver::process().waitUntilIdle();
    EXPECT_EQ (LibraryFile::read (getDefaultLibraryFile()).getNumPrograms(), 3);
}

namespace
{
// As the page appends an imported bank of 128 programs to the library, and
// saves it.
void appendABank (LibClass& page)
{
    // Seeds 100 to 227 give 128 programs of ProgramImage::kSize bytes each, joined into one block.
    // Parsing from offset 0 and applying the import adds them all, so a ten-program library
    // becomes 138.
    juce::MemoryBlock appended;
    for (int seed = 100; seed < 228; ++seed)
        appended.append (libraryProgram (seed).getData(), (size_t) ProgramImage::kSize);
    page.getList().getModel().parseLibraryData (appended, 0);
    page.getList().applyImport (true);
}

int programsOnDisk()
{
    // Reads the file afresh on every call, so waitUntil conditions see each new write.
    return LibraryFile::read (getDefaultLibraryFile()).getNumPrograms();
}

} // namespace

// The other instance appends a bank to a library of ten after the earlier
// page read it, and stays open, if it does, until the earlier page's change.
TEST_F (LibraryWindow, AChangeOnAPageOpenedEarlierKeepsWhatAnotherInstanceAppendedAndSaysItReloaded)
{
    // Each append returns a shared_ptr<void> that owns whatever must outlive the earlier page's
    // change: the later page, nothing, or a second host still in the middle of its save.
    struct Case
    {
        const char* appender;
        std::function<std::shared_ptr<void> (LibraryWindow&)> append;
    };
    const Case cases[] = {
        { "an instance of this process",
          [] (LibraryWindow& rig) {
              auto later = std::make_shared<LibClass> (*rig.processor);
              later->loadDefaultLibrary();
              appendABank (*later);
              // 138 is 10 programs plus the 128 of the bank, and it proves the later page's append
              // is on disk before the earlier page changes anything.
              EXPECT_TRUE (waitUntil ([] { deliverPendingMessages(); return programsOnDisk() == 138; }, 2000));
              return std::shared_ptr<void> (later);
          } },
        { "an instance of another process, closed since",
          [] (LibraryWindow&) {
              // The other process appends and is finished before the earlier page makes its
              // change, so only the file on disk carries its bank.
              SecondHost second ("LibraryWindowSecondHost.AppendsABank", "closed");
              EXPECT_TRUE (second.finish());
              return std::shared_ptr<void>();
          } },
        { "an instance of another process, saving as this one changes it",
          [] (LibraryWindow&) {
              // In the "holding" part the second host stops just before its rename. Waiting here
              // for "held", for up to 20 seconds, ensures the other process is mid-save when the
              // earlier page makes its change.
              auto second = std::make_shared<SecondHost> ("LibraryWindowSecondHost.AppendsABank", "holding");
              EXPECT_TRUE (waitUntil ([] { return hostFlag ("held").existsAsFile(); }, 20000));
              return std::shared_ptr<void> (second);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.appender);
        // Flags left by an earlier case are removed, so the waits and the let-go check see only
        // this case's files.
        hostFlag ("renamed").deleteFile();
        hostFlag ("let-go").deleteFile();
        const auto tenPrograms = LibraryFile::buildImage (numberedLibrary (10));
        writeSettingsFile (getDefaultLibraryFile(), tenPrograms.getData(), tenPrograms.getSize());
        auto earlier = std::make_unique<LibClass> (*processor);
        earlier->loadDefaultLibrary();
        auto appender = c.append (*this);

        // A rename and an ADD CURRENT, while a second host may hold the lock.
        earlier->getList().renameProgram (3, "Renamed", 0);
        earlier->getList().addProgram ("Added", libraryProgram (77));
        // If "let-go" already existed, the rename and add would have returned only after the other
        // process released its lock. The check requires them to return first.
        EXPECT_FALSE (hostFlag ("let-go").existsAsFile()) << "the page answered only once the other let go of the lock";
        // Creating "renamed" releases a holding second host's before-rename hook, which then
        // finishes its save and creates "let-go".
        hostFlag ("renamed").create(); // a second host still holding its save would go on now
        EXPECT_TRUE (waitUntil ([&] {
            deliverPendingMessages();
            return earlier->getStatusLabel().getText().contains ("reloaded");
        }, 5000));
        // 10 + 128 + 1 = 139. The rename keeps the count, the other's bank adds 128 and ADD
        // CURRENT adds one, so the page shows the reloaded file with its own two changes applied
        // on top.
        EXPECT_EQ (earlier->getList().getModel().getLibrary().getNumPrograms(), 139) << "what the page shows";
        earlier.reset();
        appender.reset();
        SharedSaver::process().waitUntilIdle();

        const auto written = LibraryFile::read (getDefaultLibraryFile());
        EXPECT_EQ (written.getNumPrograms(), 139);
        EXPECT_EQ (written.getProgramName (3).trimEnd(), "Renamed");
        // Index 137 is the 128th appended program (10 + 127), made from seed 227, so the other's
        // whole bank survived the merge.
        EXPECT_TRUE (written.copyProgram (137) == libraryProgram (227)) << "the other's last program";
        EXPECT_TRUE (written.findProgram (static_cast<const juce::uint8*> (libraryProgram (77, 0, "Added").getData())));
    }
}

// The page's write fails (a full disk); meanwhile another instance appends
// a bank and writes it. The try again keeps that bank.
TEST_F (LibraryWindow, AnAppendAnotherInstanceWroteIsKeptByTheTryAgainOfAFailedWrite)
{
    const auto tenPrograms = LibraryFile::buildImage (numberedLibrary (10));
    writeSettingsFile (getDefaultLibraryFile(), tenPrograms.getData(), tenPrograms.getSize());
    auto failing = std::make_unique<LibClass> (*processor);
    failing->loadDefaultLibrary();
    // The saver is made idle before the size limit, so any pending work from loading is not what
    // fails.
    SharedSaver::process().waitUntilIdle();
    {
        // While files are capped at 16 bytes the rename's write cannot complete. Waiting for the
        // saver inside this scope makes the attempt happen while the cap is in force.
        const ScopedFileSizeLimit diskFull (16);
        failing->getList().renameProgram (3, "Renamed", 0);
        SharedSaver::process().waitUntilIdle();
    }
    ASSERT_EQ (programsOnDisk(), 10) << "the write failed";
    EXPECT_TRUE (waitUntil ([&] {
        deliverPendingMessages();
        return failing->getStatusLabel().getText().contains ("not saved");
    }, 2000));

    // This page reads the ten-program file still on disk, appends 128, and closes, which leaves
    // 138 programs in the file.
    auto appender = std::make_unique<LibClass> (*processor);
    appender->loadDefaultLibrary();
    appendABank (*appender);
    appender.reset();

    // The failed write is tried again only after SharedSaver::kRetryMs, so the wait allows three
    // seconds beyond that. "Renamed" on disk together with 138 programs shows the retry merged
    // onto the other's append.
    EXPECT_TRUE (waitUntil ([&] {
        deliverPendingMessages();
        return LibraryFile::read (getDefaultLibraryFile()).getProgramName (3).trimEnd() == "Renamed";
    }, (int) SharedSaver::kRetryMs + 3000)) << "tried again";
    EXPECT_EQ (programsOnDisk(), 138);
    EXPECT_TRUE (waitUntil ([&] {
        deliverPendingMessages();
        return failing->getStatusLabel().getText().contains ("reloaded");
    }, 2000));
    EXPECT_EQ (failing->getList().getModel().getLibrary().getNumPrograms(), 138) << "what the page shows";
}

// The second host holds its save between writing the new file and renaming
// it in, until the first host's change is done or five seconds have passed,
// and then says it lets go: a change that waited for its lock would find
// that said.
TEST (LibraryWindowSecondHost, AppendsABank)
{
    // Without a second-host part this test is skipped, so it runs only inside a process started by
    // SecondHost.
    const auto part = secondHostPart();
    if (! part)
        GTEST_SKIP() << "the second host's part of a test";

    // An empty virtual MIDI layer, so the second process's processor opens no device ports.
    ScopedMidiDeviceLayer noDevices;
    VellixAudioProcessor processor;
    LibClass page (processor);
    page.loadDefaultLibrary();
    // The hook runs between writing the new file and renaming it in. It signals "held", waits up
    // to five seconds for "renamed", then signals "let-go".
    if (*part == "holding")
        SharedStore::setBeforeRename ([] {
            hostFlag ("held").create();
            waitUntil ([] { return hostFlag ("renamed").existsAsFile(); }, 5000);
            hostFlag ("let-go").create();
        });
    appendABank (page);
    // Waits until the bank's save has finished, so the hook has run before it is cleared and the
    // process exits.
    SharedSaver::process().waitUntilIdle();
    SharedStore::setBeforeRename ({});
}

// Closing the editor must remove the window from the desktop and write the added program once,
// giving three programs. The file is then deleted, and destroying the processor must not bring it
// back.
TEST_F (LibraryWindow, ClosingTheEditorDeletesTheWindowAndWritesTheLibraryOnce)
{
    writeSettingsFile (getDefaultLibraryFile(), LibraryFile::buildImage (numberedLibrary (2)));

    main->openLibraryWindow();
    auto& content = main->getLibraryWindow()->getContent();
    content.getTab (1).triggerClick();
    auto& list = content.getLibraryPage()->getList();
    ASSERT_EQ (list.getModel().getLibrary().getNumPrograms(), 2); // read when first shown
    list.addProgram ("Added", libraryProgram (77));

    editor.reset();
    EXPECT_EQ (libraryWindowsOnDesktop(), 0);
    SharedSaver::process().waitUntilIdle();
    const auto written = LibraryFile::read (getDefaultLibraryFile());
    EXPECT_EQ (written.getNumPrograms(), 3);

    // Nothing writes it again after the editor is gone.
    getDefaultLibraryFile().deleteFile();
    processor.reset();
    EXPECT_FALSE (getDefaultLibraryFile().exists());
}

TEST_F (LibraryWindow, TheBarsToolButtonAndTheCloseToolOpenAndHideIt)
{
    // Calls the change callback with the app bar's tool button as the source, as that button's
    // change broadcast would, and this opens the window.
    main->changeListenerCallback (&main->getAppBar().getToolButton());
    auto* window = main->getLibraryWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());

    // A hide from a WinMovCan that is not the window's own tool strip is ignored.
    WinMovCan stranger;
    main->winToolClicked (&stranger, kWinToolHide);
    EXPECT_TRUE (window->isVisible());

    // The window's own strip hides it, yet the main component still returns it, so the window is
    // hidden and kept.
    window->getContent().getToolStrip().notifyToolListeners (kWinToolHide);
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (main->getLibraryWindow(), window);
}

TEST_F (LibraryWindow, TheKeyStripOnTheTitlePlaysTheSynthesizerAndMovesTheWindow)
{
    main->openLibraryWindow();
    auto* window = main->getLibraryWindow();
    ASSERT_NE (window, nullptr);
    auto& strip = window->getContent().getKeyStrip();
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (100, 4, 200, 20));
    EXPECT_TRUE (strip.isVisible());

    // Library mode: the note keys play, the digits post no command.
    strip.isKeyDown = [] (int) { return false; };
    EXPECT_TRUE (strip.keyPressed (juce::KeyPress ('Z')));
    EXPECT_TRUE (strip.keyPressed (juce::KeyPress ('5')));
    strip.keyStateChanged (false);
    for (const auto code : hub().takeEvents())
        EXPECT_NE (UiEventCode::type (code), kUiKeyCommand);

    // Collects note messages sent to the synthesizer until two have arrived. They must be note 36
    // on and then off, from the single 'Z' press.
    std::vector<std::pair<bool, int>> notes;
    EXPECT_TRUE (waitUntil ([&] {
        notes.clear();
        for (const auto& m : toSynth.getReceived())
            if (m.isNoteOnOrOff())
                notes.emplace_back (m.isNoteOn (true), m.getNoteNumber());
        return notes.size() >= 2;
    }));
    EXPECT_EQ (notes, (std::vector<std::pair<bool, int>> { { true, 36 }, { false, 36 } }));

    // A drag on the strip carries the window with the pointer, as the title strip does.
    const auto before = window->getPosition();
    // A press at (10, 5) and a drag to (40, 25) is a move of (30, 20), and the window must move by
    // the same amount.
    widgetharness::press (strip, 10, 5);
    widgetharness::drag (strip, 40, 25);
    EXPECT_EQ (window->getPosition(), before + juce::Point<int> (30, 20));
}

TEST_F (LibraryWindow, ThePresetListFollowsTheCurrentPresetWhoeverChoosesIt)
{
    main->changeListenerCallback (&main->getAppBar().getToolButton()); // the library window opens
    auto& content = main->getLibraryWindow()->getContent();
    auto* presets = content.getPresetBankPage();
    ASSERT_NE (presets, nullptr);
    auto& list = presets->getList();
    // Runs the main component's async update by hand, as its timer would, so the list shows the
    // current preset, 0.
    main->handleAsyncUpdate();
    ASSERT_EQ (list.getSelectedPreset(), 0);

    // The host chooses a program on a thread of its own.
    std::thread ([&] { processor->setCurrentProgram (9); }).join();
    ASSERT_TRUE (drainUntil ([&] { return list.getSelectedPreset() == 9; }));
    EXPECT_EQ (list.getSelectedRow(), 9);
    EXPECT_EQ (list.getFirstVisibleRow(), 9);

    // RENAME now names the current preset.
    presets->getButton (Plugin_Bank::kRenameButton).triggerClick();
    presets->getQuestion()->getTextField().setText ("Ninth");
    presets->getQuestion()->getButton (TextInputCont::kAcceptId).triggerClick();
    EXPECT_EQ (processor->getHostBank().getProgramName (9).trimEnd(), "Ninth");

    // An FX bank brings back the preset that was current when it was saved.
    const auto fxb = getSettingsFolder().getChildFile ("presets.fxb").getFullPathName();
    processor->setCurrentProgram (120);
    ASSERT_TRUE (presets->saveFxBank (fxb));
    processor->setCurrentProgram (3);
    ASSERT_TRUE (drainUntil ([&] { return list.getSelectedPreset() == 3; }));
    presets->loadFxBank (fxb);
    ASSERT_TRUE (drainUntil ([&] { return list.getSelectedPreset() == 120; }));
    // The list scrolls to 113 rather than 120, because it scrolls no further than its last page of
    // rows.
    EXPECT_EQ (list.getFirstVisibleRow(), 113) << "the last page of rows";

    // Behind the LIBRARY tab, in a hidden window, the list still follows.
    content.getTab (1).triggerClick();
    content.getToolStrip().notifyToolListeners (kWinToolHide);
    processor->setCurrentProgram (30);
    ASSERT_TRUE (drainUntil ([&] { return list.getSelectedPreset() == 30; }));
    content.getTab (0).triggerClick();
    EXPECT_EQ (list.getSelectedRow(), 30);
}
