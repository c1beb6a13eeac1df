#include "core/midi/BankTransfer.h"

#include <algorithm>
#include <limits>

bool BankTransfer::start (int newOperation, int startBank) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    operation = newOperation;
    busy = true;

    // What the synthesizer held when it got an older request is no longer
    // what either side should keep once this transfer has begun with the slot.
    const bool ours = startBank >= 0 && startBank < kNumBanks;
    const bool allBanks = newOperation == kReceiveAllBanks || newOperation == kTransmitAllBanks;
    for (auto& late : lateAnswers)
        if (ours && late.request.bank >= startBank && (allBanks || late.request.bank == startBank))
            late.overtaken = true;

    const bool receives = newOperation == kReceiveOneBank || newOperation == kReceiveAllBanks;
    if (! receives || ! ours)
        return false;

    fetching = true;
    pending = { startBank, 0 };
    return true;
}

BankTransfer::Request BankTransfer::end (juce::uint32 nowMs) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    // Ending what is not running (an editor opening) forgets nothing.
    const auto onItsWay = fetching ? pending : Request {};
    if (onItsWay.bank >= 0)
        remember (onItsWay, nowMs);

    busy = false;
    fetching = false;
    operation = kNoTransfer;
    pending = {};
    return onItsWay;
}

void BankTransfer::remember (Request request, juce::uint32 nowMs) noexcept
{
    const auto age = [nowMs] (const LateAnswer& late) {
        return late.request.bank < 0 ? std::numeric_limits<juce::uint32>::max() : nowMs - late.endedAtMs;
    };

    auto* oldest = std::max_element (lateAnswers.begin(), lateAnswers.end(),
                                     [&] (const LateAnswer& a, const LateAnswer& b) { return age (a) < age (b); });
    *oldest = { request, nowMs, false };
}

BankTransfer::Request BankTransfer::getPending() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return pending;
}

BankTransfer::Step BankTransfer::onProgramDump (int bank, int program, juce::uint32 nowMs) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    // The synthesizer answers in order: of two requests for one slot on their
    // way, the older one is answered first.
    LateAnswer* answered = nullptr;
    for (auto& late : lateAnswers)
    {
        if (late.request.bank < 0)
            continue;

        if (nowMs - late.endedAtMs > kLateAnswerMs)
            late = {};
        else if (same (late.request, bank, program) && (answered == nullptr || nowMs - late.endedAtMs > nowMs - answered->endedAtMs))
            answered = &late;
    }

    // The answer to a request sent before a CANCEL or a closed window is no
    // sound the musician chose: it goes to its slot only, unless a transfer
    // of that slot has started since, which the answer must not undo.
    if (answered != nullptr)
    {
        const bool overtaken = answered->overtaken;
        *answered = {};
        return { overtaken ? Step::drop : Step::ignore, {} };
    }

    if (! fetching)
        return {};

    // Only the answer to the pending request moves the transfer on; a dump
    // sent from the synthesizer's panel meanwhile is just stored.
    if (! same (pending, bank, program) || ! busy)
        return { Step::ignore, {} };

    if (program < kNumPrograms - 1)
        pending = { bank, program + 1 };
    else if (operation != kReceiveAllBanks || bank == kNumBanks - 1)
        pending = {};
    else
        pending = { bank + 1, 0 };

    if (pending.bank < 0)
        return { Step::finish, {} };

    return { Step::requestNext, pending };
}
