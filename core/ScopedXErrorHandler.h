#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

// While an editor is open, and until its window is gone, an X error on the
// framework's own display connection is ignored instead of ending the process.
// The framework installs such a handler only in a standalone application; in
// a plug-in, Xlib's default one stays in force unless the host put its own,
// and it exits on any error. Some are unavoidable: the framework asks the
// server about the window that has the focus, which another client may
// destroy between two requests, and the host may destroy the window the
// editor sits in before it closes the editor. Errors on other connections
// (the host's own) go to the handler that was there before. Several editors
// share one installation; the last one to close, once its window is gone,
// puts the previous handler back, unless another was set over ours since.
// Editors are created and deleted on the message thread.
class ScopedXErrorHandler
{
public:
    explicit ScopedXErrorHandler (juce::Component& editor);
    ~ScopedXErrorHandler();

private:
    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE (ScopedXErrorHandler)
};
