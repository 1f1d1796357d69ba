#!/usr/bin/env bash
# Delimited point text as pandas and a spreadsheet program write it, with the quoting of RFC 4180: a
# field in double quotes may hold the delimiter and doubled quotes. Every file holds the same five
# rows i = 0..4: X = 0.5 i, Y = 1.25 i - 3, Z = 100 + i, the velocity 0.125 i, Cell = i + 1 and
# Label = probe "i"; inlet, left. Written with pandas 1.5.3 (Debian 12: python3-pandas) and Gnumeric's
# ssconvert 1.12.55 (Debian 12: gnumeric).
#   pandas-nonnumeric.csv  sep=";", quoting=QUOTE_NONNUMERIC, float_format="%.3f": pandas then quotes
#                          the formatted floats too, and leaves the integers bare
#   pandas-quote-all.csv   sep=",", quoting=QUOTE_ALL, encoding="utf-8-sig" (the byte order mark that
#                          spreadsheets look for)
#   pandas-nonnumeric.txt  sep="\t", no header, quoting=QUOTE_NONNUMERIC, float_format="%.3f"
#   gnumeric-semicolon.csv ssconvert's configurable text export: separator ";", quoting as needed,
#                          Windows line ends (ssconvert ends the lines of both files with CR LF)
#   gnumeric-quote-always.csv  separator ",", every field quoted
set -euo pipefail
cd "$(dirname "$0")/text"
/usr/bin/python3 -c "import pandas" 2>/dev/null || apt-get install -y python3-pandas
command -v ssconvert >/dev/null || apt-get install -y --no-install-recommends gnumeric
/usr/bin/python3 -c "import pandas; print('pandas', pandas.__version__)"
ssconvert --version | head -1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work" <<'PY'
import csv
import sys
import pandas as pd

rows = range(5)
frame = pd.DataFrame({
    "X": [0.5 * i for i in rows],
    "Y": [1.25 * i - 3 for i in rows],
    "Z": [100.0 + i for i in rows],
    "Velocity, m/s": [0.125 * i for i in rows],
    "Cell": [i + 1 for i in rows],
    "Label": ['probe "%d"; inlet, left' % i for i in rows],
})
frame.to_csv("pandas-nonnumeric.csv", sep=";", quoting=csv.QUOTE_NONNUMERIC, float_format="%.3f",
             index=False)
frame.to_csv("pandas-quote-all.csv", quoting=csv.QUOTE_ALL, index=False, encoding="utf-8-sig")
frame.to_csv("pandas-nonnumeric.txt", sep="\t", quoting=csv.QUOTE_NONNUMERIC, float_format="%.3f",
             index=False, header=False)
# The sheet that the spreadsheet program opens: tab-separated, nothing in it needs quoting there.
frame.to_csv(sys.argv[1] + "/sheet.tsv", sep="\t", quoting=csv.QUOTE_NONE, index=False, escapechar="\\")
PY
ssconvert -I Gnumeric_stf:stf_csvtab -T Gnumeric_stf:stf_assistant \
  -O 'separator=; quoting-mode=auto eol=windows' "$work/sheet.tsv" gnumeric-semicolon.csv
ssconvert -I Gnumeric_stf:stf_csvtab -T Gnumeric_stf:stf_assistant \
  -O 'separator=, quoting-mode=always' "$work/sheet.tsv" gnumeric-quote-always.csv
