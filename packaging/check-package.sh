#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages from a fresh build folder, installs them on this machine with apt,
# and checks the installed result. It changes the system: run it as root on a throwaway Debian 12
# machine or container, from a clone of the sources.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    echo "check-package.sh installs packages system-wide: run it as root" >&2
    exit 2
fi

bash scripts/install-deps.sh
# Built with Debian's hardening flags, as Debian's own packages are. CMake reads CXXFLAGS and
# LDFLAGS but not CPPFLAGS, which carries _FORTIFY_SOURCE.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
build=build-package
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYBIRD_BUILD_TESTS=OFF -DTALLYBIRD_BUILD_BENCH=OFF
cmake --build "$build"
(cd "$build" && cpack -G DEB)
(cd "$build" && apt-get install -y ./tallybird_*.deb ./tallybird-service_*.deb)

failures=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "PASS: $what"
    else
        echo "FAIL: $what"
        failures=$((failures + 1))
    fi
}

quietly() {
    "$@" > /dev/null
}
version=$(dpkg-query -W -f='${Version}' tallybird)
prints_version() {
    [ "$(tallybird --version)" = "Tallybird $version" ]
}
modules_installed() {
    local module
    for module in tallybird-reports tallybird-channel tallybird-clock; do
        [ -f "/usr/lib/tallybird/$module.so" ] || return 1
    done
}

entry=/usr/share/applications/net.tallybird.Tallybird.desktop
icons=/usr/share/icons/hicolor
check "tallybird --version prints \"Tallybird $version\"" prints_version
check "tallybird-service --help" quietly tallybird-service --help
check "the desktop entry is installed" test -f "$entry"
check "the desktop entry validates" desktop-file-validate "$entry"
check "the desktop entry runs /usr/bin/tallybird" grep -qxF 'Exec="/usr/bin/tallybird"' "$entry"
check "the 256x256 icon is installed" test -f "$icons/256x256/apps/net.tallybird.Tallybird.png"
check "the scalable icon is installed" test -f "$icons/scalable/apps/net.tallybird.Tallybird.svg"
check "the AppStream metadata validates" appstreamcli validate --no-net /usr/share/metainfo/net.tallybird.Tallybird.metainfo.xml
check "man finds tallybird(1)" quietly man -w tallybird
check "man finds tallybird-service(1)" quietly man -w tallybird-service
check "the modules are in /usr/lib/tallybird" modules_installed

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "All checks passed"
