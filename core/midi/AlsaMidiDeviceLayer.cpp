#include "core/midi/AlsaMidiDeviceLayer.h"

#include "core/midi/SysExAssembler.h"
#include "core/storage/TextBytes.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
juce::String identifierOf (snd_seq_addr_t address)
{
    return juce::String ((int) address.client) + "-" + juce::String ((int) address.port);
}

int keyOf (snd_seq_addr_t address) noexcept
{
    return address.client * 256 + address.port;
}

bool isAnnouncement (const snd_seq_event_t& event) noexcept
{
    return event.source.client == SND_SEQ_CLIENT_SYSTEM && event.source.port == SND_SEQ_PORT_SYSTEM_ANNOUNCE;
}
} // namespace

//==============================================================================
class AlsaMidiDeviceLayer::Sequencer : public std::enable_shared_from_this<Sequencer>
{
public:
    explicit Sequencer (AlsaMidiDeviceLayer& owner);
    ~Sequencer();

    bool isOpen() const noexcept { return seq != nullptr; }
    // Stops the input thread, and the ports thread's word to the owner: the
    // owner is going.
    void stopListening();

    struct Device
    {
        snd_seq_addr_t address {};
        juce::String name;
    };
    juce::Array<juce::MidiDeviceInfo> list (bool inputs);
    bool find (const juce::String& identifier, bool input, Device& device);

    // One instance's opening of an input.
    struct Opening
    {
        juce::MidiInputCallback* callback = nullptr;
        bool started = false; // deliveryLock
    };

    // A port of ours for one device, subscribed to it or about to be. It is
    // in the map from before the subscription until it is let go of or the
    // device leaves, so that an exit announced at any instant finds it.
    struct Link
    {
        snd_seq_addr_t address {};
        int port = -1;
        int users = 0;           // deliveryLock
        bool subscribed = false; // deliveryLock
        // An exit of the device's address was read before the subscription
        // was made: that of this device, or of one before it there (deliveryLock).
        bool exitBeforeSubscribed = false;
        // The subscription waits on the ports thread: our last port to the
        // device is still being let go of, and the kernel holds the device's
        // subscriber list meanwhile (it drains the device, up to 10 s).
        std::atomic<bool> opening { false };
        std::atomic<bool> gone { false };
    };

    // A device read from, with its own decoder and SysEx assembly. Input
    // thread only, under deliveryLock.
    struct Source : Link
    {
        snd_midi_event_t* decoder = nullptr;
        SysExAssembler assembler;
        std::vector<Opening*> openings;

        Source()
        {
            snd_midi_event_new (0, &decoder);
            // Every message keeps its status byte, as the framework's messages do.
            snd_midi_event_no_status (decoder, 1);
        }
        ~Source() { snd_midi_event_free (decoder); }
    };

    // A device written to, shared by the instances that opened it.
    struct Destination : Link
    {
    };

    // The device's source, with the opening among its openings.
    std::shared_ptr<Source> openSource (const Device& device, Opening& opening);
    void setStarted (Opening& opening, bool started);
    void closeSource (const std::shared_ptr<Source>& source, Opening& opening);

    std::shared_ptr<Destination> openDestination (const Device& device);
    void closeDestination (const std::shared_ptr<Destination>& destination);
    void write (snd_seq_event_t& event);

private:
    // The device's entry, shared, or a new one with a port of ours; take
    // makes the caller one of its users and drop undoes it, under deliveryLock.
    template <typename Entry, typename Take, typename Drop>
    std::shared_ptr<Entry> open (std::map<int, std::shared_ptr<Entry>>& devices, const Device& device, bool input, Take take, Drop drop);
    // Subscribes the entry's port to its device; false when the device is not there.
    template <typename Entry>
    bool subscribe (std::map<int, std::shared_ptr<Entry>>& devices, const std::shared_ptr<Entry>& entry, bool input);
    // Under deliveryLock. A device that leaves takes its subscriptions with
    // it before its exit is announced, and another may be at its address
    // before the exit is read: the link's own subscription tells whether its
    // device has gone, not an exit of the address. Marks the link gone then.
    bool leftWithItsDevice (Link& link, bool input);
    bool stands (const Link& link, bool input);
    void readEvents();
    void handle (const snd_seq_event_t& event);
    void announce (const snd_seq_event_t& event);
    void deliver (const snd_seq_event_t& event);
    // From either thread of ours.
    void tellOwner();

