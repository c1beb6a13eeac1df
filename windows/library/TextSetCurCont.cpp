/*
 * A dialog that asks for a preset name and for the host preset that name should replace. setup
 * fills the name field from the edit buffer and makes the processor's current program the target.
 * A press inside the target box opens a menu of every host preset, and the chosen one becomes the
 * new target. OK and Cancel reach the listeners through libButtonClicked, and OK carries the
 * target preset. Each read of the host bank holds the hub's image lock only while the text is
 * copied.
 */
#include "windows/library/TextSetCurCont.h"

#include "core/VellixAudioProcessor.h"
#include "editor/EditorLook.h"

namespace
{
constexpr float kNameFontHeight = 16.0f;
constexpr float kTargetFontHeight = 20.0f;
constexpr float kHeadingFontHeight = 24.0f;
constexpr int kNameFieldY = 64, kNameFieldHeight = 24;
constexpr int kButtonY = 256, kButtonStep = 120, kButtonPairWidth = 220;
const char* const kUnnamed = "Untitled";
} // namespace

TextSetCurCont::TextSetCurCont (VellixAudioProcessor& p) : processor (p)
{
    // Both buttons report to this component, and libButtonClicked tells them apart by id.
    for (auto* button : { &okButton, &cancelButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    nameField.setMultiLine (false, false);
    nameField.setReturnKeyStartsNewLine (false);
    nameField.setFont (EditorLook::font (kNameFontHeight));
    nameField.setIndents (4, 2); // descenders fit the 24-pixel field
    addAndMakeVisible (nameField);

    // This is only the starting size. resized recentres the field and buttons for whatever width
    // the component is given.
    setSize (600, 400);
}

TextSetCurCont::~TextSetCurCont() = default;

void TextSetCurCont::addListener (textSetCurListener* listener)
{
    // Duplicates are ignored, so each listener is called once per click.
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

juce::String TextSetCurCont::targetTextOf (int preset) const
{
    // The lock covers only the building of the string. Numbering is one-based, so preset 0 reads
    // "1" followed by four spaces and its name.
    const juce::SpinLock::ScopedLockType sl (processor.getHub().getImageLock());
    return juce::String (preset + 1) + "    " + processor.getHostBank().getProgramName (preset);
}

void TextSetCurCont::setTarget (int preset)
{
    targetPreset = preset;
    targetText = targetTextOf (preset);
}

void TextSetCurCont::setup()
{
    juce::String name;
    {
        // This inner scope releases the lock before any component is touched below.
        const juce::SpinLock::ScopedLockType sl (processor.getHub().getImageLock());
        name = processor.getHostBank().getEditBufferName();
    }

    // "---" is how the synthesizer marks a program nobody named.
    if (name.isEmpty() || name.startsWith ("---"))
        name = kUnnamed;

    // Trailing whitespace is dropped, and false sets the text without sending a change message.
    nameField.setText (name.trimEnd(), false);
    // Each setup retargets the processor's current program, which replaces any earlier menu
    // choice.
    setTarget (processor.getCurrentProgram());
    resized();
    repaint();
}

void TextSetCurCont::resized()
{
    const int w = getWidth();
    boxX = (w - kBoxWidth) / 2;
    nameField.setBounds (boxX, kNameFieldY, kBoxWidth, kNameFieldHeight);
    // At width 600 the button pair starts at (600 - 220) / 2 = 190, and Cancel sits 120 further
    // right at 310.
    okButton.placeAt ((w - kButtonPairWidth) / 2, kButtonY);
    cancelButton.placeAt ((w - kButtonPairWidth) / 2 + kButtonStep, kButtonY);
    okButton.repaint();
    cancelButton.repaint();
}

void TextSetCurCont::paint (juce::Graphics& g)
{
    g.fillAll (EditorLook::questionFill);

    // The frame reaches one pixel outside the box on the left, top and right, and its height of
    // kBoxHeight + 4 puts its bottom edge three pixels below the box.
    const juce::Rectangle<int> frame (boxX - 1, kBoxY - 1, kBoxWidth + 2, kBoxHeight + 4);
    g.setColour (EditorLook::targetBoxFill);
    g.fillRect (frame);
    g.setColour (EditorLook::targetBoxEdge);
    g.drawRect (frame, 1);

    g.setColour (EditorLook::questionText);
    g.setFont (EditorLook::font (kTargetFontHeight));
    g.drawText (targetText, getTargetBox(), juce::Justification::centred, true);

    g.setFont (EditorLook::font (kHeadingFontHeight));
    g.drawText ("Preset name:", 20, 24, getWidth() - 40, 30, juce::Justification::centred, true);
    // Both headings start at y 24 and are centred vertically in their own heights. "Preset name:"
    // therefore centres near y 39 and "Replace:" near y 114.
    g.drawText ("Replace:", 20, 24, getWidth() - 40, 180, juce::Justification::centred, true);
}

void TextSetCurCont::mouseDown (const juce::MouseEvent& e)
{
    // Strictly inside: a press on the box's edge opens nothing.
    const auto p = e.getPosition();
    if (p.x > boxX && p.x < boxX + kBoxWidth && p.y > kBoxY && p.y < kBoxY + kBoxHeight)
        showTargetMenu();
}

void TextSetCurCont::showTargetMenu()
{
    juce::PopupMenu menu;
    // Item ids start at kFirstTargetItem. handleTargetMenu subtracts it again and ignores any
    // result outside 0 to kNumHostPrograms - 1.
    for (int preset = 0; preset < VellixAudioProcessor::kNumHostPrograms; ++preset)
        menu.addItem (kFirstTargetItem + preset, targetTextOf (preset));
    menu.setLookAndFeel (&getLookAndFeel());

    // The menu returns later. If the dialog has been deleted by the time a choice arrives, the
    // SafePointer makes the callback do nothing.
    juce::Component::SafePointer<TextSetCurCont> safeThis (this);
    menu.showMenuAsync (EditorLook::menuAtMouse (*this), [safeThis] (int itemId) {
        if (safeThis != nullptr)
            safeThis->handleTargetMenu (itemId);
    });
}

void TextSetCurCont::handleTargetMenu (int itemId)
{
    const int preset = itemId - kFirstTargetItem;
    if (! juce::isPositiveAndBelow (preset, VellixAudioProcessor::kNumHostPrograms))
        return;

    setTarget (preset);
    repaint();
}

void TextSetCurCont::libButtonClicked (LibBut*, int id)
{
    // A listener may delete the dialog with its page.
    const juce::Component::SafePointer<TextSetCurCont> alive (this);
    // The target is copied once, so every listener gets the same preset number.
    const int target = targetPreset;

    // Listeners are walked from the last added to the first. The loop stops as soon as the dialog
    // is gone, because the listener array dies with it.
    for (int i = listeners.size(); --i >= 0 && alive != nullptr;)
    {
        // Ids other than accept and cancel notify nobody.
        if (id == kAcceptId)
            listeners.getUnchecked (i)->setCurrentAccepted (target);
        else if (id == kCancelId)
            listeners.getUnchecked (i)->setCurrentCancelled();
    }
}
