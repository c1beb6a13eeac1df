/*
 * Simulates the ALSA sequencer's state for tests. It keeps a map of numbered clients with their
 * ports and a flat list of subscriptions between port addresses. Events sent to user clients wait
 * in a per-client queue, with an eventfd that is readable while that queue holds anything. Events
 * sent to kernel clients run the port's handler on the sender's thread. One mutex, `lock`, guards
 * the maps, the subscriptions and the hooks. The per-port list mutexes are always taken before it,
 * and `deliver` and `announce` run only after it is released.
 */
#include "alsa/StandInSequencer.h"

#include <algorithm>
#include <cerrno>

#include <sys/eventfd.h>
#include <unistd.h>

namespace AlsaSequencerStandIn
{
namespace
{
constexpr int kFirstUserClient = 128; // the kernel numbers user clients from here
// Subscribing demands both bits of a mask, checked as `(capability & kRead) != kRead`, so a port
// with READ but not SUBS_READ cannot be read by another client's subscription.
constexpr unsigned int kRead = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned int kWrite = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// Compares addresses field by field, for the subscription lookups and the predicates passed to
// unsubscribeAll.
bool operator== (snd_seq_addr_t a, snd_seq_addr_t b)
{
    return a.client == b.client && a.port == b.port;
}

// Copies a variable-length event's payload so each queued copy owns its bytes apart from the
// caller's buffer. A fixed-size event or a null pointer gives an empty vector.
std::vector<unsigned char> dataOf (const snd_seq_event_t& event)
{
    if (! snd_seq_ev_is_variable (&event) || event.data.ext.ptr == nullptr)
        return {};
    const auto* bytes = static_cast<const unsigned char*> (event.data.ext.ptr);
    return { bytes, bytes + event.data.ext.len };
}
} // namespace

//==============================================================================
Client::Client (int n, std::string clientName, bool isKernel) : number (n), name (std::move (clientName)), kernel (isKernel)
{
    // A kernel client has no eventfd, so its eventFd stays -1 and the destructor skips close.
    if (! kernel)
        eventFd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Client::~Client()
{
    if (eventFd >= 0)
        close (eventFd);
}

void Client::push (QueuedEvent event)
{
    const std::lock_guard<std::mutex> guard (inputLock);
    // The counter is bumped only on the empty-to-nonempty step, and pop reads it back to zero when
    // the queue empties, so the descriptor is readable exactly while events wait.
    if (input.empty())
    {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = write (eventFd, &one, sizeof (one));
    }
    input.push_back (std::move (event));
    // This makes waitUntilRead block until the reader calls pop again and finds the queue empty.
    allRead = false;
    arrived.notify_all();
}

int Client::pop (snd_seq_event_t** event)
{
    std::unique_lock<std::mutex> guard (inputLock);
    // "Came back for more" means calling pop with nothing queued. Only then is allRead set and a
    // waiting waitUntilRead woken, before this call blocks or returns -EAGAIN.
    if (input.empty())
    {
        allRead = true;
        readUp.notify_all();
        if (nonblocking)
            return -EAGAIN;
    }
    arrived.wait (guard, [this] { return ! input.empty(); });

    // The event is kept in `current` so the returned pointer lasts until the next pop. ext.ptr
    // still points at the sender's buffer, so it is re-pointed at this copy's bytes.
    current = std::move (input.front());
    input.pop_front();
    if (snd_seq_ev_is_variable (&current.event))
        current.event.data.ext.ptr = current.data.data();
    *event = &current.event;

    if (input.empty())
    {
        uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (eventFd, &count, sizeof (count));
    }

    // Sums each remaining event's size plus its payload. Example: two fixed events and one with 10
    // bytes left give 3*sizeof(snd_seq_event_t)+10, and an empty queue gives 0.
    int left = 0;
    for (const auto& queued : input)
        left += (int) (sizeof (snd_seq_event_t) + queued.data.size());
    return left;
}

int Client::pending()
{
    const std::lock_guard<std::mutex> guard (inputLock);
    return (int) input.size();
}

void Client::setNonblocking (bool shouldNotBlock)
{
    const std::lock_guard<std::mutex> guard (inputLock);
    nonblocking = shouldNotBlock;
}

bool Client::waitUntilRead (std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> guard (inputLock);
    // Returns true once allRead is set, false if the deadline passes first.
    return readUp.wait_until (guard, deadline, [this] { return allRead; });
}

//==============================================================================
// Like the kernel, it outlives every client: a layer closing its client as
// the process ends still finds it.
StandInSequencer& StandInSequencer::get()
{
    // Allocated with new and never deleted, so no static destructor runs for it.
    static auto* sequencer = new StandInSequencer();
    return *sequencer;
}

// The kernel's own clients, there before any other.
StandInSequencer::StandInSequencer()
{
    auto system = addClient (0, "System", true);
    addPort (*system, 0, "Timer", kRead | kWrite, 0, {});
    // Announce is read-only: clients subscribe to it to receive the start and exit events that
    // announce sends from it.
    addPort (*system, 1, "Announce", kRead, 0, {});

    // What reaches the through port leaves it again, to its subscribers.
    auto through = addClient (14, "Midi Through", true);
    // The handler runs from deliver under the port's handling mutex with `lock` released, so its
    // own call to deliver can take the lock again.
    addPort (*through, 0, "Midi Through Port-0", kRead | kWrite, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SOFTWARE,
             [this] (const snd_seq_event_t& event) {
                 auto echo = event;
                 echo.source = { 14, 0 };
                 echo.dest = { SND_SEQ_ADDRESS_SUBSCRIBERS, SND_SEQ_ADDRESS_UNKNOWN };
                 deliver (echo);
             });
}

// A negative number searches upward from 128. Example: with 128 and 129 taken, the client gets
// 130. A number of 192 or more, or one already taken, yields an empty pointer.
std::shared_ptr<Client> StandInSequencer::addClient (int number, const std::string& name, bool kernel)
{
    std::shared_ptr<Client> client;
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (number < 0)
            for (number = kFirstUserClient; clients.count (number) != 0; ++number) {}

        if (number >= kMaxClients || clients.count (number) != 0)
            return {};

        client = clients[number] = std::make_shared<Client> (number, name, kernel);
    }
    // Sent after the lock is released because deliver takes the lock itself.
    announce (SND_SEQ_EVENT_CLIENT_START, number, 0);
    return client;
}

void StandInSequencer::removeClient (int number)
{
    std::shared_ptr<Client> gone;
    std::vector<std::shared_ptr<Port>> unused;
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = clients.find (number);
        if (found == clients.end())
            return;
        gone = found->second;
        clients.erase (found);
        // Drops every subscription with this client at either end. It returns other clients' ports
        // left without any writer, so their drain callbacks run in release, outside the lock.
        unused = unsubscribeAll ([number] (snd_seq_addr_t a) { return a.client == number; });
    }
    release (unused);

