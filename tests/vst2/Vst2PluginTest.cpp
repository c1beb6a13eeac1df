/*
 * These tests load the plug-in through its VST2 entry point inside a minimal host that lives in
 * the same process. TestHost's static callback records every call the plug-in makes to the host.
 * It answers queries for the version, the process level, the time record and can-do, and it
 * collects the MIDI the plug-in hands back. The Vst2Plugin fixture points TestHost::current at its
 * own host before creating an instance and closes the instance afterwards. Vst2WithSynth first
 * writes port and settings files so the hub can reach a simulated synthesizer over virtual MIDI,
 * then resumes the instance. Its tests poll with waitUntil because MIDI reaches the synthesizer
 * and the host asynchronously.
 */
#include "core/storage/SettingsFile.h"
#include "support/MessageLoop.h"
#include "support/SettingsFiles.h"
#include "support/SimulatedMopho.h"
#include "support/SynthRig.h"
#include "support/VirtualMidi.h"
#include "vst2/JuceVSTWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

extern "C" AEffect* VSTPluginMain (audioMasterCallback audioMaster);

namespace
{
// A VST2 host as small as it gets: it answers the version, hands out a time
// record when asked and keeps what the plug-in sends it.
struct TestHost
{
    // A VST2 callback is a plain function pointer, so the host object is found through current,
    // which must be set before VSTPluginMain or any dispatch. Each call is recorded before it is
    // answered, so count also sees opcodes that fall to the default case.
    static intptr_t callback (AEffect*, std::int32_t opcode, std::int32_t index, intptr_t value, void* ptr, float opt)
    {
        auto& host = *current;
        host.calls.push_back ({ opcode, index, value, opt });

        switch (opcode)
        {
            case audioMasterVersion: return host.version;
            case audioMasterGetCurrentProcessLevel: return host.processLevel;
            // The host hands out the address of its own record, and only while timeInfoValid is
            // set. Returning 0 tells the plug-in that no time information is available.
            case audioMasterGetTime: return host.timeInfoValid ? (intptr_t) &host.timeInfo : 0;
            case audioMasterCanDo:
                // Only the exact text "sendVstTimeInfo" gets 1, and only while sendsTimeInfo is
                // set. Every other query, including a null pointer, gets 0.
                return host.sendsTimeInfo && ptr != nullptr && std::strcmp (static_cast<const char*> (ptr), "sendVstTimeInfo") == 0;
            case audioMasterProcessEvents:
            {
                auto* events = static_cast<VstEvents*> (ptr);
                // longestList keeps the largest numEvents seen in a single call, so a test can
                // check that one block's output arrived as one list rather than several.
                host.longestList = std::max (host.longestList, (int) events->numEvents);
                for (int i = 0; i < events->numEvents; ++i)
                {
                    const auto* e = reinterpret_cast<const VstMidiEvent*> (events->event (i));
                    // Only MIDI-type events are kept, as their three bytes. Other event types
                    // still count towards longestList.
                    if (e->type == kVstMidiType)
                        host.received.push_back ({ (juce::uint8) e->midiData[0], (juce::uint8) e->midiData[1], (juce::uint8) e->midiData[2] });
                }
                return 1;
            }
            default: return 0;
        }
    }

    // Only opcode, index, value and opt are stored; the pointer argument is not kept.
    struct Call
    {
        std::int32_t opcode, index;
        intptr_t value;
        float opt;
    };

    // Counts the recorded calls with the given opcode, across the fixture's whole lifetime.
    int count (std::int32_t opcode) const
    {
        return (int) std::count_if (calls.begin(), calls.end(), [opcode] (const Call& c) { return c.opcode == opcode; });
    }

    // The one host the static callback talks to. Tests set it before creating an instance and
    // reset it to null after closing it.
    static TestHost* current;
    // Answered to audioMasterVersion. A value of 0 makes VSTPluginMain refuse to create an
    // instance, as the Vst2Entry test shows.
    intptr_t version = 2400;
    intptr_t processLevel = 2; // real time; 4 is offline
    // sendsTimeInfo changes only the can-do answer, while timeInfoValid decides whether
    // audioMasterGetTime returns a record, so the two can be set independently.
    bool sendsTimeInfo = false;
    bool timeInfoValid = false;
    VstTimeInfo timeInfo {};
    std::vector<Call> calls;
    // MIDI received from the plug-in, in order of arrival, each message kept as its status and
    // data bytes.
    std::vector<std::vector<juce::uint8>> received;
    int longestList = 0;
};

TestHost* TestHost::current = nullptr;

struct Vst2Plugin : testing::Test
{
    Vst2Plugin()
    {
        // This must come first because the entry point already calls back into the host, for the
        // version, while it builds the instance.
        TestHost::current = &host;
        effect = VSTPluginMain (&TestHost::callback);
    }

