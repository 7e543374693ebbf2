#!/usr/bin/env bash
# What the test run leaves outside its own temporary folders: every test program runs in a home
# of its own, so the real home's and the machine's settings and data of the suite must come out
# of a test run as they went in.
#   footprint.sh record STATE   notes what the watched places hold now
#   footprint.sh check STATE    fails, listing the differences, when they changed since
# Watched: the settings hives (the user's under the XDG config home, the machine's in
# /var/lib/vellrt, the fallback under the XDG data home) and the suite's own folders in the
# documents, data, cache and state places. A place that was there before may stay; what counts
# is a change, so a leftover of an earlier run does not fail this one.
set -euo pipefail

places() {
    local config=${XDG_CONFIG_HOME:-$HOME/.config} data=${XDG_DATA_HOME:-$HOME/.local/share}
    local cache=${XDG_CACHE_HOME:-$HOME/.cache} state=${XDG_STATE_HOME:-$HOME/.local/state}
    local documents=${XDG_DOCUMENTS_DIR:-$HOME/Documents}
    printf '%s\n' /var/lib/vellrt "$config/vellrt" "$data/vellrt" "$config/Lyrana" "$data/Lyrana" \
        "$cache/Lyrana" "$state/Lyrana" "$documents/Lyrana" "$config/Orvanta" "$data/Orvanta" \
        "$cache/Orvanta"
}

# One line per file or folder: kind, size, modification time and path.
snapshot() {
    local place
    while read -r place; do
        if [[ -e $place ]]; then
            find "$place" -printf '%y %s %T@ %p\n'
        fi
    done < <(places) | LC_ALL=C sort -k4
}

case ${1:-} in
record)
    snapshot >"$2"
    ;;
check)
    [[ -f $2 ]] || { echo "no record $2: run the test Footprint.before first" >&2; exit 1; }
    if ! changes=$(diff "$2" <(snapshot)); then
        echo "the test run changed the settings or data of the suite outside its temporary homes:" >&2
        echo "$changes" | grep '^[<>]' >&2
        exit 1
    fi
    ;;
*)
    echo "usage: footprint.sh record|check STATE" >&2
    exit 2
    ;;
esac
