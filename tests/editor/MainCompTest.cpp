/*
 * Tests the editor's main component through the EditorRig fixture members (main, hub(), synth,
 * editor, processor, open() and close()). The layout tests check that design units scale and
 * truncate, and that the app bar keeps its height. Other tests drive MainComp's handlers (button
 * clicks, channel menu, UI event codes, async updates) and check the status label, notices, the
 * refresh count and the bytes the synthesizer receives. The lifetime tests close and reopen the
 * editor many times, checking listener counts, heap growth, and events posted from another thread
 * during closes.
 */
#include "EditorRig.h"
#include "editor/EditorLook.h"
#include "support/ProgramDumps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <thread>

namespace
{
// Each test gets a freshly opened editor from the rig. SetUp stops the test at once if there is no
// main component, so the tests can dereference main freely.
struct Editor : testing::Test, EditorRig
{
    void SetUp() override { ASSERT_NE (main, nullptr); }

    // Reads the app bar's status label text, which the tests compare with MainComp's on-line and
    // off-line strings.
    juce::String status() const { return main->getAppBar().getStatusLabel().getLabelText(); }
};
} // namespace

TEST (MainCompLayout, DesignUnitsScaleAndTruncate)
{
    // Each tuple holds design units, scale and expected pixels. The product is truncated, not
    // rounded: 33 at 0.5 is 16.5 and gives 16, and 23 at 0.849 is about 19.53 and gives 19. The
    // 975/1148 case checks that the full 1148-unit width scaled down lands exactly on 975.
    const std::tuple<float, float, int> cases[] = { { 100.0f, 1.0f, 100 }, { 100.0f, 0.5f, 50 }, { 33.0f, 0.5f, 16 },
                                                    { 1148.0f, 975.0f / 1148.0f, 975 }, { 23.0f, 0.849f, 19 } };

    for (auto [units, scale, pixels] : cases)
        EXPECT_EQ (EditorLook::scaled (units, scale), pixels) << units << " at " << scale;
}

TEST_F (Editor, TheScaleFollowsTheWidthButTheBarKeepsItsHeight)
{
    // Against the 1148 design width, widths 574, 975 and 1377 give scales of 0.5, about 0.849 and
    // about 1.2. At every scale the bar stays 23 pixels high at the top and spans the full width.
    for (const int width : { 1148, 574, 975, 1377 })
    {
        editor->setSize (width, 700);

        EXPECT_FLOAT_EQ (hub().getEditorScale(), (float) width / 1148.0f);
        EXPECT_EQ (main->getAppBar().getBounds(), juce::Rectangle<int> (0, 0, width, 23));
        // Each resize also writes the width to the settings as text.
        EXPECT_EQ (hub().getSettings()[kSlotEditorWidth], juce::String (width));
    }
}

TEST_F (Editor, StatusFollowsTheSynthesizer)
{
    EXPECT_TRUE (drainUntil ([&] { return status() == MainComp::kOnLineText; })) << "the editor asks for the globals when it opens";

    // With the synthesizer muted, the globals request gets no answer, so the status must fall to
    // off-line.
    synth->setMuted (true);
    hub().requestGlobals();
    EXPECT_TRUE (drainUntil ([&] { return status() == MainComp::kOffLineText; }));
    // The pause and the extra async update give any late answer a chance to be handled; the status
    // must still read off-line.
    juce::Thread::sleep (50);
    main->handleAsyncUpdate();
    EXPECT_EQ (status(), MainComp::kOffLineText) << "no answer, no on-line";
}

TEST_F (Editor, ASysExFromTheDawTooLongToPassOnIsNamedInTheBarEvenIfNoEditorWasOpen)
{
    // Feeds one SysEx of the given size to the hub as host MIDI, placed at position 0 of the
    // block.
    const auto playSysEx = [this] (int size) {
        juce::MidiBuffer block;
        block.addEvent (sysExOfSize (size).data(), size, 0);
        hub().processHostMidi (block, 512, 44100);
    };

    // A message exactly the longest size the send queue accepts passes without a notice; 4000
    // bytes is over that limit and gets named.
    playSysEx (MidiSendQueue::kLongestMessage);
    main->handleAsyncUpdate();
    EXPECT_EQ (main->getAppBar().getNotice(), juce::String()) << "one the port takes whole passes";

    playSysEx (4000);
    EXPECT_TRUE (drainUntil ([&] { return main->getAppBar().getNotice() == "DAW SysEx of 4000 bytes not sent"; }));

    // With no editor open, the hub must keep the notice so that the editor opened afterwards shows
    // it straight away.
    close();
    playSysEx (32 * 1024);
    open();
    EXPECT_EQ (main->getAppBar().getNotice(), "DAW SysEx of 32768 bytes not sent");
}

