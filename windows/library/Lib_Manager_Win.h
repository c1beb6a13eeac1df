#pragma once

#include "windows/library/Lib_Manager_Comp.h"

// The library window: a desktop window of its own without a title bar,
// always on top, holding one Lib_Manager_Comp at its top-left corner. It is
// shown at the scale of the editor it belongs to: in its own units it keeps
// its content's size, and on the screen it is that size times the scale.
class Lib_Manager_Win : public juce::DocumentWindow
{
public:
    // Centred on the display that shows the given area of the screen.
    Lib_Manager_Win (VellixAudioProcessor& processor, float initialScale, juce::Rectangle<int> editorOnScreen);
    ~Lib_Manager_Win() override;

    Lib_Manager_Comp& getContent() noexcept { return *content; }

    // A new scale grows or shrinks the window about its centre.
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }
    float getDesktopScaleFactor() const override;

    // The content draws everything and keeps its own size.
    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    void placeOnScreen (juce::Point<int> centre);

    Lib_Manager_Comp* content = nullptr; // owned through the content slot
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lib_Manager_Win)
};
