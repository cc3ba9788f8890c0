#!/usr/bin/python3
"""Reference output of the zero-phase Butterworth filter for tests/processing/LowPassTest.cpp.

Designs butter(4, fc, fs=fs, output='sos') with scipy, applies the sections one by one, each
forward and then backward from zero state, in the order our design lists them (the pole pair
nearest the unit circle first, which scipy lists last), and prints a C++ table.
"""
import numpy as np
from scipy.signal import butter, lfilter

FS = 10.0   # Hz
FC = 0.5    # Hz
N = 300

def test_input():
    t = np.arange(N) / FS
    x = 50000.0 + 20.0 * np.sin(2 * np.pi * 0.1 * t) + 5.0 * np.sin(2 * np.pi * 2.0 * t)
    x[150:] += 30.0  # a step in the middle
    return x

def main():
    sos = butter(4, FC, fs=FS, output='sos')
    x = test_input()
    y = x.copy()
    for row in sos[::-1]:
        b, a = row[:3], row[3:]
        y = lfilter(b, a, y)
        y = lfilter(b, a, y[::-1])[::-1]
    print("// scipy sections (b0 b1 b2 a0 a1 a2), listed as scipy orders them:")
    for row in sos:
        print("//   " + " ".join(f"{v:.17g}" for v in row))
    print("constexpr double kReference[] = {")
    for i in range(0, N, 4):
        print("    " + " ".join(f"{v:.17g}," for v in y[i:i + 4]))
    print("};")

if __name__ == "__main__":
    main()
