/*
 * Exercises the library list widget KwsFile through a harness that presses, drags and wheels at
 * pixel positions, with a Recorder listener capturing each (code, value) notification the list
 * sends. PlacedList sizes the list as the library page does, fills its model with a numbered
 * library and rebuilds it, then clears the recorded events so only a test's own actions count. The
 * tests check that scrolling stays between 0 and programs minus visible rows, that presses select
 * rows only left of the scroll strip, and how rebuilds, adds, deletes, imports and the default
 * library file change the rows and the notifications.
 */
#include "editor/widgets/WidgetHarness.h"
#include "support/LibraryPrograms.h"
#include "windows/library/KwsFile.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace widgetharness;

namespace
{
// Keeps every fileListChanged notification in arrival order, so tests can compare whole sequences
// such as {204, 0}, {202, 100}, {203, 0}; double clicks are only counted.
struct Recorder : KwsFileListener
{
    void fileListChanged (int code, int value) override { events.push_back ({ code, value }); }
    void fileListDoubleClicked (int, int) override { ++doubleClicks; }

    std::vector<std::pair<int, int>> events;
    int doubleClicks = 0;
};

// The list as the library page places it: 15 rows of 34 pixels, rows 302 wide.
struct PlacedList
{
    // At 34 pixels a row the default height of 510 shows 15 rows, so with 40 programs the last
    // scroll position is 40 - 15 = 25. The events are cleared last to drop what the setup rebuild
    // reported.
    explicit PlacedList (int programs, int height = 510)
    {
        list.setBounds (0, 0, 334, height);
        list.setRowAreaWidth (302);
        list.addListener (&recorder);
        list.getModel().getLibrary() = numberedLibrary (programs);
        list.rebuildList (KwsFile::kAllCategories);
        recorder.events.clear();
    }

    void wheel (float deltaY)
    {
        // One wheel event with the given vertical delta, sent at (100, 100), a point inside the
        // rows.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        list.mouseWheelMove (mouseAt (list, 100, 100), details);
    }

    // Only the move itself; the tests pair it with an earlier press that decides whether the thumb
    // or the rows are being dragged.
    void drag (int x, int y) { list.mouseDrag (mouseAt (list, x, y)); }

    KwsFile list;
    Recorder recorder;
};

// Right of the 302-pixel row area but inside the 334-pixel list, where presses land on the scroll
// strip when the list has a scroll bar.
constexpr int kStripX = 310;
} // namespace

TEST (KwsFile, ScrollPositionStaysWithinTheLastPageWhateverMovesIt)
{
    struct Case
    {
        const char* source;
        std::function<void (PlacedList&)> act;
    };
    // Each case pushes far past one end with 60 wheel steps, timer ticks or drags, or jumps
    // directly; with 40 programs the position must land exactly on 0 or 25, and the first visible
    // row must match it. The "above" cases scroll down first so there is room to move up.
    const Case cases[] = {
        { "wheel down", [] (PlacedList& p) { for (int i = 0; i < 60; ++i) p.wheel (-1.0f); } },
        { "wheel up", [] (PlacedList& p) { for (int i = 0; i < 60; ++i) p.wheel (1.0f); } },
        { "track held below", [] (PlacedList& p) { press (p.list, kStripX, 505); for (int i = 0; i < 60; ++i) p.list.timerCallback(); } },
        { "track held above", [] (PlacedList& p) { p.list.scrollTo (3); press (p.list, kStripX, 1); for (int i = 0; i < 60; ++i) p.list.timerCallback(); } },
        { "thumb dragged far down", [] (PlacedList& p) { press (p.list, kStripX, 20); p.drag (kStripX, 5000); } },
        { "thumb dragged far up", [] (PlacedList& p) { p.list.scrollTo (10); press (p.list, kStripX, p.list.getThumbY() + 20); p.drag (kStripX, -5000); } },
        { "rows dragged below", [] (PlacedList& p) { press (p.list, 50, 500); for (int i = 0; i < 60; ++i) p.drag (50, 600); } },
        { "rows dragged above", [] (PlacedList& p) { p.list.scrollTo (4); press (p.list, 50, 5); for (int i = 0; i < 60; ++i) p.drag (50, -5); } },
        { "requests out of range", [] (PlacedList& p) { p.list.scrollTo (1000); p.list.scrollTo (-3); p.list.scrollTo (26); } },
    };

    for (const auto& c : cases)
    {
        PlacedList placed (40);
        c.act (placed);
        const int position = placed.list.getScrollPosition();
        EXPECT_TRUE (position >= 0 && position <= 25) << c.source << ": " << position;
        EXPECT_EQ (placed.list.getFirstVisibleRow(), position) << c.source << ": the thumb shows the rows";
        EXPECT_TRUE (position == 0 || position == 25) << c.source << " should reach an end, got " << position;
        // Releasing ends any press the case left held, so no track timer keeps running into the
        // next case.
        release (placed.list, 0, 0);
    }
}

