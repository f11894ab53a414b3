"""Runs that overlap, and a program that swaps the Steam root's folders for
links while a run works, under Wine with real links (with_links.exe).
A second run must not delete through the link the first one made, and no
swap may lead a run into a folder outside the Steam root."""

import hashlib
import os
import re
import shutil
import sys
import time
import unittest

from test_library import ROOT, ROOT_D
from wine_harness import (
    CAFE_FOLDER, Cafe, FOLDER, LINK_TOOLS_FOLDER, WineProcess, game,
    install_link_tools, log_text, main, manifest_bytes, mapping_lines,
    masked_log, merge, start_wine, stop_wine, windows_path, with_links)

APPS = ROOT + '/steamapps'
COMMON = APPS + '/common'

# The size of a large installed game: deleting this many files from one
# folder keeps a run busy for about 5 s under Wine, well past the longest
# delay below.
GAME_FILES = 20000
DOTA = 'E:/mystream/Dota2'
DOTA_DIR = DOTA + '/steamapps/common/Dota 2'
DOTA_MANIFEST = manifest_bytes('Dota2', 'appmanifest_570.acf')
# Small games besides, which a run maps after its long reset: a run that
# overtook it would have linked them first.
SMALL_GAMES = [('Alpha', 'appmanifest_101.acf'),
               ('Bravo', 'appmanifest_102.acf'),
               ('Charlie', 'appmanifest_103.acf')]


def game_lines():
    """The log lines of each game's mapping, failure line first."""
    games = [(windows_path(DOTA), 'appmanifest_570.acf', 'Dota 2')] + [
        ('E:\\mystream\\' + name, manifest, name)
        for name, manifest in SMALL_GAMES]
    return [mapping_lines(ROOT_D, *one) for one in games]


# The logs of two runs over that Steam root, one after the other, as sets
# of lines (the order of a listing is the file system's). The first makes
# the links, so it logs the mapping lines alone; the second cannot remove
# them under Wine (no Unix symlink is removed through Win32), so each of
# its links is refused and logged before its mapping line.
FIRST_LOG = sorted(log_text(lines[1]) for lines in game_lines())
SECOND_LOG = sorted(log_text(line) for lines in game_lines()
                    for line in lines)

# A second copy of the executable, with a log and settings of its own.
SECOND_FOLDER = 'C:/Cafe2'

SWAPPER = LINK_TOOLS_FOLDER + '/folder_swapper.exe'
SWAP_FOLDER = 'C:/Swap'
RUNS_PER_TARGET = 30
OUTSIDE = 'F:/Outside'
OUTSIDE_LIBRARY = b'"libraryfolders"\n{\n\t"kept"\t\t"outside"\n}\n'
GAME_NAMES = ['save%02d.dat' % number for number in range(50)]
IMPORTANT_NAMES = ['Important/doc%03d.txt' % number for number in range(200)]


def setUpModule():
    start_wine()
    install_link_tools()


tearDownModule = stop_wine


def listing(top):
    """Every entry under a Unix folder with the size and a hash of its
    content; links are not followed."""
    entries = {}
    for folder, folders, files in os.walk(top):
        for name in folders + files:
            full = os.path.join(folder, name)
            relative = os.path.relpath(full, top)
            if os.path.islink(full):
                entries[relative] = ('link', os.readlink(full))
            elif os.path.isdir(full):
                entries[relative] = ('folder',)
            else:
                with open(full, 'rb') as source:
                    data = source.read()
                entries[relative] = (len(data),
                                     hashlib.sha256(data).hexdigest())
    return entries


def changes(before, after):
    """What happened to a listing: names lost, gained and changed."""
    lost = sorted(set(before) - set(after))
    gained = sorted(set(after) - set(before))
    changed = sorted(name for name in set(before) & set(after)
                     if before[name] != after[name])
    return lost, gained, changed


def game_files(folder):
    return {'%s/file%05d.bin' % (folder, number): b'%d' % number
            for number in range(GAME_FILES)}


