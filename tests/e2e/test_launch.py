"""Launch under Wine: the fixed Steam path, the registry import and the
start of the client, seen through a stand-in client that records how it
was started. A run with arguments and a fixed path that cannot be made
are scenarios of the differential suite (tests/scenarios/argument-gate,
fixed-path-absent)."""

import os
import time
import unittest

from wine_harness import (
    CAFE_FOLDER, Cafe, ClientProgram, Config, FIXED_STEAM_PATH, FOLDER,
    LOG_BOM, Link, STEAM_ROOT, clear_test_registry, install_link_tools, main,
    merge, put_back_system_program, registry_value, run_wine,
    stand_in_system_program, start_wine, steam_root, stop_wine,
    take_program_on_disk, with_links)


def setUpModule():
    start_wine()
    install_link_tools()
    put_back_system_program('reg.exe')


tearDownModule = stop_wine

ROOT = 'D:/' + STEAM_ROOT
OLD_ROOT = 'F:/oldsteam'
RECORD = 'client_record.txt'
USER_KEY = r'HKEY_CURRENT_USER\Software\QuorvelTest'
MACHINE_KEY = r'HKEY_LOCAL_MACHINE\Software\QuorvelTest'

# What regedit writes: UTF-16LE with a byte-order mark.
PATCH = b'\xff\xfe' + (
    'Windows Registry Editor Version 5.00\r\n\r\n'
    '[%s]\r\n"Imported"="yes"\r\n\r\n'
    '[%s]\r\n"Imported"=dword:00000007\r\n' % (USER_KEY, MACHINE_KEY)
).encode('utf-16-le')

# Long enough for a started client to have written its record.
QUIET_WAIT = 1.0


def client_record(current_folder, imported, reg_done=False):
    """What the client records when it is started shown, as it must be."""
    return ('command_line=C:\\Fendragate\\8007\\steam.exe -noverifyfiles\n'
            'startup_flags=0x1\nshow_window=5\n'
            'current_folder=%s\npatch_imported=%s\nreg_done=%s\n'
            % (current_folder, 'yes' if imported else 'no',
               'yes' if reg_done else 'no')).encode('utf-8')


# Wine takes its own reg.exe unless told to load the one on disk.
TAKE_REGISTRY_TOOL_ON_DISK = take_program_on_disk('reg.exe')


class LaunchTest(unittest.TestCase):

    def setUp(self):
        clear_test_registry()

    def test_client_starts_after_the_import(self):
        cases = [
            ('fixed path to the Steam root',
             steam_root('D', client=True, patch=PATCH), ROOT, True),
            ('missing patch', steam_root('D', client=True), ROOT, False),
            # An existing fixed path is kept whatever it points to, while
            # the patch always comes from the Steam root found.
            ('fixed path to an old Steam root', merge(
                steam_root('D', patch=PATCH),
                {OLD_ROOT + '/steam.exe': ClientProgram()}), OLD_ROOT, True),
        ]
        for name, layout, linked, imported in cases:
            with self.subTest(name):
                clear_test_registry()
                cafe = Cafe(self.id() + name, merge(
                    layout, {FIXED_STEAM_PATH: Link(linked),
                             'D:/start/': FOLDER}))
                self.assertEqual(cafe.run(cwd='D:/start'), 0)
                record = cafe.wait_for(linked + '/' + RECORD)
                self.assertEqual(record, client_record('D:\\start', imported))
                self.assertEqual(registry_value(USER_KEY, 'Imported'),
                                 'yes' if imported else None)
                self.assertEqual(registry_value(MACHINE_KEY, 'Imported'),
                                 '0x7' if imported else None)
                self.assertEqual(os.readlink(cafe.unix(FIXED_STEAM_PATH)),
                                 cafe.unix(linked))
                self.assertEqual(cafe.log(), LOG_BOM)

    def test_client_that_cannot_be_started_ends_with_2(self):
        """The rebuild was done and the patch imported, but no client
        program stands behind the fixed path: CreateProcessW fails."""
        cases = [
            ('no steam.exe', steam_root('D', patch=PATCH), ROOT),
            ('fixed path to an old Steam root without it', merge(
                steam_root('D', client=True, patch=PATCH),
                {OLD_ROOT + '/': FOLDER}), OLD_ROOT),
        ]
        for name, layout, linked in cases:
            with self.subTest(name):
                clear_test_registry()
                cafe = Cafe(self.id() + name, merge(
                    layout, {FIXED_STEAM_PATH: Link(linked)}))
                self.assertEqual(cafe.run(), 2)
                self.assertEqual(cafe.log(), LOG_BOM)
                self.assertIsNotNone(
                    cafe.read(ROOT + '/config/libraryfolders.vdf'))
                self.assertEqual(registry_value(USER_KEY, 'Imported'), 'yes')
                time.sleep(QUIET_WAIT)
                self.assertIsNone(cafe.read(ROOT + '/' + RECORD))

    def test_fixed_path_is_made_whole_and_leftovers_go(self):
        """With the run's links real: the link is made under a temporary
        name and moved to 8007, and what runs cut short left under such a
        name goes. A leftover link stays under Wine, whose handle on a
        Unix symlink is on its target (the in-memory tests show it go)."""
        folder = 'C:/Fendragate'
        cafe = Cafe(self.id(), merge(
            steam_root('D', client=True, patch=PATCH), {
                folder + '/~Quorvel-1.tmp/': FOLDER,
                folder + '/~Quorvel-2.tmp': b'cut short',
                folder + '/~Quorvel-3.tmp': Link(ROOT),
                folder + '/~Quorvel-4.tmp/theirs.txt': b'not the run\'s'}))
        code, _, _ = run_wine(with_links(CAFE_FOLDER + '/Quorvel.exe'),
                              cafe.unix(CAFE_FOLDER))
        self.assertEqual(code, 0)
        self.assertEqual(cafe.tree(folder), {
            '8007': '-> ' + ROOT,
            '~Quorvel-3.tmp': '-> ' + ROOT,
            '~Quorvel-4.tmp/': '',
            '~Quorvel-4.tmp/theirs.txt': b'not the run\'s'})
        self.assertEqual(cafe.log(), LOG_BOM)
        self.assertEqual(cafe.wait_for(ROOT + '/' + RECORD),
                         client_record('C:\\Cafe', True))

    def test_registry_tool_runs_hidden_and_the_client_after_it(self):
        cafe = Cafe(self.id(), merge(
            steam_root('D', client=True, patch=PATCH),
            {FIXED_STEAM_PATH: Link(ROOT)}))
        with stand_in_system_program('reg.exe', Config.reg):
            self.assertEqual(cafe.run(environment=TAKE_REGISTRY_TOOL_ON_DISK), 0)
            record = cafe.wait_for(ROOT + '/' + RECORD)
            # The stand-in takes two seconds; it is not left running.
            self.assertIsNotNone(cafe.wait_for(CAFE_FOLDER + '/reg_done.txt'))
        self.assertEqual(cafe.read(CAFE_FOLDER + '/reg_record.txt'), (
            'command_line=reg.exe import %s\\gamepatch\\reg.cfg\n'
            'startup_flags=0x1\nshow_window=0\n'
            % ROOT.replace('/', '\\')).encode('utf-8'))
        self.assertEqual(record, client_record(
            'C:\\Cafe', imported=False, reg_done=True))


if __name__ == '__main__':
    main()
