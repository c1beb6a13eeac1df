#include "host/LoadedModule.h"

#include "core/HostParameters.h"

#include <array>
#include <atomic>
#include <set>
#include <thread>

// The host's threads and the plug-in's at work on one instance at once, as
// in a DAW: what the host reads on its own thread while the synthesizer
// sends is whole.

using namespace LoadedModule;

namespace
{
ProgramImage::Block withName (ProgramImage::Block image, const juce::String& name)
{
    const auto codes = ProgramImage::encodeName (name);
    std::copy (codes.begin(), codes.end(), image.begin() + ProgramImage::kNameOffset);
    return image;
}
} // namespace

TEST (Vst3HostThreads, TheProgramsTextShowsOneWholeNameWhileTheSynthesizerSendsIt)
{
    ModuleWiredToSynth rig;
    auto plugin = instantiate (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    auto* program = plugin->getParameters()[HostParameter::kProgram];

    // The host shows bank A's first program while the synthesizer sends that
    // slot again and again, under one name and then another.
    const std::array<juce::String, 2> names { "AAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBB" };
    const std::set<juce::String> wholeTexts { program->getCurrentValueAsText(), "A:001 " + names[0], "A:001 " + names[1] };
    const auto sound = rig.synth.getProgram (0, 0);
    constexpr int kDumps = 300;

    std::atomic<bool> sent { false };
    std::thread synthesizer ([&] {
        const int dumpsBefore = rig.synth.getDumpsSent();
        for (int dump = 0; dump < kDumps; ++dump)
        {
            rig.synth.setProgram (0, 0, withName (sound, names[(size_t) dump % 2]));
            rig.synth.panelSendsProgramDump (0, 0);
            rig.synth.waitForDumpsSent (dumpsBefore + dump + 1);
            rig.fromSynth.waitUntilDelivered();
        }
        sent = true;
    });

    std::set<juce::String> shown;
    while (! sent)
        shown.insert (program->getCurrentValueAsText());
    synthesizer.join();

    for (const auto& text : shown)
        EXPECT_EQ (wholeTexts.count (text), 1u) << text;
    EXPECT_EQ (program->getCurrentValueAsText(), "A:001 " + names[(kDumps - 1) % 2]) << "every program arrived";
}
