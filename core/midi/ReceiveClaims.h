#pragma once

#include "core/midi/BankTransfer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// Instances in one process that open the same input port all hear what the
// synthesizer sends there. While one of them receives a bank, the program
// dumps arriving on that port are that receive's answers, and so, until it is
// no longer expected, is the answer to a request it left on its way: not
// sounds for the others to load. This table tells them. An instance claims its
// input's port while it receives, and the slot still awaited when its receive
// ends; a claim outlives the instance that made it.
// Each copy of this code (a plug-in module, a test program) has its own table,
// shared by the instances it makes. Claims change on the threads that start,
// end and delete instances; the MIDI input threads ask. Every call takes the
// table's lock for one pass over its few entries and allocates nothing.
class ReceiveClaims
{
public:
    // Claims beyond this many at once (receives running, answers expected)
    // go unrecorded.
    static constexpr int kCapacity = 32;
    static constexpr juce::uint32 kNoPort = 0;

    static ReceiveClaims& shared() noexcept;

    // A port's key, from its identifier; never kNoPort.
    static juce::uint32 keyOf (const juce::String& identifier) noexcept;

    // nowMs below: the millisecond counter.
    void receiving (const void* owner, juce::uint32 port) noexcept;
    // The owner's receive ended, with the request still on its way, if any.
    void ended (const void* owner, BankTransfer::Request onItsWay, juce::uint32 nowMs) noexcept;
    // The owner is gone; its claims last as long as they would have.
    void leave (const void* owner, juce::uint32 nowMs) noexcept;

    // Whether a program dump for the slot, arriving on the port now, is the
    // answer to another owner's request.
    bool isClaimedByAnother (const void* asker, juce::uint32 port, int bank, int program, juce::uint32 nowMs) const noexcept;

private:
    struct Claim
    {
        const void* owner = nullptr;         // none once its instance is gone
        juce::uint32 port = kNoPort;         // kNoPort: a free entry
        bool receiving = false;
        BankTransfer::Request onItsWay;      // after the end; no bank: any slot
        juce::uint32 endedAtMs = 0;
    };

    static bool isLive (const Claim& claim, juce::uint32 nowMs) noexcept;

    struct ScopedSpin
    {
        explicit ScopedSpin (std::atomic_flag& f) noexcept;
        ~ScopedSpin() { flag.clear (std::memory_order_release); }
        std::atomic_flag& flag;
    };

    // Constant-initialised and trivially destroyed, so that the table is there
    // for any instance made or deleted while static objects start or go.
    mutable std::atomic_flag busy = ATOMIC_FLAG_INIT;
    std::array<Claim, kCapacity> claims {};
};
