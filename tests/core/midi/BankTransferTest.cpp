/*
 * Drives BankTransfer through start, onProgramDump and end to pin down which operations and start
 * banks make it fetch, how a receive walks from one request to the next, and what becomes of dumps
 * that arrive after an end. Each case builds its own transfer, so no state carries between cases.
 * Times go in as a millisecond counter, and an answer still on its way at an end is told apart by
 * its slot and by how long ago that end was.
 */
#include "core/midi/BankTransfer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Step = BankTransfer::Step;
constexpr juce::uint32 kNow = 1000; // the millisecond counter, where a case needs no other time

// Compares field by field, so that the checks below can match pending requests and steps on bank
// and program.
bool operator== (BankTransfer::Request a, BankTransfer::Request b) { return a.bank == b.bank && a.program == b.program; }
} // namespace

TEST (BankTransfer, StartingAsksForTheFirstProgramOnlyWhenItReceivesFromABankOfOurs)
{
    struct Case
    {
        int operation, startBank;
        bool fetches;
    };

    // Only the two receive operations with a start bank from 0 to 2 fetch. A bank outside that
    // range, or an operation number other than a receive, still leaves the transfer busy with that
    // operation, but asks for nothing.
    const Case cases[] = { { BankTransfer::kReceiveOneBank, 0, true }, { BankTransfer::kReceiveAllBanks, 2, true },
                           { BankTransfer::kReceiveOneBank, 3, false }, { BankTransfer::kReceiveAllBanks, -1, false },
                           { 100, 0, false },                          { 107, 1, false } };

    for (const auto& c : cases)
    {
        BankTransfer transfer;

        EXPECT_EQ (transfer.start (c.operation, c.startBank), c.fetches) << c.operation << " from " << c.startBank;

        EXPECT_TRUE (transfer.isBusy()) << "a transmission shows its progress too";
        EXPECT_EQ (transfer.getOperation(), c.operation);
        EXPECT_EQ (transfer.isFetching(), c.fetches);
        const BankTransfer::Request first { c.startBank, 0 }, none {};
        // A fetching transfer first asks for program 0 of its start bank; otherwise the pending
        // request stays default-constructed.
        EXPECT_TRUE (transfer.getPending() == (c.fetches ? first : none));
    }
}

// Each case starts a transfer, lets it reach the pending request given, then
// hands it one dump.
TEST (BankTransfer, EachDumpIsIgnoredOrMovesTheTransferOn)
{
    struct Case
    {
        const char* what;
        int operation, startBank;
        BankTransfer::Request pending, dump;
        Step::Kind kind;
        BankTransfer::Request next;
    };

    // Receiving one bank, the answer to program 127 finishes, while receiving all banks from 0 it
    // moves on to {1, 0}. A dump that differs from the pending request in bank or in program is
    // ignored, and leaves that request pending.
    const Case cases[] = {
        { "the answer asks for the next program", BankTransfer::kReceiveOneBank, 1, { 1, 0 }, { 1, 0 }, Step::requestNext, { 1, 1 } },
        { "mid-bank", BankTransfer::kReceiveOneBank, 0, { 0, 64 }, { 0, 64 }, Step::requestNext, { 0, 65 } },
        { "one bank ends with its last program", BankTransfer::kReceiveOneBank, 1, { 1, 127 }, { 1, 127 }, Step::finish, {} },
        { "all banks go on to the next", BankTransfer::kReceiveAllBanks, 0, { 0, 127 }, { 0, 127 }, Step::requestNext, { 1, 0 } },
        { "all banks end after C", BankTransfer::kReceiveAllBanks, 1, { 2, 127 }, { 2, 127 }, Step::finish, {} },
        { "a panel dump of another program", BankTransfer::kReceiveOneBank, 0, { 0, 5 }, { 0, 9 }, Step::ignore, { 0, 5 } },
        { "a panel dump of another bank", BankTransfer::kReceiveAllBanks, 0, { 0, 5 }, { 2, 5 }, Step::ignore, { 0, 5 } },
    };

    for (const auto& c : cases)
    {
        BankTransfer transfer;
        ASSERT_TRUE (transfer.start (c.operation, c.startBank));
        // Feeds each request exactly the dump it asks for and takes the step's next as the
        // following request; for all banks from 1 up to {2, 127} this takes 255 dumps.
        for (auto at = BankTransfer::Request { c.startBank, 0 }; ! (at == c.pending);)
            at = transfer.onProgramDump (at.bank, at.program, kNow).next;

        const auto step = transfer.onProgramDump (c.dump.bank, c.dump.program, kNow);

        EXPECT_EQ (step.kind, c.kind) << c.what;
        if (c.kind == Step::requestNext)
            EXPECT_TRUE (step.next == c.next) << c.what;
        const BankTransfer::Request none {};
        // An ignored dump's expected next equals the old pending request, so this one check covers
        // every kind but finish.
        EXPECT_TRUE (transfer.getPending() == (c.kind == Step::finish ? none : c.next)) << c.what;
    }
}

