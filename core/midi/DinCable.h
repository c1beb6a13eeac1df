#pragma once

// The synthesizer's only MIDI connection is the DIN socket: 31250 baud, ten
// bits a byte. Whatever the computer's interface takes, nothing reaches the
// synthesizer faster than this.
namespace DinCable
{
constexpr double kBytesPerSecond = 3125.0;

// How long a message of this many bytes takes on the cable.
constexpr double wireMs (int bytes) noexcept { return bytes * 1000.0 / kBytesPerSecond; }
} // namespace DinCable
