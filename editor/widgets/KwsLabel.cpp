/*
 * Draws one text string in a chosen typeface, height and justification, optionally over a filled
 * background and a one-pixel outline, and broadcasts a change message when pressed inside its
 * bounds. The setters only store values; setLabelText and setTextColour also repaint, while
 * setTextStyle and setFrame do not. paint treats frameStyle as an ordered level: above noFrame it
 * fills, and above filled it also outlines.
 */
#include "editor/widgets/KwsLabel.h"

KwsLabel::KwsLabel() = default;

void KwsLabel::setTextStyle (const juce::String& newText, const juce::String& newTypefaceName, float newFontHeight,
                             int newJustification)
{
    text = newText;
    typefaceName = newTypefaceName;
    fontHeight = newFontHeight;
    justification = newJustification;
    // Colour and style flags are reset to white and plain, so a setTextColour call made before
    // setTextStyle is lost.
    textColour = juce::Colours::white;
    fontStyleFlags = juce::Font::plain;
}

void KwsLabel::setFrame (int newFrameStyle, juce::Colour newBackground, juce::Colour newOutline)
{
    frameStyle = newFrameStyle;
    background = newBackground;
    outline = newOutline;

    // A filled frame covers every pixel of the bounds, which lets the component be marked opaque.
    if (frameStyle > noFrame)
        setOpaque (true);
}

void KwsLabel::setLabelText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void KwsLabel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds();

    if (frameStyle > noFrame)
    {
        g.setColour (background);
        g.fillRect (area);
    }

    if (frameStyle > filled)
    {
        g.setColour (outline);
        g.drawRect (area, 1);
    }

    g.setFont (getFont());
    g.setColour (textColour);
    g.drawText (text, area, juce::Justification (justification), ellipsised);
}

juce::Font KwsLabel::getFont() const
{
    // An empty typeface name falls back to the default face at the same height and style flags.
    return typefaceName.isEmpty() ? juce::Font (fontHeight, fontStyleFlags) : juce::Font (typefaceName, fontHeight, fontStyleFlags);
}

void KwsLabel::mouseDown (const juce::MouseEvent& e)
{
    // Column 0 and row 0 are outside on purpose: only a press strictly inside counts.
    if (e.x >= 1 && e.x < getWidth() && e.y > 0 && e.y < getHeight())
        sendChangeMessage();
}

void KwsLabel::setTextColour (juce::Colour colour)
{
    textColour = colour;
    repaint();
}
