#pragma once

#include "editor/widgets/AppSetBarBut.h"
#include "editor/widgets/KwsBut.h"
#include "editor/widgets/KwsLabel.h"

class MidiCntrState;

// The strip across the top of the editor: the library tool button, the seven
// command buttons, the MIDI channel and the synthesizer's status. Its
// coordinates are pixels, never scaled.
class AppBar : public juce::Component,
               public juce::ChangeBroadcaster,
               private juce::Timer
{
public:
    static constexpr int kHeight = 23;

    // Ids of the buttons, as MainComp receives them.
    enum ButtonId : int
    {
        kRecv = 71,
        kEdit = 73,
        kFile = 75,
        kMidi = 77,
        kProgramView = 97,
        kSequencerView = 98,
        kBank = 99,
        kSend = 701,
        kWrite = 969
    };

    explicit AppBar (MidiCntrState& hub);
    ~AppBar() override;

    void paint (juce::Graphics& g) override;

    AppSetBarBut& getToolButton() noexcept { return *toolButton; }
    KwsLabel& getChannelLabel() noexcept { return *channelLabel; }
    KwsLabel& getStatusLabel() noexcept { return *statusLabel; }
    const juce::OwnedArray<KwsBut>& getCommandButtons() const noexcept { return commandButtons; }
    KwsBut* findButton (int id) const;

    // A notice beside the status, in the warning colour, for this long
    // (0: until hidden); an empty one takes the notice away.
    static constexpr int kNoticeMs = 10000;
    void showNotice (const juce::String& text, int forMs = kNoticeMs);
    void hideNotice();
    juce::String getNotice() const { return noticeLabel->isVisible() ? noticeLabel->getLabelText() : juce::String(); }
    const KwsLabel& getNoticeLabel() const noexcept { return *noticeLabel; }

private:
    MidiCntrState& hub;
    std::unique_ptr<AppSetBarBut> toolButton;
    juce::OwnedArray<KwsBut> commandButtons;
    std::unique_ptr<KwsLabel> channelLabel, statusLabel, noticeLabel;

    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBar)
};
