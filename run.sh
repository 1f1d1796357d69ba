#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds Zeblin and starts it on the user's display.
set -euo pipefail
cd "$(dirname "$0")"
./deps.sh
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
# Every compile includes the precompiled header (about 250 MB): without the inode cache the compiler
# cache hashes it again for each object, which takes longer than a cached compile should.
export CCACHE_INODECACHE=true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)" --target zeblin zeblin_resources
exec ./build/bin/zeblin "$@"
