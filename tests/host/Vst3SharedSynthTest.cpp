#include "host/LoadedModule.h"
#include "support/MessageLoop.h"

#include "core/VellixAudioProcessorEditor.h"
#include "editor/MainComp.h"

// After every header of the framework: Xlib's macros name some of its classes.
#include "support/XEvents.h"

#include <X11/keysym.h>

#include <set>

// Two instances of the loaded module on one synthesizer, as two tracks of a
// DAW session use it. The musician works in the first one's editor with the
// X server's events; the second one is only heard and saved.

using namespace LoadedModule;

namespace
{
// Where the editor shows the buttons the musician presses, read from an
// editor of our own copy of the code laid out at the same size.
struct ButtonPlaces
{
    explicit ButtonPlaces (juce::Point<int> editorSize)
    {
        VellixAudioProcessor twin;
        std::unique_ptr<juce::AudioProcessorEditor> editor (twin.createEditorIfNeeded());
        editor->setSize (editorSize.x, editorSize.y);
        auto& main = *dynamic_cast<MainComp*> (editor->getChildComponent (0));

        for (auto* button : main.getAppBar().getCommandButtons())
            if (button->getId() == AppBar::kBank)
                bank = centreIn (*editor, *button);

        main.kwsButtonClicked (AppBar::kBank);
        bankPageMidi = centreIn (*editor, main.getBankPage().getMenuButton (kBankPageMidi));
    }

    static juce::Point<int> centreIn (juce::Component& editor, juce::Component& c)
    {
        return editor.getLocalArea (&c, c.getLocalBounds()).getCentre();
    }

    juce::Point<int> bank, bankPageMidi;
};

// The module's editor window as the X server shows it, and a hand on it:
// presses and keys go to that window as the server delivers them.
class ModuleWindow
{
public:
    explicit ModuleWindow (juce::Component& hostEditor) : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        // The host's window holds the window it embeds the view in, which
        // holds the module's own once the module has made it.
        const auto size = hostEditor.getLocalBounds();
        const auto host = reinterpret_cast<Window> (hostEditor.getWindowHandle());
        found = waitUntil ([&] {
            deliverPendingMessages();
            window = deepestOfSize (host, size.getWidth(), size.getHeight());
            return window != 0 && parentOf (window) != host;
        });

        // The pointer rests away from anything the editor or its menus show.
        const auto root = DefaultRootWindow (display);
        XWarpPointer (display, 0, root, 0, 0, 0, 0, DisplayWidth (display, 0) - 1, DisplayHeight (display, 0) - 1);
        shownBefore = shownTopWindows();
        XFlush (display);
    }

    ~ModuleWindow()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isFound() const { return found; }

    void click (juce::Point<int> at)
    {
        sendButton (ButtonPress, at);
        sendButton (ButtonRelease, at);
    }

    void key (KeySym symbol)
    {
        for (const int type : { KeyPress, KeyRelease })
        {
            XEvent event {};
            addressEvent (event.xkey, display, window, type, ++eventTime);
            event.xkey.keycode = XKeysymToKeycode (display, symbol);
            XSendEvent (display, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
        XFlush (display);
    }

    // The menus the module has shown since the hand came.
    int menusShown()
    {
        int count = 0;
        for (auto w : shownTopWindows())
            count += shownBefore.count (w) == 0 ? 1 : 0;
        return count;
    }

    // The host's loop, which also runs the module's, until the condition holds.
    bool runUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return waitUntil ([&] {
            deliverPendingMessages();
            if (condition())
                return true;
            nudgeWindow (display, window);
            return false;
        }, timeoutMs);
    }

private:
    Window deepestOfSize (Window from, int width, int height)
    {
        Window found = 0, root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, from, &root, &parent, &children, &count) != 0)
            for (unsigned int i = 0; i < count && found == 0; ++i)
                found = deepestOfSize (children[i], width, height);
        if (children != nullptr)
            XFree (children);

        XWindowAttributes a {};
        if (found == 0 && XGetWindowAttributes (display, from, &a) != 0 && a.map_state == IsViewable && a.width == width
            && a.height == height && from != root)
            found = from;
        return found;
    }

    Window parentOf (Window w)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree (display, w, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree (children);
        return parent;
    }

    std::set<Window> shownTopWindows()
    {
        std::set<Window> shown;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes a {};
                if (XGetWindowAttributes (display, children[i], &a) != 0 && a.map_state == IsViewable)
                    shown.insert (children[i]);
            }
        }
        if (children != nullptr)
            XFree (children);
        return shown;
    }

    void sendButton (int type, juce::Point<int> at)
    {
        XEvent event {};
        auto& b = event.xbutton;
        addressEvent (b, display, window, type, ++eventTime);
        b.x = at.x;
        b.y = at.y;
        Window child = 0;
        XTranslateCoordinates (display, window, b.root, at.x, at.y, &b.x_root, &b.y_root, &child);
        b.button = Button1;
        b.state = type == ButtonRelease ? Button1Mask : 0;
        XSendEvent (display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XFlush (display);
    }

    Display* display = nullptr;
    Window window = 0;
    bool found = false;
    std::set<Window> shownBefore;
    Time eventTime = 1000;
};

