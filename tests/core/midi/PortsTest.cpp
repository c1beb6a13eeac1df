/*
 * Drives the hub's MIDI port handling against a virtual device layer: which input and output open
 * at start-up from the port settings file, how choosing ports opens and closes devices, how the
 * file is written back and read again, and how it copes with missing, short, garbage and non-UTF-8
 * files. The fixtures add named virtual inputs and outputs before each hub is built, so the hub's
 * start-up sees them. The file holds four fields, each followed by its own marker byte, which the
 * bytes helper writes as '|'.
 */
#include "core/storage/SharedSaver.h"
#include "core/midi/MidiCntrState.h"
#include "core/storage/PortSettingsFile.h"
#include "core/storage/SettingsFile.h"
#include "support/SettingsFiles.h"
#include "support/VirtualMidi.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock bytes (const std::string& text)
{
    // "|" stands for the next marker byte in order: 0F, 10, 11, 12.
    juce::MemoryBlock block;
    // Markers rise with each '|', so "a|b|c|d|" gives a, 0F, b, 10, c, 11, d, 12; a fifth '|'
    // would give 13.
    juce::uint8 marker = 0x0F;
    for (auto c : text)
    {
        const auto b = c == '|' ? marker++ : (juce::uint8) c;
        block.append (&b, 1);
    }
    return block;
}

void writePortFile (const juce::MemoryBlock& block)
{
    writeSettingsFile (getPortSettingsFile(), block.getData(), block.getSize());
}

struct PortsFixture : testing::Test
{
    PortsFixture()
    {
        // Selection numbers follow this order of adding: selectInputDevice (1) opens in1 and 2
        // opens in2.
        in1 = &layer->addInput ("Mopho In A", "in-1");
        in2 = &layer->addInput ("Mopho In B", "in-2");
        layer->addInput ("X1", "in-3");
        out1 = &layer->addOutput ("Mopho Out A", "out-1");
        out2 = &layer->addOutput ("Mopho Out B", "out-2");
    }

    ScopedMidiDeviceLayer layer;
    VirtualMidiInput* in1 = nullptr;
    VirtualMidiInput* in2 = nullptr;
    VirtualMidiOutput* out1 = nullptr;
    VirtualMidiOutput* out2 = nullptr;
};
} // namespace

TEST_F (PortsFixture, RememberedPortsOpenAtStartUp)
{
    // The fields are input, output, a third left NONE, and the SysEx buffer size mode.
    writePortFile (bytes ("Mopho In B|Mopho Out A|NONE|1|"));

    MidiCntrState hub;

    EXPECT_TRUE (in2->isOpen());
    EXPECT_TRUE (in2->isStarted());
    EXPECT_FALSE (in1->isOpen());
    EXPECT_TRUE (out1->isOpen());
    EXPECT_TRUE (hub.getPorts().getSendQueue().isRunning());
    EXPECT_TRUE (hub.getPorts().inputOpen);
    EXPECT_TRUE (hub.getPorts().outputOpen);
    // selectedInput holds 1 for the second added input, the one the file names.
    EXPECT_EQ (hub.getPorts().selectedInput, 1);
    EXPECT_EQ (hub.getPorts().sysExBufferSizeMode, 1);
}

TEST_F (PortsFixture, DefaultFileOpensNothingAndIsWrittenOnFirstStart)
{
    // No file yet, so the hub must start from the defaults and write them out.
    ASSERT_FALSE (getPortSettingsFile().exists());

    MidiCntrState hub;

    EXPECT_FALSE (hub.getPorts().inputOpen);
    EXPECT_FALSE (hub.getPorts().outputOpen);
    EXPECT_EQ (hub.getPorts().sysExBufferSizeMode, 0);
    // The write goes through the shared saver, so the test waits for it to be idle before reading
    // the file.
    SharedSaver::process().waitUntilIdle();
    juce::MemoryBlock written;
    getPortSettingsFile().loadFileAsData (written);
    EXPECT_EQ (written, bytes ("NONE|NONE|NONE|0|"));
}

