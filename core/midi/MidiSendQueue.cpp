#include "core/midi/MidiSendQueue.h"

namespace
{
// Room kept in the host's ring for what lets go of the synthesizer: a
// note-off for every note of every channel, the pedals and the stops. The
// keyboards play on one channel at a time: room for two, should it change
// while keys are held.
constexpr int kRoomForReleases = (16 * 128 + 64) * TimedMessageRing::spaceFor (3);
constexpr int kRoomForOwnReleases = (2 * 128 + 16) * TimedMessageRing::spaceFor (3);

bool isStop (const juce::uint8* data, int size) noexcept
{
    return size == 1 && data[0] == 0xFC;
}

juce::uint8 lowSeven (int value) noexcept { return (juce::uint8) (value & 0x7F); }
} // namespace

class MidiSendQueue::DeliveryThread : public juce::Thread
{
public:
    explicit DeliveryThread (MidiSendQueue& q) : juce::Thread ("Brm MIDI out"), queue (q) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            const auto next = queue.deliver();

            // stop() posts after raising the flag, so a post that deliver
            // cleared is seen here.
            if (! threadShouldExit())
                queue.sleepUntil (next);
        }
    }

private:
    MidiSendQueue& queue;
};

MidiSendQueue::MidiSendQueue() : scratch ((size_t) kLongestMessage)
{
}

MidiSendQueue::~MidiSendQueue()
{
    stop();
}

void MidiSendQueue::start (MidiOutputPort& newPort)
{
    stop();
    wake.clear();
    cableFreeAt = quietUntil = 0.0;
    {
        const juce::SpinLock::ScopedLockType cl (cacheLock);
        nrpnCache.forget();
    }
    {
        const juce::SpinLock::ScopedLockType sl (ringLock);
        port = &newPort;
    }
    thread = std::make_unique<DeliveryThread> (*this);
    thread->startThread (juce::Thread::Priority::high);
}

void MidiSendQueue::stop()
{
    if (thread != nullptr)
    {
        // Joined, never cancelled: it waits on nothing longer than a
        // message's time on the cable, and a thread cut short would take
        // the host with it.
        thread->signalThreadShouldExit();
        wake.post();
        thread->waitForThreadToExit (-1);
        thread.reset();
    }

    // Their note-offs, still waiting or yet to come, would reach the next
    // device: the notes would hang on this one.
    if (auto* out = port.load())
        sounding.releaseAll ([out] (const juce::uint8* data, int size) { out->sendMessageNow (juce::MidiMessage (data, size)); });

    {
        const juce::SpinLock::ScopedLockType tl (timelineLock);
        hostNotes.clear();
    }
    {
        const juce::SpinLock::ScopedLockType sl (ringLock);
        ownNotes.clear();
        port = nullptr;
    }
    discardPending();
}

void MidiSendQueue::discardPending()
{
    const juce::SpinLock::ScopedLockType sl (ringLock);
    timeline.clear();
    immediate.clear();
    for (auto& slot : slots)
        slot.pending = false;
    slotHead = slotCount = 0;
    storedEnd = 0;
    storedWaiting = storedBytesWaiting = 0;
}

//==============================================================================
bool MidiSendQueue::changesTheSound (const juce::uint8* data, int size) noexcept
{
    if (size <= 0)
        return false;

    const int type = data[0] & 0xF0;
    if (data[0] == 0xF0 || type == 0xC0)
        return true;
    if (type != 0xB0 || size < 2)
        return false;

    // Bank select, the controllers of a parameter number and its data (the
    // synthesizer's next data entry goes where they point), channel modes.
    const int controller = data[1];
    return controller == 0 || controller == 32 || controller == 6 || controller == 38
        || (controller >= 96 && controller <= 101) || controller >= 120;
}

bool MidiSendQueue::pushRecord (TimedMessageRing& ring, double due, Kind kind, const juce::uint8* data, int size, bool keepsRoom) noexcept
{
    const int room = keepsRoom ? 0 : &ring == &timeline ? kRoomForReleases : kRoomForOwnReleases;
    if (port.load() == nullptr || ring.getFreeSpace() - TimedMessageRing::spaceFor (size) < room)
        return false;

    const bool value = isValue ((juce::uint8) kind);
    const bool bigChange = kind == Kind::stored || (! value && changesTheSound (data, size));
    // A change of more than a value comes after itself: what is made after
    // it comes after it.
    const auto place = made + 1;
    if (! ring.push ({ due, size, (juce::uint8) kind, place, bigChange ? place : lastChange }, data))
        return false;

    made = place;
    if (bigChange)
        lastChange = place;
    if (&ring == &timeline && (value || bigChange))
    {
        hostChangesDue = juce::jmax (hostChangesDue, due);
        if (bigChange)
            hostBigChangesDue = juce::jmax (hostBigChangesDue, due);
    }

    ++pushes;
    return true;
}

