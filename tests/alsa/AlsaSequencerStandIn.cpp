#include "alsa/AlsaSequencerStandIn.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
constexpr int kFirstUserClient = 128; // the kernel numbers user clients from here
constexpr int kMaxClients = 192;
constexpr int kMaxPorts = 254;
constexpr int kNameBytes = 64;

struct QueuedEvent
{
    snd_seq_event_t event {};
    std::vector<unsigned char> data; // a variable-length event's bytes
};

struct Port
{
    int number = 0;
    std::string name;
    unsigned int capability = 0, type = 0;

    std::mutex handling; // held while the handler runs
    AlsaSequencerStandIn::EventHandler handler; // a kernel client's port
};

struct Client
{
    Client (int n, std::string clientName, bool isKernel) : number (n), name (std::move (clientName)), kernel (isKernel)
    {
        if (! kernel)
            eventFd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    }

    ~Client()
    {
        if (eventFd >= 0)
            close (eventFd);
    }

    const int number;
    std::string name;         // sequencer lock
    const bool kernel;
    std::map<int, std::shared_ptr<Port>> ports; // sequencer lock

    // A user client's input: its queue, the event it last read, and a
    // descriptor that is readable exactly while the queue holds an event.
    std::mutex inputLock;
    std::condition_variable arrived;
    std::deque<QueuedEvent> input;
    QueuedEvent current;
    bool nonblocking = false;
    int eventFd = -1;

    void push (QueuedEvent event)
    {
        const std::lock_guard<std::mutex> guard (inputLock);
        if (input.empty())
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = write (eventFd, &one, sizeof (one));
        }
        input.push_back (std::move (event));
        arrived.notify_all();
    }
};

struct Subscription
{
    snd_seq_addr_t sender, dest;
};

bool operator== (snd_seq_addr_t a, snd_seq_addr_t b)
{
    return a.client == b.client && a.port == b.port;
}

class Sequencer
{
public:
    static Sequencer& get()
    {
        static Sequencer sequencer;
        return sequencer;
    }

    std::shared_ptr<Client> addClient (int number, const std::string& name, bool kernel)
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (number < 0)
            for (number = kFirstUserClient; clients.count (number) != 0; ++number) {}

        if (number >= kMaxClients || clients.count (number) != 0)
            return {};

