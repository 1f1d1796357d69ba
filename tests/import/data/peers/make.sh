#!/usr/bin/env bash
# Writes the reader fixtures in this folder with the programs users make such files with. Not run by
# .ci/run: the fixtures are kept in the repository, and the tests read them in the ordinary build.
# Each make-<kind>.sh beside this script writes one kind of file and names the program and version
# that wrote it; run this script (as root on Debian 12) to install those programs and write them all
# again, or give the kinds to write: ./make.sh dem images
set -euo pipefail
cd "$(dirname "$0")"
scripts=()
if [ $# -gt 0 ]; then
  for kind in "$@"; do scripts+=("make-$kind.sh"); done
else
  for s in make-*.sh; do [ -e "$s" ] && scripts+=("$s"); done
fi
for s in "${scripts[@]}"; do
  echo "== $s"
  bash "./$s"
done
