/*
 * Keeps, for each parameter, up to kValuesKept values told to the host, newest first and one entry
 * per value. told and isHostsOwnChange both mark the newest entry superseded, stamped with the
 * block count and the millisecond clock, and mayStillComeBack lets such an entry pass as an echo
 * only while both windows are open.
 */
#include "core/HostEchoFilter.h"

HostEchoFilter::HostEchoFilter (int numParameters) : slots ((size_t) juce::jmax (0, numParameters))
{
}

void HostEchoFilter::told (int index, int value) noexcept
{
    if (! juce::isPositiveAndBelow (index, (int) slots.size()))
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    auto& slot = slots[(size_t) index];
    auto& values = slot.values;

    // Telling the newest, still live value again changes nothing.
    if (slot.count > 0 && values[0].value == value && ! values[0].superseded)
        return;

    supersedeNewest (slot);

    // One entry a value: the one told again moves to the front.
    int kept = 0;
    for (int i = 0; i < slot.count; ++i)
        if (values[(size_t) i].value != value)
            values[(size_t) kept++] = values[(size_t) i];

    // Example: with 16 kept and none equal to value, kept is 16, count stays 16 and the shift
    // drops the oldest.
    slot.count = juce::jmin (kept + 1, kValuesKept);
    for (int i = slot.count - 1; i > 0; --i)
        values[(size_t) i] = values[(size_t) i - 1];
    values[0] = Told { value };
}

bool HostEchoFilter::isHostsOwnChange (int index, int value) noexcept
{
    // Nothing was told for such an index, so nothing from it can be an echo.
    if (! juce::isPositiveAndBelow (index, (int) slots.size()))
        return true;

    const juce::SpinLock::ScopedLockType sl (lock);
    auto& slot = slots[(size_t) index];

    for (int i = 0; i < slot.count; ++i)
    {
        const auto& told = slot.values[(size_t) i];
        if (told.value == value)
        {
            if (mayStillComeBack (told))
                return false;
            // told keeps one entry per value, so the first match is the only one.
            break;
        }
    }

    supersedeNewest (slot);
    return true;
}

bool HostEchoFilter::mayStillComeBack (const Told& told) const noexcept
{
    if (! told.superseded)
        return true;

    const auto blocks = blocksDone.load (std::memory_order_relaxed) - told.supersededAtBlock;
    const auto ms = juce::Time::getMillisecondCounter() - told.supersededAtMs;
    // Unsigned differences stay right across counter wraparound. Example: superseded at block 10,
    // it stops counting at block 12, whatever the time.
    return blocks < kBlocksInFlight && ms < kMsInFlight;
}

void HostEchoFilter::supersedeNewest (Slot& slot) noexcept
{
    if (slot.count == 0 || slot.values[0].superseded)
        return;

    auto& newest = slot.values[0];
    newest.superseded = true;
    newest.supersededAtBlock = blocksDone.load (std::memory_order_relaxed);
    newest.supersededAtMs = juce::Time::getMillisecondCounter();
}
