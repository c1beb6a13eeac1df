#pragma once

#include "core/midi/DinCable.h"
#include "core/midi/HostTimeline.h"
#include "core/midi/MidiDeviceLayer.h"
#include "core/midi/NrpnOutputCache.h"
#include "core/midi/SoundingNotes.h"
#include "core/midi/TimedMessageRing.h"
#include "core/midi/WakeSignal.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <limits>
#include <memory>

// Everything that goes out to the synthesizer, on one timeline, delivered
// from a thread of its own at the cable's pace.
//
// - The plug-in's own messages (the editor, the keyboards, requests and
//   dumps) leave as soon as the cable has room, in the order sent; a SysEx
//   of its own (a dump, a request) only once nothing of the host's is due
//   but a value or larger change made after it: a dump holds the cable for
//   96 ms, and for the store's silence after it.
// - The host's blocks follow one another on the timeline (HostTimeline):
//   thru, the clock and the host's selections leave at their place in the
//   song, plus the MIDI delay.
// - What changes the sound leaves in the order it was made, on one clock:
//   values, program changes and bank selects, dumps and requests. Each gets
//   its place in that order when it is handed over. A change of the
//   plug-in's own that comes after one of the host's still on its way (held
//   back by the MIDI delay) waits for it, so that the synthesizer ends on
//   what the plug-in shows.
// - A value waiting to leave (an NRPN number, or a controller, pressure or
//   bend of a channel) is one latest-wins slot: when changes come faster
//   than the cable carries, the ones overtaken are never sent, and the
//   latest leaves whole when the cable has room, after the notes and the
//   clock already due, but always before a program change, dump or request
//   made after it, and never before one made before it. A value joins its
//   slot when it falls due, so one the cable can carry leaves at its time,
//   and the latest due always has a slot to leave from, however far ahead
//   of their time the host makes its values.
//   A dump into the synthesizer's memory touches none of them: a newer value
//   made after it may take the place of one made before, and leaves after it.
// - An NRPN's four controllers leave together, with nothing between them, so
//   the synthesizer never applies a value to another parameter; the last
//   sequence on the cable decides what the next may leave out.
// - Every message reaches the port whole, a SysEx from F0 to F7 in one call:
//   the system's MIDI output makes one event of each call and drops what is
//   not a whole message.
// - A program dump is followed by a silence in which the synthesizer stores
//   it; what falls due meanwhile waits and then leaves in its order.
//
// Senders on any thread, the audio thread included, only copy into
// preallocated storage under a spin lock and, when the thread sleeps past
// the message's time, post its WakeSignal: no allocation, no wait on the
// delivery. Memory is bounded: once the host's messages would fill their
// ring, new ones are refused, but never the note-offs of notes that sound
// nor the transport's stops, which have room kept for them.
class MidiSendQueue
{
public:
    static constexpr int kTimelineBytes = 256 * 1024;
    static constexpr int kImmediateBytes = 64 * 1024;
    // The device's driver takes each message whole into an output buffer of
    // 4096 bytes and drops one that does not fit, without a word; what is
    // handed over ahead of the cable must stay well inside it. A longer SysEx
    // from the host is refused.
    static constexpr int kLongestMessage = 2048;
    // The Mopho's NRPN numbers all lie below this.
    static constexpr int kNumNrpnNumbers = 512;
    // How far the thread may hand messages to the port ahead of the cable:
    // a note waits at most this long behind what was handed over before it.
    static constexpr double kCableLeadMs = 10.0;
    // The silence after a program dump: the synthesizer writes every program
    // it receives into its memory and takes no MIDI in meanwhile; a message
    // that arrives during the write is lost. 100 ms covers the write with
    // room to spare.
    static constexpr double kStoreQuietMs = 100.0;
    // How long a message the synthesizer stores keeps the cable: its own time
    // on it, and the silence after.
    static constexpr double storedMs (int bytes) noexcept { return DinCable::wireMs (bytes) + kStoreQuietMs; }

    MidiSendQueue();
    ~MidiSendQueue();

    // Starts delivering to the port (message thread); stop() releases the
    // notes left sounding on the port and returns once the delivery thread is
    // gone, so the port may then be closed. What was waiting is dropped.
    void start (MidiOutputPort& port);
    void stop();
    bool isRunning() const noexcept { return port.load() != nullptr; }

    // Any thread: a message to leave now, after everything already due. One
    // the synthesizer stores (a program dump) is followed by kStoreQuietMs of
    // silence once it has left. False when the output is not running, or the
    // message cannot be taken; a note-off of a note this sent always can.
    bool push (const juce::uint8* data, int size, bool stored = false) noexcept;
    bool push (const juce::MidiMessage& message) noexcept { return push (message.getRawData(), message.getRawDataSize()); }

