# Shared by the packaging tests: sourced, never run.

# ctest's SKIP_RETURN_CODE for these tests.
SKIP=77

# on_exit COMMAND: runs COMMAND (through eval) when the script ends, the
# latest first, so that a program is ended before its folder is removed.
EXIT_COMMANDS=()
on_exit() {
    EXIT_COMMANDS=("$1" "${EXIT_COMMANDS[@]}")
}
run_exit_commands() {
    local c
    for c in "${EXIT_COMMANDS[@]}"; do eval "$c" || true; done
}
trap run_exit_commands EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

skip() {
    echo "SKIP: $*" >&2
    exit "$SKIP"
}

# wait_for SECONDS COMMAND...: runs COMMAND every tenth of a second until it
# succeeds; fails when the time is up.
wait_for() {
    local tries=$(($1 * 10))
    shift
    while [ "$tries" -gt 0 ]; do
        "$@" && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# make_scratch: a fresh folder in SCRATCH, removed on exit, that the
# unprivileged user can reach (mktemp makes it 0700).
make_scratch() {
    SCRATCH=$(mktemp -d /tmp/snapvane-packaging.XXXXXX)
    chmod 755 "$SCRATCH"
    on_exit "rm -rf '$SCRATCH'"
}

# The installed program runs as an ordinary user: "nobody" when we are root,
# else ourselves.
if [ "$(id -u)" -eq 0 ]; then
    RUN_USER=nobody
else
    RUN_USER=$(id -un)
fi

# user_command HOME COMMAND...: sets USER_COMMAND to run COMMAND as $RUN_USER
# with a clean environment of its own, on our X display. Both setpriv and env
# exec, so "$!" of a background run is the program itself.
user_command() {
    local home=$1
    shift
    USER_COMMAND=(env -i HOME="$home" XDG_CONFIG_HOME="$home/.config"
        XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb
        LANG=C.UTF-8 PATH=/usr/bin:/bin "$@")
    if [ "$(id -u)" -eq 0 ]; then
        USER_COMMAND=(setpriv --reuid="$RUN_USER" --regid="$(id -g "$RUN_USER")"
            --clear-groups "${USER_COMMAND[@]}")
    fi
}

# as_user HOME COMMAND...: runs COMMAND in the foreground as user_command says.
as_user() {
    user_command "$@"
    "${USER_COMMAND[@]}"
}

# alive PID: PID runs (a child that ended but was not waited for is a zombie).
alive() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state#Z}" = "$state" ]
}

# The top-level window of the process PID, by its _NET_WM_PID; prints its id.
window_of() {
    local pid=$1 w
    for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
        if xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$"; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# first_start_done PID LOG CONFIG ENTRY: the program PID shows its window and
# has written both files; fails the test when it ended.
first_start_done() {
    alive "$1" || {
        cat "$2" >&2
        fail "the program ended at start"
    }
    [ -s "$3" ] && [ -s "$4" ] && window_of "$1" >/dev/null
}

# check_first_start EXE DESKTOP_FILE
# Starts the installed executable EXE for the first time as an unprivileged
# user and checks that it behaves as an installed program: its window comes
# up (with the window class the launcher names), its settings go to the
# user's XDG_CONFIG_HOME and not beside the executable, and the autostart
# entry names EXE. Ends the program afterwards.
check_first_start() {
    local exe=$1 desktop=$2
    local scratch home config entry pid win
    [ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run under scripts/with-display"

    make_scratch
    scratch=$SCRATCH
    home="$scratch/home"
    mkdir -p "$home/runtime"
    chmod 700 "$home" "$home/runtime"
    chown -R "$RUN_USER:" "$home"
    config="$home/.config/snapvane/Config.ini"
    entry="$home/.config/autostart/Snapvane.desktop"

    # As for any user of an installed program, the executable's folder is
    # not writable, yet the display is reachable.
    if as_user "$home" test -w "$(dirname "$exe")"; then
        fail "$(dirname "$exe") is writable by $RUN_USER"
    fi
    as_user "$home" xprop -root _NET_SUPPORTED >/dev/null ||
        fail "$RUN_USER cannot reach display $DISPLAY"

    user_command "$home" "$exe"
    "${USER_COMMAND[@]}" >"$scratch/program.log" 2>&1 &
    pid=$!
    PROGRAM_PID=$pid
    # shellcheck disable=SC2016 # expanded when the script ends
    on_exit '[ -z "$PROGRAM_PID" ] || { kill -KILL "$PROGRAM_PID"; wait "$PROGRAM_PID"; } 2>/dev/null'

    wait_for 30 first_start_done "$pid" "$scratch/program.log" "$config" "$entry" || {
        cat "$scratch/program.log" >&2
        ls -lAR "$home" >&2
        fail "$exe: no window, settings file or autostart entry within 30 s"
    }
    win=$(window_of "$pid")

    # The launcher's name is the one on the window, and docks tie the window
    # to the launcher by its class.
    local title name wmclass launcher_class
    title=$(LC_ALL=C.UTF-8 xprop -id "$win" _NET_WM_NAME | sed -n 's/^[^"]*"\(.*\)"$/\1/p')
    name=$(sed -n 's/^Name=//p' "$desktop")
    if [ -z "$name" ] || [ "${title#"$name"}" = "$title" ]; then
        fail "window title \"$title\" does not begin with the launcher's name \"$name\""
    fi
    wmclass=$(xprop -id "$win" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
    launcher_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    [ "$wmclass" = "$launcher_class" ] ||
        fail "window class \"$wmclass\", the launcher expects \"$launcher_class\""

    [ ! -e "$(dirname "$exe")/Config.ini" ] || fail "a Config.ini was written beside $exe"
    grep -q '^\[Main\]' "$config" || fail "$config has no [Main] section"
    [ "$(stat -c %U "$config")" = "$RUN_USER" ] || fail "$config is not owned by $RUN_USER"
    grep -qxF "Exec=$exe" "$entry" ||
        fail "autostart entry does not name $exe: $(grep '^Exec=' "$entry")"

    kill "$pid"
    wait_for 5 eval "! alive $pid" || {
        kill -KILL "$pid" 2>/dev/null
        fail "$exe did not end on SIGTERM"
    }
    wait "$pid" 2>/dev/null || true
    # shellcheck disable=SC2034 # read by the exit command above
    PROGRAM_PID=
    echo "first start as $RUN_USER: window, $config and $entry (Exec=$exe)"
}
