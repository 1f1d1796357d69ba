#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds Zeblin and runs every test under Xvfb.
# What it changes on the machine, only where something is missing: the Debian packages of deps.sh
# (apt-get install), and the locales en_US, de_DE and ja_JP (UTF-8), enabled in /etc/locale.gen and
# made with locale-gen. It says so before it does either.
# Usage: ./test.sh [ctest arguments]; without any, the opt-in peer checks are left out (-LE peer), and
# ./test.sh -L peer runs only them (tests/install-peers.sh installs the programs they use).
set -euo pipefail
cd "$(dirname "$0")"
echo "test.sh: deps.sh installs the Debian packages the build and the tests need that are missing (apt-get)"
./deps.sh

# Locales the number-formatting and file tests switch between.
need_locales=()
for l in en_US de_DE ja_JP; do
  locale -a 2>/dev/null | grep -qi "^${l}\.utf-\?8$" || need_locales+=("$l")
done
if [ ${#need_locales[@]} -gt 0 ]; then
  echo "test.sh: enabling the locales ${need_locales[*]} (UTF-8) in /etc/locale.gen and running locale-gen"
  for l in "${need_locales[@]}"; do
    sed -i "s/^# *\(${l}\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${l}.UTF-8 UTF-8" /etc/locale.gen || echo "${l}.UTF-8 UTF-8" >> /etc/locale.gen
  done
  locale-gen
fi

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
# Every compile includes the precompiled header (about 250 MB): without the inode cache the compiler
# cache hashes it again for each object, which takes longer than a cached compile should.
export CCACHE_INODECACHE=true
BUILD=${ZEBLIN_BUILD_DIR:-build}
JOBS=${ZEBLIN_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
start=$(date +%s)
cmake --build "$BUILD" -j "$JOBS"
echo "build took $(( $(date +%s) - start )) s"

start=$(date +%s)
cd "$BUILD"
# One Xvfb for the whole run: several xvfb-run -a started in parallel can race for a display.
[ $# -eq 0 ] && set -- -LE peer
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$JOBS" "$@"
echo "tests took $(( $(date +%s) - start )) s"
