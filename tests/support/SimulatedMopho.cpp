/*
 * Plays the synthesizer's side of a MIDI link. Messages from the plug-in arrive through `receive`
 * on the output's delivery thread. They are recorded, then either reassembled into SysEx or
 * handled as channel messages, which update the banks, edit buffer, globals and request counts.
 * Answers and panel actions become byte dumps; `queueDump` numbers and shapes them, and
 * `queueMessages` gives each message a due time in `outbox`. The worker thread runs `sendDue`,
 * which hands due messages to the input in order. All mutable state is kept under `lock`, but the
 * worker sends outside it.
 */
#include "support/SimulatedMopho.h"

#include "core/midi/MidiCntrState.h"
#include "support/ProgramDumps.h"

#include <cmath>

using namespace ProgramImage;

namespace
{
// Bytes from here up are system real-time bytes; they may sit inside a SysEx and are skipped there
// without ending it.
constexpr juce::uint8 kFirstRealTime = 0xF8;
constexpr juce::uint8 kCorruptionMask = 0x01; // keeps the byte a data byte

// Banks are stored flat and bank-major, so bank 1 program 5 is slot 1*128+5 = 133. There is no
// range check here: callers check `isSlot` first or assert it.
size_t slotIndex (int bank, int program)
{
    return (size_t) (bank * SimulatedMopho::kNumPrograms + program);
}

bool isSlot (int bank, int program)
{
    return bank >= 0 && bank < SimulatedMopho::kNumBanks && program >= 0 && program < SimulatedMopho::kNumPrograms;
}

// Values within each parameter's range, so that the editor could show them;
// a readable name and a valid category, so that a test's failure message can
// say which program arrived.
Block makeProgram (juce::Random& random, const ParameterTables& tables, int bank, int program)
{
    // Bytes past the random fill's range stay zero only until the loop below covers all `kSize`
    // positions.
    Block image {};
    for (int position = 0; position < kSize; ++position)
    {
        // `nextInt` excludes its bound, so adding 1 lets a host parameter take its maximum;
        // positions beyond the host parameters take any byte from 0 to 255.
        const int limit = position < ParamTables::kNumHostPositions ? tables.getMax (position) + 1 : 256;
        image[(size_t) position] = (juce::uint8) random.nextInt (limit);
    }

    // The flat slot number modulo `kNumCategories` overwrites the random byte, so every category
    // is valid and neighbouring slots differ.
    image[(size_t) kCategoryOffset] = (juce::uint8) ((bank * SimulatedMopho::kNumPrograms + program) % kNumCategories);

    // The letter comes from the bank and the three digits from the 1-based program, so bank 0
    // program 0 is "Sim A001" and bank 2 program 127 is "Sim C128".
    const auto name = "Sim " + juce::String::charToString ((juce::juce_wchar) ('A' + bank))
                    + juce::String (program + 1).paddedLeft ('0', 3);
    const auto codes = encodeName (name);
    // Written after the random fill, so the name codes replace the random bytes from `kNameOffset`
    // on.
    std::copy (codes.begin(), codes.end(), image.begin() + kNameOffset);
    return image;
}
} // namespace

//==============================================================================
SimulatedMopho::SimulatedMopho (VirtualMidiOutput& output, VirtualMidiInput& input, juce::uint32 seed)
    : fromPlugin (output), toPlugin (input)
{
    // Built before anything else, because `makeProgram` reads the maxima and `applyNrpn` maps
    // numbers through these tables.
    tables.buildParameterTables();

    // A given seed always yields the same banks and globals, so a test's content can be
    // reproduced.
    juce::Random random ((juce::int64) seed);
    banks.reserve ((size_t) (kNumBanks * kNumPrograms));
    // The fill runs in slot order, so each image lands at the index `slotIndex` gives it.
    for (int bank = 0; bank < kNumBanks; ++bank)
        for (int program = 0; program < kNumPrograms; ++program)
            banks.push_back (makeProgram (random, tables, bank, program));

    editBuffer = banks[slotIndex (0, 0)];

    // One random byte per global slot; the dump count then defaults to all of them.
    globals.resize ((size_t) MidiCntrState::kNumGlobalValues);
    for (auto& value : globals)
        value = (juce::uint8) random.nextInt (256);
    globalDumpCount = (int) globals.size();

    // -1 marks a controller that has not been received yet.
    controllerValues.fill (-1);

    // The worker only exists once all state is set up, because `queueMessages` wakes it.
    worker = std::make_unique<WorkerThread> ("simulated Mopho", [this] { return sendDue(); }, 100);
    // The receiver is installed last, so a request that triggers `queueDump` never finds the
    // worker missing.
    fromPlugin.setReceiver ([this] (const juce::MidiMessage& message) { receive (message); });
}

