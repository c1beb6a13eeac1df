/*
 * Lists the host's presets: each row maps through rowValues to a preset index, and its name and
 * category are read from the host bank under the hub's image lock. Presses and double-clicks go to
 * the listeners, and program banks can be copied into the presets from 0 up.
 */
#include "windows/library/Plugin_File.h"

#include "core/VellixAudioProcessor.h"
#include "core/storage/FileMan.h"

Plugin_File::Plugin_File (VellixAudioProcessor& p) : processor (p)
{
}

Plugin_File::~Plugin_File() = default;

void Plugin_File::setColumnWidths (const juce::Array<int>& widths)
{
    // The selection is cleared and the rows rebuilt as row i showing preset i, for every host
    // preset.
    columnWidths = widths;
    columnCount = widths.size();
    selectedPreset = -1;

    rowValues.clearQuick();
    for (int preset = 0; preset < VellixAudioProcessor::kNumHostPrograms; ++preset)
        rowValues.add (preset);

    resetRows (rowValues.size());
}

void Plugin_File::selectRow (int index)
{
    // An out-of-range row, or the row already selected, does nothing, so there is no scroll.
    if (! juce::isPositiveAndBelow (index, getRowCount()) || index == getSelectedRow())
        return;

    selectedPreset = rowValues[index];
    setSelectedRow (index);
    // The thumb moves with the rows, so it never shows another place.
    scrollTo (juce::jmin (index, getRowCount() - 1));
}

void Plugin_File::addListener (PlugFileListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void Plugin_File::notifyListeners (int code)
{
    // Listeners are called from the last added back to the first.
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->presetListChanged (code, 0);
}

void Plugin_File::rowPressed (int row, const juce::MouseEvent& e)
{
    // A press selects first and sends kPresetRowPressed; a right press then sends a second notice,
    // for example with widths {40, 200} a press at x 30 counts as on the number.
    selectedPreset = rowValues[row];
    setSelectedRow (row);
    notifyListeners (kPresetRowPressed);

    if (e.mods.isRightButtonDown())
    {
        const bool onNumber = ! columnWidths.isEmpty() && e.x < columnWidths[0];
        notifyListeners (onNumber ? kPresetRightPressedNumber : kPresetRightPressedName);
    }
}

void Plugin_File::listDoubleClicked()
{
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->presetListDoubleClicked (0, 0);
}

juce::String Plugin_File::getRowName (int row) const
{
    const juce::SpinLock::ScopedLockType sl (processor.getHub().getImageLock());
    return processor.getHostBank().getProgramName (rowValues[row]);
}

int Plugin_File::getRowCategory (int row) const
{
    const juce::SpinLock::ScopedLockType sl (processor.getHub().getImageLock());
    return processor.getHostBank().getCategory (rowValues[row]);
}

void Plugin_File::storeProgramsIntoPresets (const Bank_Program& bank, int count)
{
    // A bank file may hold more dumps than there are presets.
    const int n = juce::jlimit (0, VellixAudioProcessor::kNumHostPrograms, count);

    // The hub's banks and the host bank share the image lock: one copy out,
    // one copy in, so the audio thread never waits for more than a bank copy.
    std::vector<ProgramImage::Block> programs ((size_t) n);
    auto& lock = processor.getHub().getImageLock();
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        for (int i = 0; i < n; ++i)
            programs[(size_t) i] = bank.getProgramBlock (i);
    }
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        for (int i = 0; i < n; ++i)
            processor.getHostBank().setProgramBlock (i, programs[(size_t) i]);
    }
    repaint();
}

bool Plugin_File::loadProgramBankFileAt (const juce::String& path)
{
    // The bank starts empty; if the file holds no program dump the presets are left as they were.
    Bank_Program bank ({});
    FileMan files;

    if (! files.loadProgramDumpFile (path))
        return false;

    const auto& dumps = files.getCurrentProgram().getProgramBytes();
    bank.loadProgramDumps (juce::MemoryBlock (dumps.begin(), (size_t) dumps.size()));
    // Only as many presets as the file has dumps are overwritten: 10 dumps replace presets 0 to 9
    // and keep the rest.
    storeProgramsIntoPresets (bank, files.getCurrentProgram().getDumpCount());
    return true;
}
