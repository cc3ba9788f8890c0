#!/usr/bin/env python3
"""GMT's answers for the crossover and tie-line tests (gmt x2sys_cross and x2sys_solve, GMT 6).

usage: gmt_reference.py TRACKS.csv OUTDIR [MODES]

TRACKS.csv holds the lines' tracks as `kelvorate-cli crossovers --tracks` writes them
(line,east_m,north_m,time_s,value_nT). Writes into OUTDIR:

  crossovers.txt   one row per crossover from `x2sys_cross -Il -Qe -Z` (linear interpolation,
                   Cartesian plane): line_a line_b east north elapsed_a elapsed_b dist_a dist_b
                   value_a value_b (elapsed: s since the track's first reading; dist: m along it)
  solve_c.txt, solve_d.txt, solve_t.txt
                   x2sys_solve's coefficients per line on that crossover table, as GMT defines
                   them (subtracted from the data): line a b, for each of MODES [cdt]

demo_tracks.csv (straight lines and ties of the demo survey) is solved for c only: on straight
parallel tracks a planar trend of the field is linear in distance and time along every track,
so the drift models are singular there. curved_tracks.csv (curved_tracks.py) is solved for all.

x2sys_solve prints 6 significant digits (-Ed: its constant with 4 decimals); the coefficients
are refined with a second solve on the mis-ties left by the first, scaled by 1e6 (the solution
is linear in the mis-ties), so both passes are
GMT's own, and the constants of each cluster are then shifted to the zero sum both passes aim
at. The refined coefficients are good to about 1e-10 nT.
"""
import collections
import datetime
import os
import subprocess
import sys
import tempfile

EPOCH = datetime.datetime(1970, 1, 1)


def iso(seconds):
    return (EPOCH + datetime.timedelta(seconds=seconds)).strftime('%Y-%m-%dT%H:%M:%S.%f')


def parse_iso(text):
    return (datetime.datetime.strptime(text, '%Y-%m-%dT%H:%M:%S.%f') - EPOCH).total_seconds()


def read_tracks(path):
    tracks = collections.OrderedDict()
    with open(path) as f:
        next(f)
        for row in f:
            name, e, n, t, v = row.strip().split(',')
            tracks.setdefault(name, []).append((float(e), float(n), float(t), float(v)))
    return tracks


def run(args, env):
    return subprocess.run(args, env=env, cwd=env['X2SYS_HOME'], check=True, capture_output=True,
                          text=True).stdout


def cross(tracks, work, env):
    with open(os.path.join(work, 'kvt.fmt'), 'w') as f:
        f.write('#ASCII\n#SKIP 0\n')
        for name in ('x', 'y', 'time', 'mag'):
            f.write('%s\ta\tN\t0\t1\t0\t%%.15g\n' % name)
    files = []
    for i, (name, rows) in enumerate(tracks.items()):
        path = os.path.join(work, 'trk%04d.kvt' % i)
        with open(path, 'w') as f:
            for e, n, t, v in rows:
                f.write('%.9g %.9g %s %.6f\n' % (e, n, iso(t), v))
        files.append(path)
    lo_e = min(r[0] for rows in tracks.values() for r in rows) - 10
    hi_e = max(r[0] for rows in tracks.values() for r in rows) + 10
    lo_n = min(r[1] for rows in tracks.values() for r in rows) - 10
    hi_n = max(r[1] for rows in tracks.values() for r in rows) + 10
    run(['gmt', 'x2sys_init', 'KVT', '-D' + os.path.join(work, 'kvt.fmt'), '-Ekvt', '-F',
         '-Ndc', '-Nsc', '-Cc', '-R%g/%g/%g/%g' % (lo_e, hi_e, lo_n, hi_n),
         '-I%g' % max((hi_e - lo_e) / 50, 1)], env)
    out = run(['gmt', 'x2sys_cross'] + files +
              ['-TKVT', '-Il', '-Qe', '-Z', '--FORMAT_FLOAT_OUT=%.15g',
               '--FORMAT_CLOCK_OUT=hh:mm:ss.xxxxxx'], env)
    names = list(tracks.keys())
    starts = {name: rows[0][2] for name, rows in tracks.items()}
    rows, pair = [], None
    for line in out.splitlines():
        if line.startswith('#') or not line.strip():
            continue
        if line.startswith('>'):
            w = line.split()
            pair = (names[int(os.path.basename(w[1])[3:7])], names[int(os.path.basename(w[3])[3:7])])
            continue
        w = line.split()
        a, b = pair
        rows.append([a, b, float(w[0]), float(w[1]), parse_iso(w[2]) - starts[a],
                     parse_iso(w[3]) - starts[b], float(w[4]), float(w[5]), float(w[10]),
                     float(w[11])])
    return rows


