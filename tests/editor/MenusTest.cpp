/*
 * Tests MainComp's popup menus and the file and bank-transfer commands behind them, using the
 * rig's editor, hub and simulated synthesizer. Menus are built with the build…Menu methods and
 * read by item id through textOf. Commands run through the handle…Menu methods or the save and
 * load methods directly. Results are checked against hub program images, the synthesizer's stored
 * programs and the raw bytes it received, which programDumpsIn sorts into whole program dumps.
 * Transfer tests follow the overlay and the hub's busy flag through completion, CANCEL, a closed
 * window, a full send queue or a missing port.
 */
#include "EditorRig.h"
#include "support/FileLimit.h"
#include "support/ProgramDumps.h"
#include "support/SettingsFiles.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ProgramImage;

namespace
{
struct Menus : testing::Test, EditorRig
{
    void SetUp() override
    {
        ASSERT_NE (main, nullptr);
        // One async update lets the editor handle what it queued on opening before a test builds
        // menus or reads displays.
        main->handleAsyncUpdate();
    }

    // Returns a copy of a stored program image. Bank and program are zero-based: bank 0, program 4
    // is shown as "A:005".
    Block slot (int bank, int program) { return *hub().getProgramImage (bank, program); }

    // Ends with the transfer: its overlay gone and the hub idle.
    bool drainUntilTransferEnds (int timeoutMs)
    {
        return drainUntil ([&] { return main->getTransferOverlay() == nullptr && ! hub().isTransferBusy(); }, timeoutMs);
    }

    // Test files go in the rig's settings folder.
    juce::File file (const juce::String& name) const { return getSettingsFolder().getChildFile (name); }
};

juce::String textOf (const juce::PopupMenu& menu, int itemId)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == itemId)
            return it.getItem().text;
    return "<none>";
}

// The program dumps among the messages that reached the synthesizer.
std::vector<std::vector<juce::uint8>> programDumpsIn (const std::vector<juce::MidiMessage>& messages)
{
    // Bytes of a SysEx in progress are collected across messages, so a dump split over several
    // messages is still put back together.
    std::vector<std::vector<juce::uint8>> dumps;
    std::vector<juce::uint8> assembling;

    for (const auto& m : messages)
    {
        for (int i = 0; i < m.getRawDataSize(); ++i)
        {
            const auto byte = m.getRawData()[i];
            // A start byte always restarts the collection and drops any unfinished message; bytes
            // seen before any start are ignored.
            if (byte == kSysExStart)
                assembling.assign (1, byte);
            else if (! assembling.empty())
                assembling.push_back (byte);

            if (byte == kSysExEnd && ! assembling.empty())
            {
                // Only complete messages of exactly the program-dump size, with the program-dump
                // command at index 3, are kept; any other complete SysEx is discarded.
                if (assembling.size() == (size_t) kProgramDumpSize && assembling[3] == kProgramDumpCommand)
                    dumps.push_back (assembling);
                assembling.clear();
            }
        }
    }

    return dumps;
}
} // namespace