SimulatedMopho::~SimulatedMopho()
{
    // Deliveries are cut off first, then the worker is stopped, both before the members it uses
    // are destroyed.
    fromPlugin.setReceiver (nullptr);
    worker.reset();
}

//==============================================================================
Block SimulatedMopho::getProgram (int bank, int program) const
{
    jassert (isSlot (bank, program));
    // The image is returned by value, copied under the lock, so it cannot change under the caller
    // while the delivery thread writes.
    const juce::ScopedLock sl (lock);
    return banks[slotIndex (bank, program)];
}

void SimulatedMopho::setProgram (int bank, int program, const Block& image)
{
    jassert (isSlot (bank, program));
    const juce::ScopedLock sl (lock);
    banks[slotIndex (bank, program)] = image;
}

Block SimulatedMopho::getEditBuffer() const
{
    const juce::ScopedLock sl (lock);
    return editBuffer;
}

void SimulatedMopho::setEditBuffer (const Block& image)
{
    const juce::ScopedLock sl (lock);
    editBuffer = image;
}

int SimulatedMopho::getGlobal (int slot) const
{
    const juce::ScopedLock sl (lock);
    // A slot outside the stored globals reads as -1.
    return juce::isPositiveAndBelow (slot, (int) globals.size()) ? globals[(size_t) slot] : -1;
}

void SimulatedMopho::setGlobal (int slot, int value)
{
    const juce::ScopedLock sl (lock);
    // Out-of-range slots are ignored, and the value keeps only its low byte (300 is stored as 44).
    if (juce::isPositiveAndBelow (slot, (int) globals.size()))
        globals[(size_t) slot] = (juce::uint8) value;
}

int SimulatedMopho::getCurrentBank() const
{
    const juce::ScopedLock sl (lock);
    return currentBank;
}

int SimulatedMopho::getCurrentProgram() const
{
    const juce::ScopedLock sl (lock);
    return currentProgram;
}

int SimulatedMopho::getControllerValue (int controller) const
{
    const juce::ScopedLock sl (lock);
    // Gives -1 for numbers outside 0–127 and for controllers never received.
    return juce::isPositiveAndBelow (controller, (int) controllerValues.size()) ? controllerValues[(size_t) controller] : -1;
}

void SimulatedMopho::setChannel (int newChannel)
{
    jassert (newChannel >= 1 && newChannel <= 16);
    const juce::ScopedLock sl (lock);
    channel = newChannel;
}

void SimulatedMopho::setGlobalDumpCount (int count)
{
    const juce::ScopedLock sl (lock);
    // A negative count becomes 0, which yields a dump made of just the four header bytes and F7.
    globalDumpCount = juce::jmax (0, count);
}

void SimulatedMopho::setAnswerSpeed (AnswerSpeed speed)
{
    const juce::ScopedLock sl (lock);
    answerSpeed = speed;
}

void SimulatedMopho::setMuted (bool shouldBeMuted)
{
    const juce::ScopedLock sl (lock);
    muted = shouldBeMuted;
}