    ~Vst2Plugin() override
    {
        // If creation failed, effect is null and there is nothing to close.
        if (effect != nullptr)
            dispatch (effClose);
        TestHost::current = nullptr;
    }

    intptr_t dispatch (std::int32_t opcode, std::int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    // The record's object field carries the JuceVSTWrapper, which gives access to the processor
    // behind it.
    VellixAudioProcessor& processor() { return static_cast<JuceVSTWrapper*> (effect->object)->getProcessor(); }

    // The same arrays are passed as both inputs and outputs, so processing happens in place. Only
    // left's size is passed, so right must be at least as long.
    void process (std::vector<float>& left, std::vector<float>& right)
    {
        float* outs[] = { left.data(), right.data() };
        effect->processReplacing (effect, outs, outs, (std::int32_t) left.size());
    }

    TestHost host;
    AEffect* effect = nullptr;
};
} // namespace

// Checks every field of the record the entry point returns, and that the host was asked for its
// version exactly once during creation.
TEST_F (Vst2Plugin, TheRecordIdentifiesAnInstrumentWith184Parameters)
{
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->magic, kEffectMagic);
    EXPECT_EQ (effect->numPrograms, 128);
    EXPECT_EQ (effect->numParams, 184);
    EXPECT_EQ (effect->numInputs, 2);
    EXPECT_EQ (effect->numOutputs, 2);
    EXPECT_EQ (effect->flags, 0x331);
    EXPECT_EQ (effect->uniqueID, vstFourCC ('J', 'x', 'm', 'b'));
    EXPECT_EQ (effect->version, 300);
    EXPECT_EQ (effect->initialDelay, 0);
    EXPECT_FLOAT_EQ (effect->ioRatio, 1.0f);
    EXPECT_NE (effect->object, nullptr);
    EXPECT_NE (effect->processReplacing, nullptr);
    EXPECT_EQ (host.count (audioMasterVersion), 1);
    EXPECT_TRUE (processor().isVst2());
}

// Both a host that answers version 0 and a null callback get no instance. current is still set
// because the first call reaches the callback.
TEST (Vst2Entry, AHostThatAnswersNoVersionGetsNothing)
{
    TestHost host;
    host.version = 0;
    TestHost::current = &host;
    EXPECT_EQ (VSTPluginMain (&TestHost::callback), nullptr);
    EXPECT_EQ (VSTPluginMain (nullptr), nullptr);
    TestHost::current = nullptr;
}