TEST_F (Menus, EveryMenuOffersItsEntriesUnderTheirIds)
{
    // Fills the clipboard so the Paste entry has a name to show.
    main->copyProgram (true, 2, 0);
    const auto clip = main->getClipboardName();
    const auto editName = readName (toArray (hub().getEditBufferImage()), kNameOffset);
    const auto slotName = readName (toArray (slot (0, 4)), kNameOffset);

    struct Case
    {
        juce::PopupMenu menu;
        int id;
        juce::String text;
    };
    // Ids follow each menu's own scheme. For example, 1004 names bank A's program 4 and 100001
    // names bank B in the program-select menu. In the bank file menu, 101 loads into bank B and
    // 202 saves bank C.
    const Case cases[] = {
        { main->buildEditMenu(), 1, "Copy Program: " + editName },
        { main->buildEditMenu(), 2, "Paste " + clip },
        { main->buildFileMenu(), 1, "Load Single Program" },
        { main->buildFileMenu(), 2, "Save " + editName },
        { main->buildFileMenu(), 3, "About" },
        { main->buildSendMenu(), 1, "Current Preset: " + editName },
        { main->buildSendMenu(), 2, "FX Bank Preset: " + processor->getHostBank().getProgramName (0) },
        { main->buildChannelMenu(), 5, "Channel 5" },
        { main->buildProgramSelectMenu(), 100001, "Program Bank B" },
        { main->buildProgramSelectMenu(), 1004, hub().getBank (0)->getProgramName (4) },
        { main->buildProgramMenu (0, 4), 1, "Copy Program: " + slotName },
        { main->buildProgramMenu (0, 4), 3, "Save " + slotName },
        { main->buildProgramMenu (0, 4), 4, "Load Program " },
        { main->buildBankMenu(), 102, "Bank C" },
        { main->buildBankMenu(), 99, "Initialize Program Bank A" },
        { main->buildBankFileMenu(), 101, "Load Program Bank To Bank B" },
        { main->buildBankFileMenu(), 202, "Save Program Bank C" },
        { main->buildBankTransferMenu(), 3, "Bank C" },
        { main->buildBankTransferMenu(), 200, "Receive All Banks" },
        { main->buildBankTransferMenu(), 101, "Bank B" },
        { main->buildBankTransferMenu(), 300, "Transmit All Banks" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textOf (c.menu, c.id), c.text) << c.id;

    // Building the Send menu must leave the host program index at 0, the program its second entry
    // names.
    EXPECT_EQ (hub().getCurrentHostProgram(), 0) << "the Send menu names a host program";
}

TEST_F (Menus, CopyFromOneSlotPastesIntoAnother)
{
    const auto editBefore = hub().getEditBufferImage();
    // While the clipboard is empty, the Paste entry has nothing after it.
    EXPECT_EQ (textOf (main->buildEditMenu(), 2), "Paste ") << "an empty clipboard";

    // Item 1 of the program menu copies and item 2 pastes. A paste into B:010 before any copy must
    // leave that slot unlike A:005.
    main->handleProgramMenu (1, 9, 2);
    EXPECT_NE (slot (1, 9), slot (0, 4)) << "paste with an empty clipboard does nothing";

    main->handleProgramMenu (0, 4, 1); // A:005
    main->handleProgramMenu (1, 9, 2); // B:010

    // After the copy and paste, the two slots match byte for byte and the clipboard carries the
    // source's name.
    EXPECT_EQ (slot (1, 9), slot (0, 4));
    EXPECT_EQ (main->getClipboardName(), hub().getBank (0)->getProgramName (4));
    EXPECT_EQ (hub().getEditBufferImage(), editBefore) << "copying a slot leaves the edit buffer";
}

TEST_F (Menus, EditCopyAndPasteBringBackTheCopiedProgram)
{
    const auto copied = hub().getEditBufferImage();
    main->handleEditMenu (1);

    // Selecting program 20 loads another program into the edit buffer; the assertion makes sure
    // the paste has something to undo.
    main->handleProgramSelectMenu (1000 + 20);
    ASSERT_NE (hub().getEditBufferImage(), copied);

    // The paste replaces the edit buffer at once, but the program display only catches up after
    // updates are handled, hence the drain.
    main->handleEditMenu (2);
    EXPECT_EQ (hub().getEditBufferImage(), copied);
    EXPECT_TRUE (drainUntil ([&] { return main->getProgramDisplay().getNameText() == readName (toArray (copied), kNameOffset); }));
}

TEST_F (Menus, ChoosingABankSelectsItOnTheSynthesizerAtTheCurrentProgram)
{
    // Program 17 is selected first so the bank change keeps it. Waiting for the global request
    // lets the opening traffic finish before the record is cleared.
    hub().selectProgram (0, 17, false, false);
    ASSERT_TRUE (waitUntil ([&] { return synth->getRequestCount (SimulatedMopho::Request::globalParameters) > 0; }));
    toSynth.clearReceived();

    main->handleProgramSelectMenu (100001); // "Program Bank B"

    ASSERT_TRUE (waitUntil ([&] { return bytesSentToSynth().size() >= 2; }));
    // Expected: controller 32 (MIDI bank select LSB) with value 1 for bank B, then program change
    // 17, both on channel 1. The display shows the program one-based, as "B:018".
    EXPECT_EQ (bytesSentToSynth(), (std::vector<std::vector<int>> { { 0xB0, 32, 1 }, { 0xC0, 17 } }));
    EXPECT_EQ (hub().getEditBufferImage(), slot (1, 17));
    EXPECT_TRUE (drainUntil ([&] { return main->getProgramDisplay().getNumberText() == "B:018"; }));
}

TEST_F (Menus, FactoryBankAndInitialiseFillTheBankShown)
{
    // This reference bank, loaded with factory bank index 2, is what item 102 must put into the
    // bank shown.
    Bank_Program factoryC ("C");
    factoryC.loadFactoryBank (2);

    main->handleBankMenu (102); // "Factory Presets " > "Bank C", bank A shown
    for (int p = 0; p < Bank_Program::kNumPrograms; ++p)
        ASSERT_EQ (slot (0, p), factoryC.getProgramBlock (p)) << p;

    // Item 99 initialises the bank shown; its first and last slots are compared with a freshly
    // initialised bank.
    Bank_Program initial ("init");
    initial.initialiseBank();
    main->handleBankMenu (99);
    EXPECT_EQ (slot (0, 0), initial.getProgramBlock (0));
    EXPECT_EQ (slot (0, 127), initial.getProgramBlock (127));
}

TEST_F (Menus, ABankReceivedSavedAndLoadedBackIsTheSame)
{
    main->handleBankTransferMenu (2); // receive bank B
    ASSERT_NE (main->getTransferOverlay(), nullptr);
    // All 128 slots of the received bank must equal the synthesizer's bank B.
    ASSERT_TRUE (drainUntilTransferEnds (20000));
    for (int p = 0; p < Bank_Program::kNumPrograms; ++p)
        ASSERT_EQ (slot (1, p), synth->getProgram (1, p)) << p;

    const auto path = file ("bank-b.m_b").getFullPathName();
    ASSERT_TRUE (main->saveBankFile (path, 1));
    juce::MemoryBlock saved;
    juce::File (path).loadFileAsData (saved);
    // A bank file is 128 program dumps back to back, so its size is 128 times the dump size.
    EXPECT_EQ (saved.getSize(), (size_t) (128 * kProgramDumpSize));

    main->handleBankMenu (99); // bank A shown: B stays as received
    // Bank A was just initialised, so a load that did nothing would leave it unlike the received
    // bank.
    ASSERT_TRUE (main->loadBankFile (path, 0));
    for (int p = 0; p < Bank_Program::kNumPrograms; ++p)
        ASSERT_EQ (slot (0, p), synth->getProgram (1, p)) << p;

    // Saving bank B again must give identical bytes, so loading the file into A changed nothing in
    // B.
    ASSERT_TRUE (main->saveBankFile (file ("again.m_b").getFullPathName(), 1));
    juce::MemoryBlock again;
    file ("again.m_b").loadFileAsData (again);
    EXPECT_EQ (again, saved);
}

TEST_F (Menus, SaveProgramWritesAnEditBufferDumpThatLoadsBack)
{
    const auto edit = hub().getEditBufferImage();
    const auto path = file ("one.m_p").getFullPathName();

    // Arguments are path, slot or not, bank and program. With false the edit buffer is saved as
    // one edit-buffer dump, which sets the file's size.
    ASSERT_TRUE (main->saveProgramFile (path, false, 0, 0));
    EXPECT_EQ (juce::File (path).getSize(), (juce::int64) kEditBufferDumpSize);

    // Another program is selected first, so the comparison shows the load rather than the earlier
    // state.
    main->handleProgramSelectMenu (1000 + 9);
    ASSERT_TRUE (main->loadProgramFile (path, false, 0, 0));
    EXPECT_EQ (hub().getEditBufferImage(), edit);

    // A dump saved from C:006 and loaded into B:001 must make the two slots equal.
    ASSERT_TRUE (main->saveProgramFile (path, true, 2, 5));
    ASSERT_TRUE (main->loadProgramFile (path, true, 1, 0));
    EXPECT_EQ (slot (1, 0), slot (2, 5));

    // Loading a missing file fails, and so does saving from a slot in bank 3.
    EXPECT_FALSE (main->loadProgramFile (file ("missing.m_p").getFullPathName(), false, 0, 0));
    EXPECT_FALSE (main->saveProgramFile (path, true, 3, 0));
}

// A save that cannot be written, or a file of another kind, is said in the
// bar with the file's name; the sound and the banks stay as they were.
TEST_F (Menus, AFileThatCannotBeSavedOrIsOfAnotherKindIsNamedInTheBar)
{
    const auto foreign = file ("other.fxb"); // another plug-in's preset bank
    // The file holds 40000 bytes from a fixed seed, so its contents are the same every run and
    // form neither a program nor a bank file.
    juce::MemoryBlock bytes (40000);
    juce::Random (3).fillBitsRandomly (bytes.getData(), bytes.getSize());
    writeSettingsFile (foreign, bytes);

    struct Case
    {
        const char* what;
        std::function<bool (MainComp&, const juce::String&)> command;
        const char* name;
        const char* notice; // empty: none
        bool diskFull;
    };

    // The first three cases save under a 100-byte file-size limit and must fail with the file
    // named. The next two load the random file and must fail naming the kind expected. The last
    // saves normally and must succeed without a notice.
    const Case cases[] = {
        { "FILE > Save ...", [] (MainComp& m, const juce::String& p) { return m.saveProgramFile (p, false, 0, 0); },
          "edit.m_p", "Could not save edit.m_p: File too large.", true },
        { "a bank slot's Save ...", [] (MainComp& m, const juce::String& p) { return m.saveProgramFile (p, true, 1, 4); },
          "slot.syx", "Could not save slot.syx: File too large.", true },
        { "Save Program Bank A", [] (MainComp& m, const juce::String& p) { return m.saveBankFile (p, 0); },
          "bank.m_b", "Could not save bank.m_b: File too large.", true },
        { "Load Program Bank To Bank A", [] (MainComp& m, const juce::String& p) { return m.loadBankFile (p, 0); },
          "other.fxb", "Not loaded: other.fxb is not a program bank file.", false },
        { "Load Single Program", [] (MainComp& m, const juce::String& p) { return m.loadProgramFile (p, false, 0, 0); },
          "other.fxb", "Not loaded: other.fxb is not a program file.", false },
        { "a save that is written", [] (MainComp& m, const juce::String& p) { return m.saveProgramFile (p, false, 0, 0); },
          "fine.m_p", "", false },
    };

    for (const auto& c : cases)
    {
        // The edit buffer and bank A's dumps are captured, and the notice cleared, before each
        // case, so each case is judged only by its own effect.
        const auto edit = hub().getEditBufferImage();
        const auto bankA = hub().copyBank (0)->buildProgramDumps (0);
        main->getAppBar().showNotice ({});
        bool done = false;
        {
            // The limit lives in an optional inside this scope, so it covers only the command and
            // is lifted before the checks below.
            std::optional<ScopedFileSizeLimit> fullDisk;
            if (c.diskFull)
                fullDisk.emplace (100);
            done = c.command (*main, file (c.name).getFullPathName());
        }

        // Success and an empty notice must go together: every failure says why, and a success says
        // nothing.
        EXPECT_EQ (done, juce::String (c.notice).isEmpty()) << c.what;
        EXPECT_EQ (main->getAppBar().getNotice(), juce::String (c.notice)) << c.what;
        EXPECT_EQ (hub().getEditBufferImage(), edit) << c.what;
        EXPECT_EQ (hub().copyBank (0)->buildProgramDumps (0), bankA) << c.what;
        if (c.diskFull)
            EXPECT_FALSE (file (c.name).exists()) << c.what << ": nothing half written";
    }
}

TEST_F (Menus, SendPutsTheEditBufferIntoTheSynthesizer)
{
    hub().selectProgram (2, 40, false, false);
    // Send item 1 puts the edit buffer, here loaded from C:041, into the synthesizer's edit
    // buffer.
    main->handleSendMenu (1);
    EXPECT_TRUE (waitUntil ([&] { return synth->getEditBuffer() == slot (2, 40); }));
}

TEST_F (Menus, TransmitSendsTheBankInSlotOrderAndEndsTheTransfer)
{
    main->handleBankTransferMenu (101); // "Transmit Program Bank " > "Bank B"
    ASSERT_NE (main->getTransferOverlay(), nullptr);
    // The overlay text names the slot in progress, so seeing "B:3" shows the count advancing.
    EXPECT_TRUE (drainUntil ([&] { return main->getTransferOverlay()->getText() == "B:3"; }));

    // The timeout allows each of the 128 dumps its send spacing, plus ten seconds of slack.
    const auto wholeBankMs = (int) (128 * BankTransmitter::spacingMs (kProgramDumpSize)) + 10000;
    ASSERT_TRUE (drainUntilTransferEnds (wholeBankMs));

    // All 128 dumps must arrive in program order 0 to 127, each with bank byte 1, and each stored
    // program must then equal the editor's bank B.
    const auto dumps = programDumpsIn (synth->getReceived());
    ASSERT_EQ (dumps.size(), 128u);
    for (int p = 0; p < 128; ++p)
    {
        EXPECT_EQ (dumps[(size_t) p][kProgramDumpBankOffset], 1);
        ASSERT_EQ (dumps[(size_t) p][kProgramDumpProgramOffset], p);
        ASSERT_EQ (synth->getProgram (1, p), slot (1, p)) << p;
    }
}

TEST_F (Menus, CancelEndsAReceiveAndTheNextTransferWorks)
{
    // The cable answer speed slows the replies, so CANCEL lands after at least three programs
    // while more are pending.
    synth->setAnswerSpeed (SimulatedMopho::AnswerSpeed::cable);
    main->handleBankTransferMenu (1);
    ASSERT_TRUE (drainUntil ([&] { return main->getTransferOverlay()->getValue() >= 3; }));

    // CANCEL closes the overlay and frees the hub at once, with no async update.
    main->kwsButtonChanged (&main->getTransferOverlay()->getCancelButton());
    EXPECT_EQ (main->getTransferOverlay(), nullptr);
    EXPECT_FALSE (hub().isTransferBusy());

    // A receive of bank C at full speed afterwards must run to its end, with its last slot
    // matching the synthesizer.
    synth->setAnswerSpeed (SimulatedMopho::AnswerSpeed::immediate);
    main->handleBankTransferMenu (3);
    ASSERT_TRUE (drainUntilTransferEnds (20000));
    EXPECT_EQ (slot (2, 127), synth->getProgram (2, 127));
}

// The musician stops a receive while the request for its first program is on
// its way: by CANCEL, or by closing the window (opened again afterwards).
TEST_F (Menus, CancelOrAClosedWindowSendsTheAnswerOnItsWayToItsSlotOnly)
{
    enum class Stop { cancel, closeTheWindow };
    struct Case
    {
        const char* what;
        Stop stop;
        int bank;
    };
    const Case cases[] = { { "CANCEL", Stop::cancel, 0 }, { "the window closed", Stop::closeTheWindow, 1 } };

    const auto requests = [&] { return synth->getRequestCount (SimulatedMopho::Request::programDump); };
    // The opening's global dump is in: nothing else is on its way.
    ASSERT_TRUE (drainUntil ([&] { return hub().isSynthesizerFound(); }));

    for (const auto& c : cases)
    {
        // While holding, the synthesizer keeps its answer back. The request count rising by one
        // shows the first request is out while its answer waits.
        const int requestsBefore = requests(), dumps = synth->getDumpsSent();
        synth->setHolding (true);
        main->handleBankTransferMenu (1 + c.bank);
        ASSERT_TRUE (waitUntil ([&] { return requests() == requestsBefore + 1; })) << c.what;
        const auto editBuffer = hub().getEditBufferImage();
        // The edit buffer and the project's bank chunk are captured mid-transfer, to check that
        // the late answer changes neither.
        const auto project = bankChunk();

        if (c.stop == Stop::cancel)
            main->kwsButtonChanged (&main->getTransferOverlay()->getCancelButton());
        else
            close();

        // Releasing the hold lets the one held dump go out; the waits make sure it was sent and
        // delivered to the hub before the checks.
        synth->setHolding (false);
        ASSERT_TRUE (synth->waitForDumpsSent (dumps + 1)) << c.what;
        ASSERT_TRUE (fromSynth.waitUntilDelivered()) << c.what;
        if (main == nullptr)
            open();
        main->handleAsyncUpdate();

        // The late answer goes into slot 0 of its bank only. The edit buffer, the project chunk,
        // the closed overlay and the unchanged request count show nothing else happened.
        EXPECT_EQ (slot (c.bank, 0), synth->getProgram (c.bank, 0)) << c.what;
        EXPECT_EQ (hub().getEditBufferImage(), editBuffer) << c.what;
        EXPECT_TRUE (bankChunk() == project) << c.what << ": the project's sound and programs";
        EXPECT_EQ (main->getTransferOverlay(), nullptr) << c.what;
        EXPECT_EQ (requests(), requestsBefore + 1) << c.what << ": nothing more is asked for";
    }
}

TEST_F (Menus, CancelStopsATransmissionAfterTheDumpInFlight)
{
    // Waiting for the global request and then clearing the record leaves only the transmission's
    // messages to count.
    ASSERT_TRUE (waitUntil ([&] { return synth->getRequestCount (SimulatedMopho::Request::globalParameters) > 0; }));
    synth->clearReceived();
    main->handleBankTransferMenu (100);
    // CANCEL comes once two whole dumps have arrived, so another may still be in flight.
    ASSERT_TRUE (waitUntil ([&] { return programDumpsIn (synth->getReceived()).size() >= 2; }));

    main->kwsButtonChanged (&main->getTransferOverlay()->getCancelButton());
    EXPECT_FALSE (hub().isTransmitting());
    EXPECT_FALSE (hub().isTransferBusy());

    const auto sent = synth->getReceived().size();
    // Two send spacings give any further dump time to arrive; none may.
    juce::Thread::sleep ((int) (2 * BankTransmitter::spacingMs (kProgramDumpSize)));
    EXPECT_EQ (synth->getReceived().size(), sent) << "nothing after CANCEL";
    // Since only dumps were recorded, equal counts of messages and whole dumps show that each
    // message was one complete dump, none cut short.
    EXPECT_EQ (programDumpsIn (synth->getReceived()).size(), sent) << "every dump whole, as one message";

    // A receive afterwards must complete, so CANCEL left the hub ready for another transfer.
    main->handleBankTransferMenu (1);
    EXPECT_TRUE (drainUntilTransferEnds (20000)) << "a receive after it runs to its end";
}

TEST_F (Menus, ATransmissionWithTheOutputClosedWaitsForCancel)
{
    // Device index 0 leaves the output closed, as a later test confirms through outputOpen.
    hub().selectOutputDevice (0);
    main->handleBankTransferMenu (300);
    // Two send spacings give the transmitter time to try, and the async update lets the overlay
    // show the outcome.
    juce::Thread::sleep ((int) BankTransmitter::spacingMs (kProgramDumpSize) * 2);
    main->handleAsyncUpdate();

    ASSERT_NE (main->getTransferOverlay(), nullptr) << "no success without a dump sent";
    // The overlay shows no program done and a value of 0, and stays up, so CANCEL is the only way
    // out.
    EXPECT_EQ (main->getTransferOverlay()->getLabel().getText(), "-");
    EXPECT_EQ (main->getTransferOverlay()->getValue(), 0);

    main->kwsButtonChanged (&main->getTransferOverlay()->getCancelButton());
    EXPECT_EQ (main->getTransferOverlay(), nullptr);
}

TEST_F (Menus, TheCategoryChooserSetsTheByteAndTheSynthesizerFollows)
{
    // 5 is set, and the dismissal sent as -1 leaves it in place.
    main->handleCategoryChoice (5);
    main->handleCategoryChoice (-1); // dismissed
    EXPECT_EQ (hub().getEditBufferByte (kCategoryOffset), 5);

    // Category 0 reads "- Not Assigned -" on the display and must reach the synthesizer's edit
    // buffer; 25 reads "Arpeggiator".
    main->handleCategoryChoice (0);
    EXPECT_EQ (hub().getEditBufferByte (kCategoryOffset), 0);
    EXPECT_EQ (main->getProgramDisplay().getCategoryText(), "- Not Assigned -");
    EXPECT_TRUE (waitUntil ([&] { return synth->getEditBuffer()[(size_t) kCategoryOffset] == 0; }));

    main->handleCategoryChoice (25);
    EXPECT_EQ (main->getProgramDisplay().getCategoryText(), "Arpeggiator");
}

TEST_F (Menus, TheFileMenuLeavesTheHostProgramIndexNamingAProgram)
{
    // Starting from -1, a File menu result of 0 must leave the host program index at 0, a valid
    // program.
    hub().setCurrentHostProgram (-1);
    main->handleFileMenu (0);
    EXPECT_EQ (hub().getCurrentHostProgram(), 0);
}

TEST_F (Menus, TheLightsShowTrafficBothWaysAndGoOutAfterwards)
{
    auto& display = main->getProgramDisplay();
    // The answer to the opening's global request is waited for and delivered, then a tick, the
    // hold time and another tick run, so the lights start dark.
    ASSERT_TRUE (synth->waitForDumpsSent (1)) << "the answer to the editor's global request";
    ASSERT_TRUE (fromSynth.waitUntilDelivered());
    display.timerCallback();
    juce::Thread::sleep (LCD_Comp::kLightHoldMs + 20);
    display.timerCallback();
    ASSERT_FALSE (display.isLightOn (1) || display.isLightOn (2));

    EXPECT_FALSE (display.isTimerRunning()) << "dark lights need no timer";

    // RECV sends a request and gets a dump back. One poll then lights 1 for the outgoing request
    // and 2 for the incoming dump, and starts the timer.
    main->kwsButtonClicked (AppBar::kRecv);
    ASSERT_TRUE (synth->waitForDumpsSent (2));
    ASSERT_TRUE (fromSynth.waitUntilDelivered());
    display.checkActivity(); // the editor's poll
    EXPECT_TRUE (display.isLightOn (1)) << "the request went out";
    EXPECT_TRUE (display.isLightOn (2)) << "the dump came in";
    EXPECT_TRUE (display.isTimerRunning()) << "lit lights are timed";

    // Once the hold time has passed, one tick darkens both lights and stops the timer.
    juce::Thread::sleep (LCD_Comp::kLightHoldMs + 20);
    display.timerCallback();
    EXPECT_FALSE (display.isLightOn (1));
    EXPECT_FALSE (display.isLightOn (2));
    EXPECT_FALSE (display.isTimerRunning());
}

TEST_F (Menus, ATransmitWhoseDumpCannotLeaveStopsThereAndSaysWhichNeverLeft)
{
    ASSERT_TRUE (waitUntil ([&] { return synth->getRequestCount (SimulatedMopho::Request::globalParameters) > 0; }));

    // A device that takes nothing more: the send queue fills up behind it.
    juce::WaitableEvent deviceTakes;
    // Every message delivered to the device blocks for up to 20 seconds until released, so nothing
    // drains from the queue.
    toSynth.setReceiver ([&] (const juce::MidiMessage&) { deviceTakes.wait (20000); });
    const auto filler = sysExOfSize (200);
    // 200-byte SysEx is sent until sendSysEx refuses one, which leaves the queue full.
    while (hub().getPorts().sendSysEx (filler.data(), (int) filler.size()))
    {
    }

    main->handleBankTransferMenu (101); // transmit bank B
    // Bank B's first dump cannot be queued. The overlay names B:1, counts nothing, and the
    // transmission stops while the hub stays busy.
    EXPECT_TRUE (drainUntil ([&] { return main->getTransferOverlay()->getNotice() == "Stopped: B:1 was not sent."; }));
    EXPECT_EQ (main->getTransferOverlay()->getText(), juce::String()) << "no dump counted as sent";
    EXPECT_FALSE (hub().isTransmitting());
    EXPECT_TRUE (hub().isTransferBusy()) << "the overlay stays until CANCEL";

    // The device is released and its receiver removed before CANCEL, so the transfer can end
    // within five seconds.
    deviceTakes.signal();
    toSynth.setReceiver (nullptr);
    main->kwsButtonChanged (&main->getTransferOverlay()->getCancelButton());
    EXPECT_TRUE (drainUntilTransferEnds (5000));
}

TEST_F (Menus, ATransmitWithTheOutputClosedSaysNothingLeft)
{
    hub().selectOutputDevice (0);
    ASSERT_FALSE (hub().getPorts().outputOpen);

    main->handleBankTransferMenu (300); // transmit all banks
    // With the output closed, a transmit of all banks names A:1, the very first dump, as never
    // sent.
    EXPECT_TRUE (drainUntil ([&] { return main->getTransferOverlay()->getNotice() == "Stopped: A:1 was not sent."; }));
}

TEST_F (Menus, APortThatLeavesDuringATransferIsSaidInTheBarAndTheOverlayNamesTheLastProgramDone)
{
    synth->setMuted (true); // the receive waits on its first answer
    main->handleBankTransferMenu (1); // receive bank B
    ASSERT_NE (main->getTransferOverlay(), nullptr);

    // A port-missing event with all fields zero puts a notice in the app bar that ends after the
    // colon.
    main->handleUiEvent (UiEventCode::make (kUiPortMissing, 0, 0, 0));
    EXPECT_EQ (main->getAppBar().getNotice(), "MIDI port missing: ");
    // The last field of a transfer-lost event sets the overlay notice: 0 reads "None done." and
    // 128 + 4 + 1 reads "Last done: B:5.".
    main->handleUiEvent (UiEventCode::make (kUiTransferLost, 0, 0, 0));
    EXPECT_EQ (main->getTransferOverlay()->getNotice(), "Stopped: MIDI port missing. None done.");
    main->handleUiEvent (UiEventCode::make (kUiTransferLost, 0, 0, 128 + 4 + 1));
    EXPECT_EQ (main->getTransferOverlay()->getNotice(), "Stopped: MIDI port missing. Last done: B:5.");

    // A port-back event clears the bar's notice, while the overlay stays until CANCEL.
    main->handleUiEvent (UiEventCode::make (kUiPortBack, 0, 0, 0));
    EXPECT_EQ (main->getAppBar().getNotice(), juce::String());

    main->kwsButtonChanged (&main->getTransferOverlay()->getCancelButton());
    EXPECT_TRUE (drainUntilTransferEnds (5000));
}
