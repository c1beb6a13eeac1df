#!/usr/bin/env bash
# Installs what is missing, builds everything with the tests and runs them all.
# GUI tests run on a private Xvfb display that this script starts and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh

# The sanitizers name a report's frames through the symbolizer of llvm-14. A
# report with unnamed frames matches no suppression and fails the run, so a
# machine without it would fail only when a suppressed race happens to occur:
# find that out now, not after the main suite.
check_sanitizers_name_frames()
{
    local probe
    probe=$(mktemp -d)
    cat >"$probe/probe.c" <<'EOF'
#include <sanitizer/common_interface_defs.h>
__attribute__((noinline)) void brindlemark_named_frame(void) { __sanitizer_print_stack_trace(); }
int main(void) { brindlemark_named_frame(); return 0; }
EOF
    for sanitizer in address thread; do
        clang -g -O0 -fsanitize="$sanitizer" "$probe/probe.c" -o "$probe/probe"
        if ! "$probe/probe" 2>&1 | grep -q brindlemark_named_frame; then
            echo "The $sanitizer sanitizer cannot name frames, so its suppressions would not match." >&2
            echo "Install the symbolizer: apt-get install llvm-14" >&2
            rm -rf "$probe"
            exit 1
        fi
    done
    rm -rf "$probe"
}
if [ $# -eq 0 ]; then
    check_sanitizers_name_frames
fi

# Line tables are all that a backtrace or a sanitizer's report reads: full
# debug information makes the compiler's work about a quarter longer.
lines_only="-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
lines_only_cxx="-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
clang_lines_only="-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
clang_lines_only_cxx="-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"

build=build/tests
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$lines_only" "$lines_only_cxx" >/dev/null
cmake --build "$build"

source tools/xvfb.sh
start_xvfb

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"

# With arguments (one test, a label) only the main configuration runs.
if [ $# -gt 0 ]; then
    exit 0
fi

# AddressSanitizer with UndefinedBehaviorSanitizer over the whole suite, built
# with clang so that the same build carries the fuzz targets. The host tests
# are neither built nor run there: they load a second sanitized copy of our
# code into the process, whose exported symbols the sanitizer runtime
# interposes.
asan=build/asan
CC=clang CXX=clang++ cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$clang_lines_only" "$clang_lines_only_cxx" \
    -DBRINDLEMARK_SANITIZE=address -DBRINDLEMARK_TOOLS=OFF -DBRINDLEMARK_BENCH=OFF >/dev/null
cmake --build "$asan"
# The minute of automation past the cable holds the queue's pace, which the
# sanitizer only slows; the queue's other tests run its paths here.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$asan" --output-on-failure -j "$(nproc)" -LE host -E '^SendQueueAutomation\.'

# ThreadSanitizer over the tests that run several threads: hub queues, MIDI
# input while blocks are processed, transfers, host MIDI, editors closing
# while events arrive, the bank-data file saved while programs arrive, the
# shared files' saver while another process holds their lock, the library
# page's saves, an instance built while the display changes, the latency
# slider moved while the host plays, the Linux device layer's threads against
# the sequencer stand-in, and the host tests, whose module is sanitized too
# and takes the runtime from the test process. Races inside the framework
# are left out by name (tools/tsan-suppressions.txt).
tsan=build/tsan
CC=clang CXX=clang++ cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$clang_lines_only" "$clang_lines_only_cxx" \
    -DBRINDLEMARK_SANITIZE=thread -DBRINDLEMARK_TOOLS=OFF >/dev/null
cmake --build "$tsan" --target brindlemark_core_tests brindlemark_view_thread_tests brindlemark_host_tests \
    brindlemark_alsa_tests
export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tools/tsan-suppressions.txt"
"$tsan"/tests/brindlemark_core_tests \
    --gtest_filter='HubFixture.*:HardwareInput*:Exchange.*:HostMidi.*:OutputRig.*:TwoOutputs.*:ProcessorClock.*:BankTransmitter.*:SendQueueRig.*:SoundOrder.*:ProcessorThreads.ABurst*:SharedSettingsFolder.*:SharedLockStall.*'
"$tsan"/tests/brindlemark_view_thread_tests \
    --gtest_filter='Editor.EventsFromTheMidiThread*:Editor.Recv*:Menus.Cancel*:EditorShell.OpensAtTheSizeThatSuits*:SetupEditor.TheLatencySliderMoves*:PresetBankThreads.*:LibraryWindow.AChangeOnAPage*:LibraryWindow.AnAppend*'
# The bank transmit's 25 seconds of cable add nothing the other cases miss.
"$tsan"/tests/brindlemark_alsa_tests --gtest_filter='-Sends/AlsaOutput.*/BankTransmit'
# Left out: the cable test, which holds the notes' lag to the wall clock that
# the sanitizer's slowdown breaks on a busy machine, and the leak test, which
# reads the allocator's counts that the sanitizer's own allocator leaves at
# zero. The framework's message-manager lock, taken as an instance goes, can
# leave the module's message thread stuck on the gone lock's event: a run
# that stalls so fails instead.
timeout 600 "$tsan"/tests/brindlemark_host_tests --gtest_filter='-Vst3Cable.*:Vst3Host.TwentyInstancesInARowLeakNothing'
unset TSAN_OPTIONS

bash tools/fuzz.sh
