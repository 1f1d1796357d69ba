#!/usr/bin/env bash
# Point text as CloudCompare writes it: its ASCII cloud export with a header line (-ADD_HEADER), which
# names the columns after the comment mark "//" ("//X Y Z R G B intensity"), colours as integers from
# 0 to 255 and a scalar field after them. Written with CloudCompare 2.11.3 (Debian 12: cloudcompare),
# headless, from a PLY cloud that numpy writes: row i of 40 holds x = 0.25 i, y = -0.5 i, z = i % 7,
# red = 5 i % 256, green = 3 i % 256, blue = 255 - i and intensity = 1.5 i.
#   cloudcompare-rgb.txt  separator space, precision 6
#   cloudcompare-rgb.csv  separator comma, the same header after "//"
set -euo pipefail
cd "$(dirname "$0")/text"
command -v CloudCompare >/dev/null || apt-get install -y --no-install-recommends cloudcompare
dpkg-query -W -f='CloudCompare ${Version}\n' cloudcompare
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/cloud.ply" <<'PY'
import sys
import numpy as np

i = np.arange(40)
with open(sys.argv[1], "w") as f:
    f.write("ply\nformat ascii 1.0\nelement vertex %d\n" % len(i))
    for name in ("float x", "float y", "float z", "uchar red", "uchar green", "uchar blue",
                 "float intensity"):
        f.write("property %s\n" % name)
    f.write("end_header\n")
    for k in i:
        f.write("%g %g %d %d %d %d %g\n" % (0.25 * k, -0.5 * k, k % 7, 5 * k % 256, 3 * k % 256,
                                            255 - k, 1.5 * k))
PY
for sep in SPACE COMMA; do
  ext=txt
  [ "$sep" = COMMA ] && ext=csv
  QT_QPA_PLATFORM=offscreen CloudCompare -SILENT -AUTO_SAVE OFF -O "$work/cloud.ply" -C_EXPORT_FMT ASC \
    -PREC 6 -SEP "$sep" -ADD_HEADER -EXT "$ext" -SAVE_CLOUDS FILE "$work/out.$ext" >/dev/null
  mv "$work/out.$ext" "cloudcompare-rgb.$ext"
done
