#pragma once

#include <juce_core/juce_core.h>

// Text to and from the bytes of files, chunks and hosts.

// One byte per character: the low 8 bits of its code.
juce::MemoryBlock stringToBytes (const juce::String& text);

// Bytes up to the first zero: as UTF-8 where they are valid UTF-8, else one
// character per byte (Latin-1). Bytes taken as UTF-8 unchecked end up in a
// String whose decoding reads past its end.
juce::String textFromBytes (const void* data, size_t size);