TEST_F (Editor, RecvFetchesTheEditBufferAndTheEditorFollows)
{
    // Pending updates are handled first so the baseline refresh count already includes them, and
    // any later rise comes from RECV alone.
    main->handleAsyncUpdate();
    const int refreshes = main->getRefreshCount();

    main->kwsButtonClicked (AppBar::kRecv);

    EXPECT_TRUE (drainUntil ([&] { return main->getRefreshCount() > refreshes; }));
    EXPECT_EQ (hub().getEditBufferImage(), synth->getEditBuffer());
}

TEST_F (Editor, EventsAreDecodedByType)
{
    main->handleAsyncUpdate();
    const int refreshes = main->getRefreshCount();

    // Events are built from a type and three fields. On-line, off-line and edit-buffer-replaced
    // take effect inside handleUiEvent, with no async round.
    main->handleUiEvent (UiEventCode::make (kUiSynthOnLine, 0, 0, 0));
    EXPECT_EQ (status(), MainComp::kOnLineText);
    main->handleUiEvent (UiEventCode::make (kUiSynthOffLine, 0, 0, 0));
    EXPECT_EQ (status(), MainComp::kOffLineText);
    main->handleUiEvent (UiEventCode::make (kUiEditBufferReplaced, 0, 0, 0));
    EXPECT_EQ (main->getRefreshCount(), refreshes + 1);

    // With no library window open, a host program selection must not create one.
    main->handleUiEvent (UiEventCode::make (kUiHostProgramSelected, 0, 0, 0));
    EXPECT_EQ (main->getLibraryWindow(), nullptr) << "no preset list to follow, none made for it";

    // Types whose pages are not built, plus the unknown type 4095, are sent with large field
    // values; afterwards the refresh count and the status must be unchanged.
    const int otherTypes[] = { kUiNoteOn, kUiController, kUiProgramByteChanged, kUiGlobalReceived, kUiBankTransferFinished,
                               kUiTransferProgress, kUiBankContentsChanged, kUiKeyCommand, kUiPitchBend, 4095 };
    for (const int type : otherTypes)
        main->handleUiEvent (UiEventCode::make (type, 16, 4095, 65535)); // pages not built take nothing

    EXPECT_EQ (main->getRefreshCount(), refreshes + 1);
    EXPECT_EQ (status(), MainComp::kOffLineText);
}

TEST_F (Editor, TheChannelMenuSetsTheChannelEverywhere)
{
    // Choosing channel 10 updates the hub, the stored setting and the app bar label together.
    main->handleChannelMenu (10);

    EXPECT_EQ (hub().getMidiChannel(), 10);
    EXPECT_EQ (hub().getSettings()[kSlotMidiChannel], "10");
    EXPECT_EQ (main->getAppBar().getChannelLabel().getLabelText(), "Chan: 10");

    main->handleChannelMenu (0); // dismissed
    EXPECT_EQ (hub().getMidiChannel(), 10);
}

TEST_F (Editor, AfterAChannelChangeTheNextEditGoesOutWholeOnTheNewChannel)
{
    synth->setChannel (10);
    processor->changeProgramParameter (20, 50, true, true); // sent last on channel 1
    // This wait confirms the first edit's last controller reached the synthesizer, so clearing the
    // record afterwards leaves only the second edit's messages.
    ASSERT_TRUE (waitUntil ([&] {
        const auto received = synth->getReceived();
        return ! received.empty() && received.back().isControllerOfType (38) && received.back().getControllerValue() == 50;
    }));

    main->handleChannelMenu (10);
    synth->clearReceived();
    processor->changeProgramParameter (20, 31, true, true);

    ASSERT_TRUE (waitUntil ([&] { return synth->getEditBuffer()[20] == 31; })) << "the synthesizer took the change";
    std::vector<std::vector<int>> sent;
    for (const auto& m : synth->getReceived())
        sent.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
    // All four control changes carry status 0xB9, which is channel 10 in MIDI's zero-based low
    // nibble. The full sequence goes out on the new channel, not just the final controller 38
    // value.
    EXPECT_EQ (sent, (std::vector<std::vector<int>> { { 0xB9, 99, 0 }, { 0xB9, 98, 15 }, { 0xB9, 6, 0 }, { 0xB9, 38, 31 } }));
}

