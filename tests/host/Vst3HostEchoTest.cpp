#include "host/LoadedModule.h"
#include "support/MessageLoop.h"

#include "core/VellixAudioProcessor.h"

// A VST3 host hands every value the plug-in announced to the processor with
// its next block. These tests hold the plug-in's own messages back, with its
// editor open, so that a block comes exactly where the race would put it:
// after a sound was told to the host and another replaced it, before the
// plug-in told the host of the new one.

using namespace LoadedModule;

namespace
{
struct EchoRig
{
    EchoRig()
    {
        if (plugin == nullptr || open.editor == nullptr)
            return;

        plugin->prepareToPlay (48000.0, 256);
        // The editor's opening asks for the globals; the answer is in and
        // everything told to the host has come back before a test acts.
        rig.synth.waitForDumpsSent (1);
        rig.fromSynth.waitUntilDelivered();
        ready = waitUntil ([&] {
            deliverPendingMessages();
            block();
            return hostReads (editBuffer());
        });
        block();
        rig.synth.clearReceived();
    }

    ~EchoRig()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    void block()
    {
        juce::MidiBuffer midi;
        plugin->processBlock (audio, midi);
    }

    // The plug-in tells the host, and the host passes it back, as in a DAW.
    bool runUntil (const std::function<bool()>& condition)
    {
        return waitUntil ([&] {
            deliverPendingMessages();
            block();
            return condition();
        });
    }

    // Returns once the plug-in has taken the sound in, with none of the
    // plug-in's messages delivered.
    bool dumpFromSynthesizer (const ProgramImage::Block& image) { return panelSendsSound (rig.synth, rig.fromSynth, image); }

    ProgramImage::Block editBuffer()
    {
        const auto chunk = chunkInside (hostStateOf (*plugin));
        ProgramImage::Block image {};
        if (chunk.getSize() >= (size_t) HostChunk::kBankChunkSize)
            memcpy (image.data(), static_cast<const char*> (chunk.getData()) + HostChunk::kBankCurrentOffset, image.size());
        return image;
    }

    bool hostReads (const ProgramImage::Block& image)
    {
        expected.getHostBank().setEditBufferBlock (image);
        return hostReadsTheProgramOf (*plugin, expected);
    }

    // Channel messages only: the editor's requests may come and go.
    std::vector<juce::MidiMessage> channelMessagesToSynth() const
    {
        std::vector<juce::MidiMessage> sent;
        for (const auto& m : rig.synth.getReceived())
            if (! m.isSysEx() && m.getRawData()[0] < 0xF0)
                sent.push_back (m);
        return sent;
    }

    ModuleWiredToSynth rig;
    std::unique_ptr<juce::AudioPluginInstance> plugin = instantiate (48000.0, 256);
    OpenEditor open { *plugin };
    juce::AudioBuffer<float> audio { 1, 256 };
    VellixAudioProcessor expected; // gives the host values of a sound
    bool ready = false;
};

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

constexpr int kFilterFrequency = 20; // NRPN 15, maximum 164
} // namespace

TEST (Vst3HostEchoes, ASoundReplacedBeforeTheHostsBlockKeepsItsValues)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    struct Case
    {
        const char* firstChange;
        bool knob; // a knob on the synthesizer's panel, else a whole sound
    };

    for (const auto& c : { Case { "a dump", false }, Case { "a knob", true } })
    {
        EchoRig r;
        ASSERT_TRUE (r.ready) << c.firstChange;

        auto second = r.rig.synth.getProgram (1, 20);
        second[(size_t) kFilterFrequency] = 40;

        if (c.knob)
        {
            r.rig.synth.panelSendsNrpn (15, 77);
            ASSERT_TRUE (waitUntil ([&] {
                deliverPendingMessages();
                return std::abs (r.plugin->getParameters()[kFilterFrequency]->getValue() - 77.0f / 164.0f) < 1e-6f;
            })) << c.firstChange;
        }
        else
        {
            const auto first = r.rig.synth.getProgram (0, 10);
            ASSERT_TRUE (r.dumpFromSynthesizer (first)) << c.firstChange;
            ASSERT_TRUE (waitUntil ([&] {
                deliverPendingMessages();
                return r.hostReads (first);
            })) << c.firstChange;
        }

        // Told to the host, no block since; then another sound arrives.
        ASSERT_TRUE (r.dumpFromSynthesizer (second)) << c.firstChange;
        ASSERT_EQ (r.editBuffer(), second) << c.firstChange;

        r.block(); // the host passes back what it was told of the first
        EXPECT_EQ (r.editBuffer(), second) << c.firstChange;

        EXPECT_TRUE (r.runUntil ([&] { return r.hostReads (second); })) << c.firstChange;
        for (int i = 0; i < 3; ++i)
            r.block();

        EXPECT_EQ (r.editBuffer(), second) << c.firstChange;
        EXPECT_TRUE (r.hostReads (second)) << c.firstChange;
        EXPECT_EQ (r.rig.synth.getEditBuffer(), second) << c.firstChange;
        EXPECT_TRUE (r.channelMessagesToSynth().empty())
            << c.firstChange << ": " << r.channelMessagesToSynth().size() << " messages sent while only receiving";
    }
}

TEST (Vst3HostEchoes, AHostChangeToAValueAnnouncedEarlierReachesTheSynthesizer)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    EchoRig r;
    ASSERT_TRUE (r.ready);
    auto* filter = r.plugin->getParameters()[kFilterFrequency];

    for (const int turnedTo : { 60, 70 })
    {
        r.rig.synth.panelSendsNrpn (15, turnedTo);
        ASSERT_TRUE (r.runUntil ([&] { return std::abs (filter->getValue() - (float) turnedTo / 164.0f) < 1e-6f; })) << turnedTo;
    }
    for (int i = 0; i < 3; ++i)
        r.block();

    // The host sets back the value the knob passed through, as automation or
    // an undo would.
    filter->setValue (60.0f / 164.0f);
    r.block();

    EXPECT_EQ (r.editBuffer()[(size_t) kFilterFrequency], 60);
    EXPECT_TRUE (waitUntil ([&] { return r.rig.synth.getEditBuffer()[(size_t) kFilterFrequency] == 60; }));
}
