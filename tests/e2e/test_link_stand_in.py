"""The link stand-in that with_links.exe puts in a program's place of
CreateSymbolicLinkW and of FSCTL_SET_REPARSE_POINT: it must make a real
link where Windows would and refuse where Windows refuses, or the suites
that rely on it prove nothing. Each case is tried both ways the run makes
a link: by path (the fixed path) and set on a folder made through its
held folder (the mapping)."""

import itertools
import os
import shutil
import unittest

from wine_harness import (
    Cafe, FOLDER, LINK_TOOLS_FOLDER, Link, NO_STAND_IN, install_link_tools,
    main, run_wine, start_wine, stop_wine, windows_path, with_links)

MAKE_LINK = LINK_TOOLS_FOLDER + '/make_link.exe'

ERROR_PATH_NOT_FOUND = 3
ERROR_INVALID_PARAMETER = 87
ERROR_ALREADY_EXISTS = 183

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


# How the link is made, and the exit code each gives for a refusal.
WAYS = [('by path', [], None), ('in a held folder', ['--in-folder'], 1)]


def make_link(cafe, link, target, command=with_links, way=()):
    cafe.last = run_wine(command(MAKE_LINK, *way, link, target),
                         cafe.unix('C:/'))
    return cafe.last[0]


class StandInTest(unittest.TestCase):

    def test_link_is_made_on_a_free_path_to_a_drive_path(self):
        cases = [
            ('to a folder', 'E:\\games\\Dota 2', 'E:/games/Dota 2'),
            ('to a path that does not exist yet', 'E:\\games\\New\\Game',
             'E:/games/New/Game'),
        ]
        for (name, target, target_path), (way, flags, _) in (
                itertools.product(cases, WAYS)):
            with self.subTest(name, way=way):
                cafe = Cafe(self.id() + name + way, LAYOUT)
                self.assertEqual(make_link(cafe, r'D:\common\Dota 2', target,
                                           way=flags), 0, cafe.last)
                link = cafe.unix('D:/common/Dota 2')
                self.assertTrue(os.path.islink(link))
                self.assertTrue(os.path.isabs(os.readlink(link)))
                self.assertEqual(os.path.realpath(link),
                                 os.path.realpath(cafe.unix(target_path)))

    def test_link_is_refused_where_windows_refuses_it(self):
        cases = [
            ('a folder stands there', r'D:\common\Taken', r'E:\games',
             ERROR_ALREADY_EXISTS),
            ('the folder in other letter case', r'D:\common\TAKEN',
             r'E:\games', ERROR_ALREADY_EXISTS),
            ('a file stands there', r'D:\common\taken.txt', r'E:\games',
             ERROR_ALREADY_EXISTS),
            ('a dangling link stands there', r'D:\common\dangling',
             r'E:\games', ERROR_ALREADY_EXISTS),
            ('the link\'s folder is missing', r'D:\nowhere\link', r'E:\games',
             ERROR_PATH_NOT_FOUND),
            ('a bare name as target', r'D:\common\l', 'games',
             ERROR_INVALID_PARAMETER),
            ('a target relative to the link', r'D:\common\l', r'..\games',
             ERROR_INVALID_PARAMETER),
            ('a target rooted without a drive', r'D:\common\l', r'\games',
             ERROR_INVALID_PARAMETER),
            ('a target relative to a drive', r'D:\common\l', 'E:games',
             ERROR_INVALID_PARAMETER),
        ]
        for (name, link, target, error), (way, flags, refusal) in (
                itertools.product(cases, WAYS)):
            with self.subTest(name, way=way):
                cafe = Cafe(self.id() + name + way, LAYOUT)
                before = cafe.fixtures()
                self.assertEqual(make_link(cafe, link, target, way=flags),
                                 refusal or error, cafe.last)
                self.assertEqual(cafe.fixtures(), before)


    def test_program_is_not_run_without_the_stand_in(self):
        # Run as is, the program would call Wine's CreateSymbolicLinkW,
        # which reports a link it never made.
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