double MidiSendQueue::ownDue (Change change) noexcept
{
    // In the order sent, whatever thread reads the clock first; and after the
    // host's changes made before, when they wait out the MIDI delay: a value
    // after the program changes and dumps, anything larger after everything.
    const auto after = change == Change::more ? onOutput (hostChangesDue) : change == Change::value ? onOutput (hostBigChangesDue) : 0.0;
    lastImmediateDue = juce::jmax (now(), lastImmediateDue, after);
    return lastImmediateDue;
}

void MidiSendQueue::setSlot (int key, const Slot& value) noexcept
{
    auto& slot = slots[(size_t) key];
    if (! slot.pending)
    {
        slotOrder[(size_t) ((slotHead + slotCount) % kNumSlots)] = (juce::uint16) key;
        ++slotCount;
    }

    const bool whole = slot.whole && slot.pending;
    slot = value;
    slot.pending = true;
    slot.whole = slot.whole || whole;
    joined[(size_t) key] = value.made;
    ++pushes;
}

bool MidiSendQueue::wakeFor (double due) noexcept
{
    if (due >= sleepingUntil)
        return false;

    sleepingUntil = kAwake;
    return true;
}

bool MidiSendQueue::push (const juce::uint8* data, int size, bool stored) noexcept
{
    if (size <= 0 || size > kLongestMessage)
        return false;

    bool pushed, wakeThread;
    {
        const juce::SpinLock::ScopedLockType sl (ringLock);
        const auto due = ownDue (stored || changesTheSound (data, size) ? Change::more : Change::none);
        pushed = pushRecord (immediate, due, stored ? Kind::stored : Kind::message, data, size, ownNotes.releases (data, size));
        if (pushed)
            ownNotes.follow (data, size);
        if (pushed && stored)
        {
            storedEnd = juce::jmax (storedEnd, due) + storedMs (size);
            ++storedWaiting;
            storedBytesWaiting += size;
        }
        wakeThread = pushed && wakeFor (due);
    }

    if (wakeThread)
        wake.post();
    return pushed;
}

MidiSendQueue::Storing MidiSendQueue::storing() noexcept
{
    const juce::SpinLock::ScopedLockType sl (ringLock);
    const auto time = now();

    // One still waiting leaves no sooner than now.
    Storing result;
    result.storedBy = storedWaiting == 0 ? storedEnd
                                         : juce::jmax (storedEnd, time + DinCable::wireMs (storedBytesWaiting) + storedWaiting * kStoreQuietMs);
    // A change of the plug-in's own waits for the host's made before it: a
    // host that automates in every block holds it back by the MIDI delay.
    result.handOverNextAt = result.storedBy - juce::jmax (0.0, onOutput (hostChangesDue) - time);
    return result;
}

void MidiSendQueue::beginBlock (int numSamples, double sampleRate, double delayMs) noexcept
{
    const juce::SpinLock::ScopedLockType tl (timelineLock);
    hostTimeline.beginBlock (now(), delayMs, numSamples, sampleRate);
    hostMovedEarlier.store (hostTimeline.getMovedEarlier(), std::memory_order_relaxed);
}

bool MidiSendQueue::pushHostRecord (double due, Kind kind, const juce::uint8* data, int size) noexcept
{
    // Under timelineLock.
    const bool letsGo = hostNotes.releases (data, size) || isStop (data, size);
    bool pushed, wakeThread;
    {
        const juce::SpinLock::ScopedLockType sl (ringLock);
        pushed = pushRecord (timeline, due, kind, data, size, letsGo);
        wakeThread = pushed && wakeFor (onOutput (due));
    }
    if (pushed)
        hostNotes.follow (data, size);

    if (wakeThread)
        wake.post();
    return pushed;
}

bool MidiSendQueue::pushInBlock (const juce::uint8* data, int size, int samplePosition) noexcept
{
    if (size <= 0 || size > kLongestMessage)
        return false;

    const juce::SpinLock::ScopedLockType tl (timelineLock);
    return pushHostRecord (hostTimeline.dueOf (samplePosition), Kind::message, data, size);
}