    // Each port's exit first, then the client's, as the kernel tells them.
    for (auto& entry : gone->ports)
        announce (SND_SEQ_EVENT_PORT_EXIT, number, entry.first);
    announce (SND_SEQ_EVENT_CLIENT_EXIT, number, 0);

    // A handler running on another thread finishes first.
    for (auto& entry : gone->ports)
    {
        // Taking handling waits out a handler already running in deliver. Later deliveries then
        // see a null handler and skip it, and drain sees a null unused.
        const std::lock_guard<std::mutex> handling (entry.second->handling);
        entry.second->handler = nullptr;
        entry.second->unused = nullptr;
    }
}

std::shared_ptr<Client> StandInSequencer::findClient (int number)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = clients.find (number);
    return found != clients.end() ? found->second : nullptr;
}

void StandInSequencer::setClientName (Client& client, const std::string& name)
{
    const std::lock_guard<std::mutex> guard (lock);
    client.name = name;
}

int StandInSequencer::addPort (Client& client, int number, const std::string& name, unsigned int capability, unsigned int type,
                               EventHandler handler, std::function<void()> unused)
{
    {
        const std::lock_guard<std::mutex> guard (lock);

        // A negative number takes the lowest free port from 0. Once all 254 are taken, the search
        // ends at 254 and fails with -EBUSY, as does an explicit number already in use.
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
        port->unused = std::move (unused);
        client.ports[number] = port;
    }
    announce (SND_SEQ_EVENT_PORT_START, client.number, number);
    return number;
}

