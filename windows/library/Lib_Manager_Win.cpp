#include "windows/library/Lib_Manager_Win.h"

namespace
{
// The usable area of the display that shows most of the given area, or of
// the main display when none shows it, in screen units; empty when there is
// no display.
juce::Rectangle<int> usableAreaShowing (juce::Rectangle<int> onScreen)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (onScreen);
    if (display == nullptr || ! display->totalArea.intersects (onScreen))
        display = displays.getPrimaryDisplay();

    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}
} // namespace

Lib_Manager_Win::Lib_Manager_Win (VellixAudioProcessor& processor, float initialScale, juce::Rectangle<int> editorOnScreen)
    : juce::DocumentWindow ({}, EditorLook::background, 0, true),
      scale (initialScale > 0.0f ? initialScale : 1.0f)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);

    content = new Lib_Manager_Comp (processor);
    setContentOwned (content, true);
    content->setWindow (this);

    content->setBounds (0, 0, Lib_Manager_Comp::kWidth, Lib_Manager_Comp::kHeight);
    placeOnScreen (usableAreaShowing (editorOnScreen).getCentre());
}

Lib_Manager_Win::~Lib_Manager_Win()
{
    clearContentComponent();
}

float Lib_Manager_Win::getDesktopScaleFactor() const
{
    // As the framework scales a menu attached to a component of the editor.
    return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
}

void Lib_Manager_Win::setScale (float newScale)
{
    if (newScale <= 0.0f || newScale == scale)
        return;

    const auto centre = getScreenBounds().getCentre();
    scale = newScale;
    placeOnScreen (centre);
}

void Lib_Manager_Win::placeOnScreen (juce::Point<int> centre)
{
    const auto width = juce::roundToInt ((float) Lib_Manager_Comp::kWidth * scale);
    const auto height = juce::roundToInt ((float) Lib_Manager_Comp::kHeight * scale);
    const auto x = centre.x - width / 2, y = centre.y - height / 2;

    setBounds (juce::roundToInt ((float) x / scale), juce::roundToInt ((float) y / scale), Lib_Manager_Comp::kWidth,
               Lib_Manager_Comp::kHeight);

    // The window's own units may not have changed with the scale, and then
    // the framework leaves its size on the screen as it was.
    if (auto* peer = getPeer())
        peer->updateBounds();
}