void SimulatedMopho::setHolding (bool shouldHold)
{
    {
        const juce::ScopedLock sl (lock);
        holding = shouldHold;
    }
    // The wake comes after the lock is released, so that `sendDue` can take the lock and, once
    // released, send what was held back.
    worker->wake();
}

void SimulatedMopho::setDumpShape (int dumpNumber, DumpShape shape)
{
    const juce::ScopedLock sl (lock);
    // Keyed by the number `queueDump` will assign, so only dumps not yet made are affected;
    // setting a number again replaces its shape.
    dumpShapes[dumpNumber] = std::move (shape);
}

void SimulatedMopho::setDefaultDumpShape (DumpShape shape)
{
    const juce::ScopedLock sl (lock);
    defaultDumpShape = std::move (shape);
}

//==============================================================================
void SimulatedMopho::panelSendsEditBufferDump()
{
    const juce::ScopedLock sl (lock);
    // Panel dumps go through `queueDump` too, so they take a dump number and a shape, but they
    // ignore `muted`.
    queueDump (buildEditBufferDump(), kEditBufferPayloadOffset);
}

void SimulatedMopho::panelSendsProgramDump (int bank, int program)
{
    jassert (isSlot (bank, program));
    const juce::ScopedLock sl (lock);
    // Without assertions, an invalid slot sends nothing.
    if (isSlot (bank, program))
        queueDump (buildProgramDump (bank, program), kProgramDumpPayloadOffset);
}

void SimulatedMopho::panelSendsGlobalDump()
{
    const juce::ScopedLock sl (lock);
    queueDump (buildGlobalDump(), kGlobalDumpHeaderSize);
}

void SimulatedMopho::panelSendsNrpn (int number, int value)
{
    const juce::ScopedLock sl (lock);
    applyNrpn (number, value);
    // The number and value are split into 7-bit halves: number 1025 gives MSB 8 and LSB 1, and
    // value 300 gives 2 and 44. With `endsDump` false these messages do not count as a dump.
    queueMessages ({ juce::MidiMessage::controllerEvent (channel, kNrpnNumberMsbController, (number >> 7) & 0x7F),
                     juce::MidiMessage::controllerEvent (channel, kNrpnNumberLsbController, number & 0x7F),
                     juce::MidiMessage::controllerEvent (channel, kDataEntryMsbController, (value >> 7) & 0x7F),
                     juce::MidiMessage::controllerEvent (channel, kDataEntryLsbController, value & 0x7F) },
                   false);
}

void SimulatedMopho::panelSends (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (lock);
    // Not a dump: it takes no number or shape and leaves `dumpsSent` unchanged.
    queueMessages ({ message }, false);
}

//==============================================================================
std::vector<juce::MidiMessage> SimulatedMopho::getReceived() const
{
    const juce::ScopedLock sl (lock);
    return received;
}

void SimulatedMopho::clearReceived()
{
    const juce::ScopedLock sl (lock);
    received.clear();
}

bool SimulatedMopho::waitForReceived (size_t count, int timeoutMs) const
{
    // The lock is taken inside each check rather than held across the wait, so the delivery thread
    // can keep appending.
    return waitUntil ([this, count] {
        const juce::ScopedLock sl (lock);
        return received.size() >= count;
    }, timeoutMs);
}

int SimulatedMopho::getRequestCount (Request kind) const
{
    const juce::ScopedLock sl (lock);
    // Indexed by the enum's value, 0 to 2, one entry for each of the three request kinds.
    return requestCounts[(size_t) kind];
}

int SimulatedMopho::getDumpsSent() const
{
    const juce::ScopedLock sl (lock);
    return dumpsSent;
}

bool SimulatedMopho::waitForDumpsSent (int count, int timeoutMs) const
{
    return waitUntil ([this, count] { return getDumpsSent() >= count; }, timeoutMs);
}