int StandInSequencer::removePort (Client& client, int number)
{
    std::shared_ptr<Port> gone;
    std::vector<std::shared_ptr<Port>> unused;
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = client.ports.find (number);
        if (found == client.ports.end())
            return -ENOENT;
        gone = found->second;
        client.ports.erase (found);
        const snd_seq_addr_t address { (unsigned char) client.number, (unsigned char) number };
        // Removes every subscription from or to this one port, keeping the client's others.
        unused = unsubscribeAll ([address] (snd_seq_addr_t a) { return a == address; });
    }
    release (unused);

    {
        const std::lock_guard<std::mutex> handling (gone->handling);
        gone->handler = nullptr;
        gone->unused = nullptr;
    }
    announce (SND_SEQ_EVENT_PORT_EXIT, client.number, number);
    return 0;
}

// As the kernel removes a subscription: from the receiver's list first,
// whose driver drains its device with that list held when its last writer
// goes, then from the sender's.
int StandInSequencer::unsubscribe (snd_seq_addr_t sender, snd_seq_addr_t dest)
{
    // Looks the ports up, then drops the lock before taking the receiver's writersList. Lists come
    // before `lock`, as in subscribe, so the two never wait on each other in opposite orders.
    std::shared_ptr<Port> senderPort, destPort;
    {
        const std::lock_guard<std::mutex> guard (lock);
        senderPort = findPort (sender);
        destPort = findPort (dest);
    }

    std::unique_lock<std::mutex> writers;
    // If the receiving port is already gone, no writers' list is held and nothing can drain.
    if (destPort != nullptr)
        writers = std::unique_lock<std::mutex> (destPort->writersList);

    std::vector<std::shared_ptr<Port>> unused;
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = std::find_if (subscriptions.begin(), subscriptions.end(),
                                         [&] (const Subscription& s) { return s.sender == sender && s.dest == dest; });
        if (found == subscriptions.end())
            return -ENOENT;
        // The always-false predicate plus `also` removes exactly this one entry. The pointer stays
        // valid because nothing changes the vector between find_if and this call.
        unused = unsubscribeAll ([&] (snd_seq_addr_t) { return false; }, &*found);
    }
    // Drains with the writers' list still held, so a subscribe to the same receiver waits until
    // the drain ends.
    for (const auto& port : unused)
        drain (*port);
    writers = {};

    if (senderPort != nullptr)
    {
        // Locked and released at once: this waits for any current holder, such as
        // findSubscription, rather than guarding a change.
        const std::lock_guard<std::mutex> readers (senderPort->readersList);
    }
    return 0;
}

// As the kernel checks a subscription: the subscribing client may connect its
// own ports as it likes; another's must let subscribers read from the sender
// and write to the receiver. The subscription joins the sender's list, then
// the receiver's, each once its list is free (check_and_subscribe_port): a
// receiver whose driver drains keeps a new writer waiting.
int StandInSequencer::subscribe (int subscriber, snd_seq_addr_t sender, snd_seq_addr_t dest)
{
    std::shared_ptr<Port> senderPort, destPort;
    // Must run under `lock`. It is repeated after the list mutexes are taken, because a port may
    // have been removed, or the same pair subscribed, while the lock was free.
    const auto check = [&] {
        if (findPort (sender) != senderPort || findPort (dest) != destPort)
            return -ENOENT; // one left meanwhile
        for (const auto& s : subscriptions)
            if (s.sender == sender && s.dest == dest)
                return -EBUSY;
        return 0;
    };
    {
        const std::lock_guard<std::mutex> guard (lock);
        senderPort = findPort (sender);
        destPort = findPort (dest);
        if (senderPort == nullptr || destPort == nullptr)
            return -EINVAL;

        // A subscriber that owns an end needs no capability on it. Example: client 128 may connect
        // 0:1 (Announce, read-only) to its own 128:0, but not 128:0 to 0:1.
        if ((subscriber != sender.client && (senderPort->capability & kRead) != kRead)
            || (subscriber != dest.client && (destPort->capability & kWrite) != kWrite))
            return -EPERM;

        if (const int result = check(); result < 0)
            return result;
    }

    {
        // Taken and dropped only to wait for a reader of this list to finish.
        const std::lock_guard<std::mutex> readers (senderPort->readersList);
    }
    {
        // Held through the insertion, so a new writer waits while the receiver drains under this
        // list in unsubscribe or release.
        const std::lock_guard<std::mutex> writers (destPort->writersList);
        const std::lock_guard<std::mutex> guard (lock);
        if (const int result = check(); result < 0)
            return result;
        subscriptions.push_back ({ sender, dest });
    }

    // The hook runs without the lock. Returning true consumes it; returning false restores it
    // unless another was set meanwhile.
    SubscriptionHook hook;
    {
        const std::lock_guard<std::mutex> guard (lock);
        hook = std::move (subscriptionHook);
        subscriptionHook = nullptr;
    }
    if (hook != nullptr && ! hook (sender, dest))
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (subscriptionHook == nullptr)
            subscriptionHook = std::move (hook);
    }
    return 0;
}