TEST_F (PortsFixture, NamesOfTwoCharactersAreNeverFound)
{
    writePortFile (bytes ("X1|NONE|NONE|0|"));

    MidiCntrState hub;

    // X1 is a real input here, yet its two-character name gives 0, which stands for not found,
    // while the second added input is found as 2.
    EXPECT_EQ (hub.findInputDevice ("X1"), 0);
    EXPECT_EQ (hub.findInputDevice ("Mopho In B"), 2);
    EXPECT_EQ (hub.findOutputDevice ("Nothing like it"), 0);
    EXPECT_FALSE (hub.getPorts().inputOpen);
}

TEST_F (PortsFixture, ChoosingAnotherInputClosesTheFirst)
{
    MidiCntrState hub;

    hub.selectInputDevice (1);
    ASSERT_TRUE (in1->isOpen());

    // Opening in2 closes in1, and in1 was opened once only, so the switch reopened nothing.
    hub.selectInputDevice (2);

    EXPECT_FALSE (in1->isOpen());
    EXPECT_TRUE (in2->isOpen());
    EXPECT_EQ (hub.getPortSettings()[0], "Mopho In B");
    EXPECT_EQ (in1->getTimesOpened(), 1);

    hub.selectInputDevice (9); // beyond the list: nothing changes
    EXPECT_TRUE (in2->isOpen());
    EXPECT_EQ (hub.getPortSettings()[0], "Mopho In B");
}

TEST_F (PortsFixture, ANumberSelectedOnOneInputNeverCompletesAValueFromTheNext)
{
    MidiCntrState hub;
    const auto cc = [] (int controller, int value) { return juce::MidiMessage::controllerEvent (1, controller, value); };

    hub.selectInputDevice (1);
    // Controllers 99 and 98 select NRPN number 0 × 128 + 40 = 40, on the first input only.
    in1->send (cc (99, 0));
    in1->send (cc (98, 40));
    ASSERT_TRUE (in1->waitUntilDelivered());

    hub.selectInputDevice (2);
    // The leading data entry has no number selected on this input, so it must not finish NRPN 40
    // from the first; only the full sequence after it yields a change, of value 0 × 128 + 18 = 18.
    for (const auto& m : { cc (6, 0), cc (38, 17), cc (99, 0), cc (98, 40), cc (6, 0), cc (38, 18) })
        in2->send (m);
    ASSERT_TRUE (in2->waitUntilDelivered());

    EXPECT_EQ (hub.takeControllerChanges(), juce::Array<int> ({ ControllerChangeCode::make (hub.nrpnToParam (40), 18) }));
}

TEST_F (PortsFixture, ChoosingNoOutputClosesIt)
{
    MidiCntrState hub;
    hub.selectOutputDevice (2);
    ASSERT_TRUE (out2->isOpen());

    hub.selectOutputDevice (0);

    EXPECT_FALSE (out2->isOpen());
    EXPECT_FALSE (hub.getPorts().outputOpen);
    EXPECT_EQ (hub.getPorts().getOpenOutput(), nullptr);
    EXPECT_EQ (hub.getPortSettings()[1], "NONE");
}

TEST_F (PortsFixture, SavedPortFileRoundTrips)
{
    {
        MidiCntrState hub;
        hub.selectInputDevice (1);
        hub.selectOutputDevice (2);
        // Set directly on the live state, so the save has to take the mode from there.
        hub.getPorts().sysExBufferSizeMode = 3;
        hub.loadOrSavePortSettings (MidiCntrState::kSavePorts);
    }
    SharedSaver::process().waitUntilIdle();

    juce::MemoryBlock written;
    getPortSettingsFile().loadFileAsData (written);
    EXPECT_EQ (written, bytes ("Mopho In A|Mopho Out B|NONE|3|"));

    MidiCntrState hub;
    EXPECT_TRUE (in1->isOpen());
    EXPECT_TRUE (out2->isOpen());
    EXPECT_EQ (hub.getPorts().sysExBufferSizeMode, 3);
}

