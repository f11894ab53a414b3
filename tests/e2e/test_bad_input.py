"""Bad input under Wine: odd manifest names, paths at and past the limit,
many game folders, and a Steam root missing a part. Store folders that
cannot be listed and settings files that are not what an operator meant
are scenarios of the differential suite (tests/scenarios/unlistable-store*,
settings-*)."""

import os
import sys
import time
import unittest

from test_launch import PATCH, RECORD, client_record
from test_library import FIXED_PATH_ENTRY, library_bytes, random_ids
from wine_harness import (
    Cafe, FIXED_STEAM_PATH, FOLDER, LISTED_GAME, LOG_BOM, Link,
    NOT_A_STEAM_GAME, STEAM_ROOT, clear_test_registry, game, log_text, main,
    mapping_lines, masked_log, merge, start_wine, steam_root, stop_wine)

setUpModule = start_wine
tearDownModule = stop_wine

ROOT = 'D:/' + STEAM_ROOT
ROOT_D = r'D:\mystream\Steam平台'
LISTED = 'appmanifest_1418630.acf'
MARKER = b'library copy of an earlier run'
SECTION = '[Steam启动器配置 by Ostrevan]\r\n'


def library_paths(root):
    return root + '/config/libraryfolders.vdf', root + '/steamapps/libraryfolders.vdf'


def utf16_settings(text):
    return LOG_BOM + text.encode('utf-16-le')


def listed_entry(number, drive, name):
    return (number, '%s:\\\\mystream\\\\%s' % (drive, name), name)


def assert_library_file(test, data, entries):
    """The whole library file, its random identifiers taken as written."""
    test.assertIsNotNone(data)
    ids = random_ids(data)
    test.assertEqual(len(ids), len(entries) + 1)
    test.assertEqual(data, library_bytes(entries, ids[1:]))


FORTY_DIGITS = '1234567890' * 4


class ManifestNameTest(unittest.TestCase):

    def test_names_without_an_id_are_mapped_never_listed(self):
        settings = utf16_settings(SECTION + '游戏ID=570,%s,220' % FORTY_DIGITS)
        no_underscore = 'appmanifest570.acf'
        long_id = 'appmanifest_%s.acf' % FORTY_DIGITS
        cafe = Cafe(self.id(), merge(
            steam_root('D'), {FIXED_STEAM_PATH: Link(ROOT),
                              'C:/Cafe/steam_config.ini': settings},
            game('E', 'Forty', manifest=long_id),
            game('E', 'Listed', manifest='appmanifest_220.acf'),
            game('E', 'NoUnderscore', manifest=no_underscore)))
        self.assertEqual(cafe.run('go'), 0)
        self.assertEqual(masked_log(cafe.log()), log_text(
            *mapping_lines(ROOT_D, r'E:\mystream\Forty', long_id, 'Game'),
            LISTED_GAME % ('220', r'E:\mystream\Listed'),
            *mapping_lines(ROOT_D, r'E:\mystream\NoUnderscore', no_underscore,
                           'Game')))
        for folder, manifest in (('Forty', long_id),
                                 ('NoUnderscore', no_underscore)):
            self.assertEqual(
                cafe.read(ROOT + '/steamapps/' + manifest),
                cafe.read('E:/mystream/%s/steamapps/%s' % (folder, manifest)))


# The manifest search pattern is "E:\mystream\" + name + "\steamApps\*.acf".
PATTERN_OVERHEAD = len('E:\\mystream\\') + len('\\steamApps\\*.acf')


def long_name(initial, pattern_length):
    """An ASCII folder name whose manifest search pattern has the given
    length in units."""
    return initial + 'x' * (pattern_length - PATTERN_OVERHEAD - 1)


class LongPathTest(unittest.TestCase):

    def test_folders_past_the_limit_are_skipped_silently(self):
        at_limit_empty = long_name('A', 259)
        at_limit_listed = long_name('B', 259)
        at_limit_mapped = long_name('C', 259)
        past_listed = long_name('D', 260)
        past_empty = long_name('E', 260)
        longest = long_name('F', PATTERN_OVERHEAD + 255)
        self.assertEqual(len(longest), 255)
        cafe = Cafe(self.id(), merge(
            steam_root('D'), {FIXED_STEAM_PATH: Link(ROOT),
                              'E:/mystream/%s/steamapps/' % at_limit_empty: FOLDER,
                              'E:/mystream/%s/steamapps/' % past_empty: FOLDER,
                              'E:/mystream/%s/' % longest: FOLDER},
            game('E', at_limit_listed, manifest=LISTED),
            # Its mapping paths would pass the limit: nothing is done.
            game('E', at_limit_mapped),
            game('E', past_listed, manifest=LISTED),
            game('E', 'Omega', manifest=LISTED),
            game('E', 'Zeta')))
        self.assertEqual(cafe.run('go'), 0)
        self.assertEqual(masked_log(cafe.log()), log_text(
            NOT_A_STEAM_GAME % ('E:\\mystream\\' + at_limit_empty),
            LISTED_GAME % ('1418630', 'E:\\mystream\\' + at_limit_listed),
            LISTED_GAME % ('1418630', r'E:\mystream\Omega'),
            *mapping_lines(ROOT_D, r'E:\mystream\Zeta', 'appmanifest_570.acf',
                           'Game')))
        library, copy = library_paths(ROOT)
        assert_library_file(self, cafe.read(library), [
            FIXED_PATH_ENTRY, listed_entry(1, 'E', at_limit_listed),
            listed_entry(2, 'E', 'Omega')])
        self.assertEqual(cafe.read(copy), cafe.read(library))
        apps = cafe.tree(ROOT + '/steamapps')
        self.assertEqual(sorted(apps), ['appmanifest_570.acf', 'common/',
                                        'libraryfolders.vdf'])


