#include "editor/AppBar.h"

#include "editor/EditorLook.h"

namespace
{
constexpr int kButtonStyle = 130;
// The notice's usual place, and how far left a long one may reach: the
// status's start, after the channel.
const juce::Rectangle<int> kNoticeArea { 738, 3, 230, 15 };
constexpr int kNoticeLeftmost = 564, kNoticePadding = 12;

struct BarButton
{
    const char* text;
    int id, x;
};

const BarButton barButtons[] = {
    { "MIDI", AppBar::kMidi, 58 },  { "BANK", AppBar::kBank, 112 }, { "FILE", AppBar::kFile, 166 },
    { "EDIT", AppBar::kEdit, 217 }, { "Send", AppBar::kSend, 271 }, { "Recv", AppBar::kRecv, 322 },
    { "WRITE", AppBar::kWrite, 376 },
};
} // namespace

AppBar::AppBar (MidiCntrState& h) : hub (h)
{
    setOpaque (true);

    toolButton = std::make_unique<AppSetBarBut>();
    toolButton->setSize (36, 36);
    addAndMakeVisible (*toolButton);
    toolButton->setBounds (10, -4, 36, 36); // overhangs the bar's top edge

    for (const auto& b : barButtons)
    {
        auto* button = commandButtons.add (new KwsBut (b.text, b.id, kButtonStyle));
        addAndMakeVisible (button);
        button->placeWithStyleImages (b.x, 2, 50, 18, true);
    }

    channelLabel = std::make_unique<KwsLabel>();
    channelLabel->setBounds (493, 3, 62, 15);
    channelLabel->setTextStyle ({}, EditorLook::typefaceName(), 12.0f, juce::Justification::centred);
    channelLabel->setFrame (2, EditorLook::background, EditorLook::labelFrame);
    addAndMakeVisible (*channelLabel);

    statusLabel = std::make_unique<KwsLabel>();
    statusLabel->setBounds (564, 2, 300, 15);
    statusLabel->setTextStyle ({}, EditorLook::typefaceName(), 13.0f, juce::Justification::left);
    statusLabel->setFrame (1, EditorLook::bar, EditorLook::bar);
    addAndMakeVisible (*statusLabel);

    // Over the status's empty end, and inside the narrower window's bar too;
    // boxed as the channel is, to read on the bar.
    noticeLabel = std::make_unique<KwsLabel>();
    noticeLabel->setBounds (kNoticeArea);
    noticeLabel->setEllipsised (true);
    noticeLabel->setTextStyle ({}, EditorLook::typefaceName(), 12.0f, juce::Justification::centred);
    noticeLabel->setFrame (2, EditorLook::background, EditorLook::labelFrame);
    noticeLabel->setTextColour (EditorLook::writeNotice);
    addChildComponent (*noticeLabel);

    setSize (1024, kHeight);
}

AppBar::~AppBar()
{
    stopTimer();
    noticeLabel.reset();
    statusLabel.reset();
    channelLabel.reset();
    commandButtons.clear();
    toolButton.reset();
}

void AppBar::showNotice (const juce::String& text, int forMs)
{
    if (text.isEmpty())
    {
        hideNotice();
        return;
    }

    // A longer notice, one that names a file, grows to the left over the
    // status, never past the end of the narrower window's bar.
    const int wanted = noticeLabel->getFont().getStringWidth (text) + kNoticePadding;
    const int width = juce::jlimit (kNoticeArea.getWidth(), kNoticeArea.getRight() - kNoticeLeftmost, wanted);
    noticeLabel->setBounds (kNoticeArea.withLeft (kNoticeArea.getRight() - width));
    noticeLabel->setLabelText (text);
    noticeLabel->setVisible (true);
    if (forMs > 0)
        startTimer (forMs);
    else
        stopTimer();
}

void AppBar::hideNotice()
{
    stopTimer();
    noticeLabel->setVisible (false);
}

void AppBar::timerCallback()
{
    hideNotice();
}

void AppBar::paint (juce::Graphics& g)
{
    g.fillAll (EditorLook::bar);
}

KwsBut* AppBar::findButton (int id) const
{
    for (auto* button : commandButtons)
        if (button->getId() == id)
            return button;
    return nullptr;
}
