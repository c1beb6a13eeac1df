#pragma once

#include <alsa/asoundlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A stand-in, in user space, for the kernel's ALSA sequencer. The .cpp defines
// every snd_seq_* call that the plug-in's Linux device layer makes; linked into
// a test executable, those definitions take the place of the library's, so the
// layer's own code runs against clients and ports that a test makes. The
// MIDI byte coders (snd_midi_event_*) stay the library's own.
//
// Like the kernel it keeps clients (the kernel's own System and Midi Through
// among them, user clients numbered from 128), ports with their capabilities,
// and subscriptions checked against them; it delivers each event written
// directly to the port's subscribers at once, on the writer's thread, copying
// a SysEx's bytes, to each subscriber in turn; a user client reads its events
// from a queue, without blocking when asked, and polls a descriptor that is
// readable while one waits; it looks a subscription up in the sender's list
// of readers. It tells System:Announce's subscribers of every client and port
// that starts or exits (ports before their client, once their subscriptions
// are gone, and the device may be back at its address before a client has
// read them), and calls a driver's port when its last writer unsubscribes,
// on the unsubscriber's thread, as the kernel's MIDI driver drains its device
// there, holding the port's list of writers meanwhile: a new subscription to
// write to the port waits for the drain.
namespace AlsaSequencerStandIn
{
// A driver's port: the sequencer hands it each event written to it.
using EventHandler = std::function<void (const snd_seq_event_t&)>;

// A client as a kernel driver registers it. Gone with this object, with its
// ports and their subscriptions; once the destructor returns no handler of it
// runs or will run.
class KernelClient
{
public:
    KernelClient (int number, const std::string& name);
    ~KernelClient();

    // unused: called when the port's last writer unsubscribes.
    void addPort (int port, const std::string& name, unsigned int capability, unsigned int type, EventHandler handler,
                  std::function<void()> unused = {});

    // An event from one of its ports to the port's subscribers, as a driver
    // dispatches what its device sent.
    void dispatch (int port, snd_seq_event_t event) const;

private:
    int number;

    KernelClient (const KernelClient&) = delete;
    KernelClient& operator= (const KernelClient&) = delete;
};

struct Connection
{
    snd_seq_addr_t sender, dest;
    std::string senderClientName, destClientName;
};

// Every subscription that involves this port, as sender or receiver.
std::vector<Connection> connectionsOf (int client, int port);

// Without a sequencer, snd_seq_open fails, as on a machine without /dev/snd/seq.
void setSequencerPresent (bool present);

// A device can leave between any two calls of a client: the hook runs on the
// subscriber's thread right after each subscription is made, before the
// subscribing call returns, until it returns true.
using SubscriptionHook = std::function<bool (snd_seq_addr_t sender, snd_seq_addr_t dest)>;
void afterSubscriptions (SubscriptionHook hook);

// A client's thread can be slow to take what the sequencer queued for it, as
// on a busy machine, while the sequencer goes on: the hook runs on the
// reading thread as it takes each event, before the reading call returns,
// until it returns true.
using ReadHook = std::function<bool (int client, const snd_seq_event_t& event)>;
void afterReads (ReadHook hook);

// Until every user client has taken the events sent to it so far and come
// back for more (announcements among them); false after the time given.
bool waitUntilClientsRead (int timeoutMs);
} // namespace AlsaSequencerStandIn
