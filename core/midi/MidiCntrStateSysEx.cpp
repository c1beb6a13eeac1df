/*
 * Builds and reads the synthesizer's SysEx. It sends dump requests, sends replies to the edit
 * buffer, a bank slot or the global values, and drives bank transfers. A receive asks for one
 * program at a time, and BankTransfer decides from each answer whether to request the next program
 * or finish. A transmit snapshots the banks and hands the dumps to BankTransmitter. Storing an
 * incoming dump and taking the snapshot hold the same imageLock. Receive claims keep answers that
 * another instance asked for out of this one's edit buffer.
 */
#include "core/midi/MidiCntrState.h"

#include "core/midi/MophoSysEx.h"
#include "core/storage/SettingsFile.h"

using namespace MophoSysEx;

// The transfer logic's bank and program counts must match the controller's own, since its bank and
// program numbers index these banks directly.
static_assert (BankTransfer::kNumBanks == MidiCntrState::kNumHardwareBanks
               && BankTransfer::kNumPrograms == Bank_Program::kNumPrograms);

void MidiCntrState::sendDumpRequest (int type, int bank, int program)
{
    using namespace ProgramImage;

    // A program request carries the bank and program masked to 7 bits. Edit buffer and globals
    // requests carry none. Any other type sends nothing.
    if (type == kRequestProgram)
    {
        const juce::uint8 request[] = { kSysExStart, kManufacturerId, kDeviceId, kProgramDumpRequest,
                                        (juce::uint8) (bank & 0x7F), (juce::uint8) (program & 0x7F), kSysExEnd };
        ports->sendSysEx (request, (int) sizeof (request));
    }
    else if (type == kRequestEditBuffer || type == kRequestGlobals)
    {
        const juce::uint8 request[] = { kSysExStart, kManufacturerId, kDeviceId,
                                        type == kRequestEditBuffer ? kEditBufferRequest : kGlobalParameterRequest, kSysExEnd };
        ports->sendSysEx (request, (int) sizeof (request));
    }
}

void MidiCntrState::requestGlobals()
{
    // The synthesizer stays offline until its global dump arrives.
    synthesizerFound = false;
    postEvent (kUiSynthOffLine, 0, 0, 0);
    sendDumpRequest (kRequestGlobals, 0, 0);
}

void MidiCntrState::handleSysEx (const juce::uint8* data, int size)
{
    if (size > 3 && data[1] == kUniversalNonRealTime && data[3] == kGeneralInformation)
        return; // a device-inquiry reply: nothing to do with it

    // Any message too short or not for this device id is ignored. The command byte is taken as 0
    // when the message is only three bytes long.
    if (size < 3 || data[2] != ProgramImage::kDeviceId)
        return;

    const int command = size > 3 ? data[3] : 0;

    if (command == ProgramImage::kProgramDumpCommand || command == ProgramImage::kEditBufferDumpCommand)
        handleProgramDump (data, size);
    else if (command == kGlobalParameterDump)
        handleGlobalDump (data, size);
}

void MidiCntrState::loadEditBufferFromDump (const ProgramImage::Block& image)
{
    // The edit buffer is being replaced wholesale, so the remembered NRPN is dropped as well.
    resetNrpnCache();
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        // Without a host bank only the UI event follows.
        if (hostBank != nullptr)
            hostBank->setEditBufferBlock (image);
    }
    postEvent (kUiEditBufferReplaced, 0, 0, 0);
}