        return clients[number] = std::make_shared<Client> (number, name, kernel);
    }

    void removeClient (int number)
    {
        std::shared_ptr<Client> gone;
        {
            const std::lock_guard<std::mutex> guard (lock);
            const auto found = clients.find (number);
            if (found == clients.end())
                return;
            gone = found->second;
            clients.erase (found);
            unsubscribe ([number] (snd_seq_addr_t a) { return a.client == number; });
        }

        // A handler running on another thread finishes first.
        for (auto& [n, port] : gone->ports)
        {
            const std::lock_guard<std::mutex> handling (port->handling);
            port->handler = nullptr;
        }
    }

    int addPort (Client& client, int number, const std::string& name, unsigned int capability, unsigned int type,
                 AlsaSequencerStandIn::EventHandler handler)
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (number < 0)
            for (number = 0; client.ports.count (number) != 0; ++number) {}

        if (number >= kMaxPorts || client.ports.count (number) != 0)
            return -EBUSY;

        auto port = std::make_shared<Port>();
        port->number = number;
        port->name = name;
        port->capability = capability;
        port->type = type;
        port->handler = std::move (handler);
        client.ports[number] = port;
        return number;
    }

    int removePort (Client& client, int number)
    {
        std::shared_ptr<Port> gone;
        {
            const std::lock_guard<std::mutex> guard (lock);
            const auto found = client.ports.find (number);
            if (found == client.ports.end())
                return -ENOENT;
            gone = found->second;
            client.ports.erase (found);
            const snd_seq_addr_t address { (unsigned char) client.number, (unsigned char) number };
            unsubscribe ([address] (snd_seq_addr_t a) { return a == address; });
        }

        const std::lock_guard<std::mutex> handling (gone->handling);
        gone->handler = nullptr;
        return 0;
    }

    // As the kernel checks a subscription: the subscribing client may connect
    // its own ports as it likes; another's must allow reading from the sender
    // and writing to the receiver, to subscribers.
    int subscribe (int subscriber, snd_seq_addr_t sender, snd_seq_addr_t dest)
    {
        const std::lock_guard<std::mutex> guard (lock);

        const auto senderPort = findPort (sender);
        const auto destPort = findPort (dest);
        if (senderPort == nullptr || destPort == nullptr)
            return -EINVAL;

        constexpr auto read = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
        constexpr auto write = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        if ((subscriber != sender.client && (senderPort->capability & read) != read)
            || (subscriber != dest.client && (destPort->capability & write) != write))
            return -EPERM;

        for (const auto& s : subscriptions)
            if (s.sender == sender && s.dest == dest)
                return -EBUSY;

        subscriptions.push_back ({ sender, dest });
        return 0;
    }

    // A direct event, delivered at once to its destination or to every
    // subscriber of its source port, on the caller's thread.
    void deliver (const snd_seq_event_t& event, const std::vector<unsigned char>& data)
    {
        struct Target
        {
            std::shared_ptr<Client> client;
            std::shared_ptr<Port> port;
            snd_seq_addr_t dest;
        };
        std::vector<Target> targets;
        {
            const std::lock_guard<std::mutex> guard (lock);
            const auto addTarget = [&] (snd_seq_addr_t dest) {
                const auto client = clients.find (dest.client);
                if (client == clients.end())
                    return;
                const auto port = client->second->ports.find (dest.port);
                if (port != client->second->ports.end() && (port->second->capability & SND_SEQ_PORT_CAP_WRITE) != 0)
                    targets.push_back ({ client->second, port->second, dest });
            };

            if (event.dest.client == SND_SEQ_ADDRESS_SUBSCRIBERS)
            {
                for (const auto& s : subscriptions)
                    if (s.sender == event.source)
                        addTarget (s.dest);
            }
            else
            {
                addTarget (event.dest);
            }
        }

        for (auto& target : targets)
        {
            QueuedEvent copy { event, data };
            copy.event.dest = target.dest;

            if (! target.client->kernel)
            {
                target.client->push (std::move (copy));
                continue;
            }

            const std::lock_guard<std::mutex> handling (target.port->handling);
            if (target.port->handler == nullptr)
                continue;
            if (snd_seq_ev_is_variable (&copy.event))
                copy.event.data.ext.ptr = copy.data.data();
            target.port->handler (copy.event);
        }
    }

    std::vector<AlsaSequencerStandIn::Connection> connectionsOf (snd_seq_addr_t port)
    {
        const std::lock_guard<std::mutex> guard (lock);
        std::vector<AlsaSequencerStandIn::Connection> found;
        for (const auto& s : subscriptions)
            if (s.sender == port || s.dest == port)
                found.push_back ({ s.sender, s.dest, clients.at (s.sender.client)->name, clients.at (s.dest.client)->name });
        return found;
    }

    std::mutex lock;
    std::map<int, std::shared_ptr<Client>> clients;

private:
    // The kernel's own clients, there before any other.
    Sequencer()
    {
        constexpr auto everything = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

        auto system = addClient (0, "System", true);
        addPort (*system, 0, "Timer", everything, 0, {});
        addPort (*system, 1, "Announce", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, 0, {});

        // What reaches the through port leaves it again, to its subscribers.
        auto through = addClient (14, "Midi Through", true);
        addPort (*through, 0, "Midi Through Port-0", everything, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE,
                 [this] (const snd_seq_event_t& event) {
                     auto echo = event;
                     echo.source = { 14, 0 };
                     echo.dest = { SND_SEQ_ADDRESS_SUBSCRIBERS, SND_SEQ_ADDRESS_UNKNOWN };
                     deliver (echo, dataOf (echo));
                 });
    }

    std::shared_ptr<Port> findPort (snd_seq_addr_t address)
    {
        const auto client = clients.find (address.client);
        if (client == clients.end())
            return {};
        const auto port = client->second->ports.find (address.port);
        return port != client->second->ports.end() ? port->second : nullptr;
    }

    template <typename Involves>
    void unsubscribe (Involves involves)
    {
        subscriptions.erase (std::remove_if (subscriptions.begin(), subscriptions.end(),
                                             [&] (const Subscription& s) { return involves (s.sender) || involves (s.dest); }),
                             subscriptions.end());
    }

public:
    static std::vector<unsigned char> dataOf (const snd_seq_event_t& event)
    {
        if (! snd_seq_ev_is_variable (&event) || event.data.ext.ptr == nullptr)
            return {};
        const auto* bytes = static_cast<const unsigned char*> (event.data.ext.ptr);
        return { bytes, bytes + event.data.ext.len };
    }

private:
    std::vector<Subscription> subscriptions;
};
} // namespace

//==============================================================================
// The library's opaque types, as this stand-in keeps them.
struct _snd_seq
{
    std::shared_ptr<Client> client;
};

struct _snd_seq_system_info
{
    int queues, clients, ports, channels, cur_clients, cur_queues;
};

struct _snd_seq_client_info
{
    int client;
    snd_seq_client_type_t type;
    char name[kNameBytes];
    int num_ports;
};