//==============================================================================
void SimulatedMopho::receive (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (lock);
    received.push_back (message);

    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();
    // Empty messages are recorded but have no effect.
    if (size <= 0)
        return;

    // A SysEx may arrive in pieces, the later ones starting with a data byte,
    // with real-time bytes between them; any other status byte ends it.
    const auto first = data[0];
    if (first < 0x80 || first == kSysExStart || first == kSysExEnd || first >= kFirstRealTime)
    {
        handleSysExBytes (data, size);
        return;
    }

    // Any other status byte abandons an unfinished SysEx; its bytes so far are discarded.
    assemblingSysEx = false;
    sysexBuffer.clear();

    // Only channel messages with all their bytes are handled. A two-byte note-on (which needs 3)
    // is dropped, and system common bytes F1–F6 do nothing.
    if (first < kSysExStart && size >= juce::MidiMessage::getMessageLengthFromFirstByte (first))
        handleChannelMessage (message);
}

void SimulatedMopho::handleSysExBytes (const juce::uint8* data, int size)
{
    for (int i = 0; i < size; ++i)
    {
        const auto byte = data[i];

        if (byte >= kFirstRealTime)
            continue;

        if (byte == kSysExStart)
        {
            // A new F0 starts a fresh buffer and discards any SysEx left unfinished.
            sysexBuffer.assign (1, byte);
            assemblingSysEx = true;
            continue;
        }

        // Data bytes with no F0 before them are dropped.
        if (! assemblingSysEx)
            continue;

        if (byte < 0x80)
        {
            sysexBuffer.push_back (byte);
            continue;
        }

        // A status byte other than F7 ends the SysEx without handling it; only F7 completes one.
        assemblingSysEx = false;
        if (byte == kSysExEnd)
        {
            sysexBuffer.push_back (byte);
            handleSysEx (sysexBuffer);
        }
        sysexBuffer.clear();
    }
}

void SimulatedMopho::handleSysEx (const Bytes& message)
{
    const auto size = (int) message.size();
    // The buffer always starts with F0 and ends with F7, and requiring at least
    // `kShortRequestSize` bytes makes bytes 1–3 readable.
    if (size < kShortRequestSize || message[1] != kManufacturerId || message[2] != kDeviceId)
        return;

    const auto command = message[3];

    // Each command must also have its exact size; a request of the wrong length matches nothing
    // and is neither counted nor answered.
    if (command == kEditBufferRequestCommand && size == kShortRequestSize)
    {
        // Counted before the `muted` check, so muted requests are still counted.
        ++requestCounts[(size_t) Request::editBuffer];
        if (! muted)
            queueDump (buildEditBufferDump(), kEditBufferPayloadOffset);
    }
    else if (command == kProgramDumpRequestCommand && size == kProgramDumpRequestSize)
    {
        ++requestCounts[(size_t) Request::programDump];
        const int bank = message[kProgramDumpBankOffset];
        const int program = message[kProgramDumpProgramOffset];
        // An out-of-range slot is counted but not answered.
        if (! muted && isSlot (bank, program))
            queueDump (buildProgramDump (bank, program), kProgramDumpPayloadOffset);
    }
    else if (command == kGlobalParameterRequestCommand && size == kShortRequestSize)
    {
        ++requestCounts[(size_t) Request::globalParameters];
        if (! muted)
            queueDump (buildGlobalDump(), kGlobalDumpHeaderSize);
    }
    else if (command == kEditBufferDumpCommand && size == kEditBufferDumpSize)
    {
        // Incoming edit-buffer and program dumps replace state silently; they are not requests and
        // get no answer.
        editBuffer = unpack (message.data() + kEditBufferPayloadOffset);
    }
    else if (command == kProgramDumpCommand && size == kProgramDumpSize)
    {
        const int bank = message[kProgramDumpBankOffset];
        const int program = message[kProgramDumpProgramOffset];
        // A dump that names no valid slot is ignored.
        if (isSlot (bank, program))
            banks[slotIndex (bank, program)] = unpack (message.data() + kProgramDumpPayloadOffset);
    }
}

