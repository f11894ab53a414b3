"""Run control under Wine: discovery of the Steam root, the settings file
and the run log."""

import datetime
import os
import random
import re
import unittest
import zoneinfo

from wine_harness import (
    CDROM, Cafe, DEFAULT_SETTINGS, FIXED_STEAM_PATH, FOLDER, LISTED_GAME,
    LOG_BOM, Link, NOT_A_STEAM_GAME, NO_STEAM_ROOT, REMOVABLE, STEAM_ROOT,
    game, log_text, main, mapping_lines, masked_log, merge, start_wine,
    steam_root, stop_wine)

setUpModule = start_wine
tearDownModule = stop_wine

ROOT_D = r'D:\mystream\Steam平台'


def fixed_path_to(target):
    """The fixed Steam path as an earlier run left it: then the run starts
    nothing when it is given an argument, and stays on its subject."""
    return {FIXED_STEAM_PATH: Link(target)}


def listed_ids(log):
    return re.findall(r'\t游戏ID:(\d*),目录:', log)


def mapped_folders(log):
    return re.findall(r'\t游戏目录:(.*?)\\steamapps\\common\\', log)


class DiscoveryTest(unittest.TestCase):

    def test_no_steam_root_ends_the_run_untouched(self):
        cafe = Cafe(self.id(), merge(
            game('D', 'GameA'),
            {'D:/mystream/Steam平台2/steamapps/common/': FOLDER,
             'E:/Steam平台/config/': FOLDER,
             'E:/mystream/notes.txt': b'not a folder'}))
        before = cafe.fixtures()
        self.assertEqual(cafe.run(), 1)
        self.assertEqual(masked_log(cafe.log()),
                         'HH:MM:SS\t' + NO_STEAM_ROOT + '\r\r\n')
        self.assertEqual(cafe.fixtures(), before)
        self.assertFalse(os.path.lexists(cafe.unix('C:/Fendragate')))

    def test_first_drive_with_a_steam_root_wins(self):
        cafe = Cafe(self.id(), merge(
            {'D:/mystream/notes.txt': b'no Steam here'},
            steam_root('E'), steam_root('F'),
            fixed_path_to('E:/' + STEAM_ROOT)))
        third_before = cafe.tree('F:/')
        self.assertEqual(cafe.run('go'), 0)
        self.assertIsNotNone(
            cafe.read('E:/mystream/Steam平台/config/libraryfolders.vdf'))
        self.assertEqual(cafe.tree('F:/'), third_before)
        # On another drive a Steam平台 folder is an ordinary game folder.
        self.assertEqual(masked_log(cafe.log()), log_text(
            NOT_A_STEAM_GAME % r'F:\mystream\Steam平台'))

    def test_names_on_disk_match_without_regard_to_case(self):
        cafe = Cafe(self.id(), merge(
            steam_root('D', root='MyStream/STEAM平台'),
            game('D', 'GameB', game_dir='Foo', store='MyStream'),
            fixed_path_to('D:/MyStream/STEAM平台')))
        self.assertEqual(cafe.run('go'), 0)
        root = 'D:/MyStream/STEAM平台'
        self.assertIsNotNone(cafe.read(root + '/config/libraryfolders.vdf'))
        self.assertEqual(
            cafe.read(root + '/steamapps/appmanifest_570.acf'),
            cafe.read('D:/MyStream/GameB/steamapps/appmanifest_570.acf'))
        # The run names the Steam root as it spells it, not as the disk does.
        self.assertEqual(masked_log(cafe.log()), log_text(*mapping_lines(
            ROOT_D, r'D:\mystream\GameB', 'appmanifest_570.acf', 'Foo')))