void MidiCntrState::handleProgramDump (const juce::uint8* data, int size)
{
    using namespace ProgramImage;

    // The two dump kinds are told apart by size, and a message of any other size is ignored.
    if (size == kEditBufferDumpSize)
    {
        loadEditBufferFromDump (unpack (data + kEditBufferPayloadOffset));
        return;
    }

    if (size != kProgramDumpSize)
        return;

    const int bankNumber = data[kProgramDumpBankOffset];
    const int program = data[kProgramDumpProgramOffset];
    auto* bank = getBank (bankNumber);

    // A dump for a bank the synthesizer does not have is not ours to store.
    if (bank == nullptr || program >= Bank_Program::kNumPrograms)
        return;

    const auto image = unpack (data + kProgramDumpPayloadOffset);
    const auto now = juce::Time::getMillisecondCounter();
    BankTransfer::Step step;

    {
        // Decided and stored under one hold of the lock that a transmission's
        // snapshot takes: a late answer lands before the snapshot, or not at all.
        const juce::SpinLock::ScopedLockType sl (imageLock);
        step = transfer.onProgramDump (bankNumber, program, now);
        if (step.kind == BankTransfer::Step::drop)
            return;

        // An answer that was not dropped is stored even if it is ignored afterwards.
        bank->setProgramBlock (program, image);
        markSlotChanged (bankNumber, program);
    }

    // Another instance's answer is no sound this one's musician chose.
    if (step.kind == BankTransfer::Step::notFetching
        && (ReceiveClaims::shared().isClaimedByAnother (this, inputPort, bankNumber, program, now)
            || claimFiles.isClaimedByAnother (inputPort, bankNumber, program)))
        step.kind = BankTransfer::Step::ignore;

    if (step.kind != BankTransfer::Step::notFetching)
    {
        applyTransferStep (step, bankNumber, program);
        return;
    }

    // A lone dump becomes the current hardware program, and its image becomes the edit buffer.
    currentHardwareBank = bankNumber;
    currentHardwareProgram = program;
    postEvent (kUiBankContentsChanged, 0, 0, 0);
    loadEditBufferFromDump (image);
}

void MidiCntrState::applyTransferStep (const BankTransfer::Step& step, int bank, int program)
{
    using Step = BankTransfer::Step;

    if (step.kind == Step::ignore)
    {
        postEvent (kUiBankContentsChanged, 0, 0, 0);
        return;
    }

    // Progress counts programs across banks, 1-based. With N programs per bank, bank 1 program 4
    // gives N + 5.
    transferDone = bank * Bank_Program::kNumPrograms + program + 1;
    postEvent (kUiTransferProgress, 0, bank, program);

    if (step.kind == Step::requestNext)
    {
        sendDumpRequest (kRequestProgram, step.next.bank, step.next.program);
    }
    else
    {
        postEvent (kUiBankContentsChanged, 0, 0, 0);
        postEvent (kUiBankTransferFinished, 0, 0, 0);
    }
}

void MidiCntrState::startTransfer (int operation, int startBank)
{
    transmitter.stop();
    transferDone = 0;

    // If start returns true, a receive has begun; otherwise a transmit operation starts a
    // transmission, and any other operation does nothing.
    if (transfer.start (operation, startBank))
    {
        // Claimed before the first request leaves, so that no answer reaches
        // another instance unclaimed.
        if (ports->inputOpen)
        {
            // The claim on the input port is recorded only when that port is open.
            ReceiveClaims::shared().receiving (this, inputPort);
            claimFiles.receiving (inputPort);
        }
        sendDumpRequest (kRequestProgram, startBank, 0);
    }
    else if (operation == kTransmitOneBank || operation == kTransmitAllBanks)
        startTransmit (operation, startBank);
}

void MidiCntrState::endTransfer()
{
    transmitter.stop();
    const auto now = juce::Time::getMillisecondCounter();
    // What end reports as still on its way is passed to both claim records, each with the current
    // time.
    const auto onItsWay = transfer.end (now);
    ReceiveClaims::shared().ended (this, onItsWay, now);
    claimFiles.ended (onItsWay);
}

