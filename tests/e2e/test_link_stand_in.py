"""The link stand-in that with_links.exe puts in a program's place of
DeviceIoControl for FSCTL_SET_REPARSE_POINT: together with the run's own
way of making a link (a folder made through the held folder, then given
the link's data) it must make a real link where Windows would and refuse
where Windows refuses, or the suites that rely on it prove nothing."""

import os
import shutil
import unittest

from wine_harness import (
    Cafe, FOLDER, LINK_TOOLS_FOLDER, Link, NO_STAND_IN, install_link_tools,
    main, run_wine, start_wine, stop_wine, windows_path, with_links)

MAKE_LINK = LINK_TOOLS_FOLDER + '/make_link.exe'


LAYOUT = {
    'E:/games/Dota 2/data.bin': b'game data',
    'D:/common/': FOLDER,
    'D:/common/Taken/kept.bin': b'kept',
    'D:/common/taken.txt': b'a file',
    'D:/common/dangling': Link('E:/gone'),
}


def setUpModule():
    start_wine()
    install_link_tools()


tearDownModule = stop_wine


# make_link.exe's exit codes.
REFUSED = 1
TAKEN = 2


def make_link(cafe, link, target, *more, command=with_links):
    cafe.last = run_wine(command(MAKE_LINK, link, target, *more),
                         cafe.unix('C:/'))
    return cafe.last[0]


class StandInTest(unittest.TestCase):

    def test_link_is_made_on_a_free_path_to_a_drive_path(self):
        cases = [
            ('to a folder', 'E:\\games\\Dota 2', 'E:/games/Dota 2'),
            ('to a path that does not exist yet', 'E:\\games\\New\\Game',
             'E:/games/New/Game'),
        ]
        for name, target, target_path in cases:
            with self.subTest(name):
                cafe = Cafe(self.id() + name, LAYOUT)
                self.assertEqual(make_link(cafe, r'D:\common\Dota 2', target),
                                 0, cafe.last)
                link = cafe.unix('D:/common/Dota 2')
                self.assertTrue(os.path.islink(link))
                self.assertTrue(os.path.isabs(os.readlink(link)))
                self.assertEqual(os.path.realpath(link),
                                 os.path.realpath(cafe.unix(target_path)))

    def test_link_is_refused_where_windows_refuses_it(self):
        cases = [
            ('a folder stands there', r'D:\common\Taken', r'E:\games', TAKEN),
            ('the folder in other letter case', r'D:\common\TAKEN',
             r'E:\games', TAKEN),
            ('a file stands there', r'D:\common\taken.txt', r'E:\games', TAKEN),
            ('a dangling link stands there', r'D:\common\dangling',
             r'E:\games', TAKEN),
            ('the link\'s folder is missing', r'D:\nowhere\link', r'E:\games',
             REFUSED),
            ('a bare name as target', r'D:\common\l', 'games', REFUSED),
            ('a target relative to the link', r'D:\common\l', r'..\games',
             REFUSED),
            ('a target rooted without a drive', r'D:\common\l', r'\games',
             REFUSED),
            ('a target relative to a drive', r'D:\common\l', 'E:games',
             REFUSED),
        ]
        for name, link, target, code in cases:
            with self.subTest(name):
                cafe = Cafe(self.id() + name, LAYOUT)
                before = cafe.fixtures()
                self.assertEqual(make_link(cafe, link, target), code,
                                 cafe.last)
                self.assertEqual(cafe.fixtures(), before)

    def test_a_link_the_program_made_is_removed_as_itself(self):
        # Wine opens a Unix symlink's target even when asked for the link;
        # for a link the program itself made, the stand-in removes the link
        # as Windows would, and never its target.
        cafe = Cafe(self.id(), LAYOUT)
        before = cafe.fixtures()
        self.assertEqual(make_link(cafe, r'D:\common\Dota 2',
                                   r'E:\games\Dota 2', 'remove'), 0,
                         cafe.last)
        self.assertEqual(cafe.fixtures(), before)

    def test_program_is_not_run_without_the_stand_in(self):
        # Run as is, the program would meet Wine's own DeviceIoControl,
        # which sets no reparse point.
        cafe = Cafe(self.id(), LAYOUT)
        lone = cafe.unix('C:/Cafe/with_links.exe')
        shutil.copyfile(cafe.unix(LINK_TOOLS_FOLDER + '/with_links.exe'), lone)
        lone_launcher = (lambda program, *args: [
            'wine', windows_path('C:/Cafe/with_links.exe'),
            windows_path(program)] + list(args))
        self.assertEqual(make_link(cafe, r'D:\common\l', r'E:\games',
                                   command=lone_launcher), NO_STAND_IN)
        self.assertFalse(os.path.lexists(cafe.unix('D:/common/l')))


if __name__ == '__main__':
    main()
