/*
 * A MIDI setup page with two port fields, three switches, a SysEx buffer size selector and a
 * global panel that can be toggled. User actions are not carried out here. Each one is queued as a
 * (code, value) report, a change message is sent, and the owner collects the queue with
 * takeReports. Layout lives in constant tables of port rows, switch places and captions, which the
 * constructor, hit testing, painting and change handling all walk. The global panel hides the help
 * text while it is open and closes on a timer after the panel reports its close event.
 */
#include "windows/setup/MIDI_Setup.h"

#include "core/midi/MidiCntrState.h"
#include "editor/EditorLook.h"

#include <utility>

namespace
{
using L = EditorLook;

// Each port row hangs from the top of its field: caption, field, name, lamp
// and the press area that opens its menu.
struct PortRow
{
    MIDI_Setup::PortMenu menu;
    const char* caption;
    // fieldY is the top of the field. The caption's baseline is 6 pixels above it and the lamp 8
    // pixels below it.
    int fieldY;
};

// A field spans x 60 to 350. The lamp at 330 sits inside its right end, so the name is clipped to
// 330 - 60 - 8 = 262 pixels.
constexpr int kFieldX = 60, kFieldWidth = 290, kFieldHeight = 24;
constexpr int kLampX = 330, kLampWidth = 10, kLampHeight = 8;

// paintPortField takes row 0 for input and row 1 for output, so this order must stay.
constexpr PortRow portRows[] = {
    { MIDI_Setup::PortMenu::input, "MIDI In Port", 80 },
    { MIDI_Setup::PortMenu::output, "MIDI Out Port", 130 },
};

struct SwitchPlace
{
    MIDI_Setup::Switch which;
    const char* caption;
    int x, y;
    float captionHeight;
    // The code is the report sent when this switch changes, and which indexes the switches array.
    MidiSetupEventCode code;
};

// clang-format off
constexpr SwitchPlace switchPlaces[] = {
    { MIDI_Setup::clockSwitch,       "Clock ON/OFF",                60,  220, 14.0f, kSetupClock },
    { MIDI_Setup::synthToHostSwitch, "THRU: MIDI In Port -> Host",  390, 84,  13.0f, kSetupSynthToHostThru },
    { MIDI_Setup::hostToSynthSwitch, "THRU: Host -> MIDI Out Port", 390, 108, 13.0f, kSetupHostToSynthThru },
};
// clang-format on

struct Caption
{
    const char* text;
    int x, baseline;
    float height;
    // baseline is the y passed to drawSingleLineText, so text rises above it.
    EditorLook::Named colour;
};

constexpr Caption captions[] = {
    { "SysEx Buffer Size:", 60, 184, 14.0f, L::setupCaption },
    { "Change only if receiving causes an error (Receiving SysEx).", 60, 204, 12.0f, L::setupNote },
};

constexpr int kSwitchWidth = 300, kSwitchHeight = 18;
constexpr float kFrameCorner = 10.0f, kFrameLine = 3.0f;
const juce::Rectangle<int> mainFrame { 40, 20, 749, 250 };
// mainFrame is painted every time. helpFrame is painted only while the help text is visible.
const juce::Rectangle<int> helpFrame { 40, 310, 749, 160 };

// handleSysExSizeMenu stores the id minus 1, so "256" becomes mode 0 and the other item mode 1.
enum SysExSizeItem : int
{
    kSysExSize256 = 1,
    kSysExSizeOther = 2
};

void paintFrame (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (L::setupFrameFill);
    g.fillRoundedRectangle (area.toFloat(), kFrameCorner);
    g.setColour (L::setupFrameOutline);
    // The 3-pixel outline uses the same corner radius as the fill and is drawn over its edge.
    g.drawRoundedRectangle (area.toFloat(), kFrameCorner, kFrameLine);
}
} // namespace

MIDI_Setup::MIDI_Setup (MidiCntrState& h) : hub (h)
{
    sysExSizeLabel.setTextStyle ({}, L::kTypefaceName, 12.0f, juce::Justification::centred);
    sysExSizeLabel.setFrame (KwsLabel::filledOutlined, L::background, L::labelFrame);
    sysExSizeLabel.setBounds (190, 172, 100, 16);
    // The label shows the hub's stored mode before any menu choice is made.
    showSysExSizeText();
    // A change message from the label opens the size menu; see changeListenerCallback.
    sysExSizeLabel.addChangeListener (this);
    addAndMakeVisible (sysExSizeLabel);

    okButton.placeWithStyleImages (690, 240, 74, 18, true);
    okButton.addChangeListener (this);
    addAndMakeVisible (okButton);
    globalsButton.placeWithStyleImages (690, 200, 74, 18, true);
    globalsButton.addChangeListener (this);
    addAndMakeVisible (globalsButton);

    statusLabel.setTextStyle ("------", L::kTypefaceName, 13.0f, juce::Justification::centred);
    statusLabel.setBounds (40, 30, 400, 14);
    addAndMakeVisible (statusLabel);

    for (const auto& place : switchPlaces)
    {
        // switches is indexed by the Switch value. changeListenerCallback finds each switch again
        // through this same table.
        auto& box = switches[(size_t) place.which];
        box.placeWithCaption (place.caption, place.y, kSwitchWidth, place.captionHeight);
        box.setBounds (place.x, place.y, kSwitchWidth, kSwitchHeight);
        box.addChangeListener (this);
        addAndMakeVisible (box);
    }

    helpText.setText (kHelpText, juce::dontSendNotification);
    helpText.setFont (L::font (14.0f));
    helpText.setJustificationType (juce::Justification::centredLeft);
    helpText.setColour (juce::Label::textColourId, L::setupHelpText);
    helpText.setEditable (false);
    helpText.setBounds (40, 310, 750, 160);
    addAndMakeVisible (helpText);

    latencyPanel.setBounds (373, 184, 300, 80);
    addAndMakeVisible (latencyPanel);

    setSize (400, 200);
}