    // What the ports thread does, in the order asked: subscribe a port whose
    // device is still being let go of, or let go of a port whose last user
    // has gone (unsubscribe, delete), because the kernel drains a device's
    // output on the thread that removes the last subscription to it, up to
    // 10 s. A port wanted again before its turn keeps its subscription.
    // Asked for under deliveryLock too.
    struct Job
    {
        std::shared_ptr<Link> link;
        bool input;
        bool letGo;
    };
    void later (Job job);
    void runJobs();
    void subscribeLater (const std::shared_ptr<Destination>& destination);
    void letGo (const std::shared_ptr<Link>& link, bool input);

    AlsaMidiDeviceLayer& owner;
    snd_seq_t* seq = nullptr;
    int clientId = -1;
    int announcePort = -1;

    std::mutex writeLock; // the library's output buffer is the client's, not a thread's

    std::mutex deliveryLock; // the maps, the entries' users, the openings; held while a callback runs
    std::map<int, std::shared_ptr<Source>> sources;
    std::map<int, std::shared_ptr<Destination>> destinations;
    std::multiset<int> draining; // the devices whose output a port of ours is letting go of
    std::vector<juce::uint8> decoded; // input thread

    int shutdownFd = -1;
    std::thread inputThread;

    std::mutex ownerLock;      // held while the owner is told
    bool ownerListens = true;  // ownerLock

    std::mutex jobLock;
    std::condition_variable jobWanted;
    std::deque<Job> jobs;  // jobLock
    bool stopping = false; // jobLock
    std::thread portsThread;
};

