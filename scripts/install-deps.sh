#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building, running and testing Tallybird need.
# Quick when nothing is missing: apt is only asked when a package is absent.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkgconf
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libfontconfig-dev
    qt6-charts-dev libqt6opengl6-dev
    libbenchmark-dev
    # the web service, and the load balancer its tests put in front of two copies
    libmicrohttpd-dev nginx
    fonts-dejavu-core
    dbus-daemon
    # cpack's library dependency scan (dpkg-shlibdeps, and file to find the binaries), and the
    # validators of the installed tree
    dpkg-dev file desktop-file-utils appstream man-db groff-base
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
# Installed services are not started: the tests run their own nginx without root, and a system
# one would take port 80 (or fail the install where something else has it).
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
    trap '$SUDO rm -f "$policy"' EXIT
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" > /dev/null
    $SUDO chmod 755 "$policy"
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