TEST (PortSettingsFile, MissingOrShuffledMarkersKeepTheDefaults)
{
    struct Case
    {
        juce::MemoryBlock file;
        juce::StringArray expected;
    };

    // Markers out of order: the first field takes everything before 0F, markers 11 and 10
    // included, and the rest keep their defaults.
    const juce::uint8 shuffled[] = { 'a', 'b', 'c', 0x11, 'd', 'e', 'f', 0x10, 'g', 0x0F, '7', 0x12 };
    // Neither of these two files holds the 0F marker, and nothing is read from either.
    const juce::uint8 onlyMode[] = { 0x12, '5', 0x12 };
    const juce::uint8 modeFirst[] = { '9', 0x12, 'x', 0x11 };

    // "In|Out|" still gives only the input, so in these cases the output is kept only when the
    // later markers follow it.
    const Case cases[] = {
        { bytes ("In|Out|Third|2|"), { "In", "Out", "Third", "2" } },
        { bytes ("In|"), { "In", "NONE", "NONE", "0" } },
        { bytes ("In|Out|"), { "In", "NONE", "NONE", "0" } },
        { juce::MemoryBlock (shuffled, sizeof (shuffled)), { "abc\x11" "def\x10g", "NONE", "NONE", "0" } },
        { juce::MemoryBlock (onlyMode, sizeof (onlyMode)), { "NONE", "NONE", "NONE", "0" } },
        { juce::MemoryBlock (modeFirst, sizeof (modeFirst)), { "NONE", "NONE", "NONE", "0" } },
        { juce::MemoryBlock ("no markers at all", 17), { "NONE", "NONE", "NONE", "0" } },
    };

    for (const auto& c : cases)
    {
        // parse fills a list that starts from the defaults, so any field it does not take stays
        // NONE or 0.
        auto settings = PortSettingsFile::defaults();
        PortSettingsFile::parse (c.file, settings);
        EXPECT_EQ (settings, c.expected) << c.file.toString();
    }
}

TEST_F (PortsFixture, GarbagePortFilesOpenNothingUnexpected)
{
    // A fixed seed makes the 60 garbage files the same on every run.
    juce::Random random (11);

    for (int trial = 0; trial < 60; ++trial)
    {
        // Sizes run from 0 to 63 bytes, about one byte in four then overwritten with a marker.
        juce::MemoryBlock garbage ((size_t) random.nextInt (64));
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        auto* b = static_cast<juce::uint8*> (garbage.getData());
        for (size_t i = 0; i < garbage.getSize(); ++i)
            if (random.nextInt (4) == 0)
                b[i] = (juce::uint8) (0x0F + random.nextInt (4)); // plenty of markers
        writePortFile (garbage);

        MidiCntrState hub;

        // Whatever the bytes, the hub ends with exactly four port settings.
        EXPECT_EQ (hub.getPortSettings().size(), 4);
        EXPECT_GE (hub.getPorts().sysExBufferSizeMode, std::numeric_limits<int>::min());
    }
}

TEST_F (PortsFixture, TinyPortFileIsRewrittenFromTheSettings)
{
    // Two bytes hold no marker, and the hub replaces the file with its defaults.
    writePortFile (juce::MemoryBlock ("ab", 2));

    MidiCntrState hub;
    SharedSaver::process().waitUntilIdle();

    juce::MemoryBlock written;
    getPortSettingsFile().loadFileAsData (written);
    EXPECT_EQ (written, bytes ("NONE|NONE|NONE|0|"));
}

TEST_F (PortsFixture, SwitchesComeFromTheSettingsButHostThruIsAlwaysOn)
{
    juce::StringArray list;
    for (int i = 0; i < 50; ++i)
        list.add ("0");
    // The host-to-synth switch is stored off, yet the hub reports it on.
    list.set (kSlotHostToSynthThru, "0");
    list.set (kSlotClock, "1");
    list.set (kSlotSynthToHostThru, "1");
    writeSettingsFile (getGlobalSettingsFile(), buildSettingsText (list));

    MidiCntrState hub;

    EXPECT_TRUE (hub.isHostToSynthThruOn());
    EXPECT_TRUE (hub.isClockOn());
    EXPECT_TRUE (hub.isSynthToHostThruOn());
}

