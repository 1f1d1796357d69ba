#!/usr/bin/env bash
# Installs the programs that the opt-in read-back checks (ctest -L peer) read our output with, with
# the build's own packages: ./test.sh -L peer then runs them.
set -euo pipefail
exec "$(dirname "$0")/../deps.sh" --peers
