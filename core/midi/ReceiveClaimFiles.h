#pragma once

#include "core/midi/BankTransfer.h"

#include <juce_core/juce_core.h>

// ReceiveClaims for the instances that share no memory with this one: those
// in other processes (a DAW that runs each plug-in in a process of its own,
// two DAWs at once) or in another copy of this code in the same process. A
// receive leaves a small file in the settings folder for as long as its
// answers are expected, and an instance reads them when a program dump that
// it did not ask for arrives:
// - "<name>.receiving" while the receive runs, naming its port. Its instance
//   holds it locked (flock), so the claim of a process that died ends with it,
//   and no process that later gets the same id can revive it.
// - "<name>.ended" once the receive has ended with a request on its way: the
//   port, the slot and the time; expected for BankTransfer::kLateAnswerMs.
// One per hub. receiving() and ended() run on the message or host thread;
// the MIDI input thread asks, and only reads.
class ReceiveClaimFiles
{
public:
    // Claims go into a folder inside the settings folder; with no settings
    // folder, none are written or read.
    ReceiveClaimFiles (const juce::File& settingsFolder, const void* owner);
    ~ReceiveClaimFiles();

    void receiving (juce::uint32 port);
    void ended (BankTransfer::Request onItsWay);

    // Whether a program dump for the slot, arriving on the port now, is the
    // answer to a receive of another process or copy.
    bool isClaimedByAnother (juce::uint32 port, int bank, int program) const;

private:
    void write (const juce::File& file, const juce::String& text, bool keepLocked);
    void releaseReceiving();
    void removeStaleClaims() const;

    const juce::File folder;
    const juce::String ownPrefix; // the names of this hub's own claims start so

    // Message or host thread.
    juce::File receivingFile;
    juce::uint32 claimedPort = 0;
    int lockHandle = -1;
    int sequence = 0;

    JUCE_DECLARE_NON_COPYABLE (ReceiveClaimFiles)
};