struct _snd_seq_port_info
{
    snd_seq_addr_t addr;
    char name[kNameBytes];
    unsigned int capability, type;
};

namespace
{
void copyName (char (&to)[kNameBytes], const std::string& from)
{
    std::strncpy (to, from.c_str(), kNameBytes - 1);
    to[kNameBytes - 1] = 0;
}
} // namespace

//==============================================================================
namespace AlsaSequencerStandIn
{
KernelClient::KernelClient (int clientNumber, const std::string& name) : number (clientNumber)
{
    if (Sequencer::get().addClient (number, name, true) == nullptr)
        throw std::logic_error ("client " + std::to_string (number) + " is taken");
}

KernelClient::~KernelClient()
{
    Sequencer::get().removeClient (number);
}

void KernelClient::addPort (int port, const std::string& name, unsigned int capability, unsigned int type, EventHandler handler)
{
    auto& sequencer = Sequencer::get();
    std::shared_ptr<Client> client;
    {
        const std::lock_guard<std::mutex> guard (sequencer.lock);
        client = sequencer.clients.at (number);
    }
    sequencer.addPort (*client, port, name, capability, type, std::move (handler));
}

void KernelClient::dispatch (int port, snd_seq_event_t event) const
{
    event.source = { (unsigned char) number, (unsigned char) port };
    event.dest = { SND_SEQ_ADDRESS_SUBSCRIBERS, SND_SEQ_ADDRESS_UNKNOWN };
    event.queue = SND_SEQ_QUEUE_DIRECT;
    Sequencer::get().deliver (event, Sequencer::dataOf (event));
}

std::vector<Connection> connectionsOf (int client, int port)
{
    return Sequencer::get().connectionsOf ({ (unsigned char) client, (unsigned char) port });
}
} // namespace AlsaSequencerStandIn