class GuestMediaTest(unittest.TestCase):
    """A stick (D:) and a disc (E:) whose letters come before the Steam
    root's, as Wine's drive types make them: neither is looked at."""

    @classmethod
    def setUpClass(cls):
        start_wine(drive_types={'D': REMOVABLE, 'E': CDROM})

    @classmethod
    def tearDownClass(cls):
        start_wine()

    def test_guest_media_are_neither_the_steam_root_nor_games(self):
        cases = [
            ('a Steam root and games', merge(
                steam_root('D', patch=b'REGEDIT4\r\n'),
                game('D', 'StickGame', manifest='appmanifest_1418630.acf'),
                game('E', 'DiscGame', manifest='appmanifest_730.acf'))),
            # A file named mystream on a guest's drive stops nothing.
            ('files named mystream', {'D:/mystream': b'a file',
                                      'E:/mystream': b'a file'}),
        ]
        for name, guest in cases:
            with self.subTest(name):
                root = 'F:/' + STEAM_ROOT
                cafe = Cafe(self.id() + name, merge(
                    guest, steam_root('F'), game('F', 'GameB'),
                    fixed_path_to(root)))
                before = {letter: cafe.tree(letter + ':/') for letter in 'DE'}
                self.assertEqual(cafe.run('go'), 0)
                self.assertEqual(masked_log(cafe.log()), log_text(
                    *mapping_lines(r'F:\mystream\Steam平台',
                                   r'F:\mystream\GameB',
                                   'appmanifest_570.acf', 'Game')))
                library = cafe.read(root + '/config/libraryfolders.vdf')
                self.assertNotIn(b'mystream', library)
                self.assertEqual(
                    {letter: cafe.tree(letter + ':/') for letter in 'DE'},
                    before)


def utf16_settings(text):
    return LOG_BOM + text.encode('utf-16-le')


GAMES = merge(
    steam_root('D'), fixed_path_to('D:/' + STEAM_ROOT),
    game('E', 'GameA', manifest='appmanifest_1418630.acf'),
    game('E', 'GameB', manifest='appmanifest_730.acf'))


SECTION = '[Steam启动器配置 by Ostrevan]\r\n'

# Three games whose IDs a settings file may list.
SETTINGS_GAMES = merge(
    GAMES, game('E', 'GameC', manifest='appmanifest_440.acf'))


def settings_games_log(listed_ids):
    """Log of SETTINGS_GAMES when the given IDs count as listed."""
    lines = []
    for folder, game_id in (('GameA', '1418630'), ('GameB', '730'),
                            ('GameC', '440')):
        path = 'E:\\mystream\\' + folder
        if game_id in listed_ids:
            lines.append(LISTED_GAME % (game_id, path))
        else:
            lines += mapping_lines(ROOT_D, path, 'appmanifest_%s.acf' % game_id,
                                   'Game')
    return log_text(*lines)


def garbage():
    data = random.Random(20240601).randbytes(8192)
    return b'\x00garbage' + data


# 730 fills the last three of the 1023 units kept and is listed only when
# the digit after it is cut off; 440 comes after the cut.
VALUE_UNITS = 100 * 1024 // 2
LONG_VALUE = (',' * 1020 + '7309,440,').ljust(VALUE_UNITS, ',')


