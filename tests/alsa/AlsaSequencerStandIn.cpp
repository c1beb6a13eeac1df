/*
 * Implements, over the one sequencer object that StandInSequencer::get() returns, both the test
 * API that kernel drivers and tests use and the snd_seq_* calls a client makes, so each kind of
 * caller reaches the same clients, ports and subscriptions. A user client's handle is a heap
 * _snd_seq holding a shared reference to its Client; snd_seq_open makes it and snd_seq_close
 * removes the client and frees it, so every other handle call must fall between the two. The info
 * structs are plain copies that the query calls fill and their getters read back, and a query loop
 * carries its position in the struct's own client or port number.
 */
#include "alsa/AlsaSequencerStandIn.h"

#include "alsa/StandInSequencer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <poll.h>

using namespace AlsaSequencerStandIn;

namespace AlsaSequencerStandIn
{
KernelClient::KernelClient (int clientNumber, const std::string& name) : number (clientNumber)
{
    // A null result is taken to mean the number is already in use, so a second KernelClient on the
    // same number throws instead of sharing it.
    if (StandInSequencer::get().addClient (number, name, true) == nullptr)
        throw std::logic_error ("client " + std::to_string (number) + " is taken");
}

KernelClient::~KernelClient()
{
    // Removing by number takes the client's ports and subscriptions with it.
    StandInSequencer::get().removeClient (number);
}

void KernelClient::addPort (int port, const std::string& name, unsigned int capability, unsigned int type, EventHandler handler,
                            std::function<void()> unused)
{
    auto& sequencer = StandInSequencer::get();
    // The client is looked up by number again rather than held, and is dereferenced unchecked, so
    // it must still exist.
    sequencer.addPort (*sequencer.findClient (number), port, name, capability, type, std::move (handler), std::move (unused));
}

void KernelClient::dispatch (int port, snd_seq_event_t event) const
{
    // Numbers are narrowed to unsigned char; the destination SND_SEQ_ADDRESS_SUBSCRIBERS and the
    // direct queue make deliver fan the event out to the port's subscribers.
    event.source = { (unsigned char) number, (unsigned char) port };
    event.dest = { SND_SEQ_ADDRESS_SUBSCRIBERS, SND_SEQ_ADDRESS_UNKNOWN };
    event.queue = SND_SEQ_QUEUE_DIRECT;
    StandInSequencer::get().deliver (event);
}

std::vector<Connection> connectionsOf (int client, int port)
{
    return StandInSequencer::get().connectionsOf ({ (unsigned char) client, (unsigned char) port });
}

void setSequencerPresent (bool present)
{
    StandInSequencer::get().setPresent (present);
}

void afterSubscriptions (SubscriptionHook hook)
{
    StandInSequencer::get().afterSubscriptions (std::move (hook));
}

void afterReads (ReadHook hook)
{
    StandInSequencer::get().afterReads (std::move (hook));
}

bool waitUntilClientsRead (int timeoutMs)
{
    return StandInSequencer::get().waitUntilClientsRead (timeoutMs);
}
} // namespace AlsaSequencerStandIn

//==============================================================================
// The library's opaque types, as the stand-in keeps them.
struct _snd_seq
{
    // Shared, so the client can outlive the handle while the sequencer still holds it.
    std::shared_ptr<Client> client;
};

struct _snd_seq_system_info
{
    int queues, clients, ports, channels, cur_clients, cur_queues;
};

// Names are truncated to 63 bytes plus a terminator.
constexpr int kNameBytes = 64;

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

struct _snd_seq_port_subscribe
{
    // Filled by the two setters before snd_seq_get_port_subscription reads them.
    snd_seq_addr_t sender, dest;
};

namespace
{
void copyName (char (&to)[kNameBytes], const std::string& from)
{
    std::strncpy (to, from.c_str(), kNameBytes - 1);
    // strncpy leaves no terminator when the source has 63 or more bytes; this line always writes
    // one, so a 70-byte name keeps its first 63.
    to[kNameBytes - 1] = 0;
}

snd_seq_addr_t address (int client, int port)
{
    // Narrowing makes -1 arrive as 255, which snd_seq_query_next_port relies on.
    return { (unsigned char) client, (unsigned char) port };
}
} // namespace