TEST_F (Editor, ReopeningLeavesOneListenerEachAndNoHelpPageBehind)
{
    // Showing the help page first lets each close prove it hides the page. After 50 cycles exactly
    // one hub listener and one state listener must remain, so no opening leaves a registration
    // behind.
    hub().setHelpPageShown (true);

    for (int i = 0; i < 50; ++i)
    {
        close();
        EXPECT_FALSE (hub().isHelpPageShown());
        EXPECT_EQ (hub().getNumListeners(), 0);
        open();
    }

    EXPECT_EQ (hub().getNumListeners(), 1);
    EXPECT_EQ (hub().getNumStateListeners(), 1);
}

TEST (EditorLifetime, OpeningAndClosingLeaksNothing)
{
    // The allocator's per-thread cache keeps up to seven freed blocks of each
    // size, which its statistics count as in use: tens of kilobytes that come
    // and go with the sizes an opening happens to free last. The test command
    // turns the cache off for this executable.
    const char* tunables = std::getenv ("GLIBC_TUNABLES");
    // The threshold below assumes the per-thread cache is off, so without the tunable the test
    // skips instead of judging noisy figures.
    if (tunables == nullptr || std::strstr (tunables, "glibc.malloc.tcache_count=0") == nullptr)
        GTEST_SKIP() << "run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0";

    // No ports: the simulated synthesizer keeps a record of every message it
    // gets, which would grow with each opening.
    VellixAudioProcessor processor;
    const auto openAndClose = [&] {
        // Each round creates the editor, takes the hub's queued events, paints the editor once
        // into an off-screen image, destroys it, and then delivers pending messages.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        processor.getHub().takeEvents();
        // Painted, so that the pictures the pages keep are made, and must go with them.
        juce::Image shown (juce::Image::RGB, editor->getWidth(), editor->getHeight(), false);
        {
            juce::Graphics g (shown);
            editor->paintEntireComponent (g, false);
        }
        editor.reset();
        // A host runs its message loop: what the pages posted is delivered,
        // not left queued to look like a leak.
        deliverPendingMessages();
    };

    // Ten warm-up rounds let one-time allocations settle before any heap figure is taken.
    for (int i = 0; i < 10; ++i)
        openAndClose();

    // A leak grows the heap in every round; the framework's own queues and
    // caches, filled by its timer thread under load, in one now and then.
    long smallestGrowth = std::numeric_limits<long>::max();
    for (int round = 0; round < 3; ++round)
    {
        // uordblks counts bytes in allocated blocks. Growth is measured over 50 open/close cycles
        // per round, and the smallest of three rounds is kept. One round inflated by the framework
        // then cannot fail the test, while a real per-opening leak still shows in all three.
        const auto before = mallinfo2().uordblks;
        for (int i = 0; i < 50; ++i)
            openAndClose();
        smallestGrowth = std::min (smallestGrowth, (long) mallinfo2().uordblks - (long) before);
    }

    // 16 KiB over 50 openings allows about 327 bytes per opening.
    EXPECT_LT (smallestGrowth, 16 * 1024);
}

TEST_F (Editor, EventsFromTheMidiThreadNeverReachAClosedEditor)
{
    std::atomic<bool> running { true };
    // The thread posts note-on events through the hub nonstop while the main thread closes and
    // reopens the editor, so posts land before, during and after each close. The test passes by
    // finishing without fault.
    std::thread midiThread ([&] {
        while (running)
            hub().postEvent (kUiNoteOn, 1, 60, 100);
    });

    for (int i = 0; i < 50; ++i)
    {
        close();
        open();
        main->handleAsyncUpdate();
    }

    // The thread is stopped and joined here, so it is no longer posting when the fixture is
    // destroyed.
    running = false;
    midiThread.join();
}
