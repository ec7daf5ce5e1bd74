# Shared by scripts/run and scripts/screenshot (sourced): a display to show windows on, and
# pictures of windows.

# Uses $DISPLAY when it is set; otherwise starts a private Xvfb and points DISPLAY at it.
# Call display_stop on exit. Fails with a message when there is neither.
display_xvfb_pid=""
display_start() {
    if [ -n "${DISPLAY:-}" ]; then
        return 0
    fi
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "$(basename "$0"): no display (DISPLAY is not set) and no Xvfb to start one;" \
             "run scripts/setup or start an X server" >&2
        return 1
    fi
    local fdfile
    fdfile=$(mktemp "${TMPDIR:-/tmp}/xvfb-display.XXXXXX")
    # Xvfb picks a free display number itself and writes it to the descriptor.
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
    display_xvfb_pid=$!
    local number=""
    for _ in $(seq 100); do
        number=$(tr -dc '0-9' <"$fdfile")
        [ -n "$number" ] && break
        if ! kill -0 "$display_xvfb_pid" 2>/dev/null; then
            break
        fi
        sleep 0.05
    done
    rm -f "$fdfile"
    if [ -z "$number" ]; then
        echo "$(basename "$0"): Xvfb did not start" >&2
        display_stop
        return 1
    fi
    export DISPLAY=":$number"
}

display_stop() {
    if [ -n "$display_xvfb_pid" ]; then
        kill "$display_xvfb_pid" 2>/dev/null || true
        wait "$display_xvfb_pid" 2>/dev/null || true
        display_xvfb_pid=""
    fi
}

# Prints the X id of the window of process PID: the one it reported on its output (a line
# "window 0xID ...", written once its first frame is on screen) in file OUTPUT, or else its
# first visible window (then after a second for the first frame). Waits up to about 30 s and
# fails when the process ends first.
display_wait_window() {
    local pid=$1 output=$2 id=""
    for _ in $(seq 300); do
        id=$(sed -n 's/^window \(0x[0-9a-fA-F]*\).*/\1/p' "$output" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            sleep 1
            echo "$id"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Writes a PNG of window ID to OUT.
display_capture() {
    local id=$1 out=$2
    mkdir -p "$(dirname "$out")"
    import -window "$id" "png:$out"
}
