/*
 * Tests VellixAudioProcessor's static editor-size choice, program selection and renaming through
 * the host bank, and the UI events these raise on the hub. Also checks the factory contents of the
 * hardware banks, UiEventCode's bit packing, and that processBlock leaves the host's MIDI buffer
 * empty in real time and offline.
 */
#include "core/VellixAudioProcessor.h"

#include <gtest/gtest.h>

TEST (Processor, EditorSizeFollowsTheMainDisplayWidth)
{
    struct Case
    {
        int width, expectedWidth, expectedHeight;
    };

    // Widths of 1148 and above give 1148 by 700, capped even at 2560; anything narrower, including
    // 0, gives 975 by 595.
    const Case cases[] = { { 1148, 1148, 700 }, { 1147, 975, 595 }, { 2560, 1148, 700 }, { 0, 975, 595 } };

    for (const auto& c : cases)
        EXPECT_EQ (VellixAudioProcessor::chooseEditorSize (c.width), juce::Point<int> (c.expectedWidth, c.expectedHeight))
            << c.width;
}

TEST (Processor, CurrentProgramStartsAtZero)
{
    VellixAudioProcessor processor;

    // Before anything asks, the hub holds -1; getCurrentProgram itself moves it to 0.
    EXPECT_EQ (processor.getHub().getCurrentHostProgram(), -1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getHub().getCurrentHostProgram(), 0);
}

TEST (Processor, SelectingAProgramLoadsItIntoTheEditBuffer)
{
    VellixAudioProcessor processor;
    auto& bank = processor.getHostBank();
    bank.setProgramName (5, "Slot five");
    bank.setCategory (5, 9);
    // Discards events raised by the setup, so only those from setCurrentProgram are counted.
    processor.getHub().takeEvents();

    processor.setCurrentProgram (5);

    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (bank.getEditBufferBlock(), bank.getProgramBlock (5));
    // Names come back padded with spaces to 16 characters: nine letters and seven spaces.
    EXPECT_EQ (bank.getEditBufferName(), "Slot five       ");

    const auto events = processor.getHub().takeEvents();
    // Replacing the edit buffer is reported before the host's program selection.
    ASSERT_EQ (events.size(), 2);
    EXPECT_EQ (UiEventCode::type (events[0]), kUiEditBufferReplaced);
    EXPECT_EQ (UiEventCode::type (events[1]), kUiHostProgramSelected);
}

TEST (Processor, RenamingAProgramSelectsItWithoutTheHostEvent)
{
    VellixAudioProcessor processor;
    processor.getHub().takeEvents();

    processor.changeProgramName (7, "Renamed");

    EXPECT_EQ (processor.getProgramName (7), "Renamed         ");
    EXPECT_EQ (processor.getCurrentProgram(), 7);
    EXPECT_EQ (processor.getHostBank().getEditBufferName(), "Renamed         ");

    const auto events = processor.getHub().takeEvents();
    ASSERT_EQ (events.size(), 1);
    // Renaming selects the program but raises only the edit-buffer event.
    EXPECT_EQ (UiEventCode::type (events[0]), kUiEditBufferReplaced);
}

TEST (Processor, HardwareBanksStartWithTheFactoryPrograms)
{
    VellixAudioProcessor processor;

    for (int bankIndex = 0; bankIndex < MidiCntrState::kNumHardwareBanks; ++bankIndex)
    {
        Bank_Program factory ("Factory");
        factory.loadFactoryBank (bankIndex);
        auto* bank = processor.getHub().getBank (bankIndex);
        ASSERT_NE (bank, nullptr);
        EXPECT_EQ (bank->getProgram (0), factory.getProgram (0));
        // Programs 0 and 127, the first and last of a bank, stand for the whole bank.
        EXPECT_EQ (bank->getProgram (127), factory.getProgram (127));
    }
    EXPECT_EQ (processor.getHub().getBank (0)->getBankName(), "Program Bank A");
    // Index 3 yields no bank.
    EXPECT_EQ (processor.getHub().getBank (3), nullptr);
}

TEST (UiEventCode, PacksFieldsWithoutOverlap)
{
    // With channel 0, the type sits from bit 44 and the position from bit 16 above the value:
    // 23·2^44 + 117·65536 + 5.
    EXPECT_EQ (UiEventCode::make (23, 0, 117, 5), 23LL * (1LL << 44) + 117LL * 65536 + 5);

    const auto code = UiEventCode::make (16, 10, 60, 100);
    EXPECT_EQ (UiEventCode::type (code), 16);
    EXPECT_EQ (UiEventCode::channel (code), 10);
    EXPECT_EQ (UiEventCode::position (code), 60);
    EXPECT_EQ (UiEventCode::value (code), 100);
}

TEST (Processor, AnExportLeavesTheHostsMidiOffThePlugInsOutputAsRealTimeDoes)
{
    for (const bool offline : { false, true })
    {
        VellixAudioProcessor processor;
        processor.prepareToPlay (44100.0, 256);
        processor.setNonRealtime (offline);
        juce::AudioBuffer<float> audio (1, 256);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // Both events fall inside the 256-sample block, so processBlock has to consume both.
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 200);

        processor.processBlock (audio, midi);

        EXPECT_EQ (midi.getNumEvents(), 0) << (offline ? "offline" : "real time");
    }
}
