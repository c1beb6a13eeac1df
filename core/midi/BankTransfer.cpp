#include "core/midi/BankTransfer.h"

bool BankTransfer::start (int newOperation, int startBank) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    operation = newOperation;
    busy = true;

    const bool receives = newOperation == kReceiveOneBank || newOperation == kReceiveAllBanks;
    if (! receives || startBank < 0 || startBank >= kNumBanks)
        return false;

    fetching = true;
    pending = { startBank, 0 };
    return true;
}

void BankTransfer::end (juce::uint32 nowMs) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    // Ending what is not running (an editor opening) forgets nothing.
    if (fetching && pending.bank >= 0)
    {
        unanswered = pending;
        endedAtMs = nowMs;
    }

    busy = false;
    fetching = false;
    operation = kNoTransfer;
    pending = {};
}

BankTransfer::Request BankTransfer::getPending() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return pending;
}

BankTransfer::Step BankTransfer::onProgramDump (int bank, int program, juce::uint32 nowMs) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (nowMs - endedAtMs > kLateAnswerMs)
        unanswered = {};

    // The answer to a request sent before a CANCEL or a closed window is no
    // sound the musician chose: it goes to its slot only.
    const bool late = same (unanswered, bank, program);
    if (late)
        unanswered = {};

    if (! fetching)
        return late ? Step { Step::ignore, {} } : Step {};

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
