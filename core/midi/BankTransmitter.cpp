#include "core/midi/BankTransmitter.h"

#include <cmath>

namespace
{
double nowMs() noexcept
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

BankTransmitter::BankTransmitter() : juce::Thread ("Brm bank send")
{
}

BankTransmitter::~BankTransmitter()
{
    stop();
}

void BankTransmitter::start (std::vector<Dump> dumps, SendFunction sendFunction, PaceFunction paceFunction, FinishFunction finished)
{
    stop();
    queued = std::move (dumps);
    send = std::move (sendFunction);
    pace = std::move (paceFunction);
    finish = std::move (finished);
    startThread();
}

void BankTransmitter::stop()
{
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

bool BankTransmitter::waitUntil (double MidiSendQueue::Storing::*time)
{
    for (;;)
    {
        if (threadShouldExit())
            return false;

        const auto left = pace().*time - nowMs();
        if (left <= 0.0)
            return true;

        wait ((int) std::ceil (left));
    }
}

void BankTransmitter::run()
{
    // Handed over any sooner, a dump would take its place in the order ahead
    // of what the DAW sends while the one before is stored, and the DAW's
    // messages would fall behind with every program.
    for (const auto& dump : queued)
        if (! waitUntil (&MidiSendQueue::Storing::handOverNextAt) || ! send (dump))
            return;

    // The last one too is stored before the synthesizer is taken as done.
    if (waitUntil (&MidiSendQueue::Storing::storedBy) && finish)
        finish();
}
