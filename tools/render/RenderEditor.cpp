// Renders the editor into PNG files. For reviews of the interface: each view
// at 1148 x 700 and 975 x 595, with the simulated synthesizer on-line and
// off-line. Views: the program view, the transfer overlay (and a transmission
// stopped), a DAW's SysEx refused, a save that failed and a file of another
// kind refused, the keyboard drawer
// pulled open, the MIDI setup page, the bank page listing a bank and a
// category, the write page (and after a write with the MIDI output closed,
// and with a name from another program's file and one renamed with letters
// the synthesizer cannot show), the library window with such names,
// the pop-up section editor on two sections, and the sequencer view's
// overview and track editor. Once, at scale 2 as a DAW on a high-density
// screen shows it: the editor with the category menu open, and the library
// window.
//   build/tests/tools/brindlemark_render <output folder>
// For the README's guide: one picture of each of its views (GuideViews.h),
// named after the view.
//   build/tests/tools/brindlemark_render --guide <output folder>
#include "core/VellixAudioProcessor.h"
#include "core/storage/SettingsFile.h"
#include "core/storage/SharedSaver.h"
#include "editor/MainComp.h"
#include "core/storage/FileMan.h"
#include "support/FileLimit.h"
#include "support/MessageLoop.h"
#include "support/ProgramDumps.h"
#include "support/SimulatedMopho.h"
#include "support/SynthRig.h"
#include "support/VirtualMidi.h"
#include "tools/render/GuideViews.h"
#include "windows/library/KwsFile.h"
#include "windows/library/Lib_Manager_Win.h"

#include <cstring>
#include <iostream>

namespace
{
// Drains the editor's events (its timer would, in a host) until the condition holds.
bool drainUntil (MainComp& main, const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        main.handleAsyncUpdate();
        if (condition())
            return true;
        juce::Thread::sleep (5);
    }
    return false;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    const bool written = out.openedOk() && png.writeImageToStream (image, out);
    if (written)
        std::cout << file.getFullPathName() << "\n";
    return written;
}

bool writeSnapshot (juce::Component& component, const juce::File& file)
{
    return writePng (component.createComponentSnapshot (component.getLocalBounds()), file);
}

// The library list on its own, as the library page places it, holding the
// factory programs of bank A with the third selected; its window comes later.
bool renderLibraryList (const juce::File& output)
{
    Bank_Program bank ("A");
    bank.loadFactoryBank (0);

    KwsFile list;
    list.setBounds (0, 0, 334, 15 * list.getLook().rowHeight);
    list.setRowAreaWidth (302);
    list.getModel().importFromBank (bank, Bank_Program::kNumPrograms);
    list.applyImport (false);
    list.selectRow (2);

    return writeSnapshot (list, output.getChildFile ("library-list.png"));
}

// The library window at its fixed size, its LIBRARY page holding bank A with
// a program selected, then with the rename question over it. The window shows
// nothing of the synthesizer's state, so it is rendered once.
// The library window, open on its LIBRARY page.
LibClass* openLibraryPage (MainComp& main)
{
    main.openLibraryWindow();
    main.getLibraryWindow()->getContent().getTab (1).triggerClick();
    return main.getLibraryWindow()->getContent().getLibraryPage();
}