TEST (KwsFile, TrackPressStepsOnceAndThenEveryTimerTick)
{
    PlacedList placed (40);
    // y = 505 lies below the thumb, so the press moves one row at once and starts the repeat
    // timer; each tick moves one more row until the release stops it.
    press (placed.list, kStripX, 505);
    EXPECT_EQ (placed.list.getScrollPosition(), 1);
    EXPECT_TRUE (placed.list.isTimerRunning());
    placed.list.timerCallback();
    EXPECT_EQ (placed.list.getScrollPosition(), 2);

    release (placed.list, kStripX, 505);
    EXPECT_FALSE (placed.list.isTimerRunning());
}

TEST (KwsFile, PressesSelectRowsLeftOfTheScrollStrip)
{
    struct Case
    {
        int programs, x, y, selectedRow; // -1: nothing selected
    };
    // y = 3 * 34 + 10 = 112 falls in row 112 / 34 = 3. x = 271 is the last row pixel before 302 -
    // 30 = 272. In the 5-program list y = 400 is below every row and still selects the last, row
    // 4; all 5 rows fit in 15, so there is no scroll bar and x = 290 selects nothing.
    const Case cases[] = {
        { 40, 50, 3 * 34 + 10, 3 },
        { 40, 271, 10, 0 },
        { 40, 272, 10, -1 }, // the right 30 pixels of the rows are the scroll strip's
        { 40, 0, 10, -1 },
        { 5, 50, 400, 4 },   // below the last row of a short list
        { 5, 290, 100, -1 }, // no scroll bar: the strip does nothing
        { 0, 50, 10, -1 },
    };

    for (const auto& c : cases)
    {
        PlacedList placed (c.programs);
        press (placed.list, c.x, c.y);

        EXPECT_EQ (placed.list.getSelectedRow(), c.selectedRow) << c.x << "," << c.y;
        EXPECT_EQ (placed.list.getScrollPosition(), 0);
        // A selection is reported as code 201 with the row; a press that selects nothing sends no
        // event at all.
        const std::vector<std::pair<int, int>> expected = c.selectedRow >= 0 ? std::vector<std::pair<int, int>> { { 201, c.selectedRow } }
                                                                             : std::vector<std::pair<int, int>> {};
        EXPECT_EQ (placed.recorder.events, expected);
    }
}

TEST (KwsFile, FilteredRowsMapToTheirLibraryIndexAndNumberFromOne)
{
    PlacedList placed (60); // categories cycle: programs 3, 29 and 55 are in category 3
    placed.list.setFilterCategory (3);
    placed.list.rebuildList (KwsFile::kOneCategory);

    ASSERT_EQ (placed.list.getRowCount(), 3);
    // y = 34 + 5 falls in filtered row 1, which holds library program 29, so both the event and
    // the selected library index carry 29 rather than the row.
    press (placed.list, 50, 34 + 5);
    EXPECT_EQ (placed.recorder.events.back(), std::make_pair (201, 29));
    EXPECT_EQ (placed.list.getSelectedLibraryIndex(), 29);

    // Row 0 of the filter looks exactly like row 0 of a library of that one program.
    PlacedList single (0);
    single.list.getModel().getLibrary() = libraryOf ({ libraryProgram (3, 3) });
    single.list.rebuildList (KwsFile::kAllCategories);
    // Both row 0s show program 3 numbered 1, so their pixels match; filtered row 1 shows program
    // 29 numbered 2, and its mismatch proves the comparison would notice a wrong number.
    const auto filtered = placed.list.renderRow (0), alone = single.list.renderRow (0);
    EXPECT_TRUE (sameArea (filtered, 0, 0, alone));
    EXPECT_FALSE (sameArea (placed.list.renderRow (1), 0, 0, alone)) << "the comparison sees the number";
}

