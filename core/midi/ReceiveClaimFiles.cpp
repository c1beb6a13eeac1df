#include "core/midi/ReceiveClaimFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
const char* const kFolderName = "receives";
const char* const kReceivingExtension = ".receiving";
const char* const kEndedExtension = ".ended";
const char* const kPartExtension = ".part";
// A part left by a writer that died between making it and renaming it.
constexpr juce::int64 kAbandonedPartMs = 60 * 1000;

// One claim, as one line of text: port, bank, program, and the time its
// receive ended in milliseconds since 1970 (the one clock every process
// shares). A running receive names no slot.
struct ClaimText
{
    juce::uint32 port = 0;
    int bank = -1, program = -1;
    juce::int64 endedAtMs = 0;

    juce::String toText() const
    {
        return juce::String (port) + " " + juce::String (bank) + " " + juce::String (program) + " " + juce::String (endedAtMs);
    }

    static ClaimText parse (const juce::String& text)
    {
        const auto fields = juce::StringArray::fromTokens (text, " ", {});
        if (fields.size() != 4)
            return {};
        return { (juce::uint32) fields[0].getLargeIntValue(), fields[1].getIntValue(), fields[2].getIntValue(),
                 fields[3].getLargeIntValue() };
    }
};

// The lock of a running receive is held for as long as its instance lives.
bool isHeld (const juce::File& file)
{
    const int handle = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;

    const bool held = ::flock (handle, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close (handle);
    return held;
}

bool isRecent (juce::int64 endedAtMs, juce::int64 nowMs)
{
    return nowMs >= endedAtMs && nowMs - endedAtMs <= (juce::int64) BankTransfer::kLateAnswerMs;
}

// A running receive's claim whose instance is gone, a late answer's that is
// no longer expected, or a part its writer left.
bool isStale (const juce::File& file, juce::int64 nowMs)
{
    const auto name = file.getFileName();
    if (name.endsWith (kReceivingExtension))
        return ! isHeld (file);
    if (name.endsWith (kEndedExtension))
        return ! isRecent (ClaimText::parse (file.loadFileAsString()).endedAtMs, nowMs);
    if (name.endsWith (kPartExtension))
        return nowMs - file.getLastModificationTime().toMilliseconds() > kAbandonedPartMs;
    return false;
}
} // namespace

ReceiveClaimFiles::ReceiveClaimFiles (const juce::File& settingsFolder, const void* owner)
    : folder (settingsFolder.getFullPathName().isEmpty() ? juce::File() : settingsFolder.getChildFile (kFolderName)),
      ownPrefix (juce::String ((int) ::getpid()) + "-" + juce::String::toHexString ((juce::pointer_sized_int) owner) + "-")
{
}

ReceiveClaimFiles::~ReceiveClaimFiles()
{
    releaseReceiving();
}

void ReceiveClaimFiles::write (const juce::File& file, const juce::String& text, bool keepLocked)
{
    // Readers take only whole claims: the text is written beside the file
    // and renamed into place, the lock already on it.
    const auto part = folder.getChildFile ("." + file.getFileNameWithoutExtension() + kPartExtension);
    const int handle = ::open (part.getFullPathName().toRawUTF8(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (handle < 0)
        return;

    const auto* bytes = text.toRawUTF8();
    const auto size = (size_t) text.getNumBytesAsUTF8();
    const bool written = (! keepLocked || ::flock (handle, LOCK_EX | LOCK_NB) == 0)
                         && ::write (handle, bytes, size) == (ssize_t) size
                         && ::rename (part.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;

    if (written && keepLocked)
    {
        lockHandle = handle;
        return;
    }

    ::close (handle);
    if (! written)
        part.deleteFile();
}

void ReceiveClaimFiles::receiving (juce::uint32 port)
{
    releaseReceiving();
    if (folder == juce::File() || ! folder.createDirectory())
        return;

    removeStaleClaims();
    receivingFile = folder.getChildFile (ownPrefix + juce::String (++sequence) + kReceivingExtension);
    claimedPort = port;
    write (receivingFile, ClaimText { port }.toText(), true);
}

void ReceiveClaimFiles::ended (BankTransfer::Request onItsWay)
{
    if (lockHandle < 0)
        return;

    // The late answer's claim is in place before the running one goes, so
    // that no answer finds neither.
    if (onItsWay.bank >= 0)
        write (receivingFile.withFileExtension (kEndedExtension),
               ClaimText { claimedPort, onItsWay.bank, onItsWay.program, juce::Time::currentTimeMillis() }.toText(), false);

    releaseReceiving();
}

void ReceiveClaimFiles::releaseReceiving()
{
    if (lockHandle < 0)
        return;

    receivingFile.deleteFile();
    ::close (lockHandle);
    lockHandle = -1;
}

void ReceiveClaimFiles::removeStaleClaims() const
{
    const auto now = juce::Time::currentTimeMillis();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        if (isStale (entry.getFile(), now))
            entry.getFile().deleteFile();
    }
}

bool ReceiveClaimFiles::isClaimedByAnother (juce::uint32 port, int bank, int program) const
{
    if (folder == juce::File() || ! folder.isDirectory())
        return false;

    const auto now = juce::Time::currentTimeMillis();

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto name = file.getFileName();
        const bool running = name.endsWith (kReceivingExtension);

        if (name.startsWith (ownPrefix) || ! (running || name.endsWith (kEndedExtension)))
            continue;

        const auto claim = ClaimText::parse (file.loadFileAsString());
        if (claim.port != port)
            continue;

        if (running ? isHeld (file) : isRecent (claim.endedAtMs, now) && claim.bank == bank && claim.program == program)
            return true;
    }

    return false;
}