int renderLibraryWindow (MainComp& main, const juce::File& output)
{
    auto* page = openLibraryPage (main);
    if (page == nullptr)
        return 1;
    auto& content = main.getLibraryWindow()->getContent();

    page->handleLoadMenu (LibClass::kLoadBankA);
    page->getList().selectRow (2);
    // A note just played from the title strip's key player, so its line shows.
    auto& keys = content.getKeyStrip();
    keys.isKeyDown = [] (int) { return false; };
    keys.keyPressed (juce::KeyPress ('Z'));
    keys.keyStateChanged (false);
    int failures = writeSnapshot (content, output.getChildFile ("library-window.png")) ? 0 : 1;

    page->renameSelected();
    failures += writeSnapshot (content, output.getChildFile ("library-window-question.png")) ? 0 : 1;
    page->textMsgCancelled (LibClass::dialogIdOf (LibClass::Question::rename), LibClass::kindOf (LibClass::Question::rename));

    // What the page says of a file of another kind, and of a save that the
    // disk did not take.
    const auto notice = [&] (const char* view) {
        failures += writeSnapshot (content, output.getChildFile (view)) ? 0 : 1;
        page->textMsgDeclined (LibClass::dialogIdOf (LibClass::Question::notice), LibClass::kindOf (LibClass::Question::notice));
    };
    const auto folder = getSettingsFolder();
    page->importFinished (folder.getChildFile ("Another Plug-in's Presets.m_l").getFullPathName(),
                          LibraryModel::ImportResult::notOfItsKind, FileMan::kLibraryFileKind);
    notice ("library-window-not-a-library.png");
    {
        const auto file = folder.getChildFile ("My Favourite Pads and Leads.m_l");
        ScopedFileSizeLimit fullDisk (100);
        page->saveLibraryFinished (LibClass::AfterSave::nothing, page->getList().writeLibraryFile (file), file);
    }
    notice ("library-window-save-failed.png");

    // Another instance wrote the library since: a rename is made again on
    // its file, which the page then shows.
    writeBlockToFile (page->getList().getModel().buildLibraryFileImage(), getDefaultLibraryFile());
    page->getList().renameProgram (2, "Renamed", page->getList().getModel().getLibrary().getCategory (2));
    SharedSaver::process().waitUntilIdle();
    for (int i = 0; i < 100 && ! page->getStatusLabel().getText().contains ("reloaded"); ++i)
    {
        deliverPendingMessages();
        juce::Thread::sleep (LibrarySave::kPollMs / 5);
    }
    failures += writeSnapshot (content, output.getChildFile ("library-window-reloaded.png")) ? 0 : 1;

    content.getTab (0).triggerClick();
    failures += writeSnapshot (content, output.getChildFile ("library-window-preset-bank.png")) ? 0 : 1;

    if (auto* presets = content.getPresetBankPage())
    {
        const auto foreign = folder.getChildFile ("Another Plug-in's Presets.fxb");
        foreign.replaceWithText (juce::String::repeatedString ("CcnK", 10000));
        presets->loadFxBank (foreign.getFullPathName());
        failures += writeSnapshot (content, output.getChildFile ("library-window-preset-refused.png")) ? 0 : 1;
        presets->textMsgDeclined (Plugin_Bank::kNoticeDialogId, 0);

        presets->showSetCurrent();
        failures += writeSnapshot (content, output.getChildFile ("library-window-set-current.png")) ? 0 : 1;
        presets->setCurrentCancelled();
    }
    return failures;
}

// Names from another program's file (Latin-1 letters, a control code), and
// accents typed that the synthesizer cannot show, stored as spaces.
ProgramImage::Block withForeignName (ProgramImage::Block image, const char* bytes)
{
    ProgramImage::NameBytes name {};
    std::copy_n (bytes, juce::jmin (std::strlen (bytes), name.size()), name.begin());
    std::copy (name.begin(), name.end(), image.begin() + ProgramImage::kNameOffset);
    return image;
}

const char* const foreignNames[] = { "Caf\xE9 M\xFCller", "\xC9t\xE9 \xE0 Z\xFCrich", "Bass\x01\x0A\x85 Line", "Plain Lead" };
const juce::String renamedWithAccents = juce::String::fromUTF8 ("Cr\xc3\xa8me Br\xc3\xbbl\xc3\xa9\x65");

