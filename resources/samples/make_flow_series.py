#!/usr/bin/python3
"""Writes the tutorial's time series: four CSV files of a jet of 1,200 particles rising through a
pipe along Y (upwards in the view as it first comes up), one file a time step, as pandas writes a data frame (a header with the column names, then one
row a particle). Usage: make_flow_series.py OUTPUT_FOLDER"""
import os
import sys

import numpy as np
import pandas as pd

out = sys.argv[1]
rng = np.random.default_rng(71)
n = 1200
# Each particle keeps its place across the steps: a start on the pipe's floor and a speed of its own.
radius = 10 * np.sqrt(rng.uniform(0, 1, n))
angle = rng.uniform(0, 2 * np.pi, n)
start = rng.uniform(0, 40, n)
for step in range(4):
    t = step * 0.5
    # Faster at the axis than at the wall (a laminar profile), and faster with every step.
    speed = (1 - (radius / 10) ** 2) * (2 + step) + 0.1
    height = (start + speed * t * 10) % 60
    turn = angle + 0.02 * height
    frame = pd.DataFrame({
        "X": radius * np.cos(turn),
        "Y": height,
        "Z": radius * np.sin(turn),
        "Velocity": speed,
        "Temperature": 290 + 25 * np.exp(-height / 30) + rng.normal(0, 0.5, n),
        "Pressure": 101325 - 12 * height - 40 * speed,
    })
    frame.round(4).to_csv(os.path.join(out, "Jet_%d.csv" % (step + 1)), index=False)