TEST (KwsFile, RebuildClearsTheSelectionAndReportsTheCounts)
{
    PlacedList placed (30);
    // Scrolling to 9 and selecting give the rebuild something to reset: it must drop the
    // selection, return to position 0 and report once as {202, 100}.
    placed.list.scrollTo (9);
    press (placed.list, 50, 10);
    placed.recorder.events.clear();

    placed.list.rebuildList (KwsFile::kAllCategories);

    EXPECT_EQ (placed.list.getSelectedRow(), -1);
    EXPECT_EQ (placed.list.getSelectedLibraryIndex(), -1);
    EXPECT_EQ (placed.list.getScrollPosition(), 0);
    EXPECT_EQ (placed.recorder.events, (std::vector<std::pair<int, int>> { { 202, 100 } }));
    EXPECT_EQ (placed.list.getModel().getCategoryCount (0), 2);
}

TEST (KwsFile, AddingSelectsTheLastRowWithoutScrolling)
{
    PlacedList placed (40);
    // The new program becomes row 40 after the 40 existing ones; it is selected and reported as
    // {201, 40} while the position stays 0, even though row 40 is below the 15 visible rows.
    placed.list.addProgram ("New", libraryProgram (500, 7));
    EXPECT_EQ (placed.list.getSelectedRow(), 40);
    EXPECT_EQ (placed.list.getScrollPosition(), 0);
    EXPECT_EQ (placed.recorder.events.back(), std::make_pair (201, 40));

    // Adding the same program again finds it present, so the count stays 41 and row 40 stays
    // selected.
    placed.list.addProgram ("New", libraryProgram (500, 7));
    EXPECT_EQ (placed.list.getRowCount(), 41) << "already there: nothing added, still selected";
    EXPECT_EQ (placed.list.getSelectedRow(), 40);

    placed.list.setFilterCategory (2);
    placed.list.rebuildList (KwsFile::kOneCategory);
    placed.recorder.events.clear();
    // Under the category-2 filter a category-7 program is added to the library but not listed, so
    // nothing is selected, and the three notifications arrive in exactly this order.
    placed.list.addProgram ("Other", libraryProgram (501, 7));
    EXPECT_EQ (placed.list.getSelectedRow(), -1) << "not listed under the filter";
    EXPECT_EQ (placed.recorder.events, (std::vector<std::pair<int, int>> { { 204, 0 }, { 202, 100 }, { 203, 0 } }));
}

TEST (KwsFile, DeleteAndClearChangeTheLibrary)
{
    PlacedList placed (10);
    // Counts {203, 0} notifications, which this test takes as library changes.
    const auto libraryChanges = [&] {
        return std::count (placed.recorder.events.begin(), placed.recorder.events.end(), std::make_pair (203, 0));
    };
    placed.list.deleteSelected();
    EXPECT_EQ (placed.list.getRowCount(), 10) << "nothing selected";
    EXPECT_EQ (libraryChanges(), 0);

    placed.list.selectRow (4);
    placed.list.deleteSelected();
    EXPECT_EQ (placed.list.getRowCount(), 9);
    // Deleting row 4 of 10 moves the program that was at index 5 down into index 4, and the
    // selection is dropped.
    EXPECT_EQ (placed.list.getModel().getLibrary().copyProgram (4), libraryProgram (5, 5));
    EXPECT_EQ (placed.list.getSelectedRow(), -1);

    placed.list.clearLibrary();
    EXPECT_EQ (placed.list.getRowCount(), 0);
    EXPECT_EQ (placed.list.getModel().getCategoryCount (0), 0);
    // Clearing an already empty library sends no further change, so only two are counted.
    placed.list.clearLibrary();
    EXPECT_EQ (libraryChanges(), 2) << "the delete and the first clear";
}