//==============================================================================
// The calls the framework makes, in place of the library's.
extern "C" {

int snd_seq_open (snd_seq_t** handle, const char*, int, int mode)
{
    auto client = Sequencer::get().addClient (-1, {}, false);
    if (client == nullptr)
        return -ENOMEM;

    client->name = "Client-" + std::to_string (client->number);
    client->nonblocking = (mode & SND_SEQ_NONBLOCK) != 0;
    *handle = new _snd_seq { client };
    return 0;
}

int snd_seq_close (snd_seq_t* handle)
{
    Sequencer::get().removeClient (handle->client->number);
    delete handle;
    return 0;
}

int snd_seq_nonblock (snd_seq_t* handle, int nonblock)
{
    const std::lock_guard<std::mutex> guard (handle->client->inputLock);
    handle->client->nonblocking = nonblock != 0;
    return 0;
}

int snd_seq_set_client_name (snd_seq_t* handle, const char* name)
{
    const std::lock_guard<std::mutex> guard (Sequencer::get().lock);
    handle->client->name = name;
    return 0;
}

int snd_seq_client_id (snd_seq_t* handle)
{
    return handle->client->number;
}

int snd_seq_create_simple_port (snd_seq_t* handle, const char* name, unsigned int caps, unsigned int type)
{
    return Sequencer::get().addPort (*handle->client, -1, name, caps, type, {});
}

int snd_seq_delete_simple_port (snd_seq_t* handle, int port)
{
    return Sequencer::get().removePort (*handle->client, port);
}

int snd_seq_connect_from (snd_seq_t* handle, int myPort, int sourceClient, int sourcePort)
{
    const auto me = handle->client->number;
    return Sequencer::get().subscribe (me, { (unsigned char) sourceClient, (unsigned char) sourcePort },
                                       { (unsigned char) me, (unsigned char) myPort });
}

int snd_seq_connect_to (snd_seq_t* handle, int myPort, int destClient, int destPort)
{
    const auto me = handle->client->number;
    return Sequencer::get().subscribe (me, { (unsigned char) me, (unsigned char) myPort },
                                       { (unsigned char) destClient, (unsigned char) destPort });
}

int snd_seq_event_output_direct (snd_seq_t* handle, snd_seq_event_t* ev)
{
    const int length = (int) sizeof (snd_seq_event_t) + (snd_seq_ev_is_variable (ev) ? (int) ev->data.ext.len : 0);

    // The kernel passes over an event that carries nothing.
    if (ev->type == SND_SEQ_EVENT_NONE)
        return length;

    auto event = *ev;
    event.source.client = (unsigned char) handle->client->number;
    Sequencer::get().deliver (event, Sequencer::dataOf (event));
    return length;
}

int snd_seq_event_input (snd_seq_t* handle, snd_seq_event_t** ev)
{
    auto& client = *handle->client;
    std::unique_lock<std::mutex> guard (client.inputLock);

    if (client.input.empty() && client.nonblocking)
        return -EAGAIN;
    client.arrived.wait (guard, [&] { return ! client.input.empty(); });

    client.current = std::move (client.input.front());
    client.input.pop_front();
    if (snd_seq_ev_is_variable (&client.current.event))
        client.current.event.data.ext.ptr = client.current.data.data();
    *ev = &client.current.event;

    if (client.input.empty())
    {
        uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (client.eventFd, &count, sizeof (count));
    }

    // The size of what is left to read, as the library tells it.
    int left = 0;
    for (const auto& queued : client.input)
        left += (int) (sizeof (snd_seq_event_t) + queued.data.size());
    return left;
}

int snd_seq_event_input_pending (snd_seq_t* handle, int)
{
    const std::lock_guard<std::mutex> guard (handle->client->inputLock);
    return (int) handle->client->input.size();
}

// The event stays the client's until its next read, as in the library.
int snd_seq_free_event (snd_seq_event_t*)
{
    return 0;
}

int snd_seq_poll_descriptors_count (snd_seq_t*, short events)
{
    return (events & (POLLIN | POLLOUT)) != 0 ? 1 : 0;
}

int snd_seq_poll_descriptors (snd_seq_t* handle, struct pollfd* pfds, unsigned int space, short events)
{
    if (space < 1)
        return 0;
    pfds[0].fd = handle->client->eventFd;
    pfds[0].events = events;
    pfds[0].revents = 0;
    return 1;
}

//==============================================================================
size_t snd_seq_system_info_sizeof()
{
    return sizeof (_snd_seq_system_info);
}

int snd_seq_system_info (snd_seq_t*, snd_seq_system_info_t* info)
{
    auto& sequencer = Sequencer::get();
    const std::lock_guard<std::mutex> guard (sequencer.lock);
    *info = { 32, kMaxClients, kMaxPorts, 256, (int) sequencer.clients.size(), 0 };
    return 0;
}

int snd_seq_system_info_get_cur_clients (const snd_seq_system_info_t* info)
{
    return info->cur_clients;
}

size_t snd_seq_client_info_sizeof()
{
    return sizeof (_snd_seq_client_info);
}

// The next client numbered above the one in info, as the kernel's query does.
int snd_seq_query_next_client (snd_seq_t*, snd_seq_client_info_t* info)
{
    auto& sequencer = Sequencer::get();
    const std::lock_guard<std::mutex> guard (sequencer.lock);

    const auto next = sequencer.clients.upper_bound (info->client);
    if (next == sequencer.clients.end())
        return -ENOENT;

    const auto& client = *next->second;
    info->client = client.number;
    info->type = client.kernel ? SND_SEQ_KERNEL_CLIENT : SND_SEQ_USER_CLIENT;
    copyName (info->name, client.name);
    info->num_ports = (int) client.ports.size();
    return 0;
}

int snd_seq_client_info_get_client (const snd_seq_client_info_t* info)
{
    return info->client;
}

int snd_seq_client_info_get_num_ports (const snd_seq_client_info_t* info)
{
    return info->num_ports;
}

size_t snd_seq_port_info_sizeof()
{
    return sizeof (_snd_seq_port_info);
}

void snd_seq_port_info_set_client (snd_seq_port_info_t* info, int client)
{
    info->addr.client = (unsigned char) client;
}

void snd_seq_port_info_set_port (snd_seq_port_info_t* info, int port)
{
    info->addr.port = (unsigned char) port;
}

// The next port numbered above the one in info, of the client in info.
int snd_seq_query_next_port (snd_seq_t*, snd_seq_port_info_t* info)
{
    auto& sequencer = Sequencer::get();
    const std::lock_guard<std::mutex> guard (sequencer.lock);

    const auto client = sequencer.clients.find (info->addr.client);
    if (client == sequencer.clients.end())
        return -ENOENT;

    // A port of -1 was stored as 255: the search starts at port 0.
    const int after = info->addr.port == 255 ? -1 : info->addr.port;
    const auto next = client->second->ports.upper_bound (after);
    if (next == client->second->ports.end())
        return -ENOENT;

    const auto& port = *next->second;
    info->addr.port = (unsigned char) port.number;
    copyName (info->name, port.name);
    info->capability = port.capability;
    info->type = port.type;
    return 0;
}

int snd_seq_port_info_get_port (const snd_seq_port_info_t* info)
{
    return info->addr.port;
}

const char* snd_seq_port_info_get_name (const snd_seq_port_info_t* info)
{
    return info->name;
}

unsigned int snd_seq_port_info_get_capability (const snd_seq_port_info_t* info)
{
    return info->capability;
}

} // extern "C"