//==============================================================================
// The calls the framework makes, in place of the library's.
extern "C" {

int snd_seq_open (snd_seq_t** handle, const char*, int, int mode)
{
    // Fails like opening a missing device file while setSequencerPresent(false) is in force.
    if (! StandInSequencer::get().present())
        return -ENOENT;

    auto client = StandInSequencer::get().addClient (-1, {}, false);
    if (client == nullptr)
        return -ENOMEM;

    // The default name carries the chosen number, e.g. client 128 becomes "Client-128", until
    // snd_seq_set_client_name replaces it.
    StandInSequencer::get().setClientName (*client, "Client-" + std::to_string (client->number));
    client->setNonblocking ((mode & SND_SEQ_NONBLOCK) != 0);
    *handle = new _snd_seq { client };
    return 0;
}

int snd_seq_close (snd_seq_t* handle)
{
    // The number must be read before the handle is deleted.
    StandInSequencer::get().removeClient (handle->client->number);
    delete handle;
    return 0;
}

int snd_seq_nonblock (snd_seq_t* handle, int nonblock)
{
    handle->client->setNonblocking (nonblock != 0);
    return 0;
}

int snd_seq_set_client_name (snd_seq_t* handle, const char* name)
{
    StandInSequencer::get().setClientName (*handle->client, name);
    return 0;
}

int snd_seq_client_id (snd_seq_t* handle)
{
    return handle->client->number;
}

int snd_seq_create_simple_port (snd_seq_t* handle, const char* name, unsigned int caps, unsigned int type)
{
    return StandInSequencer::get().addPort (*handle->client, -1, name, caps, type, {}, {});
}

int snd_seq_delete_simple_port (snd_seq_t* handle, int port)
{
    return StandInSequencer::get().removePort (*handle->client, port);
}

int snd_seq_connect_from (snd_seq_t* handle, int myPort, int sourceClient, int sourcePort)
{
    const auto me = handle->client->number;
    // From another port to one of ours: the remote address is the sender, and our own number is
    // passed as the client asking.
    return StandInSequencer::get().subscribe (me, address (sourceClient, sourcePort), address (me, myPort));
}

int snd_seq_connect_to (snd_seq_t* handle, int myPort, int destClient, int destPort)
{
    const auto me = handle->client->number;
    // The mirror of snd_seq_connect_from: our port sends, the remote one receives.
    return StandInSequencer::get().subscribe (me, address (me, myPort), address (destClient, destPort));
}

int snd_seq_disconnect_from (snd_seq_t* handle, int myPort, int sourceClient, int sourcePort)
{
    return StandInSequencer::get().unsubscribe (address (sourceClient, sourcePort), address (handle->client->number, myPort));
}

int snd_seq_disconnect_to (snd_seq_t* handle, int myPort, int destClient, int destPort)
{
    return StandInSequencer::get().unsubscribe (address (handle->client->number, myPort), address (destClient, destPort));
}

size_t snd_seq_port_subscribe_sizeof()
{
    return sizeof (_snd_seq_port_subscribe);
}

void snd_seq_port_subscribe_set_sender (snd_seq_port_subscribe_t* info, const snd_seq_addr_t* addr)
{
    info->sender = *addr;
}

void snd_seq_port_subscribe_set_dest (snd_seq_port_subscribe_t* info, const snd_seq_addr_t* addr)
{
    info->dest = *addr;
}

int snd_seq_get_port_subscription (snd_seq_t*, snd_seq_port_subscribe_t* sub)
{
    return StandInSequencer::get().findSubscription (sub->sender, sub->dest);
}

int snd_seq_event_output_direct (snd_seq_t* handle, snd_seq_event_t* ev)
{
    // The byte count the call reports, as the library does: the event itself plus, for a
    // variable-length event such as SysEx, its external data.
    const int length = (int) sizeof (snd_seq_event_t) + (snd_seq_ev_is_variable (ev) ? (int) ev->data.ext.len : 0);

    // The kernel passes over an event that carries nothing.
    if (ev->type == SND_SEQ_EVENT_NONE)
        return length;

    // A copy, so the caller's event keeps its own source; only the client number is stamped, and
    // the port the caller set stays.
    auto event = *ev;
    event.source.client = (unsigned char) handle->client->number;
    StandInSequencer::get().deliver (event);
    return length;
}

int snd_seq_event_input (snd_seq_t* handle, snd_seq_event_t** ev)
{
    // pop yields a negative error or, on success, the count still queued, and only a successful
    // read is reported to the sequencer.
    const int left = handle->client->pop (ev);
    if (left >= 0)
        StandInSequencer::get().taken (handle->client->number, **ev);
    return left;
}

int snd_seq_event_input_pending (snd_seq_t* handle, int)
{
    return handle->client->pending();
}

// The event stays the client's until its next read, as in the library.
int snd_seq_free_event (snd_seq_event_t*)
{
    return 0;
}

int snd_seq_poll_descriptors_count (snd_seq_t*, short events)
{
    // The single descriptor serves both directions, so any request for input or output counts one.
    return (events & (POLLIN | POLLOUT)) != 0 ? 1 : 0;
}

int snd_seq_poll_descriptors (snd_seq_t* handle, struct pollfd* pfds, unsigned int space, short events)
{
    // With no room nothing is written and zero descriptors are reported.
    if (space < 1)
        return 0;
    pfds[0].fd = handle->client->pollDescriptor();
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
    *info = { 32, kMaxClients, kMaxPorts, 256, StandInSequencer::get().countClients(), 0 };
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
    const auto next = StandInSequencer::get().nextClient (info->client);
    // -ENOENT ends a caller's loop over clients.
    if (! next)
        return -ENOENT;

    info->client = next->number;
    // The kernel flag set when a KernelClient registered decides how the client is reported.
    info->type = next->kernel ? SND_SEQ_KERNEL_CLIENT : SND_SEQ_USER_CLIENT;
    copyName (info->name, next->name);
    info->num_ports = next->numPorts;
    return 0;
}

void snd_seq_client_info_set_client (snd_seq_client_info_t* info, int client)
{
    info->client = client;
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

// The next port numbered above the one in info, of the client in info; a
// port of -1 is kept as 255, from which the kernel's count wraps to 0.
int snd_seq_query_next_port (snd_seq_t*, snd_seq_port_info_t* info)
{
    const auto next = StandInSequencer::get().nextPort (info->addr.client, info->addr.port == 255 ? -1 : info->addr.port);
    if (! next)
        return -ENOENT;

    // Writing the found number back lets the next call continue after it; the client in info stays
    // as the caller set it.
    info->addr.port = (unsigned char) next->number;
    copyName (info->name, next->name);
    info->capability = next->capability;
    info->type = next->type;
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
