#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds every fuzz/*Fuzz.cpp into build-fuzz/ and runs each for SECONDS seconds (default 60).
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
# A target's starting inputs, when there are any, lie in fuzz/inputs/TARGET/, its dictionary in
# fuzz/TARGET.dict and further libFuzzer options, one a line (# begins a comment), in
# fuzz/TARGET.options.
# A target that does not build is reported and skipped; the script fails when a run finds a crash
# or when no target builds.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true

"$root/scripts/install-deps.sh"
missing=()
for p in clang-14 libclang-rt-14-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=$([ "$(id -u)" -ne 0 ] && echo sudo || true)
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="$root/build-fuzz"
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for source in "$root"/fuzz/*Fuzz.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

built=()
for target in "${targets[@]}"; do
    if ninja -C "$build" "$target"; then
        built+=("$target")
    else
        echo "warning: $target does not build; skipped" >&2
    fi
done
if [ ${#built[@]} -eq 0 ]; then
    echo "error: no fuzz target built" >&2
    exit 1
fi

failed=()
for target in "${built[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    # Optional inputs kept with the sources: files to start from, and a dictionary of the
    # tokens the reader compares inside uninstrumented libraries.
    options=()
    [ -f "$root/fuzz/$target.dict" ] && options+=("-dict=$root/fuzz/$target.dict")
    if [ -f "$root/fuzz/$target.options" ]; then
        while IFS= read -r option || [ -n "$option" ]; do
            case "$option" in
            '' | '#'*) ;;
            *) options+=("$option") ;;
            esac
        done <"$root/fuzz/$target.options"
    fi
    starts=()
    [ -d "$root/fuzz/inputs/$target" ] && starts+=("$root/fuzz/inputs/$target")
    echo "== $target for ${seconds}s"
    if ! "$build/$target" -max_total_time="$seconds" -artifact_prefix="$artifacts/" "${options[@]}" "$corpus" \
        "${starts[@]}"; then
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "error: crashes found by ${failed[*]}; inputs in $build/artifacts/" >&2
    exit 1
fi
echo "All fuzz targets ran clean: ${built[*]}"
