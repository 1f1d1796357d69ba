#!/usr/bin/env bash
# Fails when an object of a layer needs a symbol that only a layer above it defines: the folders
# stack bottom up, and what sits lower must link without what sits higher.
# Usage: check-layer-symbols.sh LIST_FILE
# Each line of LIST_FILE is a layer, bottom first: its name, then its object files or archives,
# separated by spaces. Prints one line of figures per layer and every offending symbol, demangled,
# with the layer that defines it.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -r "$1" ]; then
    echo "usage: $0 LIST_FILE (one line per layer, bottom first: name then objects)" >&2
    exit 2
fi
NM=${NM:-nm}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The symbol names nm prints in its portable format for the files, one per line, sorted and unique;
# the header lines of archive members (one field) are left out.
symbols() {
    local options=(--undefined-only)
    [ "$1" = defined ] && options=(--defined-only --extern-only)
    shift
    "$NM" "${options[@]}" -P "$@" | awk 'NF >= 2 { print $1 }' | LC_ALL=C sort -u
}

names=()
while read -r name files; do
    [ -n "$name" ] || continue
    case $name in \#*) continue ;; esac
    read -r -a list <<<"$files"
    for f in "${list[@]}"; do
        if [ ! -r "$f" ]; then
            echo "layer $name: cannot read $f" >&2
            exit 2
        fi
    done
    index=${#names[@]}
    names+=("$name")
    symbols defined "${list[@]}" >"$work/defined.$index" || exit 2
    symbols undefined "${list[@]}" >"$work/undefined.$index" || exit 2
done <"$1"

count=${#names[@]}
if [ "$count" -lt 2 ]; then
    echo "$1: fewer than two layers" >&2
    exit 2
fi

failed=0
: >"$work/below"
for ((i = 0; i < count; i++)); do
    LC_ALL=C sort -u "$work/below" "$work/defined.$i" -o "$work/below"
    # What the layer needs and neither it nor a layer beneath defines: the libraries outside the
    # tree, or a layer above.
    LC_ALL=C comm -23 "$work/undefined.$i" "$work/below" >"$work/open"
    : >"$work/upward"
    for ((j = i + 1; j < count; j++)); do
        LC_ALL=C comm -12 "$work/open" "$work/defined.$j" | sed "s/\$/ ${names[$j]}/" >>"$work/upward"
    done
    # A symbol defined in two layers above counts once, at the lower of them.
    LC_ALL=C sort -s -u -k1,1 "$work/upward" -o "$work/upward"
    upward=$(wc -l <"$work/upward")
    echo "${names[$i]}: $(wc -l <"$work/defined.$i") defined, $(wc -l <"$work/undefined.$i") undefined," \
        "$(($(wc -l <"$work/undefined.$i") - $(wc -l <"$work/open"))) of them in this layer or beneath," \
        "$upward only in a layer above"
    if [ "$upward" -gt 0 ]; then
        failed=1
        while read -r symbol layer; do
            echo "  ${names[$i]} needs $(echo "$symbol" | c++filt) from $layer"
        done <"$work/upward"
    fi
done
exit $failed
