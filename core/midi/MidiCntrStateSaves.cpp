#include "core/midi/MidiCntrState.h"

#include "core/storage/PortSettingsFile.h"
#include "core/storage/SettingsFile.h"
#include "core/storage/SharedStore.h"

// MidiCntrState's saves of the settings and the ports, made on the
// process's SharedSaver.

namespace
{
std::vector<bool> orOf (const std::vector<bool>& a, const std::vector<bool>& b)
{
    std::vector<bool> both (std::max (a.size(), b.size()), false);
    for (size_t i = 0; i < both.size(); ++i)
        both[i] = (i < a.size() && a[i]) || (i < b.size() && b[i]);
    return both;
}
} // namespace

// The settings and ports are saved as the bank data is: on the SharedSaver,
// from what the message thread handed it. A save not written yet gathers
// what each newer one changed, and keeps the file as it was read, so that
// what the start put right stays told apart from a change.
void MidiCntrState::postSettingsSave()
{
    std::bitset<kNumStoredSlots> changed;
    for (int i = 0; i < kNumStoredSlots; ++i)
        changed[(size_t) i] = settingsList[i] != savedSettings[i];
    {
        const std::lock_guard<std::mutex> sl (saveLink->mutex);
        auto& pending = saveLink->settings;
        if (pending)
        {
            pending->list = settingsList;
            pending->changed |= changed;
        }
        else
        {
            pending = SaveLink::Settings { settingsList, changed, fileSettings };
        }
    }
    savedSettings = settingsList;
    fileSettings = settingsList;

    auto link = saveLink;
    SharedSaver::process().post (&link->settings, [link] { return runSettingsSave (link); });
}

void MidiCntrState::postPortsSave()
{
    // Before the file was first read or written nothing is a change: the
    // save then writes the list only where the file is missing or damaged.
    std::vector<bool> changed ((size_t) portSettings.size(), false);
    if (! filePortSettings.isEmpty())
        for (int i = 0; i < portSettings.size(); ++i)
            changed[(size_t) i] = filePortSettings.size() != portSettings.size() || portSettings[i] != filePortSettings[i];
    {
        const std::lock_guard<std::mutex> sl (saveLink->mutex);
        auto& pending = saveLink->ports;
        if (pending)
            changed = orOf (pending->changed, changed);
        pending = SaveLink::Ports { portSettings, std::move (changed) };
    }
    filePortSettings = portSettings;

    auto link = saveLink;
    SharedSaver::process().post (&link->ports, [link] { return runPortsSave (link); });
}

namespace
{
// With the Lock held. What the instance changed since it read or wrote the
// file goes over the file as it stands, so another instance's changes stay;
// so does what its start put right, unless another instance wrote that slot
// since. A file gone or damaged meanwhile gets the list as it stands.
juce::Result mergeSettings (const juce::File& file, const juce::StringArray& list, const std::bitset<kNumStoredSlots>& changed,
                            const juce::StringArray& inFile)
{
    auto merged = list;
    const auto onDisk = parseSettingsText (readSettingsText (file));
    if (onDisk.size() >= kNumStoredSlots)
    {
        for (int i = 0; i < juce::jmin (merged.size(), (int) kNumStoredSlots); ++i)
        {
            const bool putRightAtStart = list[i] != inFile[i] && onDisk[i] == inFile[i];
            if (! changed[(size_t) i] && ! putRightAtStart)
                merged.set (i, onDisk[i]);
        }
    }

    return merged == onDisk ? SharedStore::flushFolderOf (file) : writeTextFile (buildSettingsText (merged), file);
}

// With the Lock held: only the items changed since the file was read or
// written go over it; a file gone or damaged gets every item.
juce::Result mergePorts (const juce::File& file, const juce::StringArray& list, const std::vector<bool>& changed)
{
    const auto onDisk = readFileToBlock (file);
    auto merged = list;
    if (onDisk.getSize() > 2)
    {
        auto diskSettings = PortSettingsFile::defaults();
        PortSettingsFile::parse (onDisk, diskSettings);
        for (int i = 0; i < merged.size(); ++i)
            if (i >= (int) changed.size() || ! changed[(size_t) i])
                merged.set (i, diskSettings[i]);
    }

    const auto image = PortSettingsFile::build (merged);
    return image == onDisk ? SharedStore::flushFolderOf (file) : writeBlockToFile (image, file);
}

// Takes the pending save out, runs it under the Lock, and on a failure puts
// it back, or folds it into a newer one, which then carries what it changed.
// note tells the instance, with the link's mutex held, if it is still there.
template <typename Link, typename Pending, typename Merge, typename KeepBaseline, typename Note>
bool runPendingSave (Link& link, std::optional<Pending> Link::*slot, Merge merge, KeepBaseline keepBaseline, Note note)
{
    std::optional<Pending> pending;
    {
        const std::lock_guard<std::mutex> sl (link.mutex);
        pending = std::exchange (link.*slot, std::nullopt);
    }
    if (! pending)
        return true;

    const SharedStore::Lock shared (link.settingsFolder, SharedSaver::shouldGiveUp);
    const auto written = shared.isHeld() ? merge (*pending) : juce::Result::fail ("Gave up waiting for the lock");

    const std::lock_guard<std::mutex> sl (link.mutex);
    if (written.failed())
    {
        auto& newer = link.*slot;
        if (newer)
            keepBaseline (*newer, *pending);
        else
            newer = std::move (pending);
    }
    if (shared.isHeld())
        note (written);
    return written.wasOk();
}
} // namespace

bool MidiCntrState::runSettingsSave (const std::shared_ptr<SaveLink>& link)
{
    return runPendingSave (
        *link, &SaveLink::settings,
        [&] (const SaveLink::Settings& s) { return mergeSettings (link->settingsFile, s.list, s.changed, s.file); },
        [] (SaveLink::Settings& newer, const SaveLink::Settings& older) {
            newer.changed |= older.changed;
            newer.file = older.file;
        },
        [&] (const juce::Result& written) { noteOwner (*link, kSettingsFile, written); });
}

bool MidiCntrState::runPortsSave (const std::shared_ptr<SaveLink>& link)
{
    return runPendingSave (
        *link, &SaveLink::ports, [&] (const SaveLink::Ports& p) { return mergePorts (link->portsFile, p.list, p.changed); },
        [] (SaveLink::Ports& newer, const SaveLink::Ports& older) { newer.changed = orOf (newer.changed, older.changed); },
        [&] (const juce::Result& written) { noteOwner (*link, kPortsFile, written); });
}
