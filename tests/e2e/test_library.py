"""Library rebuild under Wine: the library file, the game folder scan,
the mapping of unlisted games and the reset of the Steam root."""

import re
import unittest

from wine_harness import (
    Cafe, FIXED_STEAM_PATH, FOLDER, LIBRARY_BOM, LISTED_GAME, Link,
    NOT_A_STEAM_GAME, STEAM_ROOT, game, log_text, main, manifest_bytes,
    mapping_lines, masked_log, merge, start_wine, steam_root, stop_wine)

setUpModule = start_wine
tearDownModule = stop_wine

ROOT = 'D:/' + STEAM_ROOT
ROOT_D = r'D:\mystream\Steam平台'
LIBRARY_FILE = ROOT + '/config/libraryfolders.vdf'
LIBRARY_COPY = ROOT + '/steamapps/libraryfolders.vdf'

HEADER = '"libraryfolders"\n{\n\t"contentstatsid"\t\t"%s"\n'
ENTRY = ('\t"%d"\n\t{\n\t\t"path"\t\t"%s"\n\t\t"label"\t\t"%s"\n'
         '\t\t"contentid"\t\t"%s"\n\t\t"totalsize"\t\t"0"\n'
         '\t\t"update_clean_bytes_tally"\t\t"0"\n'
         '\t\t"time_last_update_corruption"\t\t"0"\n'
         '\t\t"apps"\n\t\t{\n\t\t}\n\t}\n')
CLOSING = '}\n'
FIXED_PATH_ENTRY = (0, r'C:\\Fendragate\\8007', 'SteamRoot')

_RANDOM_ID = re.compile(r'"content(?:stats)?id"\t\t"([^"]*)"')
_UNSIGNED_64 = re.compile(r'0|[1-9][0-9]{0,19}')


def random_ids(data):
    """The identifiers in a library file, in file order, each checked to
    be an unsigned 64-bit decimal."""
    ids = _RANDOM_ID.findall(data[len(LIBRARY_BOM):].decode('utf-8', 'replace'))
    for value in ids:
        if not _UNSIGNED_64.fullmatch(value) or int(value) >= 2 ** 64:
            raise AssertionError('not an unsigned 64-bit decimal: %r' % value)
    return ids


def library_bytes(entries, content_ids):
    """A library file with the given entries; the header shares entry 0's
    identifier."""
    text = HEADER % content_ids[0]
    for (number, path, label), content_id in zip(entries, content_ids):
        text += ENTRY % (number, path, label, content_id)
    text += CLOSING
    return LIBRARY_BOM + text.replace('\n', '\r\n').encode('utf-8')


def fixed_path():
    return {FIXED_STEAM_PATH: Link(ROOT)}


class LibraryFileTest(unittest.TestCase):

    def test_library_file_names_the_fixed_path_and_listed_games(self):
        stale = {LIBRARY_FILE: b'stale library', LIBRARY_COPY: b'stale copy'}
        cases = [
            ('fixed path only', game('E', 'Beta'), [FIXED_PATH_ENTRY]),
            ('listed games in scan order', merge(
                game('D', 'Alpha', manifest='appmanifest_1418630.acf'),
                game('E', 'Beta'),
                game('E', '仙剑奇侠传', manifest='appmanifest_1418630.acf')),
             [FIXED_PATH_ENTRY, (1, r'D:\\mystream\\Alpha', 'Alpha'),
              (2, r'E:\\mystream\\仙剑奇侠传', '仙剑奇侠传')]),
        ]
        for name, games, entries in cases:
            with self.subTest(name):
                cafe = Cafe(self.id() + name, merge(
                    steam_root('D'), fixed_path(), stale, games))
                self.assertEqual(cafe.run('go'), 0)
                data = cafe.read(LIBRARY_FILE)
                self.assertIsNotNone(data)
                ids = random_ids(data)
                self.assertEqual(len(ids), len(entries) + 1, data)
                stats_id, content_ids = ids[0], ids[1:]
                self.assertEqual(stats_id, content_ids[0])
                self.assertEqual(len(set(content_ids)), len(content_ids))
                self.assertNotIn('0', content_ids)
                self.assertEqual(data, library_bytes(entries, content_ids))
                self.assertEqual(cafe.read(LIBRARY_COPY), data)