def run_command(folder):
    return with_links(folder + '/Quorvel.exe', 'go')


class OverlappingRunsTest(unittest.TestCase):
    """Two runs started close together over a Steam root whose common
    holds a real copy of a game that a game folder also holds. They take
    turns: each log is that of a run after the other has ended, with no
    failure line from a run that overtook the other."""

    def test_second_run_deletes_nothing_through_the_first_runs_link(self):
        # Delay of the second start, and the second run's executable.
        cases = [(0.3, CAFE_FOLDER), (1.0, CAFE_FOLDER),
                 (0.3, SECOND_FOLDER), (1.0, SECOND_FOLDER)]
        for delay, second in cases:
            with self.subTest(delay=delay, second=second):
                self.check_overlap(delay, second)

    def check_overlap(self, delay, second):
        cafe = Cafe('%s%s%s' % (self.id(), delay, second), merge(
            {ROOT + '/config/': FOLDER},
            game_files(COMMON + '/Dota 2'), game_files(DOTA_DIR),
            {DOTA + '/steamapps/appmanifest_570.acf': DOTA_MANIFEST},
            *[game('E', name, manifest, game_dir=name)
              for name, manifest in SMALL_GAMES]))
        if second != CAFE_FOLDER:
            shutil.rmtree(cafe.unix(second), ignore_errors=True)
            cafe.put(second + '/Quorvel.exe',
                     cafe.read(CAFE_FOLDER + '/Quorvel.exe'))
        before = listing(cafe.unix('E:/'))
        first_run = WineProcess(run_command(CAFE_FOLDER), cafe.unix('C:/'))
        time.sleep(delay)
        second_run = WineProcess(run_command(second), cafe.unix('C:/'))
        codes = [first_run.wait()[0], second_run.wait()[0]]
        lost, gained, changed = changes(before, listing(cafe.unix('E:/')))
        print('\nsecond run %.1f s later from %s: %d of %d entries of E: '
              'lost' % (delay, windows_path(second), len(lost), len(before)),
              file=sys.stderr)
        self.assertEqual((len(lost), gained, changed), (0, [], []),
                         'E: lost %d entries, first %s' % (len(lost),
                                                           lost[:3]))
        self.assertEqual(codes, [0, 0])
        # From one folder the second run's log is the one left.
        logs = {CAFE_FOLDER: FIRST_LOG}
        logs[second] = SECOND_LOG
        for folder, log in sorted(logs.items()):
            lines = masked_log(cafe.read(folder + '/Quorvel.log'))
            self.assertEqual(sorted(re.split(r'(?<=\n)(?=.)', lines)), log,
                             'the log next to ' + folder)
        common = cafe.tree(COMMON)
        links = {name: '-> E:/mystream/%s/steamapps/common/%s' % (name, name)
                 for name, _ in SMALL_GAMES}
        links['Dota 2'] = '-> ' + DOTA_DIR
        self.assertEqual(
            {name: entry for name, entry in common.items()
             if '/' not in name.rstrip('/')},
            links, 'common holds %d entries in all' % len(common))
        self.assertEqual(cafe.read(APPS + '/appmanifest_570.acf'),
                         DOTA_MANIFEST)


def swap_layout():
    """A Steam root whose common, config and steamapps hold entries named
    like those of a folder outside it, and a game to map."""
    inside = {name: b'inside ' + name.encode() for name in GAME_NAMES +
              IMPORTANT_NAMES}
    outside = {name: b'outside ' + name.encode() for name in GAME_NAMES +
               IMPORTANT_NAMES}
    outside['libraryfolders.vdf'] = OUTSIDE_LIBRARY
    return merge(
        {COMMON + '/Game/' + name: data for name, data in inside.items()},
        {ROOT + '/config/libraryfolders.vdf': b'an earlier library',
         APPS + '/libraryfolders.vdf': b'an earlier copy'},
        {OUTSIDE + '/' + name: data for name, data in outside.items()},
        game('E', 'Beta', game_dir='BetaGame'))