void SimulatedMopho::handleChannelMessage (const juce::MidiMessage& message)
{
    if (message.getChannel() != channel)
        return;

    if (message.isController())
    {
        const auto controller = message.getControllerNumber();
        const auto value = message.getControllerValue();
        // An NRPN completes on the data-entry LSB. For example, controllers set to MSB 8, LSB 1,
        // data 2 and then 44 apply value 2*128+44 = 300 to number 8*128+1 = 1025. The value MSB
        // starts at 0, so an LSB on its own gives the value directly.
        controllerValues[(size_t) controller] = value;

        // The number and the value MSB stay after a completed NRPN: a sender
        // may change only the value LSB, or the value, of the last number.
        if (controller == kBankSelectController)
            currentBank = value;
        else if (controller == kNrpnNumberMsbController)
            nrpnNumberMsb = value;
        else if (controller == kNrpnNumberLsbController)
            nrpnNumberLsb = value;
        else if (controller == kDataEntryMsbController)
            nrpnValueMsb = value;
        else if (controller == kDataEntryLsbController && nrpnNumberMsb >= 0 && nrpnNumberLsb >= 0)
            applyNrpn (nrpnNumberMsb * 128 + nrpnNumberLsb, nrpnValueMsb * 128 + value);
    }
    else if (message.isProgramChange())
    {
        // The program is recorded even when nothing loads, and the bank from the last bank select
        // carries over.
        currentProgram = message.getProgramChangeNumber();
        // A bank select above C names no bank: the program change then loads nothing.
        if (isSlot (currentBank, currentProgram))
            editBuffer = banks[slotIndex (currentBank, currentProgram)];
    }
}

void SimulatedMopho::applyNrpn (int number, int value)
{
    // Program parameters are mapped through the tables to a position in the edit buffer; any other
    // number is tried as a global. Either way only the low byte of the value is kept.
    if (juce::isPositiveAndBelow (number, ParamTables::kNumHostPositions))
    {
        editBuffer[(size_t) tables.nrpnToParam (number)] = (juce::uint8) value;
        return;
    }

    // Numbers that map to no stored global slot change nothing.
    const auto slot = ParameterTables::globalNrpnToSlot (number);
    if (juce::isPositiveAndBelow (slot, (int) globals.size()))
        globals[(size_t) slot] = (juce::uint8) value;
}

//==============================================================================
SimulatedMopho::Bytes SimulatedMopho::buildEditBufferDump() const
{
    // The fixed-size dump is copied into a byte vector so that `queueDump` can reshape it.
    const auto dump = ProgramImage::buildEditBufferDump (editBuffer);
    return { dump.begin(), dump.end() };
}

SimulatedMopho::Bytes SimulatedMopho::buildProgramDump (int bank, int program) const
{
    // Calls the free function of the same name, not this member. The slot must be valid, which
    // every caller checks.
    return ::buildProgramDump (bank, program, banks[slotIndex (bank, program)]);
}

SimulatedMopho::Bytes SimulatedMopho::buildGlobalDump() const
{
    // Each global goes out as two data bytes, low nibble first: 0xAB becomes 0x0B then 0x0A. The
    // dump is 4 + 2*count + 1 bytes long.
    Bytes dump { kSysExStart, kManufacturerId, kDeviceId, kGlobalParameterDumpCommand };
    for (int i = 0; i < globalDumpCount; ++i)
    {
        const int value = i < (int) globals.size() ? globals[(size_t) i] : 0;
        dump.push_back ((juce::uint8) (value & 0x0F));
        dump.push_back ((juce::uint8) (value >> 4));
    }
    dump.push_back (kSysExEnd);
    return dump;
}

