#!/usr/bin/env bash
# Installs the Debian packages the build, the application and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git clang-format-16 clang-tidy-16
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libidn2-dev libbrotli-dev brotli
  libsecret-1-dev libgtk-3-dev libwebkit2gtk-4.1-dev libxcb1-dev libxcb-res0-dev
  libgtest-dev libgmock-dev libclang-rt-14-dev
  dbus dbus-x11 gnome-keyring xvfb xauth webkit2gtk-driver minisign openssl openjdk-17-jdk-headless openjdk-17-jre
  chromium fonts-dejavu-core fonts-noto-color-emoji fonts-ipafont-gothic
  nodejs
)
# One dpkg-query for the whole list keeps a run with nothing to install quick.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p install ok installed" <<<"$installed" || missing+=("$p")
done
# Debian's own nodejs package comes without npm; a Node.js that brings its own npm needs nothing.
command -v npm >/dev/null || missing+=(npm)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q </dev/null
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi
command -v npm >/dev/null || { echo "npm is missing: install Node.js 20 with npm" >&2; exit 1; }
