/*
 * Keeps one process-wide table of receive claims under a spin flag. receiving() takes an entry no
 * longer live, ended() turns it into a late-answer claim or frees it, and leave() detaches the
 * owner while the claim stays live. isClaimedByAnother() ignores the asker's own entries.
 */
#include "core/midi/ReceiveClaims.h"

#include <thread>
#include <type_traits>

namespace
{
ReceiveClaims sharedClaims;
} // namespace

static_assert (std::is_trivially_destructible_v<ReceiveClaims>);

ReceiveClaims& ReceiveClaims::shared() noexcept
{
    return sharedClaims;
}

juce::uint32 ReceiveClaims::keyOf (const juce::String& identifier) noexcept
{
    const auto key = (juce::uint32) identifier.hashCode();
    // A hash equal to kNoPort becomes 1, so no identifier reads as the absent port.
    return key == kNoPort ? 1 : key;
}

ReceiveClaims::ScopedSpin::ScopedSpin (std::atomic_flag& f) noexcept : flag (f)
{
    while (flag.test_and_set (std::memory_order_acquire))
        std::this_thread::yield();
}

bool ReceiveClaims::isLive (const Claim& claim, juce::uint32 nowMs) noexcept
{
    // A running receive is live however old; an ended one only until kLateAnswerMs after it ended.
    return claim.port != kNoPort && (claim.receiving || nowMs - claim.endedAtMs <= BankTransfer::kLateAnswerMs);
}

void ReceiveClaims::receiving (const void* owner, juce::uint32 port) noexcept
{
    if (port == kNoPort)
        return;

    const ScopedSpin locked (busy);
    const auto now = juce::Time::getMillisecondCounter();

    for (auto& claim : claims)
    {
        // When every entry is live, the claim is not recorded.
        if (! isLive (claim, now))
        {
            claim = { owner, port, true, {}, 0 };
            return;
        }
    }
}

void ReceiveClaims::ended (const void* owner, BankTransfer::Request onItsWay, juce::uint32 nowMs) noexcept
{
    const ScopedSpin locked (busy);

    for (auto& claim : claims)
    {
        if (claim.owner != owner || claim.port == kNoPort || ! claim.receiving)
            continue;

        // No request on its way means nothing more is expected, so the entry is freed.
        if (onItsWay.bank < 0)
            claim = {};
        else
            claim = { owner, claim.port, false, onItsWay, nowMs };
    }
}

void ReceiveClaims::leave (const void* owner, juce::uint32 nowMs) noexcept
{
    const ScopedSpin locked (busy);

    for (auto& claim : claims)
    {
        if (claim.owner != owner || claim.port == kNoPort)
            continue;

        // A receive left running: whatever it awaited may still come.
        if (claim.receiving)
            claim = { owner, claim.port, false, {}, nowMs };

        // A claim still live stays in the table without an owner, so other instances keep
        // honouring it.
        if (isLive (claim, nowMs))
            claim.owner = nullptr;
        else
            claim = {};
    }
}

bool ReceiveClaims::isClaimedByAnother (const void* asker, juce::uint32 port, int bank, int program, juce::uint32 nowMs) const noexcept
{
    if (port == kNoPort)
        return false;

    const ScopedSpin locked (busy);
    for (const auto& claim : claims)
    {
        if (claim.port != port || claim.owner == asker || ! isLive (claim, nowMs))
            continue;

        const auto& slot = claim.onItsWay;
        // A running receive, or one whose request names no bank, claims any dump on its port;
        // otherwise only a dump for its slot matches.
        if (claim.receiving || slot.bank < 0 || (slot.bank == bank && slot.program == program))
            return true;
    }

    return false;
}