TEST_F (Vst2Plugin, OpcodesAnswerAsAnInstrumentShould)
{
    struct Case
    {
        std::int32_t opcode;
        intptr_t expected;
    };
    // Each opcode is sent with all arguments at zero. The last two are raw opcode numbers and are
    // expected to answer 0.
    const Case cases[] = {
        { effIdentify, kEffectIdentity }, { effGetVstVersion, 2400 }, { effGetPlugCategory, 2 }, { effGetVendorVersion, 300 },
        { effGetTailSize, 0 }, { effCanBeAutomated, 1 }, { effString2Parameter, 0 }, { effGetCurrentMidiProgram, -1 },
        { effGetNumMidiInputChannels, 0 }, { 200, 0 }, { 9, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dispatch (c.opcode), c.expected) << c.opcode;

    // Can-do matching is exact and case-sensitive, so "ReceiveVstEvents" gets 0 just as the empty
    // text does. "openCloseAnyThread" gets -1, a definite no, rather than 0.
    const std::pair<const char*, intptr_t> canDo[] = { { "receiveVstEvents", 1 }, { "sendVstMidiEvent", 1 }, { "bypass", 1 },
                                                       { "openCloseAnyThread", -1 }, { "", 0 }, { "ReceiveVstEvents", 0 } };
    for (auto [text, expected] : canDo)
        EXPECT_EQ (dispatch (effCanDo, 0, 0, const_cast<char*> (text)), expected) << text;

    char name[64] = {};
    EXPECT_EQ (dispatch (effGetEffectName, 0, 0, name), 1);
    EXPECT_STREQ (name, "Brindlemark");
    EXPECT_EQ (dispatch (effGetVendorString, 0, 0, name), 1);
    EXPECT_STREQ (name, "Kestrow");

    // Both pointers start non-null, so the test can see the plug-in write null into each of them
    // while answering 0.
    void* in = (void*) 1;
    void* out = (void*) 1;
    EXPECT_EQ (dispatch (effGetSpeakerArrangement, 0, (intptr_t) &in, &out), 0);
    EXPECT_EQ (in, nullptr);
    EXPECT_EQ (out, nullptr);

    VstPinProperties pin;
    // The 0x5A fill marks the struct as untouched. Input index 2 lies past the two inputs, so the
    // call answers 0 and leaves the struct alone.
    std::memset (&pin, 0x5A, sizeof (pin));
    EXPECT_EQ (dispatch (effGetInputProperties, 2, 0, &pin), 0);
    EXPECT_EQ (pin.flags, 0x5A5A5A5A) << "untouched";
    // Output index 1 is the second output, and its label is one-based, which makes it "2".
    EXPECT_EQ (dispatch (effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ (pin.label, "2");
    EXPECT_EQ (pin.flags, kVstPinIsActive | kVstPinIsStereo);
}

TEST_F (Vst2Plugin, ProgramsAndTheirNames)
{
    // The program number travels in value. 128 lies outside the 128 programs, so program 9 stays
    // selected. A negative number, by contrast, leaves program 0 selected.
    dispatch (effSetProgram, 0, 9);
    EXPECT_EQ (dispatch (effGetProgram), 9);
    dispatch (effSetProgram, 0, 128);
    EXPECT_EQ (dispatch (effGetProgram), 9) << "128 is no program";
    dispatch (effSetProgram, 0, -4);
    EXPECT_EQ (dispatch (effGetProgram), 0);

    // Names are cut to 16 characters, so this 19-character text is stored as "A new name for t".
    char name[] = "A new name for this";
    dispatch (effSetProgramName, 0, 0, name);
    char read[24] = {};
    dispatch (effGetProgramName, 0, 0, read);
    EXPECT_STREQ (read, "A new name for t");

    // Indexed reads take the program from index and pad its name with spaces to 16 characters.
    // Index 128 and index -1 answer 0.
    EXPECT_EQ (dispatch (effGetProgramNameIndexed, 5, 0, read), 1);
    EXPECT_STREQ (read, "Untitled        ");
    EXPECT_EQ (dispatch (effGetProgramNameIndexed, 128, 0, read), 0);
    EXPECT_EQ (dispatch (effGetProgramNameIndexed, -1, 0, read), 0);
}

TEST_F (Vst2Plugin, AProgramNameIsReadAsUtf8OrElseAsLatin1AndCutTo16Characters)
{
    // Older hosts pass names in their code page. Characters a program name
    // cannot hold show as spaces.
    struct Case
    {
        const char* what;
        const char* given;
        const char* shown;
    };
    // é comes out as one space whether it arrives as the single byte 0xE9 or as UTF-8 C3 A9. In
    // the third case À and à each count as one character, so the cut still falls after 16
    // characters, at "la".
    const Case cases[] = {
        { "code page", "Caf\xE9 Noir", "Caf  Noir       " },
        { "UTF-8", "Caf\xC3\xA9 Noir", "Caf  Noir       " },
        { "code page, cut by characters", "\xC0 la carte, \xE0 la mode", "  la carte,   la" },
        { "a sequence cut short at the end", "Bass\xC3", "Bass            " },
        { "plain", "Glass Choir", "Glass Choir     " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The buffer is exactly as long as the text plus its terminator, so reading past the end
        // of the name would leave the buffer.
        std::string given = c.given; // a host's buffer, no longer than the text
        dispatch (effSetProgramName, 0, 0, given.data());
        char read[24] = {};
        dispatch (effGetProgramName, 0, 0, read);
        EXPECT_STREQ (read, c.shown);
    }
}

TEST_F (Vst2Plugin, ParametersAreTheProgramsBytesOnly)
{
    // The normalized value is scaled by the parameter's top byte value. Here 100/164 gives byte
    // 100 for parameter 20, and reading it back returns the same fraction.
    effect->setParameter (effect, 20, 100.0f / 164.0f);
    EXPECT_EQ (processor().getHub().getEditBufferByte (20), 100);
    EXPECT_FLOAT_EQ (effect->getParameter (effect, 20), 100.0f / 164.0f);

    // 1.0 on the last parameter, index 183, gives 126, its top value.
    effect->setParameter (effect, 183, 1.0f);
    EXPECT_EQ (processor().getHub().getEditBufferByte (183), 126);

    // Indices 184 and -1 lie outside the 184 parameters. Setting them leaves the edit buffer
    // unchanged, and reading them gives 0.
    const auto before = processor().getHub().getEditBufferImage();
    effect->setParameter (effect, 184, 1.0f);
    effect->setParameter (effect, -1, 1.0f);
    EXPECT_EQ (processor().getHub().getEditBufferImage(), before);
    EXPECT_EQ (effect->getParameter (effect, 184), 0.0f);
    EXPECT_EQ (effect->getParameter (effect, -5), 0.0f);

    effect->setParameter (effect, 24, 7.0f); // values beyond 1 are taken as 1
    EXPECT_EQ (processor().getHub().getEditBufferByte (24), 1);
    effect->setParameter (effect, 4, 0.5f); // a maximum of 1: a half rounds to even
    // 0.5 times a maximum of 1 is exactly half, which rounds to the even 0 rather than to 1.
    EXPECT_EQ (processor().getHub().getEditBufferByte (4), 0);

    char text[24] = {};
    dispatch (effGetParamName, 0, 0, text);
    EXPECT_STREQ (text, "OSC1 Freq");
    // A negative index writes an empty name instead of leaving the buffer as it was.
    dispatch (effGetParamName, -3, 0, text);
    EXPECT_STREQ (text, "");
    dispatch (effGetParamDisplay, 95, 0, text);
    EXPECT_STREQ (text, processor().getParameterText (95).toRawUTF8());
    // Only changes made on the plug-in's side are announced to the host with an edit gesture, so
    // none appears here.
    EXPECT_EQ (host.count (audioMasterBeginEdit), 0) << "a host's own change opens no gesture";
}

TEST_F (Vst2Plugin, ChunksAreTheVst3BuildsFormats)
{
    // The bank chunk, index 0, is byte for byte what getStateInformation writes. It is copied
    // because the next effGetChunk replaces the buffer.
    processor().getHostBank().setProgramName (3, "Chunked");

    void* data = nullptr;
    const auto size = dispatch (effGetChunk, 0, 0, &data);
    ASSERT_EQ (size, HostChunk::kBankChunkSize);
    juce::MemoryBlock expected;
    processor().getStateInformation (expected);
    EXPECT_EQ (0, std::memcmp (data, expected.getData(), (size_t) size));
    juce::MemoryBlock copy (data, (size_t) size); // the next chunk handed out replaces this one

    void* program = nullptr;
    // A nonzero index asks for a single program's chunk, which has its own size.
    EXPECT_EQ (dispatch (effGetChunk, 1, 0, &program), HostChunk::kProgramChunkSize);

    processor().getHostBank().setProgramName (3, "Changed");
    // Restoring the copied bank undoes the later rename and answers 0. The name reads back padded
    // to 16 characters.
    EXPECT_EQ (dispatch (effSetChunk, 0, (intptr_t) copy.getSize(), copy.getData()), 0);
    EXPECT_EQ (processor().getProgramName (3), "Chunked         ");

    // A chunk of size 0, or a null pointer, is ignored and leaves the bank as it is.
    dispatch (effSetChunk, 0, 0, copy.getData());
    dispatch (effSetChunk, 0, 100, nullptr);
    EXPECT_EQ (processor().getProgramName (3), "Chunked         ");
}

TEST_F (Vst2Plugin, AudioPassesThroughUnchanged)
{
    // The rate and block size are set before resuming. At resume the plug-in tells the host that
    // it wants MIDI, at least once.
    dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (effSetBlockSize, 0, 256);
    dispatch (effMainsChanged, 0, 1);
    EXPECT_GE (host.count (audioMasterWantMidi), 1);

    // A fixed seed makes the noise the same on every run.
    juce::Random random (3);
    std::vector<float> left (256), right (256);
    for (auto* channel : { &left, &right })
        for (auto& sample : *channel)
            sample = random.nextFloat() * 2.0f - 1.0f;
    const auto originalLeft = left, originalRight = right;

    process (left, right);

    // In-place processing must leave every sample exactly as it was.
    EXPECT_EQ (left, originalLeft);
    EXPECT_EQ (right, originalRight);
    dispatch (effMainsChanged, 0, 0);
}

TEST_F (Vst2Plugin, TimeInfoIsReadOnlyFromAHostThatSaidAtResumeThatItSendsIt)
{
    host.timeInfoValid = true;
    host.timeInfo.sampleRate = 44100.0;
    host.timeInfo.tempo = 120.0;
    host.timeInfo.flags = kVstTransportPlaying | kVstTempoValid;
    std::vector<float> left (256), right (256);

    // The false, true, false order shows that the answer is asked again at each resume, not kept
    // from the first one.
    for (const bool sends : { false, true, false })
    {
        SCOPED_TRACE (sends ? "sends time info" : "sends none");
        host.sendsTimeInfo = sends;
        const int askedBefore = host.count (audioMasterCanDo);
        dispatch (effMainsChanged, 0, 1);
        EXPECT_EQ (host.count (audioMasterCanDo), askedBefore + 1) << "asked once, at resume";

        const int readsBefore = host.count (audioMasterGetTime);
        process (left, right);
        process (left, right);
        // The host's record is read during blocks only when the latest resume heard yes.
        EXPECT_EQ (host.count (audioMasterGetTime) > readsBefore, sends);
        EXPECT_EQ (host.count (audioMasterCanDo), askedBefore + 1) << "blocks never ask";
        dispatch (effMainsChanged, 0, 0);
    }
}

TEST_F (Vst2Plugin, EveryBlockTakesTheHostsProcessLevel)
{
    // The host exports and comes back to real time without a suspend or a
    // resume.
    dispatch (effMainsChanged, 0, 1);
    std::vector<float> left (256), right (256);

    // Levels change between blocks with no suspend, so each block must ask for the level again. 2
    // must give real time and 4 offline.
    for (const intptr_t level : { 2, 4, 4, 2 })
    {
        host.processLevel = level;
        process (left, right);
        EXPECT_EQ (processor().isNonRealtime(), level == kVstProcessLevelOffline) << "level " << level;
    }
    dispatch (effMainsChanged, 0, 0);
}

TEST_F (Vst2Plugin, NumbersNoHostCanMeanCountAsAbsent)
{
    std::vector<float> left (256), right (256);
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();

    // Infinite, NaN, huge and negative rates are each refused. The processor and the hub keep
    // 44100, and the tail stays 0.
    for (const float rate : { (float) inf, (float) nan, 3e38f, -48000.0f })
    {
        SCOPED_TRACE (rate);
        dispatch (effSetSampleRate, 0, 0, nullptr, rate);
        dispatch (effMainsChanged, 0, 1);
        process (left, right);
        EXPECT_EQ (processor().getSampleRate(), 44100.0);
        EXPECT_EQ (processor().getHub().getSampleRate(), 44100.0);
        EXPECT_EQ (dispatch (effGetTailSize), 0);
        dispatch (effMainsChanged, 0, 0);
    }

    host.sendsTimeInfo = true;
    host.timeInfoValid = true;
    dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (effMainsChanged, 0, 1);
    // The wrapper's getPosition builds a JUCE position from the record that audioMasterGetTime
    // returns.
    auto& wrapper = *static_cast<JuceVSTWrapper*> (effect->object);
    using Position = juce::AudioPlayHead::PositionInfo;

    struct Case
    {
        const char* what;
        // A pointer to a member lets one table spoil a different field of the record in each case.
        double VstTimeInfo::*field;
        double value;
        std::function<bool (const Position&)> absent;
    };
    const auto noTime = [] (const Position& p) { return ! p.getTimeInSamples() && ! p.getTimeInSeconds(); };
    const auto noPpq = [] (const Position& p) { return ! p.getPpqPosition(); };
    const Case cases[] = {
        { "sample position NaN", &VstTimeInfo::samplePos, nan, noTime },
        { "sample position infinite", &VstTimeInfo::samplePos, -inf, noTime },
        { "sample position 1e300", &VstTimeInfo::samplePos, 1e300, noTime },
        { "quarter notes NaN", &VstTimeInfo::ppqPos, nan, noPpq },
        { "quarter notes infinite", &VstTimeInfo::ppqPos, inf, noPpq },
        { "quarter notes 1e300", &VstTimeInfo::ppqPos, 1e300, noPpq },
        { "tempo NaN", &VstTimeInfo::tempo, nan, [] (const Position& p) { return ! p.getBpm(); } },
        { "bar start infinite", &VstTimeInfo::barStartPos, inf, [] (const Position& p) { return ! p.getPpqPositionOfLastBarStart(); } },
        { "loop end NaN", &VstTimeInfo::cycleEndPos, nan, [] (const Position& p) { return ! p.getLoopPoints(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from a complete, valid record: 96000 samples at 48000 Hz, quarter note
        // 4, 120 BPM and a loop ending at 8. Then exactly one field is spoiled.
        host.timeInfo = {};
        host.timeInfo.samplePos = 96000.0;
        host.timeInfo.sampleRate = 48000.0;
        host.timeInfo.ppqPos = 4.0;
        host.timeInfo.tempo = 120.0;
        host.timeInfo.cycleEndPos = 8.0;
        host.timeInfo.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid;
        host.timeInfo.*c.field = c.value;

        const auto position = wrapper.getPosition();
        ASSERT_TRUE (position.hasValue());
        EXPECT_TRUE (c.absent (*position));
        EXPECT_TRUE (position->getIsPlaying()) << "the rest of the record still counts";
        // A block runs between cases, with time info enabled at resume.
        process (left, right);
    }

    // A NaN sample rate spoils the whole record, so no position is given at all.
    host.timeInfo.sampleRate = nan;
    EXPECT_FALSE (wrapper.getPosition().hasValue()) << "a record without a usable rate gives no position";
    dispatch (effMainsChanged, 0, 0);
}

// Three instances are created and closed one after another. Each close answers 1, and each new
// instance is created with no state left over.
TEST (Vst2Close, CloseAnswersOneAndTheNextInstanceStartsClean)
{
    TestHost host;
    TestHost::current = &host;

    for (int i = 0; i < 3; ++i)
    {
        auto* effect = VSTPluginMain (&TestHost::callback);
        ASSERT_NE (effect, nullptr);
        EXPECT_EQ (effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f), 1);
    }

    TestHost::current = nullptr;
}

//==============================================================================
namespace
{
// The instance's hub finds the simulated synthesizer's ports at start-up.
struct Vst2WithSynth : testing::Test
{
    Vst2WithSynth()
    {
        // The port file must be in place before the instance starts, because the hub looks for the
        // synthesizer's ports only at start-up.
        writeSimulatorPortFile (getPortSettingsFile());
        juce::String settings;
        // Each of the 50 slots is written as ^|value|^. Only kSlotSynthToHostThru is 1, which lets
        // controllers from the synthesizer pass through to the host.
        for (int slot = 0; slot < 50; ++slot)
            settings << "^|" << (slot == kSlotSynthToHostThru ? "1" : "0") << "|^";
        writeSettingsFile (getGlobalSettingsFile(), settings);

        TestHost::current = &host;
        effect = VSTPluginMain (&TestHost::callback);
        // The fixture resumes at 44100 Hz with 256-frame blocks, so tests can call processBlock
        // right away.
        effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher (effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
        effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    }

    ~Vst2WithSynth() override
    {
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        TestHost::current = nullptr;
    }

    void processBlock()
    {
        std::vector<float> left (256), right (256);
        float* outs[] = { left.data(), right.data() };
        effect->processReplacing (effect, outs, outs, 256);
    }

    // Members are built in declaration order. The device layer comes before the ports, and both
    // ports come before the synth that uses them. The instance is created only in the constructor
    // body, after all of them.
    ScopedMidiDeviceLayer layer;
    VirtualMidiInput& fromSynth = layer->addInput ("Synth Out", freshIdentifier ("sim-out"));
    VirtualMidiOutput& toSynth = layer->addOutput ("Synth In", freshIdentifier ("sim-in"));
    // toSynth carries what the plug-in sends to the synthesizer; fromSynth carries what the
    // synthesizer's panel sends back.
    SimulatedMopho synth { toSynth, fromSynth };
    TestHost host;
    AEffect* effect = nullptr;
};
} // namespace

TEST_F (Vst2WithSynth, HostMidiGoesToTheSynthesizerAndItsNotesComeBack)
{
    VstMidiEvent note {};
    note.type = kVstMidiType;
    note.byteSize = sizeof (VstMidiEvent);
    note.deltaFrames = 12;
    note.midiData[0] = (char) 0x90;
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    // A local struct with the VstEvents layout and a fixed array holding one event.
    struct
    {
        std::int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[1];
    } list { 1, 0, { reinterpret_cast<VstEvent*> (&note) } };

    // The list is accepted with 1, but the note reaches the synthesizer only once a block has been
    // processed.
    EXPECT_EQ (effect->dispatcher (effect, effProcessEvents, 0, 0, &list, 0.0f), 1);
    processBlock();
    ASSERT_TRUE (toSynth.waitForReceived (1));
    EXPECT_TRUE (toSynth.getReceived().front().isNoteOn());

    // The panel sends a note and a volume controller. Blocks keep running until both reach the
    // host, because the host receives MIDI only during processing.
    synth.panelSends (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
    synth.panelSends (juce::MidiMessage::controllerEvent (1, 7, 100));
    EXPECT_TRUE (waitUntil ([&] {
        processBlock();
        return host.received.size() >= 2;
    }));
    EXPECT_EQ (host.received[0], (std::vector<juce::uint8> { 0x90, 64, 90 }));
    EXPECT_EQ (host.received[1], (std::vector<juce::uint8> { 0xB0, 7, 100 })) << "with the thru switch on, controllers reach the host";
}

TEST_F (Vst2WithSynth, EveryEventOfAListReachesTheSynthesizerInsideItsBlock)
{
    // Hosts stamp events at or past the end of a block, for instance events
    // meant for a longer block than the one they then process (256 frames).
    struct Event
    {
        std::int32_t deltaFrames;
        bool on;
        int note;
    };
    struct Case
    {
        const char* what;
        std::vector<Event> events;
    };
    // Delta frames of 256 and more, or below zero, fall outside a 256-frame block. All events must
    // still reach the synthesizer, in list order, within the one block.
    const Case cases[] = {
        { "inside the block", { { 0, true, 60 }, { 100, true, 64 }, { 255, false, 60 }, { 255, false, 64 } } },
        { "released at the block's end", { { 12, true, 62 }, { 256, false, 62 }, { 256, true, 67 } } },
        { "released past it", { { 0, true, 65 }, { 300, false, 65 }, { 700, true, 69 }, { 4096, false, 69 } } },
        { "before its start", { { -5, true, 70 }, { 3, false, 70 }, { 256, true, 72 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        synth.clearReceived();

        std::vector<VstMidiEvent> midi (c.events.size());
        struct
        {
            std::int32_t numEvents;
            intptr_t reserved;
            // Eight slots hold the largest case, which has four events.
            VstEvent* events[8];
        } list { (std::int32_t) midi.size(), 0, {} };

        for (size_t i = 0; i < midi.size(); ++i)
        {
            midi[i].type = kVstMidiType;
            midi[i].byteSize = sizeof (VstMidiEvent);
            midi[i].deltaFrames = c.events[i].deltaFrames;
            midi[i].midiData[0] = (char) (c.events[i].on ? 0x90 : 0x80);
            midi[i].midiData[1] = (char) c.events[i].note;
            midi[i].midiData[2] = (char) (c.events[i].on ? 100 : 0);
            list.events[i] = reinterpret_cast<VstEvent*> (&midi[i]);
        }

        EXPECT_EQ (effect->dispatcher (effect, effProcessEvents, 0, 0, &list, 0.0f), 1);
        processBlock();

        std::vector<juce::MidiMessage> notes;
        EXPECT_TRUE (waitUntil ([&] {
            notes.clear();
            for (const auto& m : synth.getReceived())
                if (m.isNoteOnOrOff())
                    notes.push_back (m);
            return notes.size() >= c.events.size();
        }));
        EXPECT_EQ (notes.size(), c.events.size());
        // Counts are compared first; the loop then checks only as many pairs as both sides have.
        for (size_t i = 0; i < std::min (notes.size(), c.events.size()); ++i)
        {
            EXPECT_EQ (notes[i].isNoteOn(), c.events[i].on) << i;
            EXPECT_EQ (notes[i].getNoteNumber(), c.events[i].note) << i;
        }
    }
}

TEST_F (Vst2WithSynth, EverythingForTheHostInOneBlockGoesInOneList)
{
    auto& hub = static_cast<JuceVSTWrapper*> (effect->object)->getProcessor().getHub();
    // Each selection sends a bank select, controller 32, followed by a program change. All four
    // messages must reach the host in one list during a single block.
    hub.selectProgram (1, 9, true, true);
    hub.selectProgram (2, 17, true, true);

    processBlock();

    EXPECT_EQ (host.longestList, 4);
    const std::vector<std::vector<juce::uint8>> expected { { 0xB0, 32, 1 }, { 0xC0, 9, 0 }, { 0xB0, 32, 2 }, { 0xC0, 17, 0 } };
    EXPECT_EQ (host.received, expected);
}

TEST_F (Vst2WithSynth, ProgramSelectionsReachTheHostAsMidi)
{
    // The selection reaches the host only as blocks run, so the test processes blocks until two
    // messages have arrived.
    static_cast<JuceVSTWrapper*> (effect->object)->getProcessor().getHub().selectProgram (1, 9, true, true);

    EXPECT_TRUE (waitUntil ([&] {
        processBlock();
        return host.received.size() >= 2;
    }));
    EXPECT_EQ (host.received[0], (std::vector<juce::uint8> { 0xB0, 32, 1 }));
    EXPECT_EQ (host.received[1], (std::vector<juce::uint8> { 0xC0, 9, 0 }));
}

TEST_F (Vst2WithSynth, AValueTheHostPassesBackLateNeverLandsOnTheNextSound)
{
    // A knob on the synthesizer: the host is told with audioMasterAutomate.
    constexpr int filterFrequency = 20; // NRPN 15
    // Moving the knob makes the plug-in tell the host through audioMasterAutomate, with the
    // parameter in index and the normalized value in opt.
    synth.panelSendsNrpn (15, 77);
    ASSERT_TRUE (waitUntil ([&] {
        deliverPendingMessages();
        return host.count (audioMasterAutomate) > 0;
    }));
    const auto told = *std::find_if (host.calls.begin(), host.calls.end(), [] (const auto& c) { return c.opcode == audioMasterAutomate; });
    ASSERT_EQ (told.index, filterFrequency);

    // A new sound with the filter byte set to 40 comes from the panel and replaces the edit
    // buffer.
    auto next = synth.getProgram (1, 20);
    next[(size_t) filterFrequency] = 40;
    ASSERT_TRUE (panelSendsSound (synth, fromSynth, next));
    synth.clearReceived();

    // A host that keeps the values it was told and hands them back later, as
    // a host replaying its own copy would.
    effect->setParameter (effect, told.index, told.opt);
    processBlock();

    auto& hub = static_cast<JuceVSTWrapper*> (effect->object)->getProcessor().getHub();
    EXPECT_EQ (hub.getEditBufferImage(), next);
    EXPECT_TRUE (synth.getReceived().empty());

    // A real change of the host's own still goes through.
    effect->setParameter (effect, filterFrequency, 50.0f / 164.0f);
    EXPECT_EQ (hub.getEditBufferByte (filterFrequency), 50);
    EXPECT_TRUE (waitUntil ([&] { return synth.getEditBuffer()[(size_t) filterFrequency] == 50; }));
}

TEST_F (Vst2Plugin, TheEditorOpensInsideTheHostsWindow)
{
    // Without a primary display, no window can be created, so the test is skipped.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X display";

    juce::Component hostWindow;
    hostWindow.setSize (1400, 900);
    hostWindow.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    hostWindow.setVisible (true);

    ERect* rect = nullptr;
    // effEditGetRect answers nonzero and points rect at a rectangle from the origin, sized to the
    // processor's editor.
    EXPECT_NE (dispatch (effEditGetRect, 0, 0, &rect), 0);
    ASSERT_NE (rect, nullptr);
    EXPECT_EQ (rect->top, 0);
    EXPECT_EQ (rect->left, 0);
    EXPECT_EQ (rect->right, processor().getEditorWidth());
    EXPECT_EQ (rect->bottom, processor().getEditorHeight());

    // The host window's native handle becomes the editor's parent, and opening answers 1.
    EXPECT_EQ (dispatch (effEditOpen, 0, 0, hostWindow.getWindowHandle()), 1);
    auto* editor = static_cast<JuceVSTWrapper*> (effect->object)->getEditorComponent();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isOnDesktop());
    EXPECT_EQ (editor->getWidth(), rect->right);

    // Idle answers 0. Closing the editor leaves the wrapper with no editor component.
    EXPECT_EQ (dispatch (effEditIdle), 0);
    dispatch (effEditClose);
    EXPECT_EQ (static_cast<JuceVSTWrapper*> (effect->object)->getEditorComponent(), nullptr);
}

TEST_F (Vst2WithSynth, NotesHeldWhenTheHostBypassesThePlugInAreReleasedOnTheSynthesizer)
{
    // Builds a list of up to four events, hands it over and runs one block so the messages leave
    // the plug-in.
    const auto send = [&] (std::initializer_list<std::pair<int, int>> notes) {
        std::vector<VstMidiEvent> midi (notes.size());
        struct
        {
            std::int32_t numEvents;
            intptr_t reserved;
            VstEvent* events[4];
        } list { (std::int32_t) midi.size(), 0, {} };
        size_t i = 0;
        for (const auto& [status, note] : notes)
        {
            midi[i].type = kVstMidiType;
            midi[i].byteSize = sizeof (VstMidiEvent);
            midi[i].midiData[0] = (char) status;
            midi[i].midiData[1] = (char) note;
            midi[i].midiData[2] = (char) (status == 0x90 ? 100 : 0);
            list.events[i] = reinterpret_cast<VstEvent*> (&midi[i]);
            ++i;
        }
        effect->dispatcher (effect, effProcessEvents, 0, 0, &list, 0.0f);
        processBlock();
    };

    // Two keys held, then bypass; the DAW's releases come while bypassed.
    send ({ { 0x90, 60 }, { 0x90, 67 } });
    // Bypass on and off each answer 1. The releases are sent while the plug-in is bypassed.
    EXPECT_EQ (effect->dispatcher (effect, effSetBypass, 0, 1, nullptr, 0.0f), 1);
    send ({ { 0x80, 60 }, { 0x80, 67 } });
    EXPECT_EQ (effect->dispatcher (effect, effSetBypass, 0, 0, nullptr, 0.0f), 1);
    // One more block after the bypass ends gives the plug-in a chance to send the releases it held
    // back.
    processBlock();

    std::vector<std::vector<int>> notes;
    EXPECT_TRUE (waitUntil ([&] {
        notes.clear();
        for (const auto& m : synth.getReceived())
            if (m.isNoteOnOrOff())
                notes.push_back ({ m.isNoteOn() ? 1 : 0, m.getNoteNumber() });
        return notes.size() >= 4;
    }));
    // After four notes are seen, the wait and recount let a release sent twice show up as an extra
    // entry, which makes the comparison fail.
    juce::Thread::sleep (20); // for any release twice
    notes.clear();
    for (const auto& m : synth.getReceived())
        if (m.isNoteOnOrOff())
            notes.push_back ({ m.isNoteOn() ? 1 : 0, m.getNoteNumber() });
    EXPECT_EQ (notes, (std::vector<std::vector<int>> { { 1, 60 }, { 1, 67 }, { 0, 60 }, { 0, 67 } }));
}
