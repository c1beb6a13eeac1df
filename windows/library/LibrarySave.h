#pragma once

#include "core/storage/SharedStore.h"
#include "windows/library/KwsFile.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// The default library file of one LIBRARY page, kept up to date on the
// process's SharedSaver. The page's changes show at once; what the message
// thread hands on is the change itself, never a copy of the library, which
// may be 100 MB. The saver keeps its own copy, read from the file on its
// thread, makes each change again on it and writes it under the Lock. When
// another instance wrote the file since, the saver reads that file and makes
// again the changes it has not written yet, so that nothing of either is
// lost, on every try, and the page is given the library so made. Saves not
// written when the page closes are still written.
class LibrarySave : private juce::Timer
{
public:
    explicit LibrarySave (KwsFile& list);
    ~LibrarySave() override;

    // Message thread. The list shows the default file as it is now, and the
    // saver reads it too.
    void loadDefaultLibrary();
    // Message thread. The list made a change (KwsFile::getLastEdit).
    void changed();

    // Message thread, as the saves' outcomes arrive: a write, or why it
    // failed; and the library the page now shows, when another instance
    // had written the file since.
    std::function<void (const juce::Result& written)> onWritten;
    std::function<void()> onReloaded;

    // How often the page looks for outcomes while a save is under way.
    static constexpr int kPollMs = 50;

    // Message thread: the outcomes so far, at once (the timer does this).
    void takeOutcomes();

private:
    struct Link;
    void post();
    static bool run (const std::shared_ptr<Link>& link);
    void timerCallback() override;

    KwsFile& list;
    std::shared_ptr<Link> link;
    // Message thread: the changes made since the page's library was last
    // given, numbered from 1 up, made again on a library the saver gives.
    std::vector<std::pair<int, std::shared_ptr<const KwsFile::Edit>>> unconfirmed;
    int editCount = 0; // message thread

    JUCE_DECLARE_NON_COPYABLE (LibrarySave)
};