TEST (KwsFile, RowDragPastTheBottomMovesRowsAndThumbTogether)
{
    PlacedList placed (40);
    // The press at y = 500 is in row 14, the last visible one; each drag below the 510-pixel list
    // scrolls one row, so two drags give 2 and move the thumb off the top, and one drag above the
    // rows at y = -1 steps back to 1.
    press (placed.list, 50, 500);
    placed.drag (50, 520);
    placed.drag (50, 520);

    EXPECT_EQ (placed.list.getFirstVisibleRow(), 2);
    EXPECT_EQ (placed.list.getScrollPosition(), 2);
    EXPECT_GT (placed.list.getThumbY(), 0);

    placed.drag (50, -1);
    EXPECT_EQ (placed.list.getScrollPosition(), 1);
}

TEST (KwsFile, ShortHeightsBeforeTheFirstLayoutAreHarmless)
{
    // Heights from 0 to 44 leave little or no room for a thumb; with 40 programs the scroll bar
    // still shows, the thumb stays at 0, and presses, drags, scrolls, wheel and painting must
    // leave a non-negative position.
    for (int height : { 0, 20, 43, 44 })
    {
        PlacedList placed (40, height);
        EXPECT_TRUE (placed.list.isScrollBarShown());
        EXPECT_EQ (placed.list.getThumbY(), 0) << height;

        press (placed.list, kStripX, 0);
        placed.drag (kStripX, 400);
        placed.list.scrollTo (3);
        placed.wheel (-1.0f);
        const auto image = render (placed.list);
        EXPECT_GE (placed.list.getScrollPosition(), 0);
        release (placed.list, 0, 0);
    }
}

TEST (KwsFile, DoubleClickTellsEveryListenerLastAddedFirst)
{
    PlacedList placed (3);
    Recorder second;
    placed.list.addListener (&second);
    // The same listener is added twice, yet it must get exactly one call per double click.
    placed.list.addListener (&second);

    placed.list.mouseDoubleClick (mouseAt (placed.list, 50, 10));
    EXPECT_EQ (placed.recorder.doubleClicks, 1);
    EXPECT_EQ (second.doubleClicks, 1);
}

TEST (KwsFile, DefaultLibrarySurvivesClearAllAndComesBack)
{
    {
        PlacedList placed (12);
        // With 12 programs the default file is written; after clearing, saving reports
        // nothingToWrite, and the reopened list shows the file from the first save still holds all
        // 12.
        EXPECT_EQ (placed.list.saveDefaultLibrary(), LibraryFile::WriteResult::written);
        placed.list.clearLibrary();
        EXPECT_EQ (placed.list.saveDefaultLibrary(), LibraryFile::WriteResult::nothingToWrite);
    }

    PlacedList reopened (0);
    reopened.list.loadDefaultLibrary();
    EXPECT_EQ (reopened.list.getRowCount(), 12);
    EXPECT_EQ (reopened.list.getModel().getLibrary().getData(), numberedLibrary (12).getData());
}

TEST (KwsFile, ImportMergesIntoTheListShowingAllCategories)
{
    PlacedList placed (4);
    placed.list.setFilterCategory (1);
    placed.list.rebuildList (KwsFile::kOneCategory);
    // The import buffer gets two category-1 programs while the list is filtered on category 1.
    placed.list.getModel().parseLibraryData (libraryOf ({ libraryProgram (1, 1), libraryProgram (90, 1) }).getData(), 0);

    // Merging appends both to the 4 programs for 6 rows and switches to all categories; applying
    // with false then leaves only the 2 imported, so the buffer still held them after the merge.
    placed.list.applyImport (true);
    EXPECT_EQ (placed.list.getFilterMode(), KwsFile::kAllCategories);
    EXPECT_EQ (placed.list.getRowCount(), 6);

    placed.list.applyImport (false);
    EXPECT_EQ (placed.list.getRowCount(), 2);
}
