#include "alsa/UsbMidiInterface.h"
#include "core/midi/AlsaMidiDeviceLayer.h"
#include "core/midi/MidiSendQueue.h"
#include "core/midi/MophoSysEx.h"
#include "support/HostPacing.h"
#include "support/ProcessThreads.h"
#include "support/SynthRig.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

namespace
{
using Bytes = std::vector<juce::uint8>;

Bytes bytesOf (const ByteArray& array)
{
    return { array.begin(), array.end() };
}

Bytes bytesOf (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}

// The device's bytes as messages: every status byte but a SysEx's end starts
// one, so a real-time byte inside a SysEx cuts it in two.
std::vector<Bytes> messagesIn (const Bytes& bytes)
{
    std::vector<Bytes> messages;
    for (const auto byte : bytes)
    {
        if (messages.empty() || (byte >= 0x80 && byte != 0xF7))
            messages.emplace_back();
        messages.back().push_back (byte);
    }
    return messages;
}

// A SysEx of this many bytes, F0 to F7, under the ID kept for
// non-commercial use.
Bytes hostSysEx (int size)
{
    Bytes sysex ((size_t) size);
    for (int i = 0; i < size; ++i)
        sysex[(size_t) i] = (juce::uint8) (i % 128);
    sysex.front() = 0xF0;
    sysex[1] = 0x7D;
    sysex.back() = 0xF7;
    return sysex;
}

const Bytes noteOn = bytesOf (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
const Bytes noteOff = bytesOf (juce::MidiMessage::noteOff (1, 60));

// The plug-in as a musician runs it, on the framework's own MIDI code and its
// real device layer, with the interface's port named in its port file for
// both directions.
struct AlsaRig
{
    AlsaRig()
    {
        writePortFile (getPortSettingsFile(), UsbMidiInterface::kPortName, UsbMidiInterface::kPortName);
        processor = std::make_unique<VellixAudioProcessor>();
    }

    ~AlsaRig()
    {
        processor->setPlayHead (nullptr);
        processor.reset();
    }

    MidiCntrState& hub() { return processor->getHub(); }
    SimulatedMopho& synth() { return device.synth(); }

    bool waitForEvent (int type, int timeoutMs)
    {
        return waitUntil ([&] {
            for (auto code : hub().takeEvents())
                if (UiEventCode::type (code) == type)
                    return true;
            return false;
        }, timeoutMs);
    }

    // Blocks of 256 samples from the start of the song, handed over as a host
    // playing in real time would; before each, whatever the block calls for.
    void play (int blocks, const std::function<void (int block, juce::MidiBuffer&)>& inBlock)
    {
        processor->setPlayHead (&head);
        processor->prepareToPlay (44100.0, 256);
        juce::AudioBuffer<float> audio (2, 256);
        const auto start = juce::Time::getMillisecondCounterHiRes();

        for (int block = 0; block < blocks; ++block)
        {
            juce::MidiBuffer midi;
            inBlock (block, midi);
            processor->processBlock (audio, midi);
            head.advance (256);
            waitForBlocksPlayed (start, block + 1, 256, 44100.0);
        }
    }

    // The host plays a note, these SysEx and the note's release, in one block.
    void playAround (const std::vector<Bytes>& sysex)
    {
        play (1, [&] (int, juce::MidiBuffer& midi) {
            midi.addEvent (noteOn.data(), (int) noteOn.size(), 0);
            for (size_t i = 0; i < sysex.size(); ++i)
                midi.addEvent (sysex[i].data(), (int) sysex[i].size(), 10 + (int) i);
            midi.addEvent (noteOff.data(), (int) noteOff.size(), 20);
        });
    }

    UsbMidiInterface device; // outlives the plug-in's ports
    std::unique_ptr<VellixAudioProcessor> processor;
    TestPlayHead head;
};

// What the device must get, clock ticks aside, in order; how many ticks
// between; and what must hold once it has.
struct Expected
{
    std::vector<Bytes> messages;
    int ticks = 0;
    std::function<void()> andThen = [] {};
};

struct Case
{
    const char* name;
    std::function<Expected (AlsaRig&)> send;
};

const Case sends[] = {
    { "Send",
      [] (AlsaRig& rig) {
          rig.hub().sendEditBuffer();
          const auto sound = rig.hub().getEditBufferImage();
          return Expected { { bytesOf (ProgramImage::buildEditBufferDump (sound)) }, 0,
                            [&rig, sound] { EXPECT_TRUE (rig.synth().getEditBuffer() == sound) << "the synthesizer's edit buffer"; } };
      } },
    { "Write",
      [] (AlsaRig& rig) {
          const auto sound = rig.synth().getProgram (2, 9);
          EXPECT_TRUE (rig.hub().sendProgramDump (1, 5, sound));
          return Expected { { bytesOf (ProgramImage::buildProgramDump (1, 5, sound)) }, 0,
                            [&rig, sound] { EXPECT_TRUE (rig.synth().getProgram (1, 5) == sound) << "the synthesizer's slot"; } };
      } },
    { "BankTransmit",
      [] (AlsaRig& rig) {
          rig.hub().startTransfer (MidiCntrState::kTransmitOneBank, 0);
          EXPECT_TRUE (rig.waitForEvent (kUiBankTransferFinished, 60000));
          rig.hub().endTransfer();

          Expected expected;
          for (int program = 0; program < 128; ++program)
              expected.messages.push_back (bytesOf (ProgramImage::buildProgramDump (0, program, *rig.hub().getProgramImage (0, program))));
          expected.andThen = [&rig] {
              int stored = 0;
              for (int program = 0; program < 128; ++program)
                  stored += rig.synth().getProgram (0, program) == *rig.hub().getProgramImage (0, program) ? 1 : 0;
              EXPECT_EQ (stored, 128) << "programs the synthesizer stored";
          };
          return expected;
      } },
    { "HostSysExOf1KB",
      [] (AlsaRig& rig) {
          const auto sysex = hostSysEx (1024);
          rig.playAround ({ sysex });
          return Expected { { noteOn, sysex, noteOff } };
      } },
    { "HostSysExFloodOfTheLongestPassedOn",
      [] (AlsaRig& rig) {
          // More at once than the device's buffer holds.
          const auto sysex = hostSysEx (MidiSendQueue::kLongestMessage);
          rig.playAround ({ sysex, sysex, sysex });
          return Expected { { noteOn, sysex, sysex, sysex, noteOff } };
      } },
    { "HostSysExOf32KBIsRefused",
      [] (AlsaRig& rig) {
          rig.playAround ({ hostSysEx (32 * 1024) });
          return Expected { { noteOn, noteOff }, 0,
                            [&rig] { EXPECT_EQ (rig.hub().takeRefusedHostSysEx(), 32 * 1024) << "refused, and said so"; } };
      } },
    { "ClockDuringADump",
      [] (AlsaRig& rig) {
          // A second of song at 120 bpm, the WRITE a quarter of the way in.
          const auto sound = rig.synth().getProgram (2, 9);
          rig.hub().setClockOn (true);
          rig.play (172, [&] (int block, juce::MidiBuffer&) {
              if (block == 43)
                  rig.hub().sendProgramDump (1, 5, sound);
          });
          // Ticks every 918.75 samples, from 0 to 43181.25.
          return Expected { { { 0xF2, 0, 0 }, { 0xFB }, bytesOf (ProgramImage::buildProgramDump (1, 5, sound)) }, 48 };
      } },
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

struct AlsaOutput : testing::TestWithParam<Case>
{
};
} // namespace

TEST (AlsaPorts, TheInterfaceIsListedAndOpenedByItsNameAndAnswers)
{
    AlsaRig rig;
    auto& ports = rig.hub().getPorts();

    EXPECT_NE (dynamic_cast<AlsaMidiDeviceLayer*> (&ports.getLayer()), nullptr);
    EXPECT_EQ (ports.getInputNames(), juce::StringArray ({ "Midi Through Port-0", UsbMidiInterface::kPortName }));
    EXPECT_EQ (ports.getOutputNames(), juce::StringArray ({ "Midi Through Port-0", UsbMidiInterface::kPortName }));
    EXPECT_TRUE (ports.inputOpen);
    EXPECT_TRUE (ports.outputOpen);

    // One subscription each way, both the plug-in's.
    const auto connections = AlsaSequencerStandIn::connectionsOf (UsbMidiInterface::kClient, UsbMidiInterface::kPort);
    ASSERT_EQ (connections.size(), 2u);
    for (const auto& c : connections)
        EXPECT_EQ (c.sender.client == UsbMidiInterface::kClient ? c.destClientName : c.senderClientName, AlsaMidiDeviceLayer::kClientName);

    rig.hub().sendDumpRequest (MophoSysEx::kRequestEditBuffer, 0, 0);
    ASSERT_TRUE (rig.waitForEvent (kUiEditBufferReplaced, 5000));
    EXPECT_EQ (rig.hub().getEditBufferImage(), rig.synth().getEditBuffer());
    EXPECT_EQ (rig.device.bytesReceived(), (Bytes { 0xF0, 0x01, 0x25, 0x06, 0xF7 }));
}

// The kernel keeps a port's name as the device's descriptor gives it,
// UTF-8 as a rule: listed as written, and opened by it from the port file.
TEST (AlsaPorts, AnInterfaceNamedBeyondAsciiIsListedAsWrittenAndOpenedByItsName)
{
    UsbMidiInterface::Identity identity;
    identity.portName = "Mopho D\xc3\xa9sktop \xe3\x83\xa2\xe3\x83\x95\xe3\x82\xa9 MIDI 1";
    UsbMidiInterface device (identity);
    const juce::String name = juce::CharPointer_UTF8 (identity.portName.c_str());
    writePortFile (getPortSettingsFile(), name, name);

    VellixAudioProcessor processor;
    auto& ports = processor.getHub().getPorts();

    EXPECT_TRUE (ports.getInputNames().contains (name)) << ports.getInputNames().joinIntoString (", ");
    EXPECT_TRUE (ports.getOutputNames().contains (name));
    EXPECT_TRUE (ports.inputOpen);
    EXPECT_TRUE (ports.outputOpen);
}

// In a host's thread list and a profiler the layer's threads show as the
// plug-in's, and while nothing comes or goes they sleep.
TEST (AlsaPorts, TheLayersThreadsShowNamesOfTheirOwnAndSleepAtRest)
{
    AlsaRig rig;
    const auto named = [] (const char* name) {
        std::vector<int> ids;
        for (const auto id : processThreadIds())
            if (threadName (id) == name)
                ids.push_back (id);
        return ids;
    };

    std::map<int, long> wakeUps;
    for (const auto* name : { AlsaMidiDeviceLayer::kInputThreadName, AlsaMidiDeviceLayer::kPortsThreadName })
    {
        // A thread names itself once it runs.
        EXPECT_TRUE (waitUntil ([&] { return named (name).size() == 1; })) << "one thread named " << name;
        for (const auto id : named (name))
            wakeUps[id] = 0;
    }
    ASSERT_EQ (wakeUps.size(), 2u);

    ASSERT_TRUE (AlsaSequencerStandIn::waitUntilClientsRead (5000)) << "the announcements of the ports opened";
    for (auto& [id, count] : wakeUps)
        count = threadWakeUps (id);
    juce::Thread::sleep (500);
    for (const auto& [id, count] : wakeUps)
        EXPECT_EQ (threadWakeUps (id) - count, 0) << threadName (id) << " woke at rest";
}

TEST_P (AlsaOutput, ArrivesWholeAndInOrderAtTheDevice)
{
    AlsaRig rig;
    const auto expected = GetParam().send (rig);

    const auto total = std::accumulate (expected.messages.begin(), expected.messages.end(), (size_t) expected.ticks,
                                        [] (size_t sum, const Bytes& m) { return sum + m.size(); });
    rig.device.waitForBytes (total, 10000);

    const auto bytes = rig.device.bytesReceived();
    auto messages = messagesIn (bytes);
    const auto ticks = std::count (messages.begin(), messages.end(), Bytes { 0xF8 });
    messages.erase (std::remove (messages.begin(), messages.end(), Bytes { 0xF8 }), messages.end());

    EXPECT_EQ (rig.device.overruns(), 0) << "events dropped at the device's full buffer";
    EXPECT_EQ (bytes.size(), total) << "bytes at the device";
    EXPECT_EQ (ticks, expected.ticks);
    EXPECT_TRUE (messages == expected.messages) << messages.size() << " messages at the device, " << expected.messages.size() << " sent";
    EXPECT_TRUE (rig.device.waitUntilCarried (10000));
    expected.andThen();
}

INSTANTIATE_TEST_SUITE_P (Sends, AlsaOutput, testing::ValuesIn (sends), [] (const auto& param) { return std::string (param.param.name); });

TEST (AlsaInput, ABankArrivesInTheDriversEventsOf256Bytes)
{
    AlsaRig rig;

    rig.hub().startTransfer (MidiCntrState::kReceiveOneBank, 1);
    ASSERT_TRUE (rig.waitForEvent (kUiBankTransferFinished, 30000));
    rig.hub().endTransfer();

    EXPECT_EQ (rig.device.longestEventSent(), UsbMidiInterface::kEncoderBytes);
    for (int program = 0; program < 128; ++program)
        EXPECT_EQ (*rig.hub().getProgramImage (1, program), rig.synth().getProgram (1, program)) << program;
}
