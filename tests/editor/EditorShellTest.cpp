#include "core/VellixAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Opens the editor as a window, as a host does.
std::unique_ptr<juce::AudioProcessorEditor> openEditor (VellixAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    return editor;
}
} // namespace

TEST (EditorShell, OpensAtTheSizeChosenForTheDisplay)
{
    VellixAudioProcessor processor;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr) << "the GUI tests need an X display";
    const auto expected = VellixAudioProcessor::chooseEditorSize (display->userArea.getWidth());

    auto editor = openEditor (processor);

    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_EQ (editor->getWidth(), expected.x);
    EXPECT_EQ (editor->getHeight(), expected.y);
    EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), expected.x);
    EXPECT_EQ (editor->getPeer()->getBounds().getHeight(), expected.y);
}

TEST (EditorShell, ResizeStopsAtTheLimitsAndIsRememberedForTheNextEditor)
{
    VellixAudioProcessor processor;

    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = { { 100, 100, 452, 150 }, { 800, 500, 800, 500 }, { 2000, 2000, 1377, 1046 } };

    for (const auto& c : cases)
    {
        auto editor = openEditor (processor);
        editor->setBoundsConstrained ({ 0, 0, c.width, c.height });

        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_EQ (editor->getHeight(), c.expectedHeight);
        editor.reset();

        auto reopened = openEditor (processor);
        EXPECT_EQ (reopened->getWidth(), c.expectedWidth);
        EXPECT_EQ (reopened->getHeight(), c.expectedHeight);
    }
}

TEST (EditorShell, OpensAtTheSizeThatSuitsTheDisplayWhenItOpens)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* display = desktop.getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr) << "the GUI tests need an X display";

    struct RestoreScale
    {
        ~RestoreScale() { juce::Desktop::getInstance().setGlobalScaleFactor (scale); }
        const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    } restore;

    const auto fullSize = VellixAudioProcessor::chooseEditorSize (display->userArea.getWidth());
    ASSERT_EQ (fullSize, VellixAudioProcessor::chooseEditorSize (1148)) << "the test's display is wide enough for the full size";
    // Two scalings at which the display is too narrow for it.
    const float widthAtScaleOne = (float) display->userArea.getWidth() * restore.scale;
    const float scalings[] = { widthAtScaleOne / 1000.0f, widthAtScaleOne / 1100.0f };

    // A host builds its instances on a thread of its own, while the message
    // thread goes on with what the display asks of it: here, the user tries
    // scalings meanwhile.
    std::unique_ptr<VellixAudioProcessor> processor;
    std::atomic<bool> built { false };
    std::thread host ([&] {
        processor = std::make_unique<VellixAudioProcessor>();
        built = true;
    });
    for (int change = 0; ! built; ++change)
        desktop.setGlobalScaleFactor (scalings[change % 2]);
    host.join();

    // The user goes back to the scaling they had, with room for the full
    // size, and opens the editor.
    desktop.setGlobalScaleFactor (restore.scale);
    auto editor = openEditor (*processor);

    EXPECT_EQ (editor->getWidth(), fullSize.x);
    EXPECT_EQ (editor->getHeight(), fullSize.y);
}