bool MidiSendQueue::pushValueInBlock (const juce::uint8* data, int size, int samplePosition) noexcept
{
    if (size <= 0 || controllerKey (data, size) < 0)
        return pushInBlock (data, size, samplePosition);

    const juce::SpinLock::ScopedLockType tl (timelineLock);
    return pushHostRecord (hostTimeline.dueOf (samplePosition), Kind::latestController, data, size);
}

bool MidiSendQueue::pushAfterHost (const juce::uint8* data, int size, double delayMs) noexcept
{
    if (size <= 0 || size > kLongestMessage)
        return false;

    const juce::SpinLock::ScopedLockType tl (timelineLock);
    return pushHostRecord (hostTimeline.dueAfterAll (now(), juce::jmax (0.0, delayMs)), Kind::message, data, size);
}

void MidiSendQueue::releaseHost (double delayMs, bool stopClock) noexcept
{
    bool wakeThread = false;
    {
        const juce::SpinLock::ScopedLockType tl (timelineLock);
        const auto due = hostTimeline.dueAfterAll (now(), delayMs);
        const auto release = [this, due, &wakeThread] (const juce::uint8* data, int size) {
            const juce::SpinLock::ScopedLockType sl (ringLock);
            if (pushRecord (timeline, due, Kind::message, data, size, true))
                wakeThread = wakeFor (onOutput (due)) || wakeThread;
        };

        hostNotes.releaseAll (release);
        if (stopClock)
        {
            const juce::uint8 stop = 0xFC;
            release (&stop, 1);
        }
    }

    if (wakeThread)
        wake.post();
}

//==============================================================================
int MidiSendQueue::controllerKey (const juce::uint8* data, int size) noexcept
{
    const int type = data[0] & 0xF0;
    const int base = kNumNrpnNumbers + (data[0] & 0x0F) * kControllerKeysPerChannel;

    if (type == 0xB0 && size == 3 && ! changesTheSound (data, size))
        return base + (data[1] & 0x7F);
    if (type == 0xA0 && size == 3)
        return base + 128 + (data[1] & 0x7F);
    if (type == 0xE0 && size == 3)
        return base + 256;
    if (type == 0xD0 && size == 2)
        return base + 257;
    return -1;
}

int MidiSendQueue::keyOf (Kind kind, const juce::uint8* data, int size) noexcept
{
    if (kind == Kind::latestNrpn)
        return size == 6 ? (data[1] << 7) | data[2] : -1;
    return kind == Kind::latestController ? controllerKey (data, size) : -1;
}

namespace
{
struct NrpnBytes
{
    NrpnBytes (int channel, int number, int value, bool whole)
        : bytes { (juce::uint8) juce::jlimit (1, 16, channel), lowSeven (number >> 7), lowSeven (number),
                  lowSeven (value >> 7), lowSeven (value), (juce::uint8) (whole ? 1 : 0) } {}

    juce::uint8 bytes[6];
};
} // namespace

bool MidiSendQueue::setNrpn (int channel, int number, int value, bool whole) noexcept
{
    return juce::isPositiveAndBelow (number, kNumNrpnNumbers)
        && setLatest (number, Kind::latestNrpn, NrpnBytes (channel, number, value, whole).bytes, 6, -1.0);
}

bool MidiSendQueue::setHostNrpn (int channel, int number, int value, double delayMs) noexcept
{
    return juce::isPositiveAndBelow (number, kNumNrpnNumbers)
        && setLatest (number, Kind::latestNrpn, NrpnBytes (channel, number, value, false).bytes, 6, juce::jmax (0.0, delayMs));
}

bool MidiSendQueue::setHostController (const juce::uint8* data, int size, double delayMs) noexcept
{
    const int key = size > 0 ? controllerKey (data, size) : -1;
    return key >= 0 && setLatest (key, Kind::latestController, data, size, juce::jmax (0.0, delayMs));
}

MidiSendQueue::Slot MidiSendQueue::slotOf (Kind kind, const juce::uint8* data, int size) noexcept
{
    Slot value;
    value.size = (juce::uint8) juce::jmin (size, (int) value.bytes.size());
    std::copy (data, data + value.size, value.bytes.begin());
    value.whole = kind == Kind::latestNrpn && value.size == 6 && data[5] != 0;
    return value;
}