void SimulatedMopho::queueDump (Bytes dump, int payloadOffset)
{
    // The number is taken before the shape is looked up, so dropped dumps use up numbers too; the
    // first dump is 1.
    const int number = ++dumpsMade;
    const auto found = dumpShapes.find (number);
    const auto& shape = found != dumpShapes.end() ? found->second : defaultDumpShape;

    if (shape.drop)
    {
        // A dropped dump queues only its end marker, so `dumpsSent` still rises when its turn
        // comes.
        queueMessages ({}, true);
        return;
    }

    if (shape.corruptPayloadByte >= 0)
        if (const auto index = (size_t) (payloadOffset + shape.corruptPayloadByte); index + 1 < dump.size())
            dump[index] ^= kCorruptionMask;

    // Only a trailing F7 is removed; a dump already truncated is left as it is.
    if (shape.removeEnd && ! dump.empty() && dump.back() == kSysExEnd)
        dump.pop_back();

    // A limit at or past the size changes nothing. A limit of 0 empties the dump, which leaves
    // only the end marker and no insertions.
    if (shape.truncateTo >= 0 && (size_t) shape.truncateTo < dump.size())
        dump.resize ((size_t) shape.truncateTo);

    std::vector<Bytes> pieces;
    size_t start = 0;
    // For a 10-byte dump, sizes {3, 0, 4} give pieces of 3 and 4 bytes and then a leftover piece
    // of 3. Zero or negative sizes make no piece, and sizes past the end are clamped.
    for (const auto pieceSize : shape.pieceSizes)
    {
        const auto count = juce::jmin ((size_t) juce::jmax (0, pieceSize), dump.size() - start);
        if (count > 0)
            pieces.emplace_back (dump.begin() + (std::ptrdiff_t) start, dump.begin() + (std::ptrdiff_t) (start + count));
        start += count;
    }
    if (start < dump.size())
        pieces.emplace_back (dump.begin() + (std::ptrdiff_t) start, dump.end());

    std::vector<juce::MidiMessage> messages;
    const auto last = (int) pieces.size() - 1;
    for (int i = 0; i <= last; ++i)
    {
        // Kept byte for byte: a continuation piece starts with a data byte.
        messages.emplace_back (pieces[(size_t) i].data(), (int) pieces[(size_t) i].size());

        // With three pieces, `afterPiece` 0 lands between the first and second piece, while -1, 2
        // or 7 land after the third. The `||` places each insertion only once.
        for (const auto& insertion : shape.insertions)
            if (insertion.afterPiece == i || (i == last && ! juce::isPositiveAndBelow (insertion.afterPiece, last)))
                messages.push_back (insertion.message);
    }

    queueMessages (std::move (messages), true);
}

void SimulatedMopho::queueMessages (std::vector<juce::MidiMessage> messages, bool endsDump)
{
    // One cable: a message leaves once its last byte has crossed it, behind
    // everything queued before.
    auto at = juce::jmax (juce::Time::getMillisecondCounterHiRes(), cableFreeAtMs);

    for (auto& message : messages)
    {
        if (answerSpeed == AnswerSpeed::cable)
            at += message.getRawDataSize() * 1000.0 / kCableBytesPerSecond;
        outbox.push_back ({ at, std::move (message), false });
    }

    if (endsDump)
        outbox.push_back ({ at, std::nullopt, true });

    cableFreeAtMs = at;
    // Wakes the worker so it recomputes its wait from the new front of the queue.
    worker->wake();
}

// Sends every message already due in one call; the -1 it returns for an empty queue or while
// holding lasts until the next wake.
double SimulatedMopho::sendDue()
{
    for (;;)
    {
        Outgoing next;
        {
            const juce::ScopedLock sl (lock);
            // `holding` is checked before each message, so turning it on stops the stream between
            // two messages.
            if (outbox.empty() || holding)
                return -1.0;

            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (outbox.front().dueMs > now)
                return outbox.front().dueMs - now;

            // The message is moved out under the lock and sent after releasing it, so the delivery
            // thread's `receive` can take the lock while a send is in progress.
            next = std::move (outbox.front());
            outbox.pop_front();
        }

        if (next.message.has_value())
            toPlugin.send (*next.message);

        if (next.endsDump)
        {
            const juce::ScopedLock sl (lock);
            ++dumpsSent;
        }
    }
}
