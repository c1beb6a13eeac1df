// The framework's X declarations (its display and its table of Xlib
// functions) come only with this switch, and only in this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "core/ScopedXErrorHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

#include <atomic>
#include <mutex>

namespace
{
std::mutex installLock;
int holders = 0; // under installLock

// Read by the handler on whichever thread Xlib reports an error.
std::atomic<::Display*> ownDisplay { nullptr };
std::atomic<XErrorHandler> previousHandler { nullptr };

int ignoreOwnErrors (::Display* display, XErrorEvent* event)
{
    if (display == ownDisplay.load())
        return 0;

    const auto previous = previousHandler.load();
    return previous != nullptr ? previous (display, event) : 0;
}

void hold()
{
    const std::lock_guard<std::mutex> lock (installLock);

    if (holders++ > 0 || ownDisplay.load() != nullptr)
        return;

    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return; // no X server: nothing to guard

    ownDisplay = display;
    previousHandler = juce::X11Symbols::getInstance()->xSetErrorHandler (ignoreOwnErrors);
}

void release()
{
    const std::lock_guard<std::mutex> lock (installLock);

    if (--holders > 0 || ownDisplay.load() == nullptr)
        return;

    auto* symbols = juce::X11Symbols::getInstance();

    // Errors of requests already made still come to us, not to the handler put back.
    symbols->xSync (ownDisplay.load(), False);

    const auto current = symbols->xSetErrorHandler (previousHandler.load());
    if (current != ignoreOwnErrors)
    {
        // Someone set theirs over ours and may pass errors on to us: leave both in place.
        symbols->xSetErrorHandler (current);
        return;
    }

    ownDisplay = nullptr;
    previousHandler = nullptr;
}

// Holds the installation for the window an editor sat in, which the
// framework's VST3 client deletes after the editor; deletes itself with the
// window.
class WindowWatch : private juce::ComponentListener
{
public:
    explicit WindowWatch (juce::Component& window)
    {
        hold();
        window.addComponentListener (this);
    }

private:
    void componentBeingDeleted (juce::Component& window) override
    {
        window.removeComponentListener (this);
        window.removeFromDesktop();
        release();
        delete this;
    }
};
} // namespace

ScopedXErrorHandler::ScopedXErrorHandler (juce::Component& e) : editor (e)
{
    hold();
}

ScopedXErrorHandler::~ScopedXErrorHandler()
{
    // The editor's window would go only after this, in its base class or with
    // the component it sits in.
    if (editor.isOnDesktop())
        editor.removeFromDesktop();
    else if (auto* window = editor.getTopLevelComponent(); window->isOnDesktop())
        new WindowWatch (*window);

    release();
}

#else

ScopedXErrorHandler::ScopedXErrorHandler (juce::Component& e) : editor (e) {}
ScopedXErrorHandler::~ScopedXErrorHandler() = default;

#endif