// As the kernel looks a subscription up: in the sender's list of readers,
// once that list is free.
int StandInSequencer::findSubscription (snd_seq_addr_t sender, snd_seq_addr_t dest)
{
    std::shared_ptr<Port> senderPort;
    {
        const std::lock_guard<std::mutex> guard (lock);
        senderPort = findPort (sender);
        if (senderPort == nullptr)
            return -EINVAL;
    }

    const std::lock_guard<std::mutex> readers (senderPort->readersList);
    const std::lock_guard<std::mutex> guard (lock);
    // The sender may have been removed while this thread waited for its list.
    if (findPort (sender) != senderPort)
        return -EINVAL;
    for (const auto& s : subscriptions)
        if (s.sender == sender && s.dest == dest)
            return 0;
    return -ENOENT;
}

void StandInSequencer::afterSubscriptions (SubscriptionHook hook)
{
    const std::lock_guard<std::mutex> guard (lock);
    subscriptionHook = std::move (hook);
}

void StandInSequencer::afterReads (ReadHook hook)
{
    const std::lock_guard<std::mutex> guard (lock);
    readHook = std::move (hook);
    // Counts each call so taken can tell a hook set during a run from the one it took out.
    ++readHooksSet;
}

void StandInSequencer::taken (int client, const snd_seq_event_t& event)
{
    ReadHook hook;
    int set = 0;
    {
        const std::lock_guard<std::mutex> guard (lock);
        hook = std::move (readHook);
        readHook = nullptr;
        set = readHooksSet;
    }
    // A true result consumes the hook. Example: taken with set=3 while afterReads moves the count
    // to 4 does not put the old hook back, even if the new one has already been consumed.
    if (hook == nullptr || hook (client, event))
        return;

    const std::lock_guard<std::mutex> guard (lock);
    if (readHooksSet == set)
        readHook = std::move (hook);
}

bool StandInSequencer::waitUntilClientsRead (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    std::vector<std::shared_ptr<Client>> users;
    {
        const std::lock_guard<std::mutex> guard (lock);
        for (const auto& entry : clients)
            if (! entry.second->kernel)
                users.push_back (entry.second);
    }

    bool read = true;
    // Waits on every user client against one shared deadline, keeping `&& read` after the call so
    // later clients are still waited on after one times out. Kernel clients are never waited on.
    for (const auto& client : users)
        read = client->waitUntilRead (deadline) && read;
    return read;
}

// A direct event goes at once, on the caller's thread, to its destination or
// to every subscriber of its source port, each with its own copy of the bytes.
void StandInSequencer::deliver (const snd_seq_event_t& event)
{
    // Targets are gathered under the lock, and pushes and handlers run after it is released, so a
    // handler may call back into the sequencer.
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
            const auto port = findPort (dest);
            // Destinations whose client or port is missing, or that lack the WRITE bit, are
            // skipped. A direct destination ignores subscriptions entirely.
            if (port != nullptr && (port->capability & SND_SEQ_PORT_CAP_WRITE) != 0)
                targets.push_back ({ clients.at (dest.client), port, dest });
        };

        if (event.dest.client != SND_SEQ_ADDRESS_SUBSCRIBERS)
            addTarget (event.dest);
        else
            for (const auto& s : subscriptions)
                if (s.sender == event.source)
                    addTarget (s.dest);
    }

    const auto data = dataOf (event);
    for (auto& target : targets)
    {
        QueuedEvent copy { event, data };
        // Each subscriber sees its own address as dest, not the subscribers placeholder.
        copy.event.dest = target.dest;

        if (! target.client->kernel)
        {
            target.client->push (std::move (copy));
            continue;
        }

        const std::lock_guard<std::mutex> handling (target.port->handling);
        if (target.port->handler == nullptr)
            continue;
        // The handler's payload pointer refers to this copy and is valid only during the call.
        if (snd_seq_ev_is_variable (&copy.event))
            copy.event.data.ext.ptr = copy.data.data();
        target.port->handler (copy.event);
    }
}

