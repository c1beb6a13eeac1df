#include "core/midi/MidiSendQueue.h"
#include "support/VirtualMidi.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

// What the audio thread pays to hand the send queue a block's worth: a note,
// a clock tick and an automated parameter, while the delivery thread drains
// to a port at the cable's pace and, with range(0) set, another thread sends
// a wheel movement every 100 us beside it, ten times what a hand on a wheel
// makes. The queue's locks are held for a copy; a push that finds the ring
// full costs no more.
static void SendQueue_AudioThreadPushes (benchmark::State& state)
{
    VirtualMidiDeviceLayer layer;
    auto& output = layer.addOutput ("Out", "out");
    output.setCableSpeed (true);
    auto port = layer.openOutput ("out");
    MidiSendQueue queue;
    queue.start (*port);

    std::atomic<bool> running { true };
    std::thread editor ([&] {
        const auto wheel = juce::MidiMessage::pitchWheel (1, 8192);
        while (running)
        {
            if (state.range (0) != 0)
                queue.push (wheel);
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    const juce::uint8 tick = 0xF8;
    int value = 0;
    for (auto _ : state)
    {
        queue.beginBlock (256, 48000.0, 0.0);
        queue.pushInBlock (note.getRawData(), 3, 10);
        queue.pushInBlock (&tick, 1, 100);
        queue.setHostNrpn (1, 20, ++value & 127, 0.0);
    }
    state.SetItemsProcessed (state.iterations() * 3);

    running = false;
    editor.join();
    queue.stop();
}
BENCHMARK (SendQueue_AudioThreadPushes)->Arg (0)->Arg (1)->Unit (benchmark::kNanosecond);
