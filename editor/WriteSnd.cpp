/*
 * Builds and runs the write page. The constructor clamps the starting slot and category, then
 * creates the bank buttons, WRITE and CANCEL, a grid listing one bank and the display showing the
 * chosen slot. Picking a grid row moves the destination. A click on the display's name zone opens
 * the rename box, and a click on its category zone opens the category menu. Each change updates
 * the page's own fields and the display together. layout positions everything from the page size,
 * and showWriteResult sets the notice that paint draws beside the display.
 */
#include "editor/WriteSnd.h"

#include "core/midi/MidiCntrState.h"
#include "core/model/ProgramImage.h"
#include "editor/EditorLook.h"
#include "editor/ProgramCategoryNames.h"

namespace
{
constexpr const char* bankButtonTexts[] = { "BANK A", "BANK B", "BANK C" };
constexpr int kButtonWidth = 70, kButtonHeight = 18;

// Pixels of the layout, but for the panel's inset in design units.
constexpr float kPanelX = 13.0f;
constexpr int kPanelY = 2, kPanelBottomGap = 8, kGridWidth = 350, kGridTop = 87, kGridBottomGap = 103, kRowHeight = 26;
constexpr int kBankButtonsLeft = 100, kBankButtonsTop = 93, kButtonStepY = 36, kDisplayTop = 10;
constexpr int kRightButtonsDx = 380, kCancelAboveEnd = 54, kWriteAboveEnd = 18, kRenameBelowDisplay = 10;
const juce::Rectangle<int> captionArea { 105, 15, 100, 20 }; // from the panel's corner
constexpr int kNoticeGap = 12, kNoticeLines = 2;
constexpr float kNoticeFontHeight = 13.0f;
} // namespace

// Out-of-range input is pulled back: an unknown bank or category becomes 0, and a program is
// clamped to 0-127.
WriteSnd::WriteSnd (MidiCntrState& h, int bank, int program, const ProgramImage::NameBytes& programName, int programCategory)
    : hub (h),
      nameBytes (programName),
      destinationBank (juce::isPositiveAndBelow (bank, MidiCntrState::kNumHardwareBanks) ? bank : 0),
      destinationProgram (juce::jlimit (0, 127, program)),
      category (juce::isPositiveAndBelow (programCategory, kNumProgramCategories) ? programCategory : 0)
{
    for (size_t b = 0; b < bankButtons.size(); ++b)
    {
        // Each bank button carries its bank index as its id.
        bankButtons[b] = std::make_unique<KwsBut> (bankButtonTexts[b], (int) b, kwsButBank);
        addAndMakeVisible (*bankButtons[b]);
        bankButtons[b]->addChangeListener (this);
    }

    writeButton = std::make_unique<KwsBut> ("WRITE", kWriteId, kwsButDialog);
    addAndMakeVisible (*writeButton);
    cancelButton = std::make_unique<KwsBut> ("CANCEL", kWriteId, kwsButDialog);
    addAndMakeVisible (*cancelButton);

    grid = std::make_unique<KwsGrid> (hub);
    addAndMakeVisible (*grid);
    grid->addChangeListener (this);
    // The page's column layout comes first; fillList then replaces the row count with the number
    // of listed slots.
    grid->configureForPages();
    grid->fillList (kGridOneBank, destinationBank);

    display = std::make_unique<LCD_Comp> (&hub);
    addAndMakeVisible (*display);
    display->setAll (destinationBank, destinationProgram, category, getName(), getCategoryName (category));
    display->addChangeListener (this);
}

WriteSnd::~WriteSnd() = default;

void WriteSnd::layout (int pageWidth, int pageHeight)
{
    const int x = EditorLook::scaled (kPanelX, hub.getEditorScale());
    panel = { x, kPanelY, pageWidth - 2 * x, pageHeight - kPanelBottomGap };
    // d centres the grid: a page 800 pixels wide puts the grid's left edge at 225.
    const int d = (pageWidth - kGridWidth) / 2;

    for (size_t b = 0; b < bankButtons.size(); ++b)
        bankButtons[b]->placeWithStyleImages (d - kBankButtonsLeft, kBankButtonsTop + kButtonStepY * (int) b, kButtonWidth, kButtonHeight, true);

    // Never scaled: it reads as the synthesizer's own display.
    display->place (d, panel.getY() + kDisplayTop, 1.0f);

    // The grid height is rounded down to whole rows: a panel bottom of 500 leaves 397, which
    // becomes 15 rows, or 390 pixels.
    const int r = (panel.getBottom() - kGridBottomGap) / kRowHeight * kRowHeight;
    grid->setBounds (d, kGridTop, kGridWidth, juce::jmax (0, r));
    // CANCEL and WRITE are placed relative to the grid's rounded bottom, so they move with the row
    // count.
    cancelButton->placeWithStyleImages (d + kRightButtonsDx, kGridTop + r - kCancelAboveEnd, kButtonWidth, kButtonHeight, true);
    writeButton->placeWithStyleImages (d + kRightButtonsDx, kGridTop + r - kWriteAboveEnd, kButtonWidth, kButtonHeight, true);

    setBounds (0, 23, pageWidth, pageHeight);
}

