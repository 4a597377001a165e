#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the running program under Xvfb: time from exec to the main window's first paint,
# context switches per second of all its threads once warmed up, CPU time per second, and
# resident memory (VmRSS) minute by minute.
#
#   bench/measure-running.sh [MINUTES] [BINARY]      (default 10 minutes, build/src/tallybird)
#
# Needs Xvfb (apt-get install xvfb). Settings and data go to a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
binary=${2:-build/src/tallybird}
warmup=20

state=$(mktemp -d)
# The program writes its files as it exits, so wait for it before removing its folder.
trap 'kill "$app" 2>/dev/null && wait "$app"; kill "$xvfb" 2>/dev/null; rm -rf "$state"' EXIT

exec 3> "$state/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
app=
exec 3>&-
for _ in $(seq 50); do [ -s "$state/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$state/display")"
export XDG_DATA_HOME="$state/data" XDG_CONFIG_HOME="$state/config" TALLYBIRD_REPORT_FIRST_PAINT=1

start=$(date +%s%N)
"$binary" 2> "$state/stderr" &
app=$!
for _ in $(seq 100); do grep -q '^first-paint' "$state/stderr" && break; sleep 0.05; done
painted=$(awk '/^first-paint/ {print $2; exit}' "$state/stderr")
echo "exec to first paint: $(( (painted - start) / 1000000 )) ms"

# Per thread: its id and its context switches, so that threads that end or start between two
# samples (Qt's pooled threads expire after 30 idle seconds) do not count.
switches() {
    for task in /proc/"$app"/task/*; do
        echo "${task##*/} $(awk '/ctxt_switches/ {n += $2} END {print n}' "$task/status" 2>/dev/null)"
    done | sort
}
cpu_ticks() { awk '{print $14 + $15}' /proc/"$app"/stat; }
rss() { awk '/VmRSS/ {print $2}' /proc/"$app"/status; }

sleep "$warmup"
switches > "$state/switches0"; c0=$(cpu_ticks); t0=$(date +%s%N)
for minute in $(seq "$minutes"); do
    sleep 60
    echo "minute $minute: VmRSS $(rss) kB"
done
switches > "$state/switches1"; c1=$(cpu_ticks); t1=$(date +%s%N)
seconds=$(( (t1 - t0) / 1000000000 ))
echo "threads: $(ls /proc/"$app"/task | wc -l)"
echo "context switches per second: $(join "$state/switches0" "$state/switches1" |
    awk -v s="$seconds" '{d += $3 - $2} END {printf "%.2f", d / s}')"
echo "CPU per second of running: $(awk -v c=$((c1 - c0)) -v s="$seconds" -v hz="$(getconf CLK_TCK)" \
    'BEGIN {printf "%.1f us", c / hz / s * 1e6}')"