bool MidiSendQueue::setLatest (int key, Kind kind, const juce::uint8* data, int size, double hostDelayMs) noexcept
{
    if (size > (int) Slot().bytes.size())
        return false;

    const bool fromHost = hostDelayMs >= 0.0;

    bool set = false, wakeThread = false;
    {
        // Both join the order made: the host's after what the host sent so
        // far, with the delay; the plug-in's own at once, unless the host's
        // program changes or dumps made before it are still on their way.
        const juce::SpinLock::ScopedLockType tl (timelineLock);
        const auto hostDue = fromHost ? hostTimeline.dueAfterAll (now(), hostDelayMs) : 0.0;
        const juce::SpinLock::ScopedLockType sl (ringLock);

        if (port.load() != nullptr)
        {
            const auto due = fromHost ? hostDue : ownDue (Change::value);
            // Where its ring has no room, it waits in its slot at once: its
            // order may then be lost, never its value.
            if (! pushRecord (fromHost ? timeline : immediate, due, kind, data, size, false))
            {
                auto value = slotOf (kind, data, size);
                value.made = ++made;
                setSlot (key, value);
            }
            set = true;
            wakeThread = wakeFor (fromHost ? onOutput (due) : due);
        }
    }

    if (wakeThread)
        wake.post();
    return set;
}

void MidiSendQueue::forgetNrpn() noexcept
{
    const juce::SpinLock::ScopedLockType cl (cacheLock);
    nrpnCache.forget();
}

void MidiSendQueue::nrpnValueChangedOnSynthesizer (int number) noexcept
{
    const juce::SpinLock::ScopedLockType cl (cacheLock);
    nrpnCache.valueChangedOnSynthesizer (number);
}

//==============================================================================
void MidiSendQueue::sleepUntil (double dueMillis)
{
    {
        // Checked and published in one step with the pushes: one made after
        // deliver looked sees the time and wakes the thread if it must.
        const juce::SpinLock::ScopedLockType sl (ringLock);
        if (pushes != pushesSeen)
            return;
        sleepingUntil = dueMillis;
    }

    wake.waitUntil (dueMillis);
}

TimedMessageRing* MidiSendQueue::nextDue (double time, TimedMessageRing::Header& front) noexcept
{
    TimedMessageRing::Header fromHost, own;
    const bool hostDue = timeline.peek (fromHost) && (fromHost.due = onOutput (fromHost.due)) <= time;
    const bool ownDue = immediate.peek (own) && own.due <= time;
    if (! hostDue && ! ownDue)
        return nullptr;

    const bool hostFirst = hostDue && (! ownDue || fromHost.due < own.due || (fromHost.due == own.due && fromHost.made < own.made) || letsGoFirst (own, fromHost));
    front = hostFirst ? fromHost : own;
    return hostFirst ? &timeline : &immediate;
}

bool MidiSendQueue::letsGoFirst (const TimedMessageRing::Header& own, const TimedMessageRing::Header& fromHost) noexcept
{
    // A SysEx (every other message has at most three bytes) of the plug-in's
    // own waits while the host's notes and clock are due, so that they wait
    // at most for one dump and its store; and for the host's values and
    // larger changes made before it, which it would wait for anyway. Of
    // those made after it, the larger changes keep their place behind it,
    // and so do the values, unless it goes into the synthesizer's memory,
    // which no value touches: they join their slots, which it does not wait
    // for, and leave after it.
    if (own.size <= 3)
        return false;
    if (fromHost.made < own.made)
        return true;
    return ! isBigChange (fromHost) && (! isValue (fromHost.kind) || own.kind == (juce::uint8) Kind::stored);
}

double MidiSendQueue::deliver()
{
    // A post that raced with a timed wake-up would only wake the thread again
    // for nothing: the rings are read below in any case.
    wake.clear();
    {
        const juce::SpinLock::ScopedLockType sl (ringLock);
        sleepingUntil = kAwake;
        pushesSeen = pushes;
    }

    auto* out = port.load();
    if (out == nullptr)
        return WakeSignal::kNever;

    while (! thread->threadShouldExit())
    {
        const auto time = now();
        TimedMessageRing::Header front;
        auto* ring = nextDue (time, front);

        // A value joins its slot when it comes up, which takes no cable.
        if (ring != nullptr && isValue (front.kind))
        {
            takeValue (*ring, front);
            continue;
        }

        if (quietUntil > time)
            return quietUntil;
        if (cableFreeAt > time + kCableLeadMs)
            return cableFreeAt - kCableLeadMs;

        // What changes more than a value leaves only once every value made
        // before it has; the notes and the clock go before the values.
        if (ring == nullptr)
        {
            if (! sendNextSlot (*out, std::numeric_limits<juce::int64>::max()))
                break;
        }
        else if (! (isBigChange (front) && sendNextSlot (*out, front.made)))
        {
            sendMessage (*out, *ring, front, time);
        }
    }

    TimedMessageRing::Header front;
    auto next = WakeSignal::kNever;
    if (timeline.peek (front))
        next = onOutput (front.due);
    if (immediate.peek (front))
        next = juce::jmin (next, front.due);
    return next;
}

