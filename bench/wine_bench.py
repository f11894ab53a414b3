#!/usr/bin/env python3
"""Times Quorvel.exe under Wine against the floor program (bench/floor.cpp:
the same job, making only the Windows calls it needs) over generated
cafés, and counts the platform operations of the same café shape on the
in-memory machine.

    python3 bench/wine_bench.py [--counts 300,3000] [--runs 5]

Each café has the Steam root on D: and N game folders spread over D:, E:
and F:; every other game carries the one listed app ID, the rest have IDs
of their own and are mapped. Both programs sit in C:\\Cafe and run there
with one argument (rebuild only, start nothing), in the same café under
the same kept-alive Wine server, taking turns (which goes first changes
every round), so that each run also removes what the previous one made. One run of each before the timed ones
warms the caches; what those two left (log, library file and its copy,
manifest copies, fixed path) must be the same, or the floor would not be
doing the same job. Not a test: the figures are for reading.
"""

import argparse
import os
import re
import shutil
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


CAFE_FOLDER = wine_harness.CAFE_FOLDER
FLOOR_NAME = 'floor.exe'
LIBRARY_FILE = 'D:/' + STEAM_ROOT + '/config/libraryfolders.vdf'
LIBRARY_COPY = 'D:/' + STEAM_ROOT + '/steamapps/libraryfolders.vdf'
_CONTENT_ID = re.compile(rb'"(contentstatsid|contentid)"\t\t"\d+"')


def library_masked(data):
    """The library file with its drawn content IDs taken out."""
    if data is None:
        return None
    return _CONTENT_ID.sub(rb'"\1"\t\t"N"', data)


def what_was_left(cafe):
    """Everything a rebuild-only run writes, with times and drawn IDs
    masked."""
    steam = cafe.tree('D:/' + STEAM_ROOT)
    for path, content in steam.items():
        if path.endswith('libraryfolders.vdf'):
            steam[path] = library_masked(content)
    return {
        'log': masked_log(cafe.log()),
        'library file': library_masked(cafe.read(LIBRARY_FILE)),
        'library copy': library_masked(cafe.read(LIBRARY_COPY)),
        'Steam root': steam,
        'fixed path': cafe.tree('C:/Fendragate'),
    }


def run_once(cafe, program, games):
    """Seconds of one run of `program` (a file name in C:\\Cafe)."""
    command = ['wine', wine_harness.windows_path(CAFE_FOLDER + '/' + program),
               'go']
    # No time-out: with one, the wait polls in steps of up to 50 ms, which
    # is more than the difference being measured.
    started = time.monotonic()
    code = subprocess.run(command, cwd=cafe.unix(CAFE_FOLDER),
                          env=wine_harness.wine_environment(),
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, check=False).returncode
    elapsed = time.monotonic() - started
    lines = masked_log(cafe.log()).count('\n')
    if code != 0 or lines != expected_log_lines(games):
        raise RuntimeError('%s over %d game folders: exit %d, %d log lines'
                           % (program, games, code, lines))
    return elapsed


def time_runs(games, runs, floor):
    """Seconds of each timed run of the floor and of Quorvel.exe over a
    café of `games` game folders."""
    cafe = Cafe('bench-%d' % games, cafe_layout(games))
    shutil.copyfile(floor, cafe.unix(CAFE_FOLDER + '/' + FLOOR_NAME))
    programs = (FLOOR_NAME, 'Quorvel.exe')
    times = {program: [] for program in programs}
    left = {}
    for attempt in range(runs + 1):
        # Neither program always goes first.
        for program in programs[::1 if attempt % 2 == 0 else -1]:
            elapsed = run_once(cafe, program, games)
            if attempt == 0:
                left[program] = what_was_left(cafe)
            else:
                times[program].append(elapsed)
    for part in left[FLOOR_NAME]:
        if left[FLOOR_NAME][part] != left['Quorvel.exe'][part]:
            raise RuntimeError('over %d game folders the floor leaves another '
                               '%s than Quorvel.exe' % (games, part))
    return times[FLOOR_NAME], times['Quorvel.exe']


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
    parser.add_argument('--floor', default=os.path.join(
        build, 'win32', 'bench', FLOOR_NAME))
    parser.add_argument('--prefix',
                        default=os.path.join(build, 'win32', 'wineprefix'))
    parser.add_argument('--work',
                        default=os.path.join(build, 'win32', 'bench-cases'))
    parser.add_argument('--host-bench',
                        default=os.path.join(build, 'host', 'quorvel_bench'))
    parser.add_argument('--counts', default='300,3000')
    parser.add_argument('--runs', type=int, default=5)
    options = parser.parse_args()
    counts = [int(count) for count in options.counts.split(',')]

    wine_harness.Config.quorvel = os.path.abspath(options.quorvel)
    wine_harness.Config.prefix = os.path.abspath(options.prefix)
    wine_harness.Config.work = os.path.abspath(options.work)
    wine_harness.start_wine()
    try:
        print('Under Wine, median of %d runs each, taking turns, after one '
              'untimed run each:' % options.runs)
        for games in counts:
            floor, quorvel = time_runs(games, options.runs,
                                       os.path.abspath(options.floor))
            floor, quorvel = statistics.median(floor), statistics.median(quorvel)
            print('  %5d game folders: floor %7.1f ms, Quorvel.exe %7.1f ms, '
                  '%.2fx the floor' % (games, floor * 1e3, quorvel * 1e3,
                                       quorvel / floor))
    finally:
        wine_harness.stop_wine()

    if not os.path.isfile(options.host_bench):
        return
    print('In-memory machine (%s):' % os.path.relpath(options.host_bench, REPO))
    for games in counts:
        for line in in_memory_operations(options.host_bench, games):
            print('  ' + line)


if __name__ == '__main__':
    main()
