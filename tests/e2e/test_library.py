"""Library rebuild under Wine: the library file with its random
identifiers. The game folder scan, the mapping of unlisted games and the
reset of the Steam root are scenarios of the differential suite
(tests/scenarios/), held under Wine to the reports they carry."""

import re
import unittest

from wine_harness import (
    Cafe, FIXED_STEAM_PATH, LIBRARY_BOM, Link, STEAM_ROOT, game, main, merge,
    start_wine, steam_root, stop_wine)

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


if __name__ == '__main__':
    main()
