#include "alsa/UsbMidiInterface.h"

#include "support/Waiting.h"

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

// Time the cable needs for a piece: at 3125 bytes per second one byte takes 320 µs, so a 32-byte
// piece takes 10240 µs, truncated to whole microseconds.
Clock::duration wireTime (size_t bytes)
{
    return std::chrono::microseconds ((long long) ((double) bytes * 1.0e6 / UsbMidiInterface::kCableBytesPerSecond));
}
} // namespace

UsbMidiInterface::UsbMidiInterface() : UsbMidiInterface (Identity {})
{
}

UsbMidiInterface::UsbMidiInterface (Identity id) : identity (std::move (id))
{
    // synthHears and synthSends are declared before mopho, so they already exist when it is built.
    mopho = std::make_unique<SimulatedMopho> (synthHears, synthSends, identity.seed);
    mopho->setAnswerSpeed (SimulatedMopho::AnswerSpeed::cable);

    // The device's bytes read as the messages sent: no running status.
    snd_midi_event_new (kOutputBufferBytes, &decoder);
    snd_midi_event_no_status (decoder, 1);
    snd_midi_event_new (kEncoderBytes, &encoder);

    // The client and the cable thread start after both codecs exist, because receive uses the
    // decoder as soon as a delivery arrives.
    addClient();
    cable = std::thread ([this] { carry(); });

    // The DIN input opens last, so handleIncomingMidiMessage only runs once the encoder and the
    // client are ready.
    fromSynth = dinSockets.openInput ("din-in", this);
    fromSynth->start();
}

UsbMidiInterface::~UsbMidiInterface()
{
    fromSynth.reset(); // no callback runs once this returns
    {
        const std::lock_guard<std::mutex> guard (clientLock);
        client.reset(); // nor a delivery
    }
    {
        const std::lock_guard<std::mutex> guard (outputLock);
        // quitting is set under outputLock so the cable thread cannot test its predicate, miss the
        // notification and sleep forever.
        quitting = true;
    }
    outputChanged.notify_all();
    // The join comes before toSynth is reset, because carry sends through toSynth with the lock
    // released.
    cable.join();
    toSynth.reset();
    mopho.reset();
    snd_midi_event_free (encoder);
    snd_midi_event_free (decoder);
}

void UsbMidiInterface::addClient()
{
    // Callers other than the constructor hold clientLock; the constructor runs before any other
    // thread can reach client.
    client = std::make_unique<AlsaSequencerStandIn::KernelClient> (identity.client, identity.clientName);
    client->addPort (kPort, identity.portName,
                     SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE
                         | SND_SEQ_PORT_CAP_DUPLEX,
                     SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT,
                     [this] (const snd_seq_event_t& event) { receive (event); }, [this] { drain(); });
}

int UsbMidiInterface::clientNumber() const
{
    const std::lock_guard<std::mutex> guard (clientLock);
    return identity.client;
}

void UsbMidiInterface::receive (const snd_seq_event_t& event)
{
    // Sized to the buffer, and grown to a variable event's length so that a whole SysEx fits when
    // decoded.
    std::vector<juce::uint8> bytes ((size_t) kOutputBufferBytes);
    const bool variable = snd_seq_ev_is_variable (&event);
    if (variable)
        bytes.resize (juce::jmax (bytes.size(), (size_t) event.data.ext.len));

    // The decoder keeps state between calls, so it is used only under outputLock.
    const std::lock_guard<std::mutex> guard (outputLock);
    const auto size = (int) snd_midi_event_decode (decoder, bytes.data(), (long) bytes.size(), &event);
    // Nothing decoded, or the device unplugged: the event is lost silently and is not counted as
    // an overrun.
    if (size <= 0 || ! plugged)
        return;

    // A SysEx goes in 32-byte pieces, any other event as one piece. For example, a 100-byte SysEx
    // arriving with 4070 bytes buffered leaves 26 bytes of room: the first piece stores 26 bytes,
    // then counts one overrun and drops the other 74.
    const int pieceBytes = variable ? kSysExPieceBytes : size;
    for (int at = 0; at < size; at += pieceBytes)
    {
        const int piece = juce::jmin (pieceBytes, size - at);
        const int taken = juce::jmin (piece, kOutputBufferBytes - bufferedBytes);
        if (taken > 0)
        {
            // received records only what entered the buffer, including the head of a cut piece.
            received.insert (received.end(), bytes.begin() + at, bytes.begin() + at + taken);
            // Each piece is its own entry, so the cable times and delivers it on its own.
            buffer.emplace_back (bytes.begin() + at, bytes.begin() + at + taken);
            bufferedBytes += taken;
        }
        if (taken < piece)
        {
            ++dropped;
            break;
        }
    }
    outputChanged.notify_all();
}

void UsbMidiInterface::drain()
{
    {
        std::unique_lock<std::mutex> guard (outputLock);
        // The wait ends when the cable has emptied the buffer, on unplug, or after kDrainLimitMs;
        // whichever comes first, the settle sleep follows.
        outputChanged.wait_for (guard, std::chrono::milliseconds (kDrainLimitMs), [this] { return buffer.empty() || ! plugged; });
    }
    // The sleep runs without the lock, so the cable can go on carrying during it; whatever is
    // still buffered afterwards is discarded.
    std::this_thread::sleep_for (std::chrono::milliseconds (kDrainSettleMs));

    const std::lock_guard<std::mutex> guard (outputLock);
    buffer.clear();
    bufferedBytes = 0;
}