def solve(rows, mode, work, env):
    """Coefficients (a, b) per line, x2sys_solve's sign, refined by a second pass."""
    def one_pass(misties):
        path = os.path.join(work, 'coe_%s.txt' % mode)
        with open(path, 'w') as f:
            f.write('# Tag: KVT mag\n')
            for r, m in zip(rows, misties):
                lead = {'c': '', 'd': '%.15g\t%.15g\t' % (r[6], r[7]),
                        't': '%.15g\t%.15g\t' % (r[4], r[5])}[mode]
                f.write('%s%.15g\t%s\t%s\n' % (lead, m, r[0], r[1]))
        out = run(['gmt', 'x2sys_solve', path, '-TKVT', '-Cmag', '-E' + mode], env)
        coef = {}
        for line in out.splitlines():
            if line.startswith('#') or not line.strip():
                continue
            w = line.split('\t')
            a = float(w[2])
            b = float(w[3].split('*')[0]) if len(w) > 3 else 0.0
            coef[w[0].strip()] = (a, b)
        return coef

    def model(coef, r, which):
        a, b = coef.get(r[which], (0.0, 0.0))
        var = {'c': 0.0, 'd': r[6 + which], 't': r[4 + which]}[mode]
        return a + b * var

    misties = [r[8] - r[9] for r in rows]
    first = one_pass(misties)
    left = [m - (model(first, r, 0) - model(first, r, 1)) for r, m in zip(rows, misties)]
    # Scaled up so that the fixed 4 decimals of the -Ed constant still resolve it.
    scale = 1e6
    second = one_pass([m * scale for m in left])
    coef = {k: (first[k][0] + second.get(k, (0, 0))[0] / scale,
                first[k][1] + second.get(k, (0, 0))[1] / scale) for k in first}
    # Clusters of lines joined by crossovers; each cluster's constants sum to zero.
    parent = {k: k for k in coef}

    def find(k):
        while parent[k] != k:
            k = parent[k]
        return k
    for r in rows:
        parent[find(r[0])] = find(r[1])
    sums = collections.defaultdict(lambda: [0.0, 0])
    for k, (a, _) in coef.items():
        sums[find(k)][0] += a
        sums[find(k)][1] += 1
    return {k: (a - sums[find(k)][0] / sums[find(k)][1], b) for k, (a, b) in coef.items()}


def main():
    tracks_path, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    tracks = read_tracks(tracks_path)
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, X2SYS_HOME=work)
        rows = cross(tracks, work, env)
        with open(os.path.join(outdir, 'crossovers.txt'), 'w') as f:
            f.write('# line_a line_b east_m north_m elapsed_a_s elapsed_b_s dist_a_m dist_b_m '
                    'value_a_nT value_b_nT\n')
            for r in rows:
                f.write('%s %s %s\n' % (r[0], r[1], ' '.join('%.12g' % v for v in r[2:])))
        for mode in (sys.argv[3] if len(sys.argv) > 3 else 'cdt'):
            coef = solve(rows, mode, work, env)
            with open(os.path.join(outdir, 'solve_%s.txt' % mode), 'w') as f:
                f.write('# line a b (x2sys_solve -E%s, subtracted from the data)\n' % mode)
                for name in tracks:
                    if name in coef:
                        f.write('%s %.12g %.12g\n' % (name, coef[name][0], coef[name][1]))


if __name__ == '__main__':
    main()
