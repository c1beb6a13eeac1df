#include "alsa/UsbMidiInterface.h"

#include "support/Waiting.h"

UsbMidiInterface::UsbMidiInterface()
{
    // The device's bytes read as the messages sent: no running status.
    snd_midi_event_new (kOutputBufferBytes, &decoder);
    snd_midi_event_no_status (decoder, 1);
    snd_midi_event_new (kEncoderBytes, &encoder);

    client = std::make_unique<AlsaSequencerStandIn::KernelClient> (kClient, kClientName);
    client->addPort (kPort, kPortName,
                     SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE
                         | SND_SEQ_PORT_CAP_DUPLEX,
                     SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT,
                     [this] (const snd_seq_event_t& event) { receive (event); });

    fromSynth = dinSockets.openInput ("din-in", this);
    fromSynth->start();
}

UsbMidiInterface::~UsbMidiInterface()
{
    fromSynth.reset(); // no callback runs once this returns
    client.reset();    // nor a delivery
    toSynth.reset();
    mopho.reset();
    snd_midi_event_free (encoder);
    snd_midi_event_free (decoder);
}

void UsbMidiInterface::receive (const snd_seq_event_t& event)
{
    std::vector<juce::uint8> bytes ((size_t) kOutputBufferBytes);
    if (snd_seq_ev_is_variable (&event))
        bytes.resize (juce::jmax (bytes.size(), (size_t) event.data.ext.len));

    // Held while the bytes go on, so the synthesizer hears them in the order
    // the buffer took them.
    const std::lock_guard<std::mutex> guard (outputLock);
    const auto size = snd_midi_event_decode (decoder, bytes.data(), (long) bytes.size(), &event);
    if (size <= 0)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();
    bufferedBytes = juce::jmax (0.0, bufferedBytes - (now - drainedAtMs) * kCableBytesPerSecond / 1000.0);
    drainedAtMs = now;

    if (bufferedBytes + (double) size > kOutputBufferBytes)
    {
        ++dropped;
        return;
    }

    bufferedBytes += (double) size;
    received.insert (received.end(), bytes.begin(), bytes.begin() + size);
    toSynth->sendMessageNow (juce::MidiMessage (bytes.data(), (int) size));
}

void UsbMidiInterface::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    for (int i = 0; i < message.getRawDataSize(); ++i)
    {
        snd_seq_event_t event {};
        if (snd_midi_event_encode_byte (encoder, data[i], &event) != 1)
            continue;

        if (snd_seq_ev_is_variable (&event))
            longestSent = juce::jmax (longestSent.load(), (int) event.data.ext.len);
        client->dispatch (kPort, event);
    }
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

bool UsbMidiInterface::waitForBytes (size_t count, int timeoutMs) const
{
    return waitUntil ([&] { return bytesReceived().size() >= count; }, timeoutMs);
}

int UsbMidiInterface::longestEventSent() const
{
    return longestSent.load();
}