class ScanTest(unittest.TestCase):

    def test_game_folders_are_listed_mapped_or_skipped(self):
        layout = merge(
            steam_root('D'), fixed_path(),
            game('D', 'NoManifest', manifest=None),
            game('D', 'Steam平台2', manifest='appmanifest_440.acf'),
            game('E', 'Beta', game_dir='BetaGame'),
            game('E', 'Delta', manifest='appmanifest_100.acf',
                 game_dir='DeltaGame'),
            {'E:/mystream/Delta/steamapps/appmanifest_200.acf': b'second',
             'E:/mystream/Empty/steamapps/appmanifest_300.acf': b'empty',
             'E:/mystream/Empty/steamapps/common/': FOLDER,
             'E:/mystream/Loose/readme.txt': b'no steamapps'},
            game('E', 'Gamma', manifest='appmanifest_1418630.acf'),
            game('E', '古剑奇谭', manifest='appmanifest_730.acf',
                 game_dir='古剑'),
            game('F', 'Zeta', game_dir='ZetaGame'))
        cafe = Cafe(self.id(), layout)
        games_before = {drive: cafe.tree(drive + ':/mystream')
                        for drive in 'EF'}
        self.assertEqual(cafe.run('go'), 0)
        self.assertEqual(masked_log(cafe.log()), log_text(
            NOT_A_STEAM_GAME % r'D:\mystream\NoManifest',
            *mapping_lines(ROOT_D, r'E:\mystream\Beta', 'appmanifest_570.acf',
                           'BetaGame'),
            *mapping_lines(ROOT_D, r'E:\mystream\Delta', 'appmanifest_100.acf',
                           'DeltaGame'),
            LISTED_GAME % ('1418630', r'E:\mystream\Gamma'),
            NOT_A_STEAM_GAME % r'E:\mystream\Loose',
            *mapping_lines(ROOT_D, r'E:\mystream\古剑奇谭',
                           'appmanifest_730.acf', '古剑'),
            *mapping_lines(ROOT_D, r'F:\mystream\Zeta', 'appmanifest_570.acf',
                           'ZetaGame')))
        steamapps = cafe.tree(ROOT + '/steamapps')
        self.assertIsNotNone(steamapps.pop('libraryfolders.vdf', None))
        # Wine creates no directory link; the copies are there all the same,
        # and of one manifest name the first copy wins.
        self.assertEqual(steamapps, {
            'common/': '',
            'appmanifest_570.acf': manifest_bytes('Beta', 'appmanifest_570.acf'),
            'appmanifest_100.acf': manifest_bytes('Delta', 'appmanifest_100.acf'),
            'appmanifest_730.acf': manifest_bytes('古剑奇谭',
                                                  'appmanifest_730.acf'),
        })
        for drive, before in games_before.items():
            self.assertEqual(cafe.tree(drive + ':/mystream'), before)


class ResetTest(unittest.TestCase):

    def test_reset_removes_what_a_run_left_but_no_link_target(self):
        apps = ROOT + '/steamapps'
        cafe = Cafe(self.id(), merge(steam_root('D'), fixed_path(), {
            apps + '/common/RealGame/bin/game.dat': b'installed for real',
            apps + '/common/loose.txt': b'loose file',
            apps + '/common/Linked': Link('E:/games/Foo'),
            apps + '/appmanifest_1.acf': b'old copy',
            apps + '/sub/appmanifest_2.acf': b'old copy in a subfolder',
            apps + '/sub/keep.txt': b'not a manifest',
            apps + '/keep.txt': b'not a manifest either',
            'E:/games/Foo/data.bin': b'linked game data',
            'E:/games/Foo/sub/more.bin': b'more linked game data',
        }))
        target_before = cafe.tree('E:/games')
        self.assertEqual(cafe.run('go'), 0)
        steamapps = cafe.tree(apps)
        self.assertIsNotNone(steamapps.pop('libraryfolders.vdf', None))
        # Wine cannot remove a Unix symlink, so the earlier run's link stays.
        self.assertEqual(steamapps, {
            'common/': '',
            'common/Linked': '-> E:/games/Foo',
            'keep.txt': b'not a manifest either',
            'sub/': '',
            'sub/keep.txt': b'not a manifest',
        })
        self.assertEqual(cafe.tree('E:/games'), target_before)

    def test_next_run_copies_manifests_anew(self):
        source = 'E:/mystream/Beta/steamapps/appmanifest_570.acf'
        cafe = Cafe(self.id(), merge(
            steam_root('D'), fixed_path(), game('E', 'Beta')))
        self.assertEqual(cafe.run('go'), 0)
        cafe.put(source, b'updated manifest')
        self.assertEqual(cafe.run('go'), 0)
        self.assertEqual(cafe.read(ROOT + '/steamapps/appmanifest_570.acf'),
                         b'updated manifest')


if __name__ == '__main__':
    main()