    // Any thread, for a sender of one stored message after another (a bank
    // transmit): when the synthesizer will have stored those handed over so
    // far, and when the next is best handed over, so that it falls due as
    // that store ends, however long the host's changes on their way hold it
    // back. While some wait to leave these are the cable's times, which what
    // the host sends meanwhile moves later; exact once they have all left.
    struct Storing
    {
        double storedBy = 0, handOverNextAt = 0;
    };
    Storing storing() noexcept;

    // Audio thread: the host's next block on the output's timeline, then
    // what the host sends in it, in the order of its samples. A value (a
    // controller, pressure or bend) leaves latest-wins at its sample.
    void beginBlock (int numSamples, double sampleRate, double delayMs) noexcept;
    bool pushInBlock (const juce::uint8* data, int size, int samplePosition) noexcept;
    bool pushValueInBlock (const juce::uint8* data, int size, int samplePosition) noexcept;

    // Any thread: a message of the host's outside its blocks (a parameter
    // that selects a program), after what the host sent so far, with this
    // delay.
    bool pushAfterHost (const juce::uint8* data, int size, double delayMs) noexcept;

    // Any thread: a note-off for every note the host's blocks left sounding,
    // the pedal up, and the clock's stop when asked, after everything they
    // sent, and with this delay.
    void releaseHost (double delayMs, bool stopClock) noexcept;

    // Any thread: the latest value of an NRPN number, to leave when the cable
    // has room. "whole" sends every controller of the NRPN, and the next
    // after it too.
    bool setNrpn (int channel, int number, int value, bool whole) noexcept;
    // The host's latest value of an NRPN number, or of a controller, pressure
    // or bend (a three- or two-byte channel message): it joins the timeline
    // after what the host sent so far, with this delay, then waits in its slot.
    bool setHostNrpn (int channel, int number, int value, double delayMs) noexcept;
    bool setHostController (const juce::uint8* data, int size, double delayMs) noexcept;

    // Any thread: the synthesizer's values may no longer be what was last
    // sent (a dump, a program change): the next NRPN goes out whole. With a
    // number, only that parameter's value changed on the synthesizer.
    void forgetNrpn() noexcept;
    void nrpnValueChangedOnSynthesizer (int number) noexcept;

    // Whether a message changes more of the synthesizer than one value: a
    // SysEx, a program change, a bank select, a controller of a parameter
    // number, a channel mode message. Values made before it leave before it.
    static bool changesTheSound (const juce::uint8* data, int size) noexcept;

    static double now() noexcept { return juce::Time::getMillisecondCounterHiRes(); }

private:
    enum class Kind : juce::uint8
    {
        message,
        stored,           // a message the synthesizer stores: the cable's quiet time follows
        latestNrpn,       // an NRPN's new value, as a Slot's bytes
        latestController  // a controller's, pressure's or bend's new value: the message
    };
    static bool isValue (juce::uint8 kind) noexcept { return kind == (juce::uint8) Kind::latestNrpn || kind == (juce::uint8) Kind::latestController; }
    // A record that changes more than a value comes after itself.
    static bool isBigChange (const TimedMessageRing::Header& header) noexcept { return header.kind == (juce::uint8) Kind::stored || header.after == header.made; }
    // Whether the host's record, due, leaves before the plug-in's own, due too.
    static bool letsGoFirst (const TimedMessageRing::Header& own, const TimedMessageRing::Header& fromHost) noexcept;

    // One latest-wins slot per NRPN number, and per controller, pressure or
    // bend of each channel.
    static constexpr int kControllerKeysPerChannel = 128 + 128 + 2;
    static constexpr int kNumSlots = kNumNrpnNumbers + 16 * kControllerKeysPerChannel;
    struct Slot
    {
        bool pending = false, whole = false;
        juce::uint8 size = 0;
        // An NRPN's channel (1-16), number and value (MSB first, seven bits
        // each) and whether it goes whole; or the controller's message.
        std::array<juce::uint8, 6> bytes {};
        juce::int64 made = 0;
    };
    static int controllerKey (const juce::uint8* data, int size) noexcept;
    static int keyOf (Kind kind, const juce::uint8* data, int size) noexcept;
    // A record's bytes as its slot holds them.
    static Slot slotOf (Kind kind, const juce::uint8* data, int size) noexcept;

