/*
 * Builds the editor window around the main page and a resize corner, with one set of size limits
 * for both the corner and the host. The size lives in the processor: the first editor picks it
 * from the primary display, and each resize stores it back, so a reopened editor keeps the
 * musician's size.
 */
#include "core/VellixAudioProcessorEditor.h"

#include "core/VellixAudioProcessor.h"
#include "editor/EditorLook.h"
#include "editor/MainComp.h"

namespace
{
int mainDisplayUsableWidth()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea.getWidth();

    // 0 when the desktop has no primary display.
    return 0;
}
} // namespace

VellixAudioProcessorEditor::VellixAudioProcessorEditor (VellixAudioProcessor& p)
    : AudioProcessorEditor (p), vellixProcessor (p)
{
    mainComp = std::make_unique<MainComp> (p);
    addAndMakeVisible (*mainComp);
    // The page's origin is set once here; resized keeps it and changes only width and height.
    mainComp->setBounds (0, 0, 10, 10);

    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, &sizeLimits);
    addAndMakeVisible (*resizeCorner);

    sizeLimits.setSizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    // The host's resize requests go through the same limits as the corner.
    setConstrainer (&sizeLimits);
    setResizable (true, false);

    // The first editor chooses for the display it opens on; the desktop is
    // the message thread's, and hosts build processors on threads of their own.
    if (vellixProcessor.getEditorWidth() <= 0)
    {
        const auto size = VellixAudioProcessor::chooseEditorSize (mainDisplayUsableWidth());
        vellixProcessor.setEditorSize (size.x, size.y);
    }

    // This setSize triggers resized, which writes the same size back to the processor.
    setSize (vellixProcessor.getEditorWidth(), vellixProcessor.getEditorHeight());
}

VellixAudioProcessorEditor::~VellixAudioProcessorEditor()
{
    // Both children go here, while the X error handler, declared first, still stands.
    resizeCorner.reset();
    mainComp.reset();
}

void VellixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (EditorLook::background);
}

void VellixAudioProcessorEditor::resized()
{
    if (mainComp != nullptr)
        mainComp->setBounds (mainComp->getX(), mainComp->getY(), getWidth(), getHeight());

    if (resizeCorner != nullptr)
        resizeCorner->setBounds (getWidth() - 16, getHeight() - 16, 16, 16);

    vellixProcessor.setEditorSize (getWidth(), getHeight());
}

void VellixAudioProcessorEditor::setScaleFactor (float newScale)
{
    AudioProcessorEditor::setScaleFactor (newScale);

    // The page's own windows follow the new scale too.
    if (mainComp != nullptr)
        mainComp->screenScaleChanged();
}