TEST (BankTransfer, WithoutAReceiveOrAfterTheEndDumpsAreNotItsBusiness)
{
    BankTransfer idle;
    EXPECT_EQ (idle.onProgramDump (0, 0, kNow).kind, Step::notFetching);

    BankTransfer sending;
    sending.start (100, 0);
    EXPECT_EQ (sending.onProgramDump (0, 0, kNow).kind, Step::notFetching);

    BankTransfer ended;
    // Ended while its request for program 0 is still on its way, so only a dump of that program
    // could count as its late answer.
    ended.start (BankTransfer::kReceiveOneBank, 0);
    ended.end (kNow);
    EXPECT_EQ (ended.onProgramDump (0, 9, kNow).kind, Step::notFetching) << "not the request on its way";
    EXPECT_FALSE (ended.isBusy());
    EXPECT_EQ (ended.getOperation(), BankTransfer::kNoTransfer);

    BankTransfer finished;
    finished.start (BankTransfer::kReceiveOneBank, 2);
    // Answers every program of bank 2 in turn; the last answer finishes, so nothing is on its way
    // when it ends.
    for (int program = 0; program < BankTransfer::kNumPrograms; ++program)
        finished.onProgramDump (2, program, kNow);
    finished.end (kNow);
    EXPECT_EQ (finished.onProgramDump (2, 127, kNow).kind, Step::notFetching) << "every request was answered";
}