MIDI_Setup::~MIDI_Setup()
{
    // The timer stops first so a pending delayed close cannot fire during destruction. The panel
    // is then detached and destroyed through the usual path.
    stopTimer();
    showGlobalPanel (false);
    for (auto& box : switches)
        box.removeChangeListener (this);
    sysExSizeLabel.removeChangeListener (this);
}

void MIDI_Setup::setPortNames (const juce::StringArray& inputs, const juce::StringArray& outputs)
{
    // Position 0 of each list is kNoPort, so the caller's device i sits at position i + 1.
    // chosenInput, chosenOutput and reported port values all use this numbering.
    inputNames.clearQuick();
    inputNames.add (kNoPort);
    inputNames.addArray (inputs);
    outputNames.clearQuick();
    outputNames.add (kNoPort);
    outputNames.addArray (outputs);
}

void MIDI_Setup::setSwitch (Switch which, bool on)
{
    switches[(size_t) which].setChecked (on);
}

std::vector<MIDI_Setup::Report> MIDI_Setup::takeReports()
{
    // The queue is handed over and left empty, so each report is taken exactly once.
    return std::exchange (reports, {});
}

void MIDI_Setup::report (int code, int value)
{
    reports.push_back ({ code, value });
    // JUCE change messages are coalesced and delivered later, so one callback may find several
    // reports waiting.
    sendChangeMessage();
}

//==============================================================================
MIDI_Setup::PortMenu MIDI_Setup::portMenuAt (juce::Point<int> p) noexcept
{
    // The field's one-pixel border is excluded. For the input row a press counts for x 61 to 349
    // and y 81 to 103.
    for (const auto& row : portRows)
        if (p.x >= kFieldX + 1 && p.x <= kFieldX + kFieldWidth - 1 && p.y >= row.fieldY + 1
            && p.y <= row.fieldY + kFieldHeight - 1)
            return row.menu;

    return PortMenu::none;
}

const juce::StringArray& MIDI_Setup::namesOf (PortMenu which) const noexcept
{
    // Any value other than input, none included, gives the output names, so callers filter none
    // first.
    return which == PortMenu::input ? inputNames : outputNames;
}

juce::PopupMenu MIDI_Setup::buildPortMenu (PortMenu which) const
{
    juce::PopupMenu menu;
    const auto& names = namesOf (which);
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i]);
    return menu;
}

void MIDI_Setup::showPortMenu (PortMenu which)
{
    // "NONE" alone offers no choice.
    if (which == PortMenu::none || namesOf (which).size() < 2)
        return;

    auto menu = buildPortMenu (which);
    menu.setLookAndFeel (&getLookAndFeel());

    juce::Component::SafePointer<MIDI_Setup> safeThis (this);
    menu.showMenuAsync (EditorLook::menuAtMouse (*this), [safeThis, which] (int itemId) {
        if (safeThis != nullptr)
            safeThis->handlePortMenu (which, itemId);
    });
}

void MIDI_Setup::handlePortMenu (PortMenu which, int itemId)
{
    // This rejects a dismissal and any id past the list as it stands when the choice arrives.
    if (which == PortMenu::none || itemId < 1 || itemId > namesOf (which).size())
        return;

    const int position = itemId - 1;
    if (which == PortMenu::input)
    {
        chosenInput = position;
        // The value is a position that counts the no-port entry, so 0 means no port.
        report (kSetupInputPort, position);
    }
    else
    {
        chosenOutput = position;
        report (kSetupOutputPort, position);
    }
}

void MIDI_Setup::showSysExSizeMenu()
{
    juce::PopupMenu menu;
    menu.addItem (kSysExSize256, "256");
    menu.addItem (kSysExSizeOther, "SySex Size");
    menu.setLookAndFeel (&getLookAndFeel());

    juce::Component::SafePointer<MIDI_Setup> safeThis (this);
    // This menu opens at the label, not at the mouse.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&sysExSizeLabel), [safeThis] (int itemId) {
        if (safeThis != nullptr)
            safeThis->handleSysExSizeMenu (itemId);
    });
}

