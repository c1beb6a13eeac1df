#pragma once

#include "core/midi/MidiSendQueue.h"
#include "core/model/ProgramImage.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Sends program dumps to the synthesizer one after another from a thread of
// its own, each handed over as the synthesizer has stored the one before, by
// the send queue's account: what the DAW plays meanwhile leaves between them
// at its time instead of waiting behind dumps piled up in the queue, and the
// end is told once the last program is stored. Started and stopped on the
// message thread; the send, pace and finish functions run on the transmit
// thread.
class BankTransmitter : private juce::Thread
{
public:
    // The least time from handing one dump over to handing over the next:
    // its time on the cable, and the silence the synthesizer stores it in.
    static constexpr double spacingMs (int dumpSize) noexcept { return MidiSendQueue::storedMs (dumpSize); }

    struct Dump
    {
        int bank = 0, program = 0;
        ByteArray bytes;
    };

    // send returns false when the dump could not leave (the output closed): the
    // transmission stops there and finished is not called.
    using SendFunction = std::function<bool (const Dump&)>;
    // When the dumps handed over so far are stored, and when the next is best
    // handed over (MidiSendQueue::storing): asked again after each wait.
    using PaceFunction = std::function<MidiSendQueue::Storing()>;
    using FinishFunction = std::function<void()>;

    BankTransmitter();
    ~BankTransmitter() override;

    // A running transmission is stopped first.
    void start (std::vector<Dump> dumps, SendFunction send, PaceFunction pace, FinishFunction finished);

    // Returns once the thread is gone: a dump being handed over leaves whole,
    // none after it.
    void stop();

    bool isRunning() const { return isThreadRunning(); }

private:
    void run() override;
    // Until the time the pace gives, asked again after each wait: it moves
    // later while the DAW's messages take the cable. False once stopped.
    bool waitUntil (double MidiSendQueue::Storing::*time);

    // Written on the message thread only while no thread runs; read by the thread.
    std::vector<Dump> queued;
    SendFunction send;
    PaceFunction pace;
    FinishFunction finish;

    JUCE_DECLARE_NON_COPYABLE (BankTransmitter)
};