// The library window on its LIBRARY page holding such names, then with the
// rename question over the first; and the preset bank with one.
int renderLibraryNames (MainComp& main, VellixAudioProcessor& processor, const juce::File& output, const juce::String& suffix)
{
    auto& hub = processor.getHub();
    auto* page = openLibraryPage (main);
    if (page == nullptr)
        return 1;
    auto& content = main.getLibraryWindow()->getContent();

    ProgramBlock programs;
    int category = 0;
    for (auto* name : foreignNames)
    {
        auto image = withForeignName (hub.getEditBufferImage(), name);
        image[(size_t) ProgramImage::kCategoryOffset] = (juce::uint8) ++category;
        programs.append (image.data(), 1);
    }
    programs.setProgramName (programs.getNumPrograms() - 1, renamedWithAccents);
    page->getList().replaceLibrary (programs);
    page->getList().selectRow (0);
    int failures = writeSnapshot (content, output.getChildFile ("library-names-" + suffix)) ? 0 : 1;

    page->renameSelected();
    failures += writeSnapshot (content, output.getChildFile ("library-names-rename-" + suffix)) ? 0 : 1;
    page->textMsgCancelled (LibClass::dialogIdOf (LibClass::Question::rename), LibClass::kindOf (LibClass::Question::rename));

    content.getTab (0).triggerClick();
    if (auto* presets = content.getPresetBankPage())
    {
        const auto foreign = withForeignName (hub.getEditBufferImage(), foreignNames[0]);
        {
            const juce::SpinLock::ScopedLockType sl (hub.getImageLock());
            processor.getHostBank().setProgramBlock (0, foreign);
            processor.getHostBank().setProgramName (1, renamedWithAccents);
        }
        presets->getList().selectRow (0);
        presets->getList().repaint();
        failures += writeSnapshot (content, output.getChildFile ("preset-bank-names-" + suffix)) ? 0 : 1;
    }

    content.getToolStrip().notifyToolListeners (kWinToolHide);
    return failures;
}

// The editor as a DAW on a high-density screen shows it, at scale 2: with the
// category menu open where a press on the program display's category puts it,
// and the library window, open as the scale changes, on its LIBRARY page.
int renderAtScaleTwo (juce::AudioProcessorEditor& editor, MainComp& main, const juce::File& output)
{
    constexpr float scale = 2.0f;
    const juce::Point<int> categoryZone { 100, 10 };
    editor.setScaleFactor (scale);

    auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    auto& desktop = juce::Desktop::getInstance();
    const int before = desktop.getNumComponents();
    main.showCategoryChooser();
    if (desktop.getNumComponents() > before)
    {
        auto* menu = desktop.getComponent (desktop.getNumComponents() - 1);
        const auto menuPicture = menu->createComponentSnapshot (menu->getLocalBounds(), true, scale);
        const auto at = editor.getLocalPoint (&main.getProgramDisplay(), categoryZone).toFloat() * scale;
        juce::Graphics g (picture);
        g.drawImageAt (menuPicture, juce::roundToInt (at.x), juce::roundToInt (at.y));
    }
    juce::PopupMenu::dismissAllActiveMenus();
    int failures = writePng (picture, output.getChildFile ("scale-2-category-menu.png")) ? 0 : 1;

    if (auto* window = main.getLibraryWindow())
    {
        main.openLibraryWindow();
        window->getContent().getTab (1).triggerClick();
        failures += writePng (window->createComponentSnapshot (window->getLocalBounds(), true, window->getScale()),
                              output.getChildFile ("scale-2-library-window.png"))
                        ? 0
                        : 1;
        window->getContent().getToolStrip().notifyToolListeners (kWinToolHide);
    }

    editor.setScaleFactor (1.0f);
    return failures;
}

// The connection help page as the scan leaves it: on-line, the settings to
// fix by hand; off-line, no answer from any pair.
bool renderHelpPage (juce::Component& editor, MainComp& main, MidiCntrState& hub, SimulatedMopho& synth, const juce::File& file)
{
    for (const auto& [global, value] : { std::pair { 6, 0 }, std::pair { 4, 1 }, std::pair { 5, 3 }, std::pair { 9, 1 } })
        synth.setGlobal (global, value);

    hub.requestGlobals();
    main.showMidiScan (true);
    auto* scan = main.getMidiScan();
    while (scan != nullptr && scan->isTimerRunning())
    {
        drainUntil (main, [&] { return hub.isSynthesizerFound(); }, 300);
        scan->timerCallback();
    }

    const bool written = writeSnapshot (editor, file);
    main.showMidiScan (false);
    return written;
}

