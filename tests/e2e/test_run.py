"""Run control under Wine: discovery of the Steam root, the settings file
and the run log."""

import datetime
import os
import re
import unittest
import zoneinfo

from wine_harness import (
    Cafe, DEFAULT_SETTINGS, FIXED_STEAM_PATH, FOLDER, LISTED_GAME, LOG_BOM,
    Link, NOT_A_STEAM_GAME, NO_STEAM_ROOT, STEAM_ROOT, game, log_text, main,
    mapping_lines, masked_log, merge, start_wine, steam_root, stop_wine)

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


def utf16_settings(text):
    return LOG_BOM + text.encode('utf-16-le')


GAMES = merge(
    steam_root('D'), fixed_path_to('D:/' + STEAM_ROOT),
    game('E', 'GameA', manifest='appmanifest_1418630.acf'),
    game('E', 'GameB', manifest='appmanifest_730.acf'))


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
        section = '[Steam启动器配置 by Ostrevan]\r\n'
        cases = [
            ('UTF-16LE list', utf16_settings(section + '游戏ID=570,730\r\n'),
             ['730']),
            ('UTF-8 without BOM', (section + '游戏ID=1418630').encode(), []),
            ('other section', utf16_settings('[Steam]\r\n游戏ID=1418630'), []),
        ]
        for name, settings, listed in cases:
            with self.subTest(name):
                cafe = Cafe(self.id() + name, merge(
                    GAMES, {'C:/Cafe/steam_config.ini': settings}))
                self.assertEqual(cafe.run('go'), 0)
                self.assertEqual(cafe.settings(), settings)
                log = masked_log(cafe.log())
                self.assertEqual(listed_ids(log), listed)
                mapped = {'1418630': r'E:\mystream\GameA',
                          '730': r'E:\mystream\GameB'}
                self.assertEqual(mapped_folders(log), [
                    folder for game_id, folder in sorted(mapped.items())
                    if game_id not in listed])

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