void MidiSendQueue::takeValue (TimedMessageRing& ring, const TimedMessageRing::Header& header)
{
    ring.pop (scratch.data());
    const auto kind = (Kind) header.kind;
    const int key = keyOf (kind, scratch.data(), header.size);
    if (key < 0)
        return;

    auto value = slotOf (kind, scratch.data(), header.size);
    value.made = header.made;

    // The latest due wins: one made after it but not due yet must not hold
    // it back, or values made ahead of their time, block after block, would
    // never leave while they keep coming.
    const juce::SpinLock::ScopedLockType sl (ringLock);
    if (joined[(size_t) key] < value.made)
        setSlot (key, value);
}

void MidiSendQueue::sendMessage (MidiOutputPort& out, TimedMessageRing& ring, const TimedMessageRing::Header& header, double time)
{
    ring.pop (scratch.data());

    const auto* data = scratch.data();
    sendToPort (out, data, header.size);

    cableLeaves (time, header.size);
    if (header.kind == (juce::uint8) Kind::stored)
    {
        quietUntil = cableFreeAt + kStoreQuietMs;

        const juce::SpinLock::ScopedLockType sl (ringLock);
        --storedWaiting;
        storedBytesWaiting -= header.size;
        storedEnd = juce::jmax (storedEnd, quietUntil + DinCable::wireMs (storedBytesWaiting) + storedWaiting * kStoreQuietMs);
    }

    if (changesTheSound (data, header.size))
        forgetNrpn();
}

bool MidiSendQueue::sendNextSlot (MidiOutputPort& out, juce::int64 madeBefore)
{
    int key = -1;
    Slot slot;
    {
        const juce::SpinLock::ScopedLockType sl (ringLock);
        // The first changed goes first; one made after the change waiting
        // for the slots goes to the back.
        for (int looked = 0; looked < slotCount && key < 0; ++looked)
        {
            const auto candidate = slotOrder[(size_t) slotHead];
            slotHead = (slotHead + 1) % kNumSlots;
            if (slots[(size_t) candidate].made < madeBefore)
                key = candidate;
            else
                slotOrder[(size_t) ((slotHead + slotCount - 1) % kNumSlots)] = candidate;
        }
        if (key < 0)
            return false;

        --slotCount;
        slot = slots[(size_t) key];
        slots[(size_t) key].pending = false;
    }

    const auto time = now();
    const int bytes = key < kNumNrpnNumbers ? sendNrpnSequence (out, slot) : (sendToPort (out, slot.bytes.data(), slot.size), slot.size);
    cableLeaves (time, bytes);
    return true;
}

int MidiSendQueue::sendNrpnSequence (MidiOutputPort& out, const Slot& slot)
{
    using Form = NrpnOutputCache::Form;

    const int channel = slot.bytes[0];
    const int number = (slot.bytes[1] << 7) | slot.bytes[2];
    const int value = (slot.bytes[3] << 7) | slot.bytes[4];

    Form form;
    {
        const juce::SpinLock::ScopedLockType cl (cacheLock);
        form = slot.whole ? Form::full : nrpnCache.formFor (channel, number, value);

        // A whole sequence is sent for a synthesizer whose number may be
        // unknown; the next one is sent whole too.
        if (slot.whole)
            nrpnCache.forget();
        else
            nrpnCache.sent (channel, number, value);
    }

    const auto status = (juce::uint8) (0xB0 | (channel - 1));
    const juce::uint8 sequence[4][3] = { { status, 99, slot.bytes[1] }, { status, 98, slot.bytes[2] },
                                         { status, 6, slot.bytes[3] }, { status, 38, slot.bytes[4] } };
    const int first = form == Form::full ? 0 : form == Form::valueMsbAndLsb ? 2 : form == Form::valueLsb ? 3 : 4;

    for (int i = first; i < 4; ++i)
        sendToPort (out, sequence[i], 3);
    return (4 - first) * 3;
}

void MidiSendQueue::cableLeaves (double handedOver, int bytes) noexcept
{
    // A port that blocked until the bytes had left tells better than the
    // cable's rate when they did.
    cableFreeAt = juce::jmax (juce::jmax (cableFreeAt, handedOver) + DinCable::wireMs (bytes), now());
}

void MidiSendQueue::sendToPort (MidiOutputPort& out, const juce::uint8* data, int size)
{
    sounding.follow (data, size);
    out.sendMessageNow (juce::MidiMessage (data, size));
}