class SettingsTest(unittest.TestCase):

    def test_first_run_creates_the_default_settings(self):
        cafe = Cafe(self.id(), merge(
            GAMES, game('E', 'GameC', manifest='appmanifest_630.acf')))
        self.assertEqual(cafe.run('go'), 0)
        self.assertEqual(cafe.settings(), DEFAULT_SETTINGS)
        # An ID is listed only as a whole number: 630 is not 1418630.
        self.assertEqual(masked_log(cafe.log()), log_text(
            LISTED_GAME % ('1418630', r'E:\mystream\GameA'),
            *mapping_lines(ROOT_D, r'E:\mystream\GameB', 'appmanifest_730.acf',
                           'Game'),
            *mapping_lines(ROOT_D, r'E:\mystream\GameC', 'appmanifest_630.acf',
                           'Game')))

    def test_existing_settings_are_read_and_left_unchanged(self):
        # Wine reads a UTF-8 file that starts with a byte-order mark as
        # UTF-8, where Windows does not; only the unmarked form is shown.
        cases = [
            ('UTF-16LE list', utf16_settings(SECTION + '游戏ID=570,730\r\n'),
             ['730']),
            ('value past the buffer',
             utf16_settings(SECTION + '游戏ID=' + LONG_VALUE + '\r\n'),
             ['730']),
            ('UTF-8 without BOM',
             (SECTION + '游戏ID=1418630,730,440').encode(), []),
            ('other section', utf16_settings('[Steam]\r\n游戏ID=1418630'), []),
            ('empty file', b'', []),
            ('binary garbage', garbage(), []),
        ]
        for name, settings, listed in cases:
            with self.subTest(name):
                cafe = Cafe(self.id() + name, merge(
                    SETTINGS_GAMES, {'C:/Cafe/steam_config.ini': settings}))
                self.assertEqual(cafe.run('go'), 0)
                self.assertEqual(cafe.settings(), settings)
                self.assertEqual(masked_log(cafe.log()),
                                 settings_games_log(listed))

    def test_folder_named_like_the_settings_counts_as_settings(self):
        cafe = Cafe(self.id(), merge(
            GAMES, {'C:/Cafe/steam_config.ini/': FOLDER}))
        self.assertEqual(cafe.run('go'), 0)
        self.assertEqual(cafe.tree('C:/Cafe/steam_config.ini'), {})
        log = masked_log(cafe.log())
        self.assertEqual(listed_ids(log), [])
        self.assertEqual(mapped_folders(log),
                         [r'E:\mystream\GameA', r'E:\mystream\GameB'])


class RunLogTest(unittest.TestCase):

    def test_each_run_rewrites_the_log(self):
        cafe = Cafe(self.id(), merge(
            steam_root('D'), fixed_path_to('D:/' + STEAM_ROOT),
            {'E:/mystream/Alpha/': FOLDER, 'E:/mystream/Beta/': FOLDER}))
        self.assertEqual(cafe.run('go'), 0)
        self.assertEqual(masked_log(cafe.log()), log_text(
            NOT_A_STEAM_GAME % r'E:\mystream\Alpha',
            NOT_A_STEAM_GAME % r'E:\mystream\Beta'))
        cafe.remove('E:/mystream/Alpha')
        self.assertEqual(cafe.run('go'), 0)
        self.assertEqual(masked_log(cafe.log()), log_text(
            NOT_A_STEAM_GAME % r'E:\mystream\Beta'))
        cafe.remove('E:/mystream/Beta')
        self.assertEqual(cafe.run('go'), 0)
        self.assertEqual(cafe.log(), LOG_BOM)

    def test_log_times_are_the_machines_local_time(self):
        # The test machines run in UTC; a café eight hours east of it
        # must read its own clock in the log.
        zone = 'Asia/Shanghai'
        cafe = Cafe(self.id(), merge(
            steam_root('D'), fixed_path_to('D:/' + STEAM_ROOT),
            {'E:/mystream/Alpha/': FOLDER}))
        before = datetime.datetime.now(zoneinfo.ZoneInfo(zone))
        self.assertEqual(cafe.run('go', environment={'TZ': zone}), 0)
        after = datetime.datetime.now(zoneinfo.ZoneInfo(zone))
        log = cafe.log()[len(LOG_BOM):].decode('utf-16-le')
        hour, minute, second = (int(part) for part in log[:8].split(':'))
        logged = before.replace(hour=hour, minute=minute, second=second,
                                microsecond=0)
        # The run may pass midnight.
        if logged < before - datetime.timedelta(hours=12):
            logged += datetime.timedelta(days=1)
        slack = datetime.timedelta(seconds=2)
        self.assertTrue(before - slack <= logged <= after + slack,
                        '%s logged between %s and %s' % (log[:8], before, after))


if __name__ == '__main__':
    main()
