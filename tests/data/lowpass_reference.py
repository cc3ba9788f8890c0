#!/usr/bin/python3
"""Reference output of the zero-phase Butterworth filter for tests/processing/LowPassTest.cpp.

Designs butter(4, fc, fs=fs, output='sos') with scipy and applies the sections one by one, in the
order our design lists them (the pole pair nearest the unit circle first, which scipy lists
last), each forward and then backward with lfilter, every pass starting from lfilter_zi scaled
by its first input sample. Prints a C++ table.

Where scipy is not installed the same computation runs on a plain-Python transcription of
lfilter (transposed direct form II) and lfilter_zi with the sections scipy gives for this design
(copied below, 17 significant digits); both paths agree to rounding.
"""
FS = 10.0   # Hz
FC = 0.5    # Hz
N = 300

# butter(4, 0.5, fs=10, output='sos'): b0 b1 b2 a0 a1 a2, in scipy's order.
SCIPY_SOS = [
    [0.00041659920440659937, 0.00083319840881319874, 0.00041659920440659937,
     1.0, -1.4796742169311934, 0.55582154328248889],
    [1.0, 2.0, 1.0, 1.0, -1.7009643319435257, 0.78849973981529786],
]


def test_input():
    import math
    x = []
    for i in range(N):
        t = i / FS
        v = 50000.0 + 20.0 * math.sin(2 * math.pi * 0.1 * t) + 5.0 * math.sin(2 * math.pi * 2.0 * t)
        x.append(v + (30.0 if i >= 150 else 0.0))  # a step in the middle
    return x


def lfilter_zi(b, a):
    """Steady state of the transposed direct form II for a unit step (scipy's closed form)."""
    b1, b2 = b[1] - a[1] * b[0], b[2] - a[2] * b[0]
    z0 = (b1 + b2) / (1.0 + a[1] + a[2])
    return [z0, b2 - a[2] * z0]


def lfilter(b, a, x, zi):
    z0, z1 = zi
    y = []
    for v in x:
        out = b[0] * v + z0
        z0 = b[1] * v - a[1] * out + z1
        z1 = b[2] * v - a[2] * out
        y.append(out)
    return y


def zero_phase_plain(sos, x):
    y = list(x)
    for row in sos[::-1]:
        b, a = row[:3], row[3:]
        zi = lfilter_zi(b, a)
        y = lfilter(b, a, y, [z * y[0] for z in zi])
        r = y[::-1]
        y = lfilter(b, a, r, [z * r[0] for z in zi])[::-1]
    return y


def zero_phase_scipy(x):
    import numpy as np
    from scipy.signal import butter, lfilter as sp_lfilter, lfilter_zi as sp_zi
    sos = butter(4, FC, fs=FS, output='sos')
    y = np.asarray(x)
    for row in sos[::-1]:
        b, a = row[:3], row[3:]
        zi = sp_zi(b, a)
        y, _ = sp_lfilter(b, a, y, zi=zi * y[0])
        r = y[::-1]
        y = sp_lfilter(b, a, r, zi=zi * r[0])[0][::-1]
    return list(y)


def main():
    x = test_input()
    y = zero_phase_plain(SCIPY_SOS, x)
    try:
        ys = zero_phase_scipy(x)
        assert max(abs(p - q) for p, q in zip(y, ys)) < 1e-9, "plain and scipy paths differ"
    except ImportError:
        pass
    print("constexpr double kReference[] = {")
    for i in range(0, N, 4):
        print("    " + " ".join(f"{v:.17g}," for v in y[i:i + 4]))
    print("};")


if __name__ == "__main__":
    main()
