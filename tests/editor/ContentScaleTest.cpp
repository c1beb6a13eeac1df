#include "EditorRig.h"
#include "support/MessageLoop.h"
#include "support/Waiting.h"
#include "widgets/WidgetHarness.h"

#include <gtest/gtest.h>

#include <map>

// A DAW on a high-density screen gives the editor a content scale. Every window
// and menu the plug-in opens then has its size at scale 1 times that scale, and
// stands where it belongs: a menu under the component it is attached to or at
// the pointer, the library window centred on the editor's display, the pages
// laid over the editor over the same part of it.
//
// Menus at the pointer open where the display's one pointer is, which this test
// moves: it runs alone (tests/CMakeLists.txt), and puts the pointer back.

namespace
{
constexpr float kScales[] = { 1.0f, 1.25f, 1.5f, 2.0f };
// Positions and sizes come to whole pixels in the window's own units and again
// on the screen.
constexpr int kRounding = 2;

struct ContentScale : testing::Test, EditorRig
{
    void SetUp() override
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE (display, nullptr) << "the GUI tests need an X display";
        // Room for the editor at scale 2 and its tallest menu (tools/xvfb.sh).
        ASSERT_GE (display->userArea.getWidth(), 3840);
        ASSERT_GE (display->userArea.getHeight(), 2160);
        screenCentre = display->userArea.getCentre();
        pointerBefore = juce::Desktop::getMousePosition();

        close();
        hostWindow.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        hostWindow.setTopLeftPosition (40, 40);
        hostWindow.setVisible (true);
    }

    void TearDown() override
    {
        juce::Desktop::setMousePosition (pointerBefore);
        closeMenus();
        hostWindow.removeAllChildren();
    }

    // An editor as a VST3 host shows it: the framework's view holds it at its
    // top-left, and takes its size on the screen.
    void openEditorAt (float scale)
    {
        hostWindow.removeAllChildren();
        close();
        open();
        ASSERT_NE (main, nullptr);
        hostWindow.addAndMakeVisible (*editor);
        setScale (scale);
        // The first opening's greeting and help page go: the cases open them themselves.
        main->showAbout (false);
        main->showMidiScan (false);
        main->handleAsyncUpdate();
    }

    void setScale (float scale)
    {
        editor->setScaleFactor (scale);
        hostWindow.setSize (editor->getBoundsInParent().getWidth(), editor->getBoundsInParent().getHeight());
    }

    // The pointer over a point of the component, where a hand would press to open a menu.
    static void pointAt (juce::Component& component, juce::Point<int> local)
    {
        juce::Desktop::setMousePosition (component.localPointToGlobal (local));
    }

    static juce::Component* menuOpenedBy (const std::function<void()>& act)
    {
        auto& desktop = juce::Desktop::getInstance();
        const int before = desktop.getNumComponents();
        act();
        return desktop.getNumComponents() > before ? desktop.getComponent (desktop.getNumComponents() - 1) : nullptr;
    }

    // A dismissed menu stays active until the message loop deletes it.
    static void closeMenus()
    {
        waitUntil ([] {
            const bool active = juce::PopupMenu::dismissAllActiveMenus();
            deliverPendingMessages();
            return ! active;
        }, 2000);
    }

    static juce::Point<int> under (juce::Component& target) { return target.getScreenBounds().getBottomLeft(); }
    static juce::Point<int> pointer() { return juce::Desktop::getMousePosition(); }

    Lib_Manager_Comp& libraryContent()
    {
        main->openLibraryWindow();
        return main->getLibraryWindow()->getContent();
    }

    juce::Component* libraryWindow()
    {
        main->openLibraryWindow();
        return main->getLibraryWindow();
    }

    void hideLibraryWindow()
    {
        if (auto* window = main->getLibraryWindow())
            window->getContent().getToolStrip().notifyToolListeners (kWinToolHide);
    }

    juce::Component hostWindow;
    juce::Point<int> screenCentre, pointerBefore;
};

struct Opening
{
    const char* what;
    std::function<juce::Component*()> open;    // what the plug-in shows
    std::function<juce::Point<int>()> placedFrom; // the point of the screen it is placed from
    std::function<void()> close;
    // Taller than the screen at every scale, so the framework lays it out to
    // fit: only the scale it is drawn at is held.
    bool fittedToTheScreen = false;
};

