#!/usr/bin/env python3
"""Times Quorvel.exe under Wine against the floor program (bench/floor.cpp,
the same job with only the Windows calls it needs) over generated cafés,
and counts the platform operations of the same café shape on the
in-memory machine.

    python3 bench/wine_bench.py [--counts 300,3000] [--runs 5]

Each café has the Steam root on D: and N game folders spread over D:, E:
and F:; every other game carries the one listed app ID, the rest have IDs
of their own and are mapped. Both programs run with one argument (rebuild
only, start nothing) in the same café under the same Wine server, taking
turns, so that each run also removes what the previous one made; one run
of each before the timed ones fills the Steam root and warms the caches.
Not a test: the figures are for reading.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, 'tests', 'e2e'))

import wine_harness  # noqa: E402
from wine_harness import (  # noqa: E402
    Cafe, DEFAULT_SETTINGS, FIXED_STEAM_PATH, Link, STEAM_ROOT, game,
    masked_log, merge, steam_root)

LISTED_MANIFEST = 'appmanifest_1418630.acf'


def cafe_layout(games):
    layout = merge(steam_root('D'),
                   {FIXED_STEAM_PATH: Link('D:/' + STEAM_ROOT),
                    'C:/Cafe/steam_config.ini': DEFAULT_SETTINGS})
    for i in range(games):
        serial = 100000 + i
        manifest = (LISTED_MANIFEST if i % 2 == 0
                    else 'appmanifest_%d.acf' % serial)
        layout.update(game('DEF'[i % 3], 'Game%d' % serial,
                           manifest=manifest, game_dir='Dir%d' % serial))
    return layout


def expected_log_lines(games):
    """One line per listed game, a link failure and a mapping line per
    mapped one (Wine creates no directory link)."""
    listed = (games + 1) // 2
    return listed + 2 * (games - listed)


def time_runs(games, runs):
    """Seconds of each timed run over a café of `games` game folders."""
    cafe = Cafe('bench-%d' % games, cafe_layout(games))
    times = []
    for attempt in range(runs + 1):
        started = time.monotonic()
        code = cafe.run('go')
        elapsed = time.monotonic() - started
        lines = masked_log(cafe.log()).count('\n')
        if code != 0 or lines != expected_log_lines(games):
            raise RuntimeError('run over %d game folders: exit %d, %d log '
                               'lines' % (games, code, lines))
        if attempt > 0:
            times.append(elapsed)
    return times


def in_memory_operations(bench, games):
    """The in-memory benchmark's lines for the first and second run."""
    result = subprocess.run([bench, str(games)], capture_output=True,
                            text=True, check=True)
    return [line for line in result.stdout.splitlines()
            if line.startswith('run ')]


def main():
    build = os.path.join(REPO, 'build')
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--quorvel',
                        default=os.path.join(build, 'win32', 'Quorvel.exe'))
    parser.add_argument('--prefix',
                        default=os.path.join(build, 'win32', 'wineprefix'))
    parser.add_argument('--work',
                        default=os.path.join(build, 'win32', 'bench-cases'))
    parser.add_argument('--host-bench',
                        default=os.path.join(build, 'host', 'quorvel_bench'))
    parser.add_argument('--counts', default='100,1000,5000')
    parser.add_argument('--runs', type=int, default=5)
    options = parser.parse_args()
    counts = [int(count) for count in options.counts.split(',')]

    wine_harness.Config.quorvel = os.path.abspath(options.quorvel)
    wine_harness.Config.prefix = os.path.abspath(options.prefix)
    wine_harness.Config.work = os.path.abspath(options.work)
    wine_harness.start_wine()
    try:
        print('Quorvel.exe under Wine, median of %d runs with the server warm:'
              % options.runs)
        base = statistics.median(time_runs(0, options.runs))
        print('  %5d game folders: %7.1f ms per run' % (0, base * 1e3))
        for games in counts:
            median = statistics.median(time_runs(games, options.runs))
            print('  %5d game folders: %7.1f ms per run, %6.0f us per game '
                  'folder (%4.0f us above the empty run)'
                  % (games, median * 1e3, median / games * 1e6,
                     (median - base) / games * 1e6))
    finally:
        wine_harness.stop_wine()

    print('In-memory machine (%s):' % os.path.relpath(options.host_bench, REPO))
    for games in counts:
        for line in in_memory_operations(options.host_bench, games):
            print('  ' + line)


if __name__ == '__main__':
    main()