def outside_listing(cafe):
    """The drives a run may only read: the game's and the one with the
    folder the swapper links to."""
    return {(drive, name): entry for drive in 'EF'
            for name, entry in listing(cafe.unix(drive + ':/')).items()}


class SwappedFolderTest(unittest.TestCase):
    """A Windows program in the same prefix swaps one folder the run acts
    in for a link to a folder outside, and back, over and over: whatever
    the moment, the run must not delete, write or create anything there."""

    def test_no_swap_leads_a_run_outside(self):
        # The folder swapped, as a path under the Steam root.
        targets = ['steamapps/common/Game', 'config', 'steamapps']
        wins = {}
        for target in targets:
            with self.subTest(target=target):
                wins[target], counts = self.count_wins(target)
                print('\nswapper won %d of %d runs swapping %s (%d swaps, '
                      '%d renames refused)' % (
                          len(wins[target]), RUNS_PER_TARGET, target,
                          counts['swaps'], counts['refused']),
                      file=sys.stderr)
        self.assertEqual({target: won[:1] for target, won in wins.items()},
                         {target: [] for target in targets})

    def count_wins(self, target):
        """The runs after which something outside had changed, each as
        what changed, and the swapper's counts over all runs; the Steam
        root is laid out anew for every run."""
        layout = swap_layout()
        cafe = Cafe(self.id() + target, layout)
        steam_root = {path: data for path, data in layout.items()
                      if path.startswith(ROOT)}
        outside = outside_listing(cafe)
        won = []
        counts = {'swaps': 0, 'refused': 0}
        for run in range(RUNS_PER_TARGET):
            cafe.remove(ROOT)
            for path in sorted(steam_root):
                cafe.put(path, steam_root[path])
            code, run_counts = self.run_beside_swapper(cafe, target)
            for name in counts:
                counts[name] += run_counts[name]
            self.assertIsNotNone(code, 'run %d did not end' % run)
            lost, gained, changed = changes(outside, outside_listing(cafe))
            if lost or gained or changed:
                won.append('run %d: lost %d %s, gained %s, changed %s' % (
                    run, len(lost), lost[:2], gained[:2], changed[:2]))
                self.restore_outside(cafe, layout)
        # A swapper that never swapped would prove nothing.
        self.assertGreater(counts['swaps'], RUNS_PER_TARGET)
        return won, counts

    def run_beside_swapper(self, cafe, target):
        """One run while the swapper works on `target`; the run's exit
        code and the swapper's counts."""
        cafe.remove(SWAP_FOLDER)
        cafe.put(SWAP_FOLDER + '/', FOLDER)
        folder = windows_path(ROOT + '/' + target)
        aside = windows_path(ROOT + '/' + target.replace('/', '_') + '.aside')
        swapper = WineProcess(
            ['wine', windows_path(SWAPPER), folder, aside,
             windows_path(OUTSIDE), windows_path(SWAP_FOLDER + '/stop'),
             windows_path(SWAP_FOLDER + '/ready')], cafe.unix('C:/'))
        ready = cafe.wait_for(SWAP_FOLDER + '/ready', timeout=10)
        run = WineProcess(run_command(CAFE_FOLDER), cafe.unix('C:/'))
        code = run.wait()[0]
        cafe.put(SWAP_FOLDER + '/stop', b'')
        swapper_code, output = swapper.wait()
        self.assertIsNotNone(ready, 'the swapper never swapped %s' % target)
        self.assertEqual(swapper_code, 0, 'the swapper could not put %s '
                         'back: %r' % (target, output))
        return code, {name.decode(): int(value) for name, value in (
            field.split(b'=') for field in output.split())}

    @staticmethod
    def restore_outside(cafe, layout):
        for drive in 'EF':
            cafe.remove(drive + ':/')
        for path in sorted(layout):
            if not path.startswith(ROOT):
                cafe.put(path, layout[path])


if __name__ == '__main__':
    main()