int renderGuide (const juce::File& output)
{
    int failures = 0;
    const auto problems = GuideViews::render ([&] (const juce::String& name, const juce::Image& picture) {
        if (! writePng (picture, output.getChildFile (name + ".png")))
            ++failures;
    });

    for (const auto& problem : problems)
        std::cerr << problem << "\n";
    return failures + problems.size();
}

int renderShots (const juce::File& output)
{
    writeSimulatorPortFile (getPortSettingsFile());

    auto layer = std::make_shared<VirtualMidiDeviceLayer>();
    auto& fromSynth = layer->addInput ("Synth Out", "sim-out");
    auto& toSynth = layer->addOutput ("Synth In", "sim-in");
    MidiDeviceLayer::setCurrent (layer);
    int failures = 0;

    {
        SimulatedMopho synth (toSynth, fromSynth);

        for (const bool online : { true, false })
        {
            synth.setMuted (! online);
            VellixAudioProcessor processor;

            for (const auto size : { juce::Point<int> (1148, 700), juce::Point<int> (975, 595) })
            {
                processor.setEditorSize (size.x, size.y);
                std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
                auto* main = dynamic_cast<MainComp*> (editor->getChildComponent (0));

                const juce::String wanted (online ? MainComp::kOnLineText : MainComp::kOffLineText);
                const auto suffix = juce::String (size.x) + "x" + juce::String (size.y) + (online ? "-online" : "-offline") + ".png";

                // The about box (the first opening shows it by itself), then the editor without it.
                if (main != nullptr)
                {
                    main->showAbout (true);
                    if (! writeSnapshot (*editor, output.getChildFile ("about-" + suffix)))
                        ++failures;
                    main->showAbout (false);
                }
                if (main == nullptr)
                {
                    ++failures;
                    processor.editorBeingDeleted (editor.get());
                    continue;
                }
                if (! drainUntil (*main, [&] { return main->getAppBar().getStatusLabel().getLabelText() == wanted; }))
                    std::cerr << "the status never read " << wanted << "\n";

                const auto shoot = [&] (const juce::String& view) {
                    main->getProgramDisplay().timerCallback(); // the activity lights, as its timer would
                    if (! writeSnapshot (*editor, output.getChildFile (view + "-" + suffix)))
                        ++failures;
                };

                shoot ("program-view");

                // The pop-up section editor over it, on an envelope's section and on another.
                for (const auto& [section, view] : { std::pair<int, const char*> (0, "section-editor-filter"),
                                                     std::pair<int, const char*> (5, "section-editor-lfo") })
                {
                    main->openSectionEditor (section);
                    shoot (view);
                    main->closeSectionEditor();
                }

                // The sequencer view: all four tracks, then the first enlarged.
                main->setViewMode (MainComp::kSequencerView);
                shoot ("sequencer-overview");
                main->handleSequencerEvent (seqPanelEditTrack, 0);
                shoot ("sequencer-track");
                main->setViewMode (MainComp::kProgramView);

                // A transfer under way: on-line a transmission a few programs
                // in; off-line a receive that waits for an answer.
                main->startTransfer (online ? MidiCntrState::kTransmitOneBank : MidiCntrState::kReceiveOneBank, 0);
                if (online && ! drainUntil (*main, [&] { return main->getTransferOverlay()->getValue() >= 3; }))
                    std::cerr << "the transmission never got going\n";
                shoot ("transfer-overlay");
                main->endTransfer();

                // A transmission that could not send its first program.
                processor.getHub().selectOutputDevice (0);
                main->startTransfer (MidiCntrState::kTransmitOneBank, 1);
                drainUntil (*main, [&] { return main->getTransferOverlay()->getNotice().isNotEmpty(); });
                shoot ("transfer-stopped");
                main->endTransfer();
                processor.getHub().selectOutputDevice (1);

                // A SysEx from the DAW too long to pass on, named in the bar.
                {
                    const auto sysEx = sysExOfSize (32 * 1024);
                    juce::MidiBuffer block;
                    block.addEvent (sysEx.data(), (int) sysEx.size(), 0);
                    processor.getHub().processHostMidi (block, 512, 44100);
                    drainUntil (*main, [&] { return main->getAppBar().getNotice().isNotEmpty(); });
                    shoot ("sysex-refused");
                }

                // A save the disk did not take, and a file of another kind,
                // named in the bar.
                {
                    const auto file = getSettingsFolder().getChildFile ("Brass Section Lead 2.m_p");
                    ScopedFileSizeLimit fullDisk (100);
                    main->saveProgramFile (file.getFullPathName(), false, 0, 0);
                }
                shoot ("save-failed");
                {
                    const auto foreign = getSettingsFolder().getChildFile ("Another Plug-in's Presets.fxb");
                    foreign.replaceWithText (juce::String::repeatedString ("CcnK", 10000));
                    main->loadBankFile (foreign.getFullPathName(), 0);
                }
                shoot ("file-refused");

                // The interface unplugged, or not switched on yet: the bar
                // names the port until it is there. A project opened again
                // while the interface still plays what it was sent: the bar
                // names the output until the interface has played it.
                main->getAppBar().showNotice ("MIDI port missing: USB MIDI Interface MIDI 1", 0);
                shoot ("port-missing");
                main->getAppBar().showNotice ("MIDI port opening: USB MIDI Interface MIDI 1", 0);
                shoot ("port-opening");
                main->getAppBar().showNotice ({});

                // An automatic save of the banks that the disk refused, said in the bar.
                if (const auto image = processor.getHub().getProgramImage (2, 127))
                {
                    {
                        const ScopedFileSizeLimit diskFull (4096);
                        processor.getHub().storeProgram (true, 2, 127, *image);
                        processor.getHub().saveBankDataFile();
                    }
                    drainUntil (*main, [&] { return main->getAppBar().getNotice().startsWith ("Banks not saved"); });
                    shoot ("banks-not-saved");
                    processor.getHub().saveBankDataFile();
                }

                // The port file, whose notice is the longest of the three.
                {
                    getPortSettingsFile().deleteFile(); // so that there is something to write
                    {
                        const ScopedFileSizeLimit diskFull (16);
                        processor.getHub().writePortSettings();
                        SharedSaver::process().waitUntilIdle();
                    }
                    drainUntil (*main, [&] { return main->getAppBar().getNotice().startsWith ("MIDI ports not saved"); });
                    shoot ("ports-not-saved");
                    processor.getHub().writePortSettings();
                    main->getAppBar().showNotice ({});
                }

                // A settings folder whose lock file can be neither made nor
                // opened: the saves go on without the lock, said once.
                main->getAppBar().showNotice ("Shared files not locked: Permission denied", 0);
                shoot ("shared-files-unlocked");
                main->getAppBar().showNotice ({});

                if (main != nullptr)
                {
                    auto& drawer = main->getKeyboardDrawer();
                    drawer.setTopLeftPosition (0, drawer.openTop());
                    drawer.getPiano().getKey (24).press (130);
                    drawer.getPiano().getKey (28).press (130);
                    drawer.getPiano().getKey (31).press (130);
                    failures += writeSnapshot (*editor, output.getChildFile ("keyboard-open-" + suffix)) ? 0 : 1;

                    // The views after this one show the drawer closed, as a player leaves it.
                    for (int key : { 24, 28, 31 })
                        drawer.getPiano().getKey (key).release();
                    drawer.setTopLeftPosition (0, drawer.closedTop());
                }

                // The MIDI setup page, with the switches and latency of a working set-up.
                processor.getHub().setClockOn (true);
                main->showMidiSetup (true);
                auto* setup = main->getMidiSetup();
                if (! drainUntil (*main, [&] { return setup->getStatusLabel().getLabelText() == wanted; }))
                    std::cerr << "the setup page's status never read " << wanted << "\n";
                setup->getLatencyPanel().getSlider().setValue (120);

                if (! writeSnapshot (*editor, output.getChildFile ("midi-setup-" + suffix)))
                    ++failures;
                processor.getHub().setClockOn (false);

                // A synthesizer set up as the help text asks.
                for (const auto& [global, value] : { std::pair { 0, 12 }, std::pair { 1, 50 }, std::pair { 2, 0 }, std::pair { 3, 0 }, std::pair { 8, 0 }, std::pair { 14, 0 }, std::pair { 4, 0 }, std::pair { 5, 0 },
                                                     std::pair { 6, 1 }, std::pair { 7, 1 }, std::pair { 9, 0 }, std::pair { 21, 1 } })
                    synth.setGlobal (global, value);
                setup->showGlobalPanel (true);
                drainUntil (*main, [&] { return setup->getStatusLabel().getLabelText() == wanted; });
                if (! writeSnapshot (*editor, output.getChildFile ("global-panel-" + suffix)))
                    ++failures;
                main->showMidiSetup (false);

                if (! renderHelpPage (*editor, *main, processor.getHub(), synth, output.getChildFile ("help-page-" + suffix)))
                    ++failures;
                if (online && size.x == MainComp::kDesignWidth)
                {
                    failures += renderLibraryWindow (*main, output);
                    failures += renderAtScaleTwo (*editor, *main, output);
                }
                // The bank page on bank B with a program chosen, then one category across the banks.
                processor.getHub().selectProgram (1, 20, false, false);
                drainUntil (*main, [&] { return main->getProgramDisplay().getNumberText() == "B:021"; });
                main->switchPage (MainComp::kBankPageSwitch, true);
                main->getBankPage().getGrid().scrollToRow (14);
                shoot ("bank-page");
                main->getBankPage().kwsButtonChanged (&main->getBankPage().getCategoryButton (24));
                shoot ("bank-category");
                main->switchPage (MainComp::kBankPageSwitch, false);

                main->showWritePage (true);
                shoot ("write-page");
                // A write with the MIDI output closed: kept here, and the page says so.
                processor.getHub().selectOutputDevice (0);
                main->writeProgram();
                shoot ("write-not-sent");
                processor.getHub().selectOutputDevice (1);
                main->showWritePage (false);

                // A name from another program's file, as the page shows it and
                // as it will be written; then renamed with accents.
                {
                    const auto edit = processor.getHub().getEditBufferImage();
                    processor.getHub().storeProgram (false, 0, 0, withForeignName (edit, foreignNames[0]));
                    main->showWritePage (true);
                    shoot ("write-page-foreign-name");
                    main->getWritePage()->openRenameBox();
                    shoot ("write-page-rename-box");
                    main->getWritePage()->applyName (renamedWithAccents);
                    main->getWritePage()->getRenameBox()->getCancelButton().notifyListeners();
                    shoot ("write-page-renamed");
                    main->showWritePage (false);
                    processor.getHub().storeProgram (false, 0, 0, edit);
                }
                failures += renderLibraryNames (*main, processor, output, suffix);

                processor.editorBeingDeleted (editor.get());
            }
        }
    }

    if (! renderLibraryList (output))
        ++failures;

    MidiDeviceLayer::setCurrent (nullptr);
    return failures;
}
} // namespace

int main (int argc, char** argv)
{
    const bool guide = argc == 3 && juce::String (argv[1]) == "--guide";
    if (argc != 2 && ! guide)
    {
        std::cerr << "usage: brindlemark_render [--guide] <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]);
    output.createDirectory();

    // A private settings folder, so nothing of the user's is read or written.
    juce::TemporaryFile settingsFolder;
    settingsFolder.getFile().createDirectory();
    setSettingsFolderOverride (settingsFolder.getFile());

    const int failures = guide ? renderGuide (output) : renderShots (output);

    setSettingsFolderOverride ({});
    settingsFolder.getFile().deleteRecursively();
    return failures == 0 ? 0 : 1;
}