struct Shown
{
    juce::Rectangle<int> fromPlace; // its bounds on the screen, from the point it is placed from
    float drawnAt;
};
} // namespace

TEST_F (ContentScale, EveryWindowAndMenuTakesTheEditorsScaleWhereItBelongs)
{
    float currentScale = 1.0f;
    const auto bankPage = [&]() -> BankComp& { return main->getBankPage(); };
    const auto editorCorner = [&] { return editor->getScreenPosition(); };
    const auto screenCentrePoint = [&] { return screenCentre; };
    const auto bankPageShown = [&] (const std::function<void()>& act) {
        main->switchPage (MainComp::kBankPageSwitch, true);
        return menuOpenedBy (act);
    };
    const auto bankPageHidden = [&] {
        closeMenus();
        main->switchPage (MainComp::kBankPageSwitch, false);
    };
    const auto pressedOn = [&] (juce::Component& target, juce::Point<int> at, bool right) {
        pointAt (target, at);
        if (right)
            widgetharness::rightPress (target, at.x, at.y);
        else
            widgetharness::press (target, at.x, at.y);
    };
    constexpr juce::Point<int> categoryZone { 100, 10 }, numberZone { 20, 10 };
    constexpr juce::Point<int> gridCategory { 220, 13 }, gridName { 100, 13 }, inputPortField { 200, 95 };

    const Opening openings[] = {
        // The editor's menus attached to what opens them.
        { "EDIT menu", [&] { return menuOpenedBy ([&] { main->showEditMenu(); }); },
          [&] { return under (*main->getAppBar().findButton (AppBar::kEdit)); }, closeMenus },
        { "channel menu", [&] { return menuOpenedBy ([&] { main->showChannelMenu(); }); },
          [&] { return under (main->getAppBar().getChannelLabel()); }, closeMenus },
        { "bank page's PRESETS menu",
          [&] { return bankPageShown ([&] { main->showBankMenu (bankPage().getMenuButton (kBankPagePresets)); }); },
          [&] { return under (bankPage().getMenuButton (kBankPagePresets)); }, bankPageHidden },
        // The editor's menus at the pointer.
        { "category menu of the program display",
          [&] { return menuOpenedBy ([&] {
                    pressedOn (main->getProgramDisplay(), categoryZone, false);
                    main->getProgramDisplay().dispatchPendingMessages();
                }); },
          pointer, closeMenus },
        { "program select menu of the program display",
          [&] { return menuOpenedBy ([&] {
                    pressedOn (main->getProgramDisplay(), numberZone, false);
                    main->getProgramDisplay().dispatchPendingMessages();
                }); },
          pointer, closeMenus, true },
        { "category menu of the bank page",
          [&] { return bankPageShown ([&] {
                    pressedOn (bankPage().getGrid(), gridCategory, true);
                    bankPage().getGrid().dispatchPendingMessages();
                }); },
          pointer, bankPageHidden },
        { "program menu of the bank page",
          [&] { return bankPageShown ([&] {
                    // The same program each time: the menu names it.
                    bankPage().getGrid().scrollToRow (0);
                    pressedOn (bankPage().getGrid(), gridName, true);
                    bankPage().getGrid().dispatchPendingMessages();
                    bankPage().dispatchPendingMessages();
                }); },
          pointer, bankPageHidden },
        { "category menu of the write page",
          [&] { return menuOpenedBy ([&] {
                    main->showWritePage (true);
                    pressedOn (main->getWritePage()->getDisplay(), categoryZone, false);
                    main->getWritePage()->getDisplay().dispatchPendingMessages();
                }); },
          pointer, [&] { closeMenus(); main->showWritePage (false); } },
        // The MIDI setup page's menus.
        { "MIDI input menu",
          [&] { return menuOpenedBy ([&] {
                    main->showMidiSetup (true);
                    main->getMidiSetup()->setPortNames ({ "In A", "In B" }, { "Out A" });
                    pointAt (*main->getMidiSetup(), inputPortField);
                    main->getMidiSetup()->showPortMenu (MIDI_Setup::PortMenu::input);
                }); },
          pointer, [&] { closeMenus(); main->showMidiSetup (false); } },
        { "SysEx size menu",
          [&] { return menuOpenedBy ([&] {
                    main->showMidiSetup (true);
                    main->getMidiSetup()->showSysExSizeMenu();
                }); },
          [&] { return under (main->getMidiSetup()->getSysExSizeLabel()); },
          [&] { closeMenus(); main->showMidiSetup (false); } },
        // The pages laid over the editor.
        { "about box", [&] { main->showAbout (true); return main->getAboutPanel(); }, editorCorner,
          [&] { main->showAbout (false); } },
        { "connection help page", [&] { main->showMidiScan (true); return main->getMidiScan(); }, editorCorner,
          [&] { main->showMidiScan (false); } },
        { "MIDI setup page", [&] { main->showMidiSetup (true); return main->getMidiSetup(); }, editorCorner,
          [&] { main->showMidiSetup (false); } },
        { "write page", [&] { main->showWritePage (true); return main->getWritePage(); }, editorCorner,
          [&] { main->showWritePage (false); } },
        { "transfer overlay",
          // A transmission: a receive would rename the programs that a menu above names.
          [&] { main->startTransfer (MidiCntrState::kTransmitOneBank, 2); return main->getTransferOverlay(); },
          editorCorner, [&] { main->endTransfer(); } },
        { "section editor", [&] { main->openSectionEditor (0); return &main->getSectionEditor(); }, editorCorner,
          [&] { main->closeSectionEditor(); } },
        // The library window, and the menus in it.
        { "library window, first opened at this scale", [&] { return libraryWindow(); }, screenCentrePoint,
          [&] { hideLibraryWindow(); } },
        { "library window, open when the scale changes to this one",
          [&] {
              setScale (currentScale == 2.0f ? 1.0f : 2.0f);
              auto* window = libraryWindow();
              setScale (currentScale);
              return window;
          },
          screenCentrePoint, [&] { hideLibraryWindow(); } },
        { "LIBRARY page's load menu",
          [&] { return menuOpenedBy ([&] {
                    auto& content = libraryContent();
                    content.getTab (1).triggerClick();
                    content.getLibraryPage()->showLoadMenu();
                }); },
          [&] { return under (libraryContent().getLibraryPage()->getButton (LibClass::kLoadButton)); },
          [&] { closeMenus(); hideLibraryWindow(); } },
        { "preset menu of the set-current dialog",
          [&] { return menuOpenedBy ([&] {
                    auto& content = libraryContent();
                    content.getTab (0).triggerClick();
                    content.getPresetBankPage()->showSetCurrent();
                    auto& dialog = *content.getPresetBankPage()->getSetCurrentDialog();
                    pointAt (dialog, dialog.getTargetBox().getCentre());
                    dialog.showTargetMenu();
                }); },
          pointer,
          [&] { closeMenus(); libraryContent().getPresetBankPage()->setCurrentCancelled(); hideLibraryWindow(); },
          true },
    };

    std::map<juce::String, Shown> atScaleOne;

    for (const float scale : kScales)
    {
        currentScale = scale;
        openEditorAt (scale);

        for (const auto& opening : openings)
        {
            SCOPED_TRACE (juce::String (opening.what) + " at scale " + juce::String (scale));
            auto* shown = opening.open();
            ASSERT_NE (shown, nullptr) << "nothing opened";
            const Shown now { shown->getScreenBounds() - opening.placedFrom(),
                              juce::Component::getApproximateScaleFactorForComponent (shown) };
            opening.close();

            EXPECT_NEAR (now.drawnAt, scale, 0.001f) << "drawn at the editor's scale";
            if (scale == 1.0f)
            {
                atScaleOne[opening.what] = now;
                continue;
            }
            if (opening.fittedToTheScreen)
                continue;

            const auto wanted = atScaleOne[opening.what].fromPlace.toFloat() * scale;
            EXPECT_NEAR (now.fromPlace.getWidth(), wanted.getWidth(), kRounding) << "its width";
            EXPECT_NEAR (now.fromPlace.getHeight(), wanted.getHeight(), kRounding) << "its height";
            EXPECT_NEAR (now.fromPlace.getX(), wanted.getX(), kRounding) << "its place across";
            EXPECT_NEAR (now.fromPlace.getY(), wanted.getY(), kRounding) << "its place down";
        }
    }

    // At scale 1 the library window is where it always was: 1000 x 620, centred on the display.
    EXPECT_EQ (atScaleOne["library window, first opened at this scale"].fromPlace,
               juce::Rectangle<int> (-500, -310, 1000, 620));
}