void MIDI_Setup::handleSysExSizeMenu (int itemId)
{
    if (itemId != kSysExSize256 && itemId != kSysExSizeOther)
        return;

    // Reaches the port file when the page is left.
    hub.getPorts().sysExBufferSizeMode = itemId - 1;
    // The label is refreshed from the stored mode, not from the id.
    showSysExSizeText();
}

void MIDI_Setup::showSysExSizeText()
{
    // Any nonzero mode shows the second choice.
    sysExSizeLabel.setLabelText (hub.getPorts().sysExBufferSizeMode != 0 ? "SySex Size" : "256");
}

//==============================================================================
void MIDI_Setup::mouseDown (const juce::MouseEvent& e)
{
    showPortMenu (portMenuAt (e.getPosition()));
}

void MIDI_Setup::kwsButtonChanged (KwsBut* button)
{
    if (button == &okButton)
        report (kSetupOk, 0);
    else if (button == &globalsButton)
        showGlobalPanel (globalPanel == nullptr);
}

void MIDI_Setup::showGlobalPanel (bool show)
{
    // A request for the state already shown does nothing, so a second close (first the timer, then
    // the destructor) is harmless.
    if (show == (globalPanel != nullptr))
        return;

    if (! show)
    {
        // The listener is removed before the panel is destroyed.
        globalPanel->removeGlobalListener (this);
        globalPanel.reset();
        helpText.setVisible (true);
        repaint();
        return;
    }

    // Globals are requested from the hub before the panel that shows them is built.
    hub.requestGlobals();
    helpText.setVisible (false);
    globalPanel = std::make_unique<Global_Container> (hub);
    globalPanel->setBounds (38, 285, 750, 280);
    addAndMakeVisible (*globalPanel);
    globalPanel->addGlobalListener (this);
    globalPanel->setAlwaysOnTop (true);
    repaint();
}

void MIDI_Setup::globalPanelEvent (int code, int)
{
    // The panel closes from the timer rather than here, so it may not be destroyed while still
    // inside the call that reported this event.
    if (code == kGlobalPanelClose)
        startTimer (kGlobalPanelCloseDelayMs);
}

void MIDI_Setup::timerCallback()
{
    // Stopping first makes the timer fire only once.
    stopTimer();
    showGlobalPanel (false);
}

void MIDI_Setup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A change message from the label means it was pressed.
    if (source == &sysExSizeLabel)
    {
        showSysExSizeMenu();
        return;
    }

    // A switch reports its code with 1 when checked and 0 when not, so turning the clock on sends
    // (kSetupClock, 1).
    for (const auto& place : switchPlaces)
        if (source == &switches[(size_t) place.which])
            report (place.code, switches[(size_t) place.which].isChecked() ? 1 : 0);
}

//==============================================================================
void MIDI_Setup::paint (juce::Graphics& g)
{
    g.fillAll (L::setupShade);
    paintFrame (g, mainFrame);

    for (const auto& row : portRows)
        paintPortField (g, row.menu);

    for (const auto& caption : captions)
    {
        g.setColour (caption.colour);
        g.setFont (L::font (caption.height));
        g.drawSingleLineText (caption.text, caption.x, caption.baseline);
    }

    for (const auto& box : switches)
        box.paintCaption (g);

    // While the global panel is open the help text is hidden, so this frame is not drawn then.
    if (helpText.isVisible())
        paintFrame (g, helpFrame);
}

void MIDI_Setup::paintPortField (juce::Graphics& g, PortMenu which) const
{
    const auto& row = portRows[which == PortMenu::input ? 0 : 1];
    const bool input = which == PortMenu::input;
    const bool open = input ? inputOpen : outputOpen;
    // operator[] of StringArray returns an empty string for an index past the end, so a stale
    // choice paints a blank name.
    const auto name = namesOf (which)[input ? chosenInput : chosenOutput];

    g.setColour (L::setupCaption);
    g.setFont (L::font (14.0f));
    g.drawSingleLineText (row.caption, kFieldX, row.fieldY - 6);

    const juce::Rectangle<int> field (kFieldX, row.fieldY, kFieldWidth, kFieldHeight);
    g.setColour (L::portField);
    g.fillRect (field);
    g.setColour (L::portFieldOutline);
    g.drawRect (field, 1);

    // A long device name ends in an ellipsis before the lamp.
    g.setColour (L::text);
    g.drawText (name, kFieldX + 4, row.fieldY + 3, kLampX - kFieldX - 8, 16, juce::Justification::centredLeft, true);

    const juce::Rectangle<float> lamp ((float) kLampX, (float) row.fieldY + 8, (float) kLampWidth, (float) kLampHeight);
    // An open port's lamp is drawn with the closed colour as its outline, and a closed one with
    // its own outline colour.
    g.setColour (open ? L::portLampOpen : L::portLampClosed);
    g.fillRoundedRectangle (lamp, 2.0f);
    g.setColour (open ? L::portLampClosed : L::portLampClosedOutline);
    g.drawRoundedRectangle (lamp, 2.0f, 1.0f);
}