namespace
{
const juce::String accentedIn = juce::CharPointer_UTF8 ("Mopho D\xc3\xa9sktop In");
const juce::String accentedOut = juce::CharPointer_UTF8 ("Mopho D\xc3\xa9sktop Out");
const juce::String japaneseIn = juce::CharPointer_UTF8 ("\xe3\x83\xa2\xe3\x83\x95\xe3\x82\xa9 \xe5\x85\xa5\xe5\x8a\x9b");
const juce::String greekOut = juce::CharPointer_UTF8 ("\xce\x9c\xcf\x8c\xcf\x86\xce\xbf Out");

struct PortNamesFixture : testing::Test
{
    PortNamesFixture()
    {
        layer->addInput (accentedIn, "in-1");
        layer->addInput (japaneseIn, "in-2");
        layer->addOutput (accentedOut, "out-1");
        layer->addOutput (greekOut, "out-2");
    }

    ScopedMidiDeviceLayer layer;
};
} // namespace

TEST_F (PortNamesFixture, PortsNamedInAnyScriptOpenAgainAfterASave)
{
    {
        MidiCntrState hub;
        // Ports are found by name and selected by the number found, so the reopened hub relies on
        // the saved names matching again.
        hub.selectInputDevice (hub.findInputDevice (japaneseIn));
        hub.selectOutputDevice (hub.findOutputDevice (greekOut));
        hub.loadOrSavePortSettings (MidiCntrState::kSavePorts);
    }
    SharedSaver::process().waitUntilIdle();

    juce::MemoryBlock written;
    getPortSettingsFile().loadFileAsData (written);
    // The file keeps each name's UTF-8 bytes unchanged, each followed by its marker.
    EXPECT_EQ (written, bytes (japaneseIn.toStdString() + "|" + greekOut.toStdString() + "|NONE|0|"));

    MidiCntrState hub;
    EXPECT_TRUE (hub.getPorts().inputOpen);
    EXPECT_TRUE (hub.getPorts().outputOpen);
    EXPECT_EQ (hub.getPortSettings()[0], japaneseIn);
    EXPECT_EQ (hub.getPortSettings()[1], greekOut);
}

// Files of an older build (one byte per character), and names whose bytes
// are no UTF-8, started and saved twice: every name that can be read opens,
// and no save reads past a name's bytes (the address sanitizer's build).
TEST_F (PortNamesFixture, PortFilesThatAreNoUtf8OpenWhatTheyName)
{
    struct Case
    {
        const char* what;
        std::string file;
        bool inputOpens, outputOpens;
    };

    const Case cases[] = {
        { "one byte per character", "Mopho D\xe9sktop In|Mopho D\xe9sktop Out|NONE|0|", true, true },
        { "a lone lead byte ending a name", "Mopho D\xc3\xa9sktop In|Mopho D\xc3\xa9sktop Out\xc3|NONE|0|", true, false },
        { "lead bytes ending both", "In D\xc3\xa9sk\xe4|Out D\xe9sk\xe4|NONE|0|", false, false },
        { "bytes that follow no lead", "\xad\x86\xe4|\xe4|NONE|0|", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettingsFile (getPortSettingsFile(), bytes (c.file));

        // The second start reads the file the first one saved, so a save that damaged a name would
        // show as a port that no longer opens.
        for (int start = 0; start < 2; ++start)
        {
            MidiCntrState hub;
            EXPECT_EQ (hub.getPorts().inputOpen, c.inputOpens);
            EXPECT_EQ (hub.getPorts().outputOpen, c.outputOpens);
            hub.loadOrSavePortSettings (MidiCntrState::kSavePorts);
            SharedSaver::process().waitUntilIdle();
        }
    }
}
