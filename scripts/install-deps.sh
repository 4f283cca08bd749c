#!/usr/bin/env bash
# Installs the Debian packages the build, the program, the tests and the package build need
# (and what the package recommends), with the tools that check the package and make the
# screenshots; installs nothing when every one of them is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavfilter-dev
  libsndfile1-dev ffmpeg libwebp-dev
  xvfb xauth fonts-dejavu-core valgrind
  dosfstools fusefat
  dpkg-dev file appstream desktop-file-utils lintian
  openbox scrot xdotool x11-utils
  qt6-gtk-platformtheme xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