    class DeliveryThread;
    // Sends what it may now and gives the time it may send more
    // (WakeSignal::kNever when nothing waits).
    double deliver();
    void sleepUntil (double dueMillis);
    // The ring whose front comes next in the order made, if it is due.
    TimedMessageRing* nextDue (double time, TimedMessageRing::Header& front) noexcept;
    void sendMessage (MidiOutputPort& out, TimedMessageRing& ring, const TimedMessageRing::Header& header, double time);
    void takeValue (TimedMessageRing& ring, const TimedMessageRing::Header& header);
    // The first slot pending that was made before that place; false if none.
    bool sendNextSlot (MidiOutputPort& out, juce::int64 madeBefore);
    int sendNrpnSequence (MidiOutputPort& out, const Slot& slot); // the bytes sent
    void sendToPort (MidiOutputPort& out, const juce::uint8* data, int size);
    // After bytes handed to the port at that time: when the cable is free again.
    void cableLeaves (double handedOver, int bytes) noexcept;
    // hostDelayMs below 0: the plug-in's own, to leave now.
    bool setLatest (int key, Kind kind, const juce::uint8* data, int size, double hostDelayMs) noexcept;
    bool pushHostRecord (double due, Kind kind, const juce::uint8* data, int size) noexcept;

    // Under ringLock. wakeFor tells whether a push due then must wake the thread.
    bool pushRecord (TimedMessageRing& ring, double due, Kind kind, const juce::uint8* data, int size, bool keepsRoom) noexcept;
    // When a message of the plug-in's own may leave: a value not before the
    // host's changes of more than a value made before it, still on their
    // way; a change of more than a value not before any of the host's.
    enum class Change { none, value, more };
    double ownDue (Change change) noexcept;
    void setSlot (int key, const Slot& value) noexcept;
    bool wakeFor (double due) noexcept;

    void discardPending();

    static constexpr double kAwake = -std::numeric_limits<double>::infinity();

    // Any thread pushes; guarded by ringLock, held only for a copy. The
    // delivery thread reads the rings' fronts without it.
    juce::SpinLock ringLock;
    TimedMessageRing timeline { kTimelineBytes }, immediate { kImmediateBytes };
    SoundingNotes ownNotes; // what the plug-in's own messages sent: the keyboards
    std::array<Slot, kNumSlots> slots {};
    // The place of the newest value that joined each slot, whether it has
    // left since or not: a value made before it that falls due later (the
    // host's, held back by the delay) would take the synthesizer back.
    std::array<juce::int64, kNumSlots> joined {};
    std::array<juce::uint16, kNumSlots> slotOrder {}; // the pending keys, first changed first
    int slotHead = 0, slotCount = 0;
    double lastImmediateDue = 0;
    juce::int64 made = 0;              // the last place in the order handed out
    juce::int64 lastChange = 0;        // the place of the last change of more than a value
    // When the host's last change of anything, and of more than a value, falls due.
    double hostChangesDue = 0, hostBigChangesDue = 0;
    int pushes = 0, pushesSeen = 0; // what deliver last looked at
    // When the synthesizer will have stored what was pushed to be stored, by
    // the cable's time, and what of it still waits to leave.
    double storedEnd = 0;
    int storedWaiting = 0, storedBytesWaiting = 0;
    // Until when the delivery thread sleeps without looking, or kAwake while
    // it will look before it sleeps again: a push due earlier wakes it. Set
    // by the delivery thread, and to kAwake by the push that wakes it, so
    // that one post wakes it once.
    double sleepingUntil = kAwake;
    WakeSignal wake;

    // The host's side of the timeline; guarded by timelineLock (the audio
    // thread's, and the rare caller on another thread), taken before ringLock.
    juce::SpinLock timelineLock;
    HostTimeline hostTimeline;
    // The host's times are on its timeline's clock, which a shorter delay
    // moves: set with the timeline, read by any thread.
    std::atomic<double> hostMovedEarlier { 0.0 };
    double onOutput (double hostDue) const noexcept { return hostDue - hostMovedEarlier.load (std::memory_order_relaxed); }
    SoundingNotes hostNotes; // what the host's blocks sent

    // The delivery thread only (and stop once it is gone).
    std::vector<juce::uint8> scratch;
    double cableFreeAt = 0, quietUntil = 0;
    SoundingNotes sounding; // what the port was sent

    // The last NRPN on the cable: the delivery thread sends by it, other
    // threads make it forget. Guarded by cacheLock.
    juce::SpinLock cacheLock;
    NrpnOutputCache nrpnCache;

    std::atomic<MidiOutputPort*> port { nullptr };
    std::unique_ptr<DeliveryThread> thread;

    JUCE_DECLARE_NON_COPYABLE (MidiSendQueue)
};
