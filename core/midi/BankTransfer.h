#pragma once

#include <juce_core/juce_core.h>

#include <array>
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

    // A request still unanswered when its receive ends is still answered; for
    // this long its answer is known as ours. The synthesizer answers within a
    // dump's time on the cable: one later than this is not coming.
    static constexpr juce::uint32 kLateAnswerMs = 3000;
    // Each ended receive leaves at most one request on its way, and the
    // musician starts and stops only a few within kLateAnswerMs; past this
    // many, the oldest is forgotten.
    static constexpr int kMaxLateAnswers = 8;

    struct Request
    {
        int bank = -1, program = -1;
    };

    // True when the operation receives and the bank exists: the first request
    // is then pending and is the caller's to send. A late answer for a slot
    // that the operation sends or fetches is no longer wanted.
    bool start (int operation, int startBank) noexcept;
    // nowMs here and below: the millisecond counter. Returns the request still
    // on its way, if any: its answer is expected until kLateAnswerMs after now.
    Request end (juce::uint32 nowMs) noexcept;

    struct Step
    {
        enum Kind
        {
            notFetching,  // neither awaited nor ours: the dump is the caller's as usual
            ignore,       // stored, nothing more: not the awaited answer, or one after the end
            drop,         // neither stored nor loaded: an answer that a later transfer of its slot overtook
            requestNext,  // the answer: send the request in next, now pending
            finish        // the answer, and the last one
        };

        Kind kind = notFetching;
        Request next;
    };

    // A program dump for a bank of ours has arrived; the caller stores it
    // unless told to drop it.
    Step onProgramDump (int bank, int program, juce::uint32 nowMs) noexcept;

    bool isBusy() const noexcept { return busy; }
    bool isFetching() const noexcept { return fetching; }
    int getOperation() const noexcept { return operation; }
    Request getPending() const noexcept;

private:
    static bool same (Request a, int bank, int program) noexcept { return a.bank == bank && a.program == program; }

    // A request on its way when its receive ended, and whether a transfer of
    // its slot started since. No bank: a free entry.
    struct LateAnswer
    {
        Request request;
        juce::uint32 endedAtMs = 0;
        bool overtaken = false;
    };

    void remember (Request request, juce::uint32 nowMs) noexcept;

    std::atomic<bool> busy { false }, fetching { false };
    std::atomic<int> operation { kNoTransfer };

    mutable juce::SpinLock lock;
    Request pending;                                    // under lock: the request whose answer moves the transfer on
    std::array<LateAnswer, kMaxLateAnswers> lateAnswers {}; // under lock
};
