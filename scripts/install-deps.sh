#!/usr/bin/env bash
# Installs the Debian packages the build, the application and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

# The interface's build tools (vite 7, eslint 10) need Node.js ^20.19.0 || ^22.13.0 || >=24, the range
# ui/package.json names. Debian 12's own nodejs is 18, so this is checked before anything is installed.
node_needed="Node.js ^20.19.0, ^22.13.0 or >=24"
node_get="install it from https://nodejs.org/en/download (on Debian 13: apt-get install nodejs npm), then run this again"
node_suits() {
  [[ $1 =~ ^v?([0-9]+)\.([0-9]+)\.[0-9]+ ]] || return 1
  local major=$((10#${BASH_REMATCH[1]})) minor=$((10#${BASH_REMATCH[2]}))
  ((major == 20 && minor >= 19 || major == 22 && minor >= 13 || major >= 24))
}
node_packages=()
if command -v node >/dev/null; then
  node_version=$(timeout 10 node --version 2>/dev/null || true)
  node_suits "$node_version" || {
    echo "$node_needed is needed, found ${node_version:-a node that does not answer --version}: $node_get" >&2
    exit 1
  }
else
  # No Node.js yet: the distribution's package does if it is new enough (Debian 13), else stop.
  candidate=$(apt-cache policy nodejs 2>/dev/null | sed -n 's/^ *Candidate: *\([0-9]*:\)\{0,1\}//p')
  node_suits "$candidate" || {
    echo "$node_needed is needed, found none (the distribution offers ${candidate:-no nodejs}): $node_get" >&2
    exit 1
  }
  node_packages=(nodejs)
fi

packages=(
  build-essential cmake ninja-build pkg-config git clang-format-16 clang-tidy-16
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libidn2-dev libbrotli-dev brotli
  libsecret-1-dev libgtk-3-dev libwebkit2gtk-4.1-dev libxcb1-dev libxcb-res0-dev
  libgtest-dev libgmock-dev libclang-rt-14-dev
  dbus dbus-x11 gnome-keyring xvfb xauth x11-utils webkit2gtk-driver minisign openssl openjdk-17-jdk-headless openjdk-17-jre
  chromium fonts-dejavu-core fonts-noto-color-emoji fonts-ipafont-gothic
  "${node_packages[@]}"
)
# One dpkg-query for the whole list keeps a run with nothing to install quick.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p install ok installed" <<<"$installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
updated=""
apt_install() {
  export DEBIAN_FRONTEND=noninteractive
  [ -n "$updated" ] || $SUDO apt-get update -q </dev/null
  updated=1
  $SUDO apt-get install -y -q --no-install-recommends "$@" </dev/null
}
[ ${#missing[@]} -eq 0 ] || apt_install "${missing[@]}"
# Debian's own nodejs package comes without npm; a Node.js that brings its own npm needs nothing.
command -v npm >/dev/null || apt_install npm
command -v npm >/dev/null || { echo "npm is missing: install it with $node_needed" >&2; exit 1; }
