#!/usr/bin/env bash
# Delimited point text as pandas writes it with its defaults (no quoting options), for data as users
# have it: cells left empty, the index column, text columns, names that hold a comma and text with a
# line break, dates and times, names in lower case, and decimal commas. Written with pandas 1.5.3 (Debian 12: python3-pandas).
#   pandas-gaps.csv       to_csv(index=False): 1000 rows of X, Y, Z, Temperature, Pressure, 120 cells
#                         empty (pandas writes a missing value as nothing), 60 of them in the last column
#   pandas-index.csv      to_csv(): the unnamed index first (a header that begins with a comma), a text
#                         column Material ("PVC, grey" quoted, as it holds the comma) and a number column
#   pandas-semicolon.csv  to_csv(sep=";", index=False): the name "Velocity, m/s" unquoted, since the
#                         comma is not the delimiter, and a Note with a line break, quoted over two lines
#   pandas-logger.csv     a logger's table, to_csv(index=False): 120 rows of time (from 2024-03-01
#                         00:00:00, every 10 s, as pandas writes a date and time: "2024-03-01 00:00:10"),
#                         x, y, z, temperature, pressure, density: the names in lower case, as pandas users
#                         and most loggers write them, where the profile spells "Temperature", "Pressure"
#                         and "Density". The script prints what pandas counts of the rows with
#                         temperature > 22 when it reads the file back: 61 (the count the tests check).
# With decimal="," (the decimal comma of spreadsheets in German, French and most of Europe), each file
# the same 20 rows i = 0..19: X = -4.96 + 0.37 i, Y = 2.955 - 0.125 i, Z = 0.5 i, Temperature = 20 + i / 8,
# the velocity 1.5 i and Cell = i + 1 (an integer, which pandas writes without a comma):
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

# Row i: X = i / 10, Y = 2 - i / 20, Z = i % 7, Temperature = 20 + (i % 50) / 4, Pressure = 1 + i / 1000.
# Temperature is empty where i % 50 == 7 (20 rows) or i % 25 == 3 (40 rows), Pressure where i % 50 == 11
# (20 rows) or i % 25 == 16 (40 rows).
i = np.arange(1000)
frame = pd.DataFrame({
    "X": i / 10,
    "Y": 2 - i / 20,
    "Z": (i % 7).astype(float),
    "Temperature": 20 + (i % 50) / 4,
    "Pressure": 1 + i / 1000,
})
frame.loc[(i % 50 == 7) | (i % 25 == 3), "Temperature"] = np.nan
frame.loc[(i % 50 == 11) | (i % 25 == 16), "Pressure"] = np.nan
frame.to_csv("pandas-gaps.csv", index=False)

# Row i of five: X = i, Y = 2 i, Z = 0.5, Material, Density = 7850 - 1000 i.
pd.DataFrame({
    "X": [float(k) for k in range(5)],
    "Y": [2.0 * k for k in range(5)],
    "Z": [0.5] * 5,
    "Material": ["steel", "PVC, grey", "copper", "steel", "oak"],
    "Density": [7850.0 - 1000 * k for k in range(5)],
}).to_csv("pandas-index.csv")

# Row i of four: X = i, Y = -i, Z = 10 i, Velocity, m/s = 0.25 i, Note (row 1 over two lines).
pd.DataFrame({
    "X": [float(k) for k in range(4)],
    "Y": [-float(k) for k in range(4)],
    "Z": [10.0 * k for k in range(4)],
    "Velocity, m/s": [0.25 * k for k in range(4)],
    "Note": ["inlet", "probe moved\nafter run 2", "outlet", "wall"],
}).to_csv("pandas-semicolon.csv", sep=";", index=False)

rows = 120
rng = np.random.default_rng(79)
pd.DataFrame({
    "time": pd.date_range("2024-03-01", periods=rows, freq="10s"),
    "x": np.round(rng.uniform(-5, 5, rows), 3),
    "y": np.round(rng.uniform(-5, 5, rows), 3),
    "z": np.round(rng.uniform(0, 2, rows), 3),
    "temperature": np.round(rng.uniform(18, 26, rows), 2),
    "pressure": np.round(rng.uniform(0.9, 1.1, rows), 4),
    "density": np.round(rng.uniform(1.1, 1.3, rows), 4),
}).to_csv("pandas-logger.csv", index=False)
back = pd.read_csv("pandas-logger.csv")
print("pandas counts", int((back["temperature"] > 22).sum()), "rows with temperature > 22")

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