// A program of its own for the second track, unlike any the synthesizer holds.
ProgramImage::Block soundOfItsOwn (const ParameterTables& tables)
{
    juce::Random random (65);
    ProgramImage::Block image;
    for (int position = 0; position < 256; ++position)
        image[(size_t) position] = (juce::uint8) random.nextInt (tables.getMax (position) + 1);
    return image;
}
} // namespace

// The first track's editor receives bank A; the receive runs to its end, or
// stops while the request for A:001 is on its way, by the window closing or
// the whole instance going.
TEST (Vst3SharedSynth, AReceiveInOneInstanceLeavesTheSoundOfAnotherOnTheSameSynthesizer)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X display";

    enum class Stop
    {
        never,
        closeTheWindow,
        deleteTheInstance
    };

    struct Case
    {
        const char* what;
        Stop stop;
    };

    const Case cases[] = { { "it runs to its end", Stop::never },
                           { "its window closes", Stop::closeTheWindow },
                           { "its instance goes", Stop::deleteTheInstance } };

    ModuleWiredToSynth rig;

    VellixAudioProcessor expected;
    expected.getHostBank().setProgramBlock (3, soundOfItsOwn (expected.getHub().getParameterTables()));
    expected.setCurrentProgram (3);
    juce::MemoryBlock project;
    expected.getStateInformation (project);

    auto second = instantiate (48000.0, 256);
    ASSERT_NE (second, nullptr);
    const auto requests = [&] { return rig.synth.getRequestCount (SimulatedMopho::Request::programDump); };

    for (const auto& c : cases)
    {
        restoreChunk (*second, project);
        ASSERT_TRUE (waitUntil ([&] { return hostReadsTheProgramOf (*second, expected); })) << c.what;
        const auto saved = chunkInside (hostStateOf (*second));

        auto first = instantiate (48000.0, 256);
        ASSERT_NE (first, nullptr);
        OpenEditor { *first }; // the first opening's about box comes and goes
        auto open = std::make_unique<OpenEditor> (*first);
        ASSERT_NE (open->editor, nullptr);
        const ButtonPlaces places ({ open->editor->getWidth(), open->editor->getHeight() });
        ModuleWindow hand (*open->editor);
        ASSERT_TRUE (hand.isFound()) << c.what;

        const int requestsBefore = requests(), dumps = rig.synth.getDumpsSent();
        rig.synth.setHolding (c.stop != Stop::never);

        // BANK, the bank page's MIDI, then Receive Program Bank > Bank A.
        hand.click (places.bank);
        hand.click (places.bankPageMidi);
        ASSERT_TRUE (hand.runUntil ([&] { return hand.menusShown() == 1; })) << c.what;
        hand.key (XK_Down);
        hand.key (XK_Right);
        ASSERT_TRUE (hand.runUntil ([&] { return hand.menusShown() == 2; })) << c.what;
        hand.key (XK_Return);
        ASSERT_TRUE (hand.runUntil ([&] { return requests() > requestsBefore; })) << c.what;

        int answers = 128;
        if (c.stop != Stop::never)
        {
            answers = 1;
            open.reset();
            if (c.stop == Stop::deleteTheInstance)
                first.reset();
            rig.synth.setHolding (false);
        }

        ASSERT_TRUE (rig.synth.waitForDumpsSent (dumps + answers, 30000)) << c.what;
        ASSERT_TRUE (rig.fromSynth.waitUntilDelivered()) << c.what;

        EXPECT_EQ (requests(), requestsBefore + answers) << c.what;
        EXPECT_TRUE (chunkInside (hostStateOf (*second)) == saved) << c.what << ": the second track's saved sound and program";
        EXPECT_TRUE (hostReadsTheProgramOf (*second, expected)) << c.what << ": what the host shows of it";

        open.reset();
        first.reset();
    }

    // A sound sent from the synthesizer's panel, for a slot that no request
    // awaits, is the second track's to edit.
    const int dumps = rig.synth.getDumpsSent();
    rig.synth.panelSendsProgramDump (1, 9);
    ASSERT_TRUE (rig.synth.waitForDumpsSent (dumps + 1));
    ASSERT_TRUE (rig.fromSynth.waitUntilDelivered());
    expected.getHostBank().setEditBufferBlock (rig.synth.getProgram (1, 9));
    EXPECT_TRUE (waitUntil ([&] { return hostReadsTheProgramOf (*second, expected); }));
}
