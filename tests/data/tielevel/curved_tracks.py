#!/usr/bin/env python3
"""Writes curved_tracks.csv: a small survey whose drift models are determined.

Straight parallel lines crossed by straight ties cannot separate a drift along the lines from a
planar trend of the field (both are linear in distance along every track), so the distance and
time models need curved tracks: here 8 lines meandering north and 4 meandering ties east, each
line with its own offset and drift, flown one after another at 5 m/s and 2.5 Hz.
"""
import math
import random

random.seed(7)
rows = []
t0 = 1750152600.0


def field(e, n):
    return 30.0 * math.exp(-((e - 90) ** 2 + (n - 160) ** 2) / 3000.0) + 0.02 * e


def fly(name, points, offset, drift_per_m, start):
    dist, prev = 0.0, None
    for k, (e, n) in enumerate(points):
        if prev:
            dist += math.hypot(e - prev[0], n - prev[1])
        prev = (e, n)
        value = field(e, n) + offset + drift_per_m * dist + random.gauss(0, 0.01)
        rows.append('%s,%.9g,%.9g,%.3f,%.6f' % (name, e, n, start + 0.4 * k, value))
    return start + 0.4 * len(points) + 30.0


t = t0
for i in range(8):
    east = 10 + 25 * i
    pts = [(east + 6 * math.sin(n / 40.0 + i), n) for n in [2.0 * k for k in range(0, 161)]]
    if i % 2:
        pts.reverse()
    t = fly('L%d' % (i + 1), pts, random.uniform(-5, 5), random.uniform(-2e-3, 2e-3), t)
for j in range(4):
    north = 30 + 85 * j
    pts = [(e, north + 5 * math.sin(e / 35.0 + j)) for e in [2.0 * k for k in range(0, 111)]]
    t = fly('T%d' % (j + 1), pts, random.uniform(-5, 5), random.uniform(-2e-3, 2e-3), t)

with open('curved_tracks.csv', 'w') as f:
    f.write('line,east_m,north_m,time_s,value_nT\n')
    f.write('\n'.join(rows) + '\n')