MANY = 5000


class ManyGamesTest(unittest.TestCase):

    def test_five_thousand_game_folders_on_one_drive(self):
        layout = merge(steam_root('D'), {FIXED_STEAM_PATH: Link(ROOT)})
        lines, entries = [], [FIXED_PATH_ENTRY]
        for i in range(1, MANY + 1):
            name = 'G%04d' % i
            folder = 'E:\\mystream\\' + name
            if i % 2:
                layout.update(game('E', name, manifest=LISTED))
                lines.append(LISTED_GAME % ('1418630', folder))
                entries.append(listed_entry(len(entries), 'E', name))
            else:
                manifest = 'appmanifest_%d.acf' % (100000 + i)
                layout.update(game('E', name, manifest=manifest,
                                   game_dir='Dir%04d' % i))
                lines += mapping_lines(ROOT_D, folder, manifest, 'Dir%04d' % i)
        cafe = Cafe(self.id(), layout)
        started = time.monotonic()
        exit_code = cafe.run('go')
        elapsed = time.monotonic() - started
        sys.stderr.write('\n%d game folders: one run %.2f s under Wine\n'
                         % (MANY, elapsed))
        self.assertEqual(exit_code, 0)
        log = masked_log(cafe.log())
        self.assertEqual(log.count('\n'), MANY // 2 * 3)
        self.assertEqual(log, log_text(*lines))
        library, copy = library_paths(ROOT)
        assert_library_file(self, cafe.read(library), entries)
        self.assertEqual(entries[-1][0], MANY // 2)
        self.assertEqual(cafe.read(copy), cafe.read(library))


def without(layout, part):
    prefix = ROOT + '/' + part + '/'
    return {path: value for path, value in layout.items()
            if not path.startswith(prefix)}


class MissingSteamPartTest(unittest.TestCase):

    def test_run_goes_on_without_a_part_of_the_steam_root(self):
        full = merge(
            steam_root('D', client=True, patch=PATCH),
            {FIXED_STEAM_PATH: Link(ROOT),
             ROOT + '/steamapps/libraryfolders.vdf': MARKER},
            game('E', 'GameA', manifest=LISTED), game('E', 'GameB'))
        library, copy = library_paths(ROOT)
        # What stands in steamapps afterwards: the earlier copy, a fresh
        # copy of the library file, or nothing at all.
        cases = [
            ('no config', 'config', False, 'earlier'),
            ('no steamapps', 'steamapps', True, None),
            ('no gamepatch', 'gamepatch', True, 'fresh'),
        ]
        for name, part, written, copied in cases:
            with self.subTest(name):
                clear_test_registry()
                cafe = Cafe(self.id() + name, without(full, part))
                self.assertEqual(cafe.run(), 0)
                self.assertEqual(masked_log(cafe.log()), log_text(
                    LISTED_GAME % ('1418630', r'E:\mystream\GameA'),
                    *mapping_lines(ROOT_D, r'E:\mystream\GameB',
                                   'appmanifest_570.acf', 'Game')))
                record = cafe.wait_for(ROOT + '/' + RECORD)
                self.assertEqual(record, client_record(
                    'C:\\Cafe', imported=part != 'gamepatch'))
                self.assertFalse(os.path.lexists(cafe.unix(ROOT + '/' + part)))
                if written:
                    assert_library_file(self, cafe.read(library), [
                        FIXED_PATH_ENTRY, listed_entry(1, 'E', 'GameA')])
                else:
                    self.assertIsNone(cafe.read(library))
                expected_copy = {'earlier': MARKER, 'fresh': cafe.read(library),
                                 None: None}[copied]
                self.assertEqual(cafe.read(copy), expected_copy)
                manifest = cafe.read(ROOT + '/steamapps/appmanifest_570.acf')
                self.assertEqual(manifest is None, part == 'steamapps')


if __name__ == '__main__':
    main()
