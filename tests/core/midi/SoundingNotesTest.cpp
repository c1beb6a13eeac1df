/*
 * Checks that SoundingNotes follows the raw messages sent to a device and, when asked, releases
 * what is still sounding there: a note-off of velocity 0 for each held note and a pedal release
 * for each held sustain pedal, on the channel each came on. The releases helper gathers the bytes
 * releaseAll hands to its callback.
 */
#include "core/midi/SoundingNotes.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<int>;

std::vector<Bytes> releases (SoundingNotes& notes)
{
    std::vector<Bytes> sent;
    notes.releaseAll ([&] (const juce::uint8* data, int size) { sent.emplace_back (data, data + size); });
    return sent;
}
} // namespace

TEST (SoundingNotes, ReleasesWhatTheDeviceStillSounds)
{
    struct Case
    {
        const char* what;
        std::vector<Bytes> sentToDevice;
        std::vector<Bytes> released;
    };

    const Case cases[] = {
        { "nothing played", {}, {} },
        { "a held note on each of two channels", { { 0x90, 60, 100 }, { 0x9F, 10, 1 } }, { { 0x80, 60, 0 }, { 0x8F, 10, 0 } } },
        { "a note-off", { { 0x90, 60, 100 }, { 0x80, 60, 64 } }, {} },
        { "a note-on of velocity 0", { { 0x90, 60, 100 }, { 0x90, 60, 0 } }, {} },
        { "the pedal held after the key's release", { { 0x90, 60, 100 }, { 0xB0, 64, 127 }, { 0x80, 60, 0 } }, { { 0xB0, 64, 0 } } },
        { "the pedal let up", { { 0xB0, 64, 127 }, { 0xB0, 64, 0 } }, {} },
        { "All Notes Off leaves the pedal", { { 0x91, 60, 100 }, { 0xB1, 64, 100 }, { 0xB1, 123, 0 } }, { { 0xB1, 64, 0 } } },
        { "a SysEx and a short message", { { 0xF0, 0x01, 0xF7 }, { 0xC0, 5 } }, {} },
    };

    for (const auto& c : cases)
    {
        SoundingNotes notes;
        for (const auto& m : c.sentToDevice)
        {
            const std::vector<juce::uint8> bytes (m.begin(), m.end());
            notes.follow (bytes.data(), (int) bytes.size());
        }

        EXPECT_EQ (releases (notes), c.released) << c.what;
        // A second releaseAll gives nothing, so releasing also clears what was followed.
        EXPECT_TRUE (releases (notes).empty()) << c.what << ": released once";
    }
}
