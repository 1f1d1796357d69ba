#!/usr/bin/env bash
# A logger's table as pandas writes it with its defaults (to_csv(index=False)): the names in lower case,
# as pandas users and most loggers write them, where the profile spells "Temperature", "Pressure" and
# "Density", and a first column of dates and times. Written with pandas 1.5.3 (Debian 12:
# python3-pandas).
#   pandas-logger.csv  120 rows: time (from 2024-03-01 00:00:00, every 10 s, written as pandas writes a
#                      date and time: "2024-03-01 00:00:10"), x, y, z, temperature, pressure, density.
#                      The script prints what pandas counts of the rows with temperature > 22 when it
#                      reads the file back: 61 (the count the tests check).
set -euo pipefail
cd "$(dirname "$0")/text"
/usr/bin/python3 -c "import pandas" 2>/dev/null || apt-get install -y python3-pandas
/usr/bin/python3 -c "import pandas; print('pandas', pandas.__version__)"
/usr/bin/python3 - <<'PY'
import numpy as np
import pandas as pd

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
PY