AlsaMidiDeviceLayer::Sequencer::Sequencer (AlsaMidiDeviceLayer& layer) : owner (layer)
{
    if (snd_seq_open (&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
    {
        seq = nullptr;
        return;
    }

    snd_seq_set_client_name (seq, kClientName);
    clientId = snd_seq_client_id (seq);

    announcePort = snd_seq_create_simple_port (seq, "Announcements", SND_SEQ_PORT_CAP_WRITE,
                                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (announcePort >= 0)
        snd_seq_connect_from (seq, announcePort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);

    decoded.resize (4096);
    shutdownFd = eventfd (0, EFD_CLOEXEC);
    inputThread = std::thread ([this] {
        juce::Thread::setCurrentThreadName (kInputThreadName);
        readEvents();
    });
    portsThread = std::thread ([this] {
        juce::Thread::setCurrentThreadName (kPortsThreadName);
        runJobs();
    });
}

AlsaMidiDeviceLayer::Sequencer::~Sequencer()
{
    stopListening();

    if (portsThread.joinable())
    {
        {
            const std::lock_guard<std::mutex> guard (jobLock);
            stopping = true;
        }
        jobWanted.notify_one();
        portsThread.join();
    }

    if (shutdownFd >= 0)
        close (shutdownFd);
    if (seq != nullptr)
        snd_seq_close (seq);
}

void AlsaMidiDeviceLayer::Sequencer::stopListening()
{
    if (inputThread.joinable())
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (shutdownFd, &one, sizeof (one));
        inputThread.join();
    }

    const std::lock_guard<std::mutex> guard (ownerLock);
    ownerListens = false;
}

void AlsaMidiDeviceLayer::Sequencer::tellOwner()
{
    const std::lock_guard<std::mutex> guard (ownerLock);
    if (ownerListens)
        owner.notifyDevicesChanged();
}

//==============================================================================
juce::Array<juce::MidiDeviceInfo> AlsaMidiDeviceLayer::Sequencer::list (bool inputs)
{
    juce::Array<juce::MidiDeviceInfo> devices;
    if (seq == nullptr)
        return devices;

    // Others may subscribe to a device's port; ours take no subscribers, and
    // the System client's ports are no devices.
    const unsigned int wanted = inputs ? SND_SEQ_PORT_CAP_SUBS_READ : SND_SEQ_PORT_CAP_SUBS_WRITE;

    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca (&clientInfo);
    snd_seq_port_info_alloca (&portInfo);
    snd_seq_client_info_set_client (clientInfo, SND_SEQ_CLIENT_SYSTEM);

    while (snd_seq_query_next_client (seq, clientInfo) == 0)
    {
        const int client = snd_seq_client_info_get_client (clientInfo);
        if (client == clientId)
            continue;

        snd_seq_port_info_set_client (portInfo, client);
        snd_seq_port_info_set_port (portInfo, -1);
        while (snd_seq_query_next_port (seq, portInfo) == 0)
        {
            if ((snd_seq_port_info_get_capability (portInfo) & wanted) == 0)
                continue;

            const snd_seq_addr_t address { (unsigned char) client, (unsigned char) snd_seq_port_info_get_port (portInfo) };
            // The kernel keeps what a device's descriptor says, UTF-8 as a rule.
            const char* name = snd_seq_port_info_get_name (portInfo);
            devices.add ({ textFromBytes (name, std::strlen (name)), identifierOf (address) });
        }
    }
    return devices;
}

bool AlsaMidiDeviceLayer::Sequencer::find (const juce::String& identifier, bool input, Device& device)
{
    for (const auto& info : list (input))
    {
        if (info.identifier != identifier)
            continue;

        device.address = { (unsigned char) identifier.upToFirstOccurrenceOf ("-", false, false).getIntValue(),
                           (unsigned char) identifier.fromFirstOccurrenceOf ("-", false, false).getIntValue() };
        device.name = info.name;
        return true;
    }
    return false;
}

//==============================================================================
template <typename Entry, typename Take, typename Drop>
std::shared_ptr<Entry> AlsaMidiDeviceLayer::Sequencer::open (std::map<int, std::shared_ptr<Entry>>& devices, const Device& device,
                                                             bool input, Take take, Drop drop)
{
    const int key = keyOf (device.address);
    std::shared_ptr<Entry> entry;
    {
        const std::lock_guard<std::mutex> guard (deliveryLock);
        // Kept while another instance wants it, or wanted again before the
        // ports thread let go of it: no new subscription, no drain.
        if (const auto found = devices.find (key); found != devices.end())
        {
            // Not one whose device left unread so far: the device at the
            // address now gets a port of its own.
            if (! leftWithItsDevice (*found->second, input))
            {
                take (*found->second);
                return found->second;
            }
            devices.erase (found);
        }

        // Only we connect our ports: no one else may subscribe to them.
        const int port = snd_seq_create_simple_port (seq, device.name.toRawUTF8(), input ? SND_SEQ_PORT_CAP_WRITE : SND_SEQ_PORT_CAP_READ,
                                                     SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0)
            return {};

        entry = std::make_shared<Entry>();
        entry->address = device.address;
        entry->port = port;
        devices[key] = entry;
        take (*entry);

        // A subscription to a device that is being drained waits for the
        // drain: the ports thread makes it after the drain, not the caller.
        if (! input && draining.count (key) != 0)
        {
            entry->opening = true;
            later ({ entry, input, false });
            return entry;
        }
    }

    if (subscribe (devices, entry, input))
        return entry;

    const std::lock_guard<std::mutex> guard (deliveryLock);
    drop (*entry);
    if (entry->users == 0)
        later ({ entry, input, true });
    return {};
}

template <typename Entry>
bool AlsaMidiDeviceLayer::Sequencer::subscribe (std::map<int, std::shared_ptr<Entry>>& devices, const std::shared_ptr<Entry>& entry,
                                                bool input)
{
    const auto device = entry->address;
    const int connected = input ? snd_seq_connect_from (seq, entry->port, device.client, device.port)
                                : snd_seq_connect_to (seq, entry->port, device.client, device.port);

    const std::lock_guard<std::mutex> guard (deliveryLock);
    entry->subscribed = connected >= 0;
    entry->opening = false;
    const bool exitRead = std::exchange (entry->exitBeforeSubscribed, false);
    if (connected < 0 || (exitRead && leftWithItsDevice (*entry, input)))
    {
        // Gone before we reached it, or as we did: those who took it
        // meanwhile see it gone.
        entry->subscribed = false;
        entry->gone = true;
        if (const auto found = devices.find (keyOf (device)); found != devices.end() && found->second == entry)
            devices.erase (found);
        return false;
    }
    return true;
}

bool AlsaMidiDeviceLayer::Sequencer::leftWithItsDevice (Link& link, bool input)
{
    if (! link.subscribed || stands (link, input))
        return false;

    link.subscribed = false; // nothing left to unsubscribe
    link.gone = true;
    return true;
}

bool AlsaMidiDeviceLayer::Sequencer::stands (const Link& link, bool input)
{
    const snd_seq_addr_t ours { (unsigned char) clientId, (unsigned char) link.port };
    snd_seq_port_subscribe_t* subscription = nullptr;
    snd_seq_port_subscribe_alloca (&subscription);
    snd_seq_port_subscribe_set_sender (subscription, input ? &link.address : &ours);
    snd_seq_port_subscribe_set_dest (subscription, input ? &ours : &link.address);
    return snd_seq_get_port_subscription (seq, subscription) == 0;
}

std::shared_ptr<AlsaMidiDeviceLayer::Sequencer::Source> AlsaMidiDeviceLayer::Sequencer::openSource (const Device& device, Opening& opening)
{
    return open (
        sources, device, true,
        [&opening] (Source& source) {
            source.openings.push_back (&opening);
            ++source.users;
        },
        [&opening] (Source& source) {
            source.openings.erase (std::remove (source.openings.begin(), source.openings.end(), &opening), source.openings.end());
            --source.users;
        });
}

void AlsaMidiDeviceLayer::Sequencer::setStarted (Opening& opening, bool started)
{
    const std::lock_guard<std::mutex> guard (deliveryLock);
    opening.started = started;
}

void AlsaMidiDeviceLayer::Sequencer::closeSource (const std::shared_ptr<Source>& source, Opening& opening)
{
    const std::lock_guard<std::mutex> guard (deliveryLock);
    auto& openings = source->openings;
    openings.erase (std::remove (openings.begin(), openings.end(), &opening), openings.end());
    if (--source->users == 0)
        later ({ source, true, true });
}

std::shared_ptr<AlsaMidiDeviceLayer::Sequencer::Destination> AlsaMidiDeviceLayer::Sequencer::openDestination (const Device& device)
{
    return open (
        destinations, device, false, [] (Destination& destination) { ++destination.users; },
        [] (Destination& destination) { --destination.users; });
}

void AlsaMidiDeviceLayer::Sequencer::closeDestination (const std::shared_ptr<Destination>& destination)
{
    const std::lock_guard<std::mutex> guard (deliveryLock);
    if (--destination->users == 0)
        later ({ destination, false, true });
}

void AlsaMidiDeviceLayer::Sequencer::write (snd_seq_event_t& event)
{
    const std::lock_guard<std::mutex> guard (writeLock);
    snd_seq_event_output_direct (seq, &event);
}

//==============================================================================
void AlsaMidiDeviceLayer::Sequencer::readEvents()
{
    const int count = snd_seq_poll_descriptors_count (seq, POLLIN);
    std::vector<pollfd> descriptors ((size_t) count + 1);
    snd_seq_poll_descriptors (seq, descriptors.data(), (unsigned int) count, POLLIN);
    descriptors.back() = { shutdownFd, POLLIN, 0 };

    for (;;)
    {
        if (poll (descriptors.data(), (nfds_t) descriptors.size(), -1) < 0 && errno != EINTR)
            return;
        if ((descriptors.back().revents & POLLIN) != 0)
            return;

        for (;;)
        {
            snd_seq_event_t* event = nullptr;
            const int result = snd_seq_event_input (seq, &event);
            if (result == -ENOSPC)
                continue; // our queue overran: what follows still counts
            if (result < 0)
                break;
            if (event != nullptr)
                handle (*event);
        }
    }
}

void AlsaMidiDeviceLayer::Sequencer::handle (const snd_seq_event_t& event)
{
    if (isAnnouncement (event))
        announce (event);
    else
        deliver (event);
}

void AlsaMidiDeviceLayer::Sequencer::announce (const snd_seq_event_t& event)
{
    switch (event.type)
    {
        case SND_SEQ_EVENT_CLIENT_EXIT:
        case SND_SEQ_EVENT_PORT_EXIT:
        {
            const auto left = event.data.addr;
            const auto leaves = [&] (snd_seq_addr_t address) {
                return address.client == left.client && (event.type == SND_SEQ_EVENT_CLIENT_EXIT || address.port == left.port);
            };
            const std::lock_guard<std::mutex> guard (deliveryLock);
            // Gone for good: a device that comes back is opened anew. One
            // still waiting for its subscription learns from it.
            const auto markGone = [&] (auto& devices, bool input) {
                for (auto it = devices.begin(); it != devices.end();)
                {
                    auto& link = *it->second;
                    const bool left = leaves (link.address);
                    if (left && ! link.subscribed)
                        link.exitBeforeSubscribed = true;

                    if (left && leftWithItsDevice (link, input))
                        it = devices.erase (it);
                    else
                        ++it;
                }
            };
            markGone (sources, true);
            markGone (destinations, false);
            break;
        }
        case SND_SEQ_EVENT_CLIENT_START:
        case SND_SEQ_EVENT_PORT_START:
        case SND_SEQ_EVENT_PORT_CHANGE:
            break;
        default:
            return;
    }

    tellOwner();
}

void AlsaMidiDeviceLayer::Sequencer::deliver (const snd_seq_event_t& event)
{
    const std::lock_guard<std::mutex> guard (deliveryLock);
    const auto found = sources.find (keyOf (event.source));
    // A port of ours still waiting to be let go may still hear its device.
    if (found == sources.end() || found->second->port != event.dest.port)
        return;

    auto& source = *found->second;
    if (snd_seq_ev_is_variable (&event) && decoded.size() < event.data.ext.len)
        decoded.resize (event.data.ext.len);

    const auto size = (int) snd_midi_event_decode (source.decoder, decoded.data(), (long) decoded.size(), &event);
    if (size <= 0)
        return;

    const juce::uint8* message = decoded.data();
    int messageSize = size;
    if (event.type == SND_SEQ_EVENT_SYSEX)
    {
        if (! source.assembler.add (message, size))
            return;
        message = source.assembler.getMessage();
        messageSize = source.assembler.getMessageSize();
    }
    else
    {
        source.assembler.notice (message[0]);
    }

    const juce::MidiMessage midi (message, messageSize, juce::Time::getMillisecondCounterHiRes() * 0.001);
    for (auto* opening : source.openings)
        if (opening->started)
            opening->callback->handleIncomingMidiMessage (nullptr, midi);
}

//==============================================================================
void AlsaMidiDeviceLayer::Sequencer::later (Job job)
{
    {
        const std::lock_guard<std::mutex> guard (jobLock);
        jobs.push_back (std::move (job));
    }
    jobWanted.notify_one();
}

void AlsaMidiDeviceLayer::Sequencer::runJobs()
{
    std::unique_lock<std::mutex> guard (jobLock);
    for (;;)
    {
        jobWanted.wait (guard, [this] { return stopping || ! jobs.empty(); });
        if (jobs.empty())
            return;

        const auto job = jobs.front();
        jobs.pop_front();
        guard.unlock();

        if (job.letGo)
            letGo (job.link, job.input);
        else
            subscribeLater (std::static_pointer_cast<Destination> (job.link));

        guard.lock();
    }
}

// After the drain that held it back: the port is open, or its device gone.
void AlsaMidiDeviceLayer::Sequencer::subscribeLater (const std::shared_ptr<Destination>& destination)
{
    {
        const std::lock_guard<std::mutex> guard (deliveryLock);
        // Closed before it opened, or taken for gone: its let-go follows.
        if (destination->users == 0 || destination->gone)
        {
            destination->opening = false;
            return;
        }
    }
    subscribe (destinations, destination, false);
    tellOwner();
}

void AlsaMidiDeviceLayer::Sequencer::letGo (const std::shared_ptr<Link>& link, bool input)
{
    const int key = keyOf (link->address);
    bool subscribed = false;
    {
        const std::lock_guard<std::mutex> guard (deliveryLock);
        if (link->users > 0)
            return; // wanted again meanwhile: port and subscription stay

        const auto erase = [&] (auto& devices) {
            if (const auto found = devices.find (key); found != devices.end() && found->second == link)
                devices.erase (found);
        };
        if (input)
            erase (sources);
        else
            erase (destinations);

        // No one can take it now: an opening from here on gets a port of its own.
        subscribed = link->subscribed;
        if (! input && subscribed)
            draining.insert (key);
    }

    if (subscribed)
    {
        if (input)
            snd_seq_disconnect_from (seq, link->port, link->address.client, link->address.port);
        else
            snd_seq_disconnect_to (seq, link->port, link->address.client, link->address.port);
    }
    snd_seq_delete_simple_port (seq, link->port);

    if (! input && subscribed)
    {
        const std::lock_guard<std::mutex> guard (deliveryLock);
        draining.erase (draining.find (key));
    }
}

//==============================================================================
namespace
{
class AlsaInputPort final : public MidiInputPort
{
public:
    using Sequencer = AlsaMidiDeviceLayer::Sequencer;

    AlsaInputPort (std::shared_ptr<Sequencer> s, juce::MidiInputCallback* callback) : sequencer (std::move (s))
    {
        opening.callback = callback;
    }

    ~AlsaInputPort() override
    {
        if (source != nullptr)
            sequencer->closeSource (source, opening);
    }

    bool open (const Sequencer::Device& device)
    {
        source = sequencer->openSource (device, opening);
        return source != nullptr;
    }

    void start() override { sequencer->setStarted (opening, true); }
    void stop() override { sequencer->setStarted (opening, false); }
    bool isGone() const override { return source->gone; }

private:
    std::shared_ptr<Sequencer> sequencer;
    Sequencer::Opening opening;
    std::shared_ptr<Sequencer::Source> source;
};

class AlsaOutputPort final : public MidiOutputPort
{
public:
    using Sequencer = AlsaMidiDeviceLayer::Sequencer;

    AlsaOutputPort (std::shared_ptr<Sequencer> s, std::shared_ptr<Sequencer::Destination> to)
        : sequencer (std::move (s)), destination (std::move (to))
    {
    }

    ~AlsaOutputPort() override
    {
        snd_midi_event_free (encoder);
        sequencer->closeDestination (destination);
    }

    // One event for the whole message: the encoder holds all of it.
    void sendMessageNow (const juce::MidiMessage& message) override
    {
        const auto size = message.getRawDataSize();
        if (encoder == nullptr || size > encoderBytes)
        {
            snd_midi_event_free (encoder);
            encoder = nullptr;
            encoderBytes = juce::jmax (size, 256);
            if (snd_midi_event_new ((size_t) encoderBytes, &encoder) < 0)
                return;
        }

        const auto* data = message.getRawData();
        long left = size;
        while (left > 0)
        {
            snd_seq_event_t event;
            snd_seq_ev_clear (&event);
            const auto used = snd_midi_event_encode (encoder, data, left, &event);
            if (used <= 0)
                break;
            data += used;
            left -= used;

            if (event.type == SND_SEQ_EVENT_NONE)
                continue;
            snd_seq_ev_set_source (&event, (unsigned char) destination->port);
            snd_seq_ev_set_subs (&event);
            snd_seq_ev_set_direct (&event);
            sequencer->write (event);
        }
        snd_midi_event_reset_encode (encoder);
    }

    bool isGone() const override { return destination->gone; }
    bool isOpening() const override { return destination->opening; }

private:
    std::shared_ptr<Sequencer> sequencer;
    std::shared_ptr<Sequencer::Destination> destination;
    snd_midi_event_t* encoder = nullptr; // the delivery thread's
    int encoderBytes = 0;
};
} // namespace

//==============================================================================
AlsaMidiDeviceLayer::AlsaMidiDeviceLayer() : sequencer (std::make_shared<Sequencer> (*this))
{
}

AlsaMidiDeviceLayer::~AlsaMidiDeviceLayer()
{
    // Its thread tells this layer's listeners: it stops before the layer goes.
    sequencer->stopListening();
}

bool AlsaMidiDeviceLayer::hasSequencer() const noexcept
{
    return sequencer->isOpen();
}

juce::Array<juce::MidiDeviceInfo> AlsaMidiDeviceLayer::getAvailableInputs()
{
    return sequencer->list (true);
}

juce::Array<juce::MidiDeviceInfo> AlsaMidiDeviceLayer::getAvailableOutputs()
{
    return sequencer->list (false);
}

std::unique_ptr<MidiInputPort> AlsaMidiDeviceLayer::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    Sequencer::Device device;
    if (callback == nullptr || ! sequencer->find (identifier, true, device))
        return {};

    auto port = std::make_unique<AlsaInputPort> (sequencer, callback);
    if (! port->open (device))
        return {};
    return port;
}

std::unique_ptr<MidiOutputPort> AlsaMidiDeviceLayer::openOutput (const juce::String& identifier)
{
    Sequencer::Device device;
    if (! sequencer->find (identifier, false, device))
        return {};

    auto destination = sequencer->openDestination (device);
    if (destination == nullptr)
        return {};

    return std::make_unique<AlsaOutputPort> (sequencer, std::move (destination));
}
