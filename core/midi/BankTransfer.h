#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Where a bank transfer stands, and what each arriving program dump means for
// it. A receive asks for the programs of a bank one by one, each request sent
// only when the answer to the previous one has arrived.
// Started and ended by the editor (message thread), moved on by the dumps
// (MIDI input thread): every change is made under the lock, held for a few
// assignments, so a dump never meets a transfer half ended; the flags are
// atomic for readers that take no lock.
class BankTransfer
{
public:
    // Operations: 0 receives one bank, 7 every bank from the starting one up
    // to C; 100 transmits one bank, 107 every bank from the starting one.
    static constexpr int kReceiveOneBank = 0;
    static constexpr int kReceiveAllBanks = 7;
    static constexpr int kTransmitOneBank = 100;
    static constexpr int kTransmitAllBanks = 107;
    static constexpr int kNoTransfer = -1;
    static constexpr int kNumBanks = 3;
    static constexpr int kNumPrograms = 128;

    // A request still unanswered when the transfer ends is still answered; for
    // this long its answer is known as ours. The synthesizer answers within a
    // dump's time on the cable: one later than this is not coming.
    static constexpr juce::uint32 kLateAnswerMs = 3000;

    struct Request
    {
        int bank = -1, program = -1;
    };

    // True when the operation receives and the bank exists: the first request
    // is then pending and is the caller's to send.
    bool start (int operation, int startBank) noexcept;
    // nowMs here and below: the millisecond counter.
    void end (juce::uint32 nowMs) noexcept;

    struct Step
    {
        enum Kind
        {
            notFetching,  // neither awaited nor ours: the dump is the caller's as usual
            ignore,       // stored, nothing more: not the awaited answer, or one after the end
            requestNext,  // the answer: send the request in next, now pending
            finish        // the answer, and the last one
        };

        Kind kind = notFetching;
        Request next;
    };

    // A program dump for a bank of ours has arrived and been stored.
    Step onProgramDump (int bank, int program, juce::uint32 nowMs) noexcept;

    bool isBusy() const noexcept { return busy; }
    bool isFetching() const noexcept { return fetching; }
    int getOperation() const noexcept { return operation; }
    Request getPending() const noexcept;

private:
    static bool same (Request a, int bank, int program) noexcept { return a.bank == bank && a.program == program; }

    std::atomic<bool> busy { false }, fetching { false };
    std::atomic<int> operation { kNoTransfer };

    mutable juce::SpinLock lock;
    Request pending;       // under lock: the request whose answer moves the transfer on
    Request unanswered;    // under lock: pending when the transfer ended, until answered
    juce::uint32 endedAtMs = 0; // under lock
};
