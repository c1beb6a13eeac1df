# Sourced by the test script: starts a private Xvfb and exports DISPLAY.
#
# JUCE asks the X server only for atoms that already exist for several window
# properties; a bare Xvfb without a window manager has none of them, and
# creating a window then fails. We intern them once; -noreset keeps them alive
# between clients.

juce_x11_atoms=(
    WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE
    _NET_WM_PING _NET_WM_PID _NET_WM_USER_TIME _NET_ACTIVE_WINDOW _NET_WM_ICON
    _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO
    _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_ABOVE _NET_WM_STATE_SKIP_TASKBAR
    _NET_WM_STATE_FULLSCREEN _NET_WM_STATE_MAXIMIZED_HORZ _NET_WM_STATE_MAXIMIZED_VERT
    _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_RESIZE _NET_WM_ACTION_FULLSCREEN
    _NET_WM_ACTION_MINIMIZE _NET_WM_ACTION_CLOSE
    _NET_FRAME_EXTENTS _NET_WORKAREA _NET_WM_CM_S0
    _MOTIF_WM_HINTS _WIN_HINTS KWM_WIN_DECORATION _KDE_NET_WM_WINDOW_TYPE_OVERRIDE
    _XEMBED _XEMBED_INFO UTF8_STRING
)

# The screen of a high-density display, where a DAW shows the editor at twice
# its size.
start_xvfb()
{
    # The server picks a free display itself and writes its number once it
    # listens. A display whose lock file is absent here may still be held by
    # a server outside this /tmp, through the abstract socket the network
    # namespace shares: choosing the number ourselves would let our clients
    # reach that other server.
    xvfb_dir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 3840x2160x24 -noreset -nolisten tcp \
        3>"$xvfb_dir/display" >"$xvfb_dir/log" 2>&1 &
    xvfb_pid=$!
    trap stop_xvfb EXIT

    local tries n=""
    for tries in $(seq 1 300); do
        # The number is whole once its line ends.
        if [ "$(wc -l <"$xvfb_dir/display")" -ge 1 ]; then
            n=$(head -n 1 "$xvfb_dir/display")
            break
        fi
        if ! kill -0 "$xvfb_pid" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done

    if [ -z "$n" ] || ! DISPLAY=":$n" xprop -root >/dev/null 2>&1; then
        echo "xvfb.sh: the private X server did not start:" >&2
        cat "$xvfb_dir/log" >&2
        return 1
    fi
    export DISPLAY=":$n"

    local atom
    for atom in "${juce_x11_atoms[@]}"; do
        xprop -root -f BRINDLEMARK_ATOM 32a -set BRINDLEMARK_ATOM "$atom"
    done
    xprop -root -remove BRINDLEMARK_ATOM
}

stop_xvfb()
{
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
    if [ -n "${xvfb_dir:-}" ]; then
        rm -rf "$xvfb_dir"
        xvfb_dir=""
    fi
}
