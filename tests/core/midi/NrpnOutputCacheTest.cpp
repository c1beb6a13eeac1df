/*
 * Checks the NRPN output cache, which remembers the channel, number and value last sent and from
 * them picks how much of the next NRPN sequence must go out: all of it, both value bytes, only the
 * LSB, or nothing. Calls to sent record a send, formFor asks about the next one, and forget or
 * valueChangedOnSynthesizer drop part or all of what the cache holds.
 */
#include "core/midi/NrpnOutputCache.h"

#include <gtest/gtest.h>

namespace
{
using Form = NrpnOutputCache::Form;

struct Send
{
    int channel, number, value;
};
} // namespace

// Each case sends the earlier ones as the cable did, then asks for the form
// of the last one.
TEST (NrpnOutputCache, ASequenceIsShortenedOnlyWhenTheSynthesizerStillHoldsItsNumber)
{
    struct Case
    {
        const char* what;
        std::vector<Send> before;
        Send next;
        Form form;
    };

    const Case cases[] = {
        { "nothing sent yet", {}, { 1, 20, 5 }, Form::full },
        { "the same value again", { { 1, 20, 5 } }, { 1, 20, 5 }, Form::none },
        { "a new LSB", { { 1, 20, 5 } }, { 1, 20, 6 }, Form::valueLsb },
        { "a new MSB", { { 1, 20, 5 } }, { 1, 20, 130 }, Form::valueMsbAndLsb },
        { "another number", { { 1, 20, 5 } }, { 1, 21, 5 }, Form::full },
        { "another number between", { { 1, 20, 5 }, { 1, 30, 1 } }, { 1, 20, 6 }, Form::full },
        { "another channel", { { 1, 20, 5 } }, { 2, 20, 6 }, Form::full },
    };

    for (const auto& c : cases)
    {
        // A fresh cache for each case, so no case sees an earlier case's sends.
        NrpnOutputCache cache;
        for (const auto& s : c.before)
            cache.sent (s.channel, s.number, s.value);

        EXPECT_EQ (cache.formFor (c.next.channel, c.next.number, c.next.value), c.form) << c.what;
    }
}

TEST (NrpnOutputCache, RemembersTheLastSendAndForgetsOnRequest)
{
    NrpnOutputCache cache;
    cache.sent (1, 300, 200);

    // The value splits into 7-bit halves: 200 = 1 × 128 + 72, giving MSB 1 and LSB 72.
    EXPECT_EQ (cache.getNumber(), 300);
    EXPECT_EQ (cache.getMsb(), 1);
    EXPECT_EQ (cache.getLsb(), 72);

    cache.forget();
    EXPECT_EQ (cache.getNumber(), NrpnOutputCache::kNone);
    EXPECT_EQ (cache.formFor (1, 300, 200), Form::full) << "a program change may have moved the synthesizer on";
}

TEST (NrpnOutputCache, AValueTheSynthesizerReportsForTheNumberIsNoLongerKnown)
{
    NrpnOutputCache cache;
    cache.sent (1, 15, 50);

    cache.valueChangedOnSynthesizer (16);
    EXPECT_EQ (cache.formFor (1, 15, 50), Form::none) << "another number leaves the value known";

    cache.valueChangedOnSynthesizer (15);
    EXPECT_EQ (cache.formFor (1, 15, 50), Form::valueLsb) << "the number and MSB it received still stand";

    cache.sent (1, 15, 50);
    EXPECT_EQ (cache.formFor (1, 15, 50), Form::none) << "sent again, known again";
}
