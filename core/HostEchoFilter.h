#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Tells a host's own parameter change from the host passing back a value the
// plug-in told it. A VST3 host hands every announced value to the processor
// with a later block, and a host may do the same with its cached copy; by then
// the sound may have been replaced, and applying the old value would write it
// over the new sound and send it to the synthesizer.
//
// Values are integers in the parameter's own range, as the host's float
// rounds to them. The newest value told stays an echo until the host changes
// the parameter itself; a value superseded since may still be on its way back
// for the block under way and the next one, and for a second at most when
// the host runs no blocks.
class HostEchoFilter
{
public:
    static constexpr int kValuesKept = 16;              // per parameter, newest first
    static constexpr juce::uint32 kBlocksInFlight = 2;
    static constexpr juce::uint32 kMsInFlight = 1000;

    explicit HostEchoFilter (int numParameters);

    // The plug-in told the host this value. Message thread.
    void told (int index, int value) noexcept;

    // A value from the host: false when it only passes back what it was told;
    // otherwise the host's own change, which supersedes what it was told.
    // Audio or message thread.
    bool isHostsOwnChange (int index, int value) noexcept;

    // Audio thread, after each block.
    void blockDone() noexcept { blocksDone.fetch_add (1, std::memory_order_relaxed); }

private:
    struct Told
    {
        int value = 0;
        bool superseded = false;
        juce::uint32 supersededAtBlock = 0, supersededAtMs = 0;
    };

    struct Slot
    {
        std::array<Told, kValuesKept> values {};
        int count = 0;
    };

    bool mayStillComeBack (const Told& told) const noexcept;
    void supersedeNewest (Slot& slot) noexcept;

    // Sized once at construction. Slots: the lock, held for a scan of one
    // slot; the block count: the audio thread adds, everyone reads.
    std::vector<Slot> slots;
    juce::SpinLock lock;
    std::atomic<juce::uint32> blocksDone { 0 };

    JUCE_DECLARE_NON_COPYABLE (HostEchoFilter)
};
