"""Run control under Wine: the run log's times. Discovery of the Steam
root, the settings file and the rewriting of the log are scenarios of the
differential suite (tests/scenarios/: no-steam-root, empty-machine,
several-drives, case-variants, settings-*, log-rewritten), held under
Wine to the reports they carry. Guest media, whose drive types a
scenario cannot give, are here."""

import datetime
import unittest
import zoneinfo

from wine_harness import (
    Cafe, FIXED_STEAM_PATH, FOLDER, GuestDrivesCase, LOG_BOM, Link,
    STEAM_ROOT, game, log_text, main, mapping_lines, masked_log, merge,
    start_wine, steam_root, stop_wine)

setUpModule = start_wine
tearDownModule = stop_wine


class RunLogTest(unittest.TestCase):

    def test_log_times_are_the_machines_local_time(self):
        # The test machines run in UTC; a café eight hours east of it
        # must read its own clock in the log.
        zone = 'Asia/Shanghai'
        cafe = Cafe(self.id(), merge(
            steam_root('D'), {FIXED_STEAM_PATH: Link('D:/' + STEAM_ROOT)},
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


class GuestMediaTest(GuestDrivesCase):
    """A stick (D:) and a disc (E:) whose letters come before the Steam
    root's, as Wine's drive types make them: neither is looked at."""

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
                    {FIXED_STEAM_PATH: Link(root)}))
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


if __name__ == '__main__':
    main()