int StandInSequencer::countClients()
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) clients.size();
}

std::optional<ClientSummary> StandInSequencer::nextClient (int after)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Iteration starts from -1. Example: with clients 0, 14 and 128, nextClient(14) gives 128 and
    // nextClient(128) gives nullopt.
    const auto next = clients.upper_bound (after);
    if (next == clients.end())
        return std::nullopt;

    const auto& client = *next->second;
    return ClientSummary { client.number, client.name, client.kernel, (int) client.ports.size() };
}

std::optional<PortSummary> StandInSequencer::nextPort (int clientNumber, int after)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto client = clients.find (clientNumber);
    if (client == clients.end())
        return std::nullopt;

    // nullopt both when the client is gone and when no port follows `after`.
    const auto next = client->second->ports.upper_bound (after);
    if (next == client->second->ports.end())
        return std::nullopt;

    const auto& port = *next->second;
    return PortSummary { port.number, port.name, port.capability, port.type };
}

std::vector<Connection> StandInSequencer::connectionsOf (snd_seq_addr_t port)
{
    const std::lock_guard<std::mutex> guard (lock);
    std::vector<Connection> found;
    // Matches the port at either end, reporting both clients' names.
    for (const auto& s : subscriptions)
        if (s.sender == port || s.dest == port)
            found.push_back ({ s.sender, s.dest, clients.at (s.sender.client)->name, clients.at (s.dest.client)->name });
    return found;
}

// The caller holds `lock`. Returns null if either the client or the port is absent.
std::shared_ptr<Port> StandInSequencer::findPort (snd_seq_addr_t address)
{
    const auto client = clients.find (address.client);
    if (client == clients.end())
        return {};
    const auto port = client->second->ports.find (address.port);
    return port != client->second->ports.end() ? port->second : nullptr;
}

template <typename Involves>
std::vector<std::shared_ptr<Port>> StandInSequencer::unsubscribeAll (Involves involves, const Subscription* also)
{
    // First collects the distinct receiving ports of the matching subscriptions, before erasing
    // them.
    std::vector<std::shared_ptr<Port>> written;
    for (const auto& s : subscriptions)
        if (involves (s.sender) || involves (s.dest) || &s == also)
            if (const auto port = findPort (s.dest); port != nullptr && std::find (written.begin(), written.end(), port) == written.end())
                written.push_back (port);

    subscriptions.erase (std::remove_if (subscriptions.begin(), subscriptions.end(),
                                         [&] (const Subscription& s) { return involves (s.sender) || involves (s.dest) || &s == also; }),
                         subscriptions.end());

    // A port whose client is already gone is found through the list above.
    std::vector<std::shared_ptr<Port>> unused;
    // Keeps only ports with a drain callback that no remaining subscription writes to. Example:
    // with A and B both writing to K, removing A's subscription returns nothing, and removing both
    // returns K.
    for (auto& port : written)
        if (port->unused != nullptr
            && std::none_of (subscriptions.begin(), subscriptions.end(), [&] (const Subscription& s) { return findPort (s.dest) == port; }))
            unused.push_back (port);
    return unused;
}

void StandInSequencer::release (const std::vector<std::shared_ptr<Port>>& unusedPorts)
{
    for (const auto& port : unusedPorts)
    {
        // Writers' list outside, handling inside, the same order that unsubscribe uses.
        const std::lock_guard<std::mutex> writers (port->writersList);
        drain (*port);
    }
}

void StandInSequencer::drain (Port& port)
{
    const std::lock_guard<std::mutex> handling (port.handling);
    // Skipped once removePort or removeClient has cleared the callback under this mutex.
    if (port.unused != nullptr)
        port.unused();
}

void StandInSequencer::announce (int type, int client, int port)
{
    snd_seq_event_t event {};
    event.type = (snd_seq_event_type_t) type;
    event.source = { SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE };
    event.dest = { SND_SEQ_ADDRESS_SUBSCRIBERS, SND_SEQ_ADDRESS_UNKNOWN };
    event.queue = SND_SEQ_QUEUE_DIRECT;
    // The event carries the address that came or went. Example: adding port 3 on client 128 sends
    // PORT_START with 128:3.
    event.data.addr = { (unsigned char) client, (unsigned char) port };
    deliver (event);
}
} // namespace AlsaSequencerStandIn