// The cable's thread: each piece reaches the synthesizer once the cable has
// carried its last byte, the cable never idle while the buffer holds bytes.
void UsbMidiInterface::carry()
{
    std::unique_lock<std::mutex> guard (outputLock);
    // cableFree is when the cable finishes its latest piece. Taking the max with now keeps idle
    // time from being banked: two 32-byte pieces queued together are due 10.24 ms and 20.48 ms
    // later.
    auto cableFree = Clock::now();

    while (! quitting)
    {
        // A stall only stops new pieces from being started; a piece already timing still
        // completes, since the next wait does not look at stalled.
        outputChanged.wait (guard, [this] { return quitting || (! stalled && ! buffer.empty()); });
        if (quitting)
            break;

        const auto piece = buffer.front();
        cableFree = std::max (cableFree, Clock::now()) + wireTime (piece.size());
        // Pieces are compared by value. The wait is abandoned when unplug or drain cleared the
        // buffer, or when the front entry is no longer this piece.
        if (outputChanged.wait_until (guard, cableFree, [this, &piece] { return quitting || buffer.empty() || buffer.front() != piece; }))
            continue; // dropped meanwhile, unplugged or drained

        // The bytes leave the buffer before delivery; the notification lets drain recheck, and
        // carrying keeps waitUntilCarried waiting until the send returns.
        buffer.pop_front();
        bufferedBytes -= (int) piece.size();
        outputChanged.notify_all();

        // Only this thread talks to the synthesizer: the order holds.
        carrying = true;
        // Sending without the lock keeps deliveries and drains from blocking on the synthesizer.
        guard.unlock();
        toSynth->sendMessageNow (juce::MidiMessage (piece.data(), (int) piece.size()));
        guard.lock();
        carrying = false;
        outputChanged.notify_all();
    }
}

void UsbMidiInterface::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // The lock is held through every dispatch, so unplug cannot free the client mid-message; once
    // unplugged, incoming bytes are dropped.
    const std::lock_guard<std::mutex> guard (clientLock);
    if (client == nullptr)
        return;

    const auto* data = message.getRawData();
    for (int i = 0; i < message.getRawDataSize(); ++i)
    {
        snd_seq_event_t event {};
        // A return of 1 means a complete event; bytes that only extend a pending message are
        // skipped here.
        if (snd_midi_event_encode_byte (encoder, data[i], &event) != 1)
            continue;

        if (snd_seq_ev_is_variable (&event))
            longestSent = juce::jmax (longestSent.load(), (int) event.data.ext.len);
        client->dispatch (kPort, event);
    }
}

void UsbMidiInterface::setStalled (bool shouldStall)
{
    {
        const std::lock_guard<std::mutex> guard (outputLock);
        stalled = shouldStall;
    }
    // Wakes the cable so that clearing a stall resumes carrying.
    outputChanged.notify_all();
}

void UsbMidiInterface::unplug()
{
    {
        const std::lock_guard<std::mutex> guard (outputLock);
        plugged = false;
        // Clearing wakes the cable out of any in-flight piece and ends a pending drain through
        // plugged.
        buffer.clear();
        bufferedBytes = 0;
    }
    outputChanged.notify_all();

    const std::lock_guard<std::mutex> guard (clientLock);
    client.reset();
    // Resetting the encoder keeps a half-encoded message from continuing on the next client.
    snd_midi_event_reset_encode (encoder);
}

void UsbMidiInterface::plugIn (int clientNumber)
{
    {
        const std::lock_guard<std::mutex> guard (outputLock);
        // plugged is set before the client returns, so its first deliveries are not dropped.
        plugged = true;
    }
    const std::lock_guard<std::mutex> guard (clientLock);
    // Changed under clientLock, which clientNumber also takes.
    identity.client = clientNumber;
    addClient();
}

bool UsbMidiInterface::isPlugged() const
{
    const std::lock_guard<std::mutex> guard (outputLock);
    return plugged;
}

void UsbMidiInterface::unplugAfterNextSubscription (Side side)
{
    AlsaSequencerStandIn::afterSubscriptions ([this, side] (snd_seq_addr_t sender, snd_seq_addr_t dest) {
        // Reading matches subscriptions whose sender is this port; writing matches those whose
        // destination is it. Others return false and leave the device plugged.
        const auto port = side == Side::reading ? sender : dest;
        if (port.client != clientNumber() || port.port != kPort)
            return false;

        unplug();
        AlsaSequencerStandIn::waitUntilClientsRead (5000);
        return true;
    });
}

std::vector<juce::uint8> UsbMidiInterface::bytesReceived() const
{
    const std::lock_guard<std::mutex> guard (outputLock);
    return received;
}

int UsbMidiInterface::overruns() const
{
    const std::lock_guard<std::mutex> guard (outputLock);
    return dropped;
}

int UsbMidiInterface::bytesBuffered() const
{
    const std::lock_guard<std::mutex> guard (outputLock);
    return bufferedBytes;
}

bool UsbMidiInterface::waitForBytes (size_t count, int timeoutMs) const
{
    return waitUntil ([&] { return bytesReceived().size() >= count; }, timeoutMs);
}

bool UsbMidiInterface::waitUntilCarried (int timeoutMs) const
{
    std::unique_lock<std::mutex> guard (outputLock);
    // Returns false on timeout; true only when nothing is buffered and no send is in progress.
    return outputChanged.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this] { return buffer.empty() && ! carrying; });
}

int UsbMidiInterface::longestEventSent() const
{
    return longestSent.load();
}
