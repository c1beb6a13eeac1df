#pragma once

#include "alsa/AlsaSequencerStandIn.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

// The state behind the stand-in's calls (AlsaSequencerStandIn.h): clients,
// their ports and queues, and the subscriptions between ports.
namespace AlsaSequencerStandIn
{
constexpr int kMaxClients = 192;
constexpr int kMaxPorts = 254;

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

    std::mutex handling;   // held while the handler or unused runs
    EventHandler handler;  // a kernel client's port
    // A kernel client's port when its last writer unsubscribes, on the
    // unsubscriber's thread: the kernel's MIDI driver drains there.
    std::function<void()> unused;

    // The kernel's two subscriber lists of a port, each changed under a
    // list_mutex of its own: of those that read from it and of those that
    // write to it. The writers' is held while the driver drains, and a new
    // writer waits for it (snd_seq_port_disconnect, check_and_subscribe_port).
    std::mutex readersList, writersList;
};

class Client
{
public:
    Client (int number, std::string name, bool kernel);
    ~Client();

    const int number;
    std::string name; // the sequencer's lock
    const bool kernel;
    std::map<int, std::shared_ptr<Port>> ports; // the sequencer's lock

    // A user client's input, from any thread.
    void push (QueuedEvent event);
    // The next event, which stays the client's until the next call; waits for
    // one unless nonblocking, else -EAGAIN. Returns the size of what is left.
    int pop (snd_seq_event_t** event);
    int pending();
    void setNonblocking (bool nonblocking);
    // Until the client has taken every event sent to it and come back for
    // more, so that what it does with them is done; false at the deadline.
    bool waitUntilRead (std::chrono::steady_clock::time_point deadline);
    // Readable exactly while an event waits.
    int pollDescriptor() const noexcept { return eventFd; }

private:
    std::mutex inputLock;
    std::condition_variable arrived, readUp;
    std::deque<QueuedEvent> input;
    QueuedEvent current;
    bool nonblocking = false;
    bool allRead = true; // came back for more since the last push
    int eventFd = -1;
};

struct ClientSummary
{
    int number;
    std::string name;
    bool kernel;
    int numPorts;
};

struct PortSummary
{
    int number;
    std::string name;
    unsigned int capability, type;
};

// The one sequencer of the process, with the kernel's own clients in it.
class StandInSequencer
{
public:
    static StandInSequencer& get();

    // A number below 0 takes the first free user client's.
    std::shared_ptr<Client> addClient (int number, const std::string& name, bool kernel);
    // Once this returns, no handler of its ports runs or will run.
    void removeClient (int number);
    std::shared_ptr<Client> findClient (int number);
    void setClientName (Client& client, const std::string& name);

    // A number below 0 takes the first free one. Returns the port's number or an error.
    int addPort (Client& client, int number, const std::string& name, unsigned int capability, unsigned int type,
                 EventHandler handler, std::function<void()> unused = {});
    int removePort (Client& client, int number);

    int subscribe (int subscriber, snd_seq_addr_t sender, snd_seq_addr_t dest);
    int unsubscribe (snd_seq_addr_t sender, snd_seq_addr_t dest);
    // 0 when the subscription stands, else an error, as the kernel answers.
    int findSubscription (snd_seq_addr_t sender, snd_seq_addr_t dest);
    void deliver (const snd_seq_event_t& event);

    // See AlsaSequencerStandIn.h.
    void afterSubscriptions (SubscriptionHook hook);
    void afterReads (ReadHook hook);
    // On the reading thread, as a user client takes an event.
    void taken (int client, const snd_seq_event_t& event);
    bool waitUntilClientsRead (int timeoutMs);

    // Without it, opening the sequencer fails, as without /dev/snd/seq.
    void setPresent (bool present) noexcept { isPresent = present; }
    bool present() const noexcept { return isPresent; }

    int countClients();
    std::optional<ClientSummary> nextClient (int after);
    std::optional<PortSummary> nextPort (int client, int after);
    std::vector<Connection> connectionsOf (snd_seq_addr_t port);

private:
    StandInSequencer();

    struct Subscription
    {
        snd_seq_addr_t sender, dest;
    };

    std::shared_ptr<Port> findPort (snd_seq_addr_t address); // under the lock
    // Under the lock; returns the ports left without a writer.
    template <typename Involves>
    std::vector<std::shared_ptr<Port>> unsubscribeAll (Involves involves, const Subscription* also = nullptr);
    // Not under the lock: each port's driver drains with its writers' list held.
    static void release (const std::vector<std::shared_ptr<Port>>& unusedPorts);
    static void drain (Port& port);
    // To System:Announce's subscribers, as the kernel tells of clients and
    // ports that come and go. Not under the lock.
    void announce (int type, int client, int port);

    std::mutex lock;
    std::map<int, std::shared_ptr<Client>> clients;
    std::vector<Subscription> subscriptions;
    SubscriptionHook subscriptionHook; // the lock
    ReadHook readHook;                 // the lock
    int readHooksSet = 0;              // the lock: a hook running is not put back once another is set
    std::atomic<bool> isPresent { true };
};
} // namespace AlsaSequencerStandIn