void WriteSnd::paint (juce::Graphics& g)
{
    EditorLook::paintPagePanel (g, panel, EditorLook::writePageDim);

    g.setColour (EditorLook::writeCaption);
    g.setFont (EditorLook::font (13.0f, juce::Font::bold));
    g.drawText ("Destination:", captionArea + panel.getPosition(), juce::Justification::topLeft, true);

    if (notice.isNotEmpty())
    {
        g.setColour (EditorLook::writeNotice);
        g.setFont (EditorLook::font (kNoticeFontHeight, juce::Font::bold));
        // The notice takes up to two lines, in the strip to the right of the display.
        g.drawFittedText (notice, noticeArea(), juce::Justification::centredLeft, kNoticeLines);
    }
}

juce::Rectangle<int> WriteSnd::noticeArea() const
{
    const auto beside = display->getBounds().withLeft (display->getRight() + kNoticeGap);
    // The right edge never falls left of the strip's start, so a display reaching past the panel
    // leaves an empty area rather than a reversed one.
    return beside.withRight (juce::jmax (beside.getX(), panel.getRight() - kNoticeGap));
}

void WriteSnd::showWriteResult (bool reachedOutput)
{
    // A write that reached the output clears any earlier notice.
    notice = reachedOutput ? juce::String()
                           : "Not sent to the synthesizer: the MIDI output is closed.\n"
                                 + LCD_Comp::numberText (destinationBank, destinationProgram)
                                 + " is kept in the plug-in's bank only.";
    repaint (noticeArea());
}

void WriteSnd::kwsButtonChanged (KwsBut* sender)
{
    for (size_t b = 0; b < bankButtons.size(); ++b)
        if (sender == bankButtons[b].get())
            return grid->fillList (kGridOneBank, (int) b);

    // The remaining senders are the rename box's buttons, which exist only while the box is open.
    if (renameBox == nullptr)
        return;

    if (sender == &renameBox->getOkButton())
    {
        applyName (renameBox->getText());
        closeRenameBox();
    }
    else if (sender == &renameBox->getCancelButton())
    {
        closeRenameBox();
    }
}

void WriteSnd::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == grid.get())
    {
        const auto [bank, program] = std::make_pair (grid->getSelectedBank(), grid->getSelectedProgram());
        // A slot with no program image is not taken as a destination.
        if (! hub.getProgramImage (bank, program))
            return;
        destinationBank = bank;
        destinationProgram = program;
        display->setBankAndProgram (bank, program);
    }
    else if (source == display.get())
    {
        if (display->getClickZone() == LCD_Comp::kZoneName)
        {
            openRenameBox();
        }
        else if (display->getClickZone() == LCD_Comp::kZoneCategory)
        {
            // The menu answers later, so the callback checks that the page still exists before
            // touching it.
            juce::Component::SafePointer<WriteSnd> safeThis (this);
            showCategoryMenu (*display, getLookAndFeel(), [safeThis] (int chosen) {
                if (safeThis != nullptr)
                    safeThis->chooseCategory (chosen);
            });
        }
    }
}

void WriteSnd::openRenameBox()
{
    // Only one rename box is open at a time.
    if (renameBox != nullptr)
        return;

    // The box opens just below the display's top, holding the current name with trailing spaces
    // removed.
    renameBox = std::make_unique<RenameCnt> (display->getX(), display->getY() + kRenameBelowDisplay, getName().trimEnd());
    addAndMakeVisible (*renameBox);
    renameBox->getOkButton().addChangeListener (this);
    renameBox->getCancelButton().addChangeListener (this);
}

void WriteSnd::applyName (const juce::String& text)
{
    // Shown as the synthesizer will show it, before anything is written.
    nameBytes = ProgramImage::renamed (nameBytes.data(), text);
    // The display reads the name back from the new bytes rather than from the typed text.
    display->setName (getName());
}

void WriteSnd::chooseCategory (int chosen)
{
    // Rejects the -1 from a dismissed menu and any other out-of-range value, leaving the category
    // as it was.
    if (! juce::isPositiveAndBelow (chosen, kNumProgramCategories))
        return;
    category = chosen;
    display->setCategory (chosen, getCategoryName (chosen));
}

void WriteSnd::closeRenameBox()
{
    renameBox.reset();
}
