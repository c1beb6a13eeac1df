/*
 * Builds and draws the modal overlay shown during a transfer. The constructor centres a box in the
 * given size and lays out a track button, a fill button over it, a label and CANCEL. setProgress
 * then widens the fill, while the two notice calls store text that paint draws between the label
 * and CANCEL. The overlay dims everything under it but lets events through to windows outside the
 * one it covers.
 */
#include "editor/ProgBar.h"

#include "editor/EditorLook.h"

namespace
{
constexpr int kLabelWidth = 88;
constexpr float kLabelFontHeight = 18.0f;
constexpr int kCancelX = 319, kCancelWidth = 60;
constexpr float kTrackCorner = 10.0f, kLabelCorner = 5.0f;
constexpr int kNoticeGap = 8;
constexpr float kNoticeFontHeight = 14.0f;
} // namespace

ProgBar::ProgBar (int, int width, int height)
{
    // The box is centred: a width of 800 with the 400-pixel box puts boxX at 200.
    boxX = (width - boxWidth) / 2;
    boxY = (height - boxHeight) / 2;

    track = std::make_unique<juce::TextButton> (juce::String());
    track->setColour (juce::TextButton::buttonColourId, EditorLook::progressTrack);
    track->setColour (juce::TextButton::buttonOnColourId, EditorLook::progressTrackOn);
    addAndMakeVisible (*track);
    track->setBounds (boxX, boxY, kTrackWidth, kTrackHeight);

    fill = std::make_unique<juce::TextButton> (juce::String());
    // The fill starts at zero width on the track's left edge; ConnectedOnRight squares its right
    // end as it grows.
    fill->setConnectedEdges (juce::Button::ConnectedOnRight);
    fill->setColour (juce::TextButton::buttonColourId, EditorLook::progressFill);
    fill->setColour (juce::TextButton::buttonOnColourId, EditorLook::progressFillOn);
    addAndMakeVisible (*fill);
    fill->setBounds (boxX, boxY, 0, kTrackHeight);

    label = std::make_unique<juce::Label> (juce::String(), "-");
    label->setFont (EditorLook::font (kLabelFontHeight, juce::Font::bold));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false);
    label->setColour (juce::Label::textColourId, EditorLook::progressText);
    addAndMakeVisible (*label);
    // The label and CANCEL share the row just below the box.
    label->setBounds (boxX, boxY + boxHeight, kLabelWidth, kTrackHeight);

    cancel = std::make_unique<KwsBut> ("CANCEL", kCancelId, kwsButDialog);
    addAndMakeVisible (*cancel);
    cancel->placeWithStyleImages (boxX + kCancelX, boxY + boxHeight, kCancelWidth, kTrackHeight, true);

    setBounds (0, 0, width, height);
}

ProgBar::~ProgBar()
{
    // Leaves the modal state before the children are released.
    if (isCurrentlyModal (false))
        exitModalState (0);

    label.reset();
    cancel.reset();
    track.reset();
    fill.reset();
}

void ProgBar::setProgress (int newValue, const juce::String& newText)
{
    // The value is clamped to 0-127 before sizing: 50 gives a 150-pixel fill, while 200 becomes
    // 127 and a 381-pixel fill.
    value = juce::jlimit (minimum, maximum, newValue);
    text = newText;
    label->setText (newText, juce::dontSendNotification);
    fill->setSize (value * kPixelsPerStep, kTrackHeight);
}

void ProgBar::showStopped (const juce::String& programText)
{
    notice = "Stopped: " + programText + " was not sent.";
    // Only the notice strip is repainted; paint draws the text from notice.
    repaint (noticeArea());
}

void ProgBar::showPortLost (const juce::String& lastProgramText)
{
    notice = "Stopped: MIDI port missing. "
           + (lastProgramText.isEmpty() ? juce::String ("None done.") : "Last done: " + lastProgramText + ".");
    repaint (noticeArea());
}

juce::Rectangle<int> ProgBar::noticeArea() const noexcept
{
    const auto row = label->getBounds();
    // The strip lies between the label and CANCEL with a gap on each side. The label ends 88
    // pixels into the box and CANCEL starts at 319, so the strip runs from 96 to 311 and is 215
    // pixels wide.
    return row.withLeft (row.getRight() + kNoticeGap).withRight (cancel->getX() - kNoticeGap);
}

void ProgBar::close()
{
    setVisible (false);
    // On a bar that is not modal, this only hides it.
    if (isCurrentlyModal (false))
        exitModalState (0);
}

void ProgBar::paint (juce::Graphics& g)
{
    g.fillAll (EditorLook::overlayDim);
    g.setColour (EditorLook::overlayBox);
    g.fillRoundedRectangle (track->getBounds().toFloat(), kTrackCorner);
    g.fillRoundedRectangle (label->getBounds().toFloat(), kLabelCorner);

    if (notice.isNotEmpty())
    {
        g.setColour (EditorLook::overlayBox);
        g.fillRoundedRectangle (noticeArea().toFloat(), kLabelCorner);
        g.setColour (EditorLook::writeNotice);
        g.setFont (EditorLook::font (kNoticeFontHeight, juce::Font::bold));
        // The text is inset four pixels on each side and fitted to one line.
        g.drawFittedText (notice, noticeArea().reduced (kNoticeGap / 2, 0), juce::Justification::centred, 1);
    }
}

bool ProgBar::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Returns true only for a target outside the window the overlay covers; with no parent, every
    // target is refused.
    const auto* covered = getParentComponent() != nullptr ? getParentComponent()->getTopLevelComponent() : nullptr;
    return target != nullptr && covered != nullptr && ! covered->isParentOf (target) && target != covered;
}