// Each case ends a receive of bank A while the request for A:006 is on its
// way, may do more, then hands it dumps at times after the end.
TEST (BankTransfer, EachRequestOnItsWayAtAnEndIsAnsweredIntoItsSlotOnlyUntilATransferOfItsSlotStarts)
{
    struct Arrival
    {
        BankTransfer::Request dump;
        juce::uint32 msAfterEnd;
        Step::Kind kind;
    };

    enum class Then
    {
        nothing,
        endAgain,             // as an editor opening ends what is not running
        transmitA,
        transmitB,
        transmitAll,
        receiveA,
        receiveB,
        receiveBEndedAt2000,  // its request for B:001 on its way when it ends
        receiveAEndedAt10     // its request for A:001 on its way when it ends
    };

    struct Case
    {
        const char* what;
        juce::uint32 endedAt;
        Then then;
        std::vector<Arrival> arrivals;
    };

    // An inclusive limit: an answer this many milliseconds after its end is still taken, and one a
    // millisecond later is not.
    constexpr auto bound = BankTransfer::kLateAnswerMs;
    // In the wrap case the end is at 0xFFFFFF00 and the answer at 0xFFFFFF00 + 0x200, which wraps
    // to 0x100. It must still be ignored, as the 512 ms that passed rather than the raw counter
    // values. Each remembered answer keeps its own end time: past the bound from the first end,
    // 0:5 is a panel dump while 1:1, ended 2000 ms later, is still taken.
    const Case cases[] = {
        { "the answer", kNow, Then::nothing, { { { 0, 5 }, 10, Step::ignore } } },
        { "the answer at the bound", kNow, Then::nothing, { { { 0, 5 }, bound, Step::ignore } } },
        { "past the bound it is a panel dump", kNow, Then::nothing, { { { 0, 5 }, bound + 1, Step::notFetching } } },
        { "another program before it", kNow, Then::nothing, { { { 0, 6 }, 10, Step::notFetching }, { { 0, 5 }, 20, Step::ignore } } },
        { "the same program again", kNow, Then::nothing, { { { 0, 5 }, 10, Step::ignore }, { { 0, 5 }, 20, Step::notFetching } } },
        { "across the counter's wrap", 0xFFFFFF00u, Then::nothing, { { { 0, 5 }, 0x200, Step::ignore } } },
        { "ended again meanwhile", kNow, Then::endAgain, { { { 0, 5 }, 10, Step::ignore } } },
        { "a transmission of its bank started meanwhile", kNow, Then::transmitA, { { { 0, 5 }, 10, Step::drop } } },
        { "a transmission of another bank", kNow, Then::transmitB, { { { 0, 5 }, 10, Step::ignore } } },
        { "a transmission of every bank", kNow, Then::transmitAll, { { { 0, 5 }, 10, Step::drop } } },
        { "a receive of another bank started meanwhile", kNow, Then::receiveB,
          { { { 0, 5 }, 10, Step::ignore }, { { 1, 0 }, 20, Step::requestNext } } },
        { "a receive of its bank started meanwhile", kNow, Then::receiveA,
          { { { 0, 5 }, 10, Step::drop }, { { 0, 0 }, 20, Step::requestNext } } },
        { "the new receive's own request for the slot is answered after it", kNow, Then::receiveA,
          { { { 0, 0 }, 10, Step::requestNext }, { { 0, 1 }, 10, Step::requestNext }, { { 0, 2 }, 10, Step::requestNext },
            { { 0, 3 }, 10, Step::requestNext }, { { 0, 4 }, 10, Step::requestNext }, { { 0, 5 }, 20, Step::drop },
            { { 0, 5 }, 30, Step::requestNext } } },
        { "two receives ended, each answer in its own time", kNow, Then::receiveBEndedAt2000,
          { { { 1, 1 }, 2200, Step::ignore }, { { 0, 5 }, 2300, Step::ignore } } },
        { "the first one's time runs out first", kNow, Then::receiveBEndedAt2000,
          { { { 0, 5 }, bound + 1, Step::notFetching }, { { 1, 1 }, bound + 1, Step::ignore } } },
        { "the second receive overtook the first answer only", kNow, Then::receiveAEndedAt10,
          { { { 0, 5 }, 100, Step::drop }, { { 0, 1 }, 110, Step::ignore } } },
    };

    for (const auto& c : cases)
    {
        BankTransfer transfer;
        ASSERT_TRUE (transfer.start (BankTransfer::kReceiveOneBank, 0));
        // Answers programs 0 to 4 at the end's own time, so program 5, the A:006 above, is the
        // request on its way when end is called.
        for (int program = 0; program < 5; ++program)
            transfer.onProgramDump (0, program, c.endedAt);
        transfer.end (c.endedAt);

        // Starts a receive of the given bank at ms after the first end, answers its program 0
        // there and ends it, leaving its own request for program 1 on its way.
        const auto receiveEndedAt = [&] (int bank, juce::uint32 ms) {
            transfer.start (BankTransfer::kReceiveOneBank, bank);
            transfer.onProgramDump (bank, 0, c.endedAt + ms);
            transfer.end (c.endedAt + ms);
        };

        // A transmit of bank 0 or of every bank, or a new receive of bank 0, makes the late answer
        // for slot 0:5 a drop. A transfer of another bank leaves that answer ignored.
        if (c.then == Then::endAgain)
            transfer.end (c.endedAt + 5);
        else if (c.then == Then::transmitA)
            transfer.start (BankTransfer::kTransmitOneBank, 0);
        else if (c.then == Then::transmitB)
            transfer.start (BankTransfer::kTransmitOneBank, 1);
        else if (c.then == Then::transmitAll)
            transfer.start (BankTransfer::kTransmitAllBanks, 0);
        else if (c.then == Then::receiveA)
            transfer.start (BankTransfer::kReceiveOneBank, 0);
        else if (c.then == Then::receiveB)
            transfer.start (BankTransfer::kReceiveOneBank, 1);
        else if (c.then == Then::receiveBEndedAt2000)
            receiveEndedAt (1, 2000);
        else if (c.then == Then::receiveAEndedAt10)
            receiveEndedAt (0, 10);

        // Arrivals go in order to the one transfer, so one that uses up a late answer changes what
        // a later one gets, as in the same program sent twice.
        for (const auto& a : c.arrivals)
            EXPECT_EQ (transfer.onProgramDump (a.dump.bank, a.dump.program, c.endedAt + a.msAfterEnd).kind, a.kind)
                << c.what << ": " << a.dump.bank << ":" << a.dump.program << " after " << a.msAfterEnd << " ms";
    }
}
