#!/usr/bin/env bash
# Point text as pandas writes it with decimal="," (the decimal comma of spreadsheets in German, French
# and most of Europe). Every file holds the same 20 rows i = 0..19: X = -4.96 + 0.37 i,
# Y = 2.955 - 0.125 i, Z = 0.5 i, Temperature = 20 + i / 8, the velocity 1.5 i and Cell = i + 1 (an
# integer, which pandas writes without a comma). Written with pandas 1.5.3 (Debian 12: python3-pandas).
#   pandas-decimal-semicolon.csv  sep=";", index=False: the header names "Velocity, m/s" with a comma,
#                                 as the comma is not the delimiter
#   pandas-decimal-semicolon.dat  sep=";", no header
#   pandas-decimal-tab.txt        sep="\t", no header
#   pandas-decimal-comma.csv      sep=",": pandas quotes every number that holds a decimal comma
set -euo pipefail
cd "$(dirname "$0")/text"
/usr/bin/python3 -c "import pandas" 2>/dev/null || apt-get install -y python3-pandas
/usr/bin/python3 -c "import pandas; print('pandas', pandas.__version__)"
/usr/bin/python3 - <<'PY'
import numpy as np
import pandas as pd

i = np.arange(20)
frame = pd.DataFrame({
    "X": -4.96 + 0.37 * i,
    "Y": 2.955 - 0.125 * i,
    "Z": 0.5 * i,
    "Temperature": 20 + i / 8,
    "Velocity, m/s": 1.5 * i,
    "Cell": i + 1,
})
frame.to_csv("pandas-decimal-semicolon.csv", sep=";", decimal=",", index=False)
frame.to_csv("pandas-decimal-semicolon.dat", sep=";", decimal=",", index=False, header=False)
frame.to_csv("pandas-decimal-tab.txt", sep="\t", decimal=",", index=False, header=False)
frame.rename(columns={"Velocity, m/s": "Velocity"}).to_csv("pandas-decimal-comma.csv", sep=",",
                                                           decimal=",", index=False)
PY
