#!/usr/bin/env bash
# The steps of scripts/run that need no build and no desktop: the demo songs of a first run in
# a temporary home, the hand-over to the invoking user under sudo (with stand-ins for "id"
# and "runuser" that record what would run), the package check skipped while its stamp holds,
# and the Projector of this desktop found in the runtime folder's entries.
set -euo pipefail

suite="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# shellcheck source=../run
source "$suite/scripts/run"
set +e

# --- First run: the songs land in "Song Files", the folder the song database lists.
export HOME="$work/home"
unset XDG_DOCUMENTS_DIR
mkdir -p "$HOME"
(cd / && install_demo_songs) || fail "install_demo_songs failed"
files="$HOME/Documents/Lyrana/Song Database/Song Files"
expected="$(cd "$suite/resources/demo-songs" && ls -- *.song)"
[ "$(cd "$files" 2>/dev/null && ls -- *.song)" = "$expected" ] || fail "the demo songs are not in $files"
for song in "$suite"/resources/demo-songs/*.song; do
    cmp -s "$song" "$files/$(basename "$song")" || fail "$(basename "$song") differs"
done
[ -z "$(find "$HOME/Documents/Lyrana/Song Database" -maxdepth 1 -name '*.song')" ] ||
    fail "songs were put beside the Song Files folder, where nothing lists them"

# A second run leaves the database as the user made it.
first="$(cd "$suite/resources/demo-songs" && ls -- *.song | head -n 1)"
rm "$files/$first"
install_demo_songs
[ ! -e "$files/$first" ] || fail "a removed song came back on the next run"

# The documents folder of the environment is the one the programs use.
export XDG_DOCUMENTS_DIR="$work/docs"
install_demo_songs
[ -e "$XDG_DOCUMENTS_DIR/Lyrana/Song Database/Song Files/$first" ] || fail "XDG_DOCUMENTS_DIR was not followed"

# --- Under sudo the script runs again as the invoking user; otherwise it goes on as it is.
stubs="$work/bin"
mkdir -p "$stubs"
printf '#!/bin/sh\necho "runuser $*"\n' >"$stubs/runuser"
chmod +x "$stubs/runuser"
PATH="$stubs:$PATH"
uid=0
id() {
    if [ "$#" -eq 1 ] && [ "$1" = -u ]; then echo "$uid"; else echo 4321; fi
}

handover() { (drop_to_invoking_user --demo; echo "went on") 2>&1; }

unset SUDO_USER
[ "$(handover)" = "went on" ] || fail "root without sudo handed over"
SUDO_USER=root
[ "$(handover)" = "went on" ] || fail "sudo as root itself handed over"
SUDO_USER=alice
[ "$(handover)" = "runuser -u alice -- $suite/scripts/run --demo" ] || fail "sudo did not hand over to alice: $(handover)"
# The programs then find the invoking user's home, not root's.
printf '#!/bin/sh\necho "alice:x:1000:1000::/home/alice:/bin/sh"\n' >"$stubs/getent"
printf '#!/bin/sh\necho "home=$HOME"\n' >"$stubs/runuser"
chmod +x "$stubs/getent" "$stubs/runuser"
[ "$(handover)" = "home=/home/alice" ] || fail "sudo handed over with HOME $(handover)"
uid=1000
[ "$(handover)" = "went on" ] || fail "a user's own run (SUDO_USER left in its environment) handed over again"

unset -f id
unset SUDO_USER

# --- The package check runs once, and again only when the setup script changes.
real_root="$suite_root"
suite_root="$work/suite"
mkdir -p "$suite_root/scripts"
printf '#!/bin/sh\necho checked >>"%s"\n' "$work/setup-runs" >"$suite_root/scripts/setup"
chmod +x "$suite_root/scripts/setup"
run_setup >/dev/null && run_setup >/dev/null
[ "$(wc -l <"$work/setup-runs")" -eq 1 ] || fail "the package check ran $(wc -l <"$work/setup-runs") times for two starts"
echo "# changed" >>"$suite_root/scripts/setup"
run_setup >/dev/null
[ "$(wc -l <"$work/setup-runs")" -eq 2 ] || fail "a changed setup script did not run"
suite_root="$real_root"

# --- A Projector of this user that serves this desktop is found through its entry; one of
# another desktop, and one whose process has ended, are not.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
unset XDG_SESSION_ID WAYLAND_DISPLAY
export DISPLAY=":7"
base="Projector-{C688F550-DB18-468C-8F4F-E5AC91C356B4}"
cp "$(command -v sleep)" "$work/Projector"
"$work/Projector" 60 &
running=$!
printf 'port=12001\npid=%s\n' "$running" >"$XDG_RUNTIME_DIR/$base-2-_9.instance"
printf 'port=12000\npid=%s\n' "$running" >"$XDG_RUNTIME_DIR/$base-1-_7.instance.tmp"
! projector_on_this_desktop >/dev/null || fail "a Projector of another desktop was taken for this one's"
printf 'port=12002\npid=%s\n' "$work" >"$XDG_RUNTIME_DIR/$base-3-_7.instance"
printf 'port=12003\npid=%s\n' "$$" >"$XDG_RUNTIME_DIR/$base-4-_7.instance"
! projector_on_this_desktop >/dev/null || fail "an entry without a running Projector was taken for one"
printf 'port=12004\npid=%s\n' "$running" >"$XDG_RUNTIME_DIR/$base-5-_7.instance"
[ "$(projector_on_this_desktop)" = "12004 $running" ] || fail "the Projector of this desktop was not found: $(projector_on_this_desktop)"
kill "$running"
wait "$running" 2>/dev/null
! projector_on_this_desktop >/dev/null || fail "a Projector that has ended was still found"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "run script steps: all checks passed"
