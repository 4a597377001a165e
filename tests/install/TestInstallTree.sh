#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary DESTDIR under a prefix with a blank, as a packager would,
# and checks what the desktop and the manual reader will read: the desktop entry, the AppStream
# metadata and the manual pages pass their validators, and Exec names the program under the
# prefix, quoted, never under DESTDIR.
# Usage: TestInstallTree.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2
export LC_ALL=C.UTF-8

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix="/opt/My Apps"
DESTDIR=$stage "$cmake" --install "$build" --prefix "$prefix" > "$stage/install.log" 2>&1 ||
    { cat "$stage/install.log"; exit 1; }
root=$stage$prefix

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Every validator must pass the file and say nothing about it, not even a hint.
expect_silent() {
    local what=$1
    shift
    local output
    if ! output=$("$@" 2>&1) || [ -n "$output" ]; then
        fail "$what: $output"
    fi
}

for program in tallybird tallybird-service; do
    [ -x "$root/bin/$program" ] || fail "bin/$program is not installed"
done
# Where the program looks for its modules.
for module in tallybird-reports tallybird-channel tallybird-clock; do
    [ -f "$root/lib/tallybird/$module.so" ] || fail "lib/tallybird/$module.so is not installed"
done

entry=$root/share/applications/net.tallybird.Tallybird.desktop
if [ -f "$entry" ]; then
    expect_silent "desktop-file-validate" desktop-file-validate "$entry"
    grep -qxF 'Exec="/opt/My Apps/bin/tallybird"' "$entry" || fail "Exec: $(grep '^Exec=' "$entry")"
    ! grep -qF "$stage" "$entry" || fail "the desktop entry names the staging folder $stage"
else
    fail "no desktop entry at $entry"
fi

metainfo=$root/share/metainfo/net.tallybird.Tallybird.metainfo.xml
if [ -f "$metainfo" ]; then
    # --strict fails on warnings and infos too; pedantic notes pass, among them the capitals
    # that the component id takes from the desktop id.
    output=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) || fail "appstreamcli: $output"
else
    fail "no AppStream metadata at $metainfo"
fi

man_warnings() {
    man --warnings -l "$1" 2>&1 > /dev/null
}
for page in tallybird tallybird-service; do
    manual=$root/share/man/man1/$page.1.gz
    if [ -f "$manual" ]; then
        expect_silent "man $page" man_warnings "$manual"
    else
        fail "no manual page at $manual"
    fi
done

for package in tallybird tallybird-service; do
    for file in copyright changelog.gz; do
        [ -f "$root/share/doc/$package/$file" ] || fail "no $file in share/doc/$package"
    done
done
[ -f "$root/share/doc/tallybird-service/examples/tallybird-service.service" ] || fail "no systemd unit example"

[ "$failures" -eq 0 ]