void MidiCntrState::startTransmit (int operation, int startBank)
{
    if (getBank (startBank) == nullptr)
        return;

    // With the output closed nothing would leave: a progress bar running to
    // its end would tell of a transmission that never happened.
    if (! ports->outputOpen)
    {
        postEvent (kUiTransferStopped, 0, startBank, 0);
        return;
    }

    // What another instance stored since this one read the file goes too.
    takeInBankDataFile();

    // Transmitting all banks runs from startBank to the last bank, not from bank 0.
    const int lastBank = operation == kTransmitAllBanks ? kNumHardwareBanks - 1 : startBank;
    std::vector<BankTransmitter::Dump> dumps;
    std::vector<ProgramImage::Block> images;

    // The banks as they are now; a dump arriving meanwhile changes what is
    // stored, not what is on its way.
    {
        const juce::SpinLock::ScopedLockType sl (imageLock);
        for (int bank = startBank; bank <= lastBank; ++bank)
            for (int program = 0; program < Bank_Program::kNumPrograms; ++program)
                images.push_back (getBank (bank)->getProgramBlock (program));
    }

    for (size_t i = 0; i < images.size(); ++i)
    {
        // Snapshot position i maps back to a bank and program, so i = N + 3 gives startBank + 1,
        // program 3.
        const int bank = startBank + (int) i / Bank_Program::kNumPrograms;
        const int program = (int) i % Bank_Program::kNumPrograms;
        dumps.push_back ({ bank, program, ProgramImage::buildProgramDump (bank, program, images[i]) });
    }

    transmitter.start (
        std::move (dumps),
        [this] (const BankTransmitter::Dump& dump) {
            // A failed send stops the transmission at this dump and reports where it stopped.
            if (! sendDump (dump.bytes.begin(), dump.bytes.size(), true))
            {
                postEvent (kUiTransferStopped, 0, dump.bank, dump.program);
                return false;
            }

            transferDone = dump.bank * Bank_Program::kNumPrograms + dump.program + 1;
            postEvent (kUiTransferProgress, 0, dump.bank, dump.program);
            return true;
        },
        [this] { return ports->getSendQueue().storing(); },
        [this] {
            postEvent (kUiBankContentsChanged, 0, 0, 0);
            postEvent (kUiBankTransferFinished, 0, 0, 0);
        });
}

bool MidiCntrState::sendDump (const juce::uint8* bytes, int size, bool stored)
{
    // Program dumps pass true for stored, and the edit buffer passes false.
    return ports->sendSysEx (bytes, size, stored);
}

void MidiCntrState::sendEditBuffer()
{
    const auto dump = ProgramImage::buildEditBufferDump (getEditBufferImage());
    sendDump (dump.begin(), dump.size(), false);
}

bool MidiCntrState::sendProgramDump (int bank, int program, const ProgramImage::Block& image)
{
    if (getBank (bank) == nullptr || ! juce::isPositiveAndBelow (program, Bank_Program::kNumPrograms))
        return false;

    const auto dump = ProgramImage::buildProgramDump (bank, program, image);
    return sendDump (dump.begin(), dump.size(), true);
}

void MidiCntrState::handleGlobalDump (const juce::uint8* data, int size)
{
    // Pairs of nibbles between the header and the closing F7; a lone last
    // nibble is not a value.
    for (int i = 0; i < kNumGlobalValues && kGlobalDumpHeaderSize + 2 * i + 1 < size - 1; ++i)
        storeGlobal (i, data[kGlobalDumpHeaderSize + 2 * i] + 16 * data[kGlobalDumpHeaderSize + 2 * i + 1]);

    // Back after OFF-LINE, it may have been switched off and on, and then has
    // no parameter number selected.
    if (! synthesizerFound.exchange (true))
        resetNrpnCache();

    if (helpPageShown)
    {
        answeredPair = probedPair.load();
        // Saving the answered pair runs later through the AsyncUpdater, not in this handler.
        scanResultSaver.triggerAsyncUpdate();
    }

    postEvent (kUiSynthOnLine, 0, 0, 0);
}

void MidiCntrState::ScanResultSaver::handleAsyncUpdate()
{
    const auto pair = hub.getAnsweredPair();
    // The answered pair fills the two scan slots, and the whole settings list is then saved.
    hub.settingsList.set (kSlotScanInput, juce::String (pair.input));
    hub.settingsList.set (kSlotScanOutput, juce::String (pair.output));
    hub.loadOrSaveSettings (kSaveSettings);
}
