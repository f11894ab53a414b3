"""Safety under Wine: folders of the Steam root that are links, names that
Win32 resolves to another entry, wildcards that also match 8.3 names, and
executable paths at the limit. Nothing outside what the run owns may lose
a file, and every walk must end."""

import subprocess
import unittest

from test_bad_input import LISTED, assert_library_file, listed_entry
from test_launch import QUIET_WAIT, RECORD, client_record
from test_library import (
    FIXED_PATH_ENTRY, LIBRARY_FILE, ROOT, ROOT_D, fixed_path)
from wine_harness import (
    CAFE_FOLDER, Cafe, DEFAULT_SETTINGS, FOLDER, LISTED_GAME, Link,
    NOT_A_STEAM_GAME, WINE_TIMEOUT, clear_test_registry, game,
    log_text, main, manifest_bytes, mapping_lines, masked_log, merge, run_wine,
    start_wine, steam_root, stop_wine, windows_path)

setUpModule = start_wine
tearDownModule = stop_wine

APPS = ROOT + '/steamapps'

# A run over these cafés takes about a second; a walk that does not end
# is stopped here.
WALK_TIMEOUT = 20

BETA_MAPPED = mapping_lines(ROOT_D, r'E:\mystream\Beta', 'appmanifest_570.acf',
                            'Game')
BETA_MANIFEST = {'appmanifest_570.acf': manifest_bytes(
    'Beta', 'appmanifest_570.acf')}


def run_exe(cafe, exe, *args, timeout=WINE_TIMEOUT):
    """Runs the executable at the Windows path `exe` from C:\\Cafe."""
    cafe.last = run_wine(['wine', windows_path(exe)] + list(args),
                         cafe.unix(CAFE_FOLDER), timeout=timeout)
    return cafe.last[0]


def apps_after(cafe):
    """The Steam root's steamapps after a run, its library copy checked
    against the library file and left out."""
    apps = cafe.tree(APPS)
    copy = apps.pop('libraryfolders.vdf', None)
    if copy != cafe.read(LIBRARY_FILE):
        raise AssertionError('library copy differs: %r' % copy)
    return apps


def check_run(test, name, layout, apps, messages, entries=(FIXED_PATH_ENTRY,)):
    """One run over a café with its Steam root on D:. Drives E: and F: keep
    every entry as it was; the Steam root's steamapps ends as `apps` (None:
    not looked at), the run log holds `messages` and the library file
    `entries`."""
    cafe = Cafe(test.id() + name, merge(layout, fixed_path()))
    before = cafe.fixtures()
    test.assertEqual(cafe.run('go'), 0)
    after = cafe.fixtures()
    for drive in 'EF':
        test.assertEqual(after[drive], before[drive],
                         'drive %s lost, changed or gained entries' % drive)
    test.assertEqual(masked_log(cafe.log()), log_text(*messages))
    assert_library_file(test, cafe.read(LIBRARY_FILE), list(entries))
    if apps is not None:
        test.assertEqual(apps_after(cafe), apps)


class LinkedSteamFolderTest(unittest.TestCase):
    """A steamapps or steamapps\\common that an earlier run or a user made a
    link: its target is never emptied nor written into, and the games are
    handled as usual."""

    def test_reset_deletes_nothing_through_a_linked_folder(self):
        documents = {'F:/Documents/report.doc': b'a document',
                     'F:/Documents/old.acf': b'not the Steam root\'s',
                     'F:/photo.jpg': b'a photo'}
        config = {ROOT + '/config/': FOLDER}
        linked_apps = {APPS: Link('E:/mystream/Beta/steamapps')}
        cases = [
            # The manifest pass still runs over the real steamapps.
            ('common linked to a drive root', merge(
                config, documents, game('E', 'Beta'),
                {APPS + '/common': Link('F:/'),
                 APPS + '/appmanifest_9.acf': b'left by an earlier run'}),
             merge({'common': '-> F:'}, BETA_MANIFEST), BETA_MAPPED,
             [FIXED_PATH_ENTRY]),
            ('steamapps linked to a mapped game\'s steamapps', merge(
                config, documents, game('E', 'Beta'), linked_apps),
             None, BETA_MAPPED, [FIXED_PATH_ENTRY]),
            ('steamapps linked to a listed game\'s steamapps', merge(
                config, documents, game('E', 'Beta', manifest=LISTED),
                linked_apps),
             None, [LISTED_GAME % ('1418630', r'E:\mystream\Beta')],
             [FIXED_PATH_ENTRY, listed_entry(1, 'E', 'Beta')]),
        ]
        for name, layout, apps, messages, entries in cases:
            with self.subTest(name):
                check_run(self, name, layout, apps, messages, entries)


# A game drive that a link in the Steam root leads to.
E_DRIVE = merge(game('E', 'Beta'), {'E:/backup/old.acf': b'a backup',
                                    'E:/notes.txt': b'notes'})


class TwinNameTest(unittest.TestCase):
    """A real folder whose name ends in a dot beside a link of the name
    without it: Win32 opens the twin as the link."""

    def test_twin_of_a_link_is_never_walked(self):
        cases = [
            ('in steamapps', {
                APPS + '/lib': Link('E:/'),
                APPS + '/lib./kept.acf': b'in the twin',
                APPS + '/appmanifest_9.acf': b'left by an earlier run',
            }, {'common/': '', 'lib': '-> E:', 'lib./': '',
                'lib./kept.acf': b'in the twin'}),
            ('in common', {
                APPS + '/common/g': Link('E:/'),
                APPS + '/common/g./data.bin': b'in the twin',
            }, {'common/': '', 'common/g': '-> E:', 'common/g./': '',
                'common/g./data.bin': b'in the twin'}),
        ]
        for name, twins, apps in cases:
            with self.subTest(name):
                check_run(self, name, merge(steam_root('D'), twins, E_DRIVE),
                          merge(apps, BETA_MANIFEST), BETA_MAPPED)

    def test_twins_of_links_back_to_steamapps_end_and_the_client_starts(self):
        # Each twin leads back into steamapps, where both twins stand again.
        loop = {APPS + '/a': Link(APPS), APPS + '/a./': FOLDER,
                APPS + '/b': Link(APPS), APPS + '/b./': FOLDER,
                APPS + '/appmanifest_9.acf': b'left by an earlier run'}
        clear_test_registry()
        cafe = Cafe(self.id(), merge(
            steam_root('D', client=True), fixed_path(), loop, E_DRIVE))
        # A run stopped here is killed with its Wine process.
        try:
            exit_code = run_exe(cafe, CAFE_FOLDER + '/Quorvel.exe',
                                timeout=WALK_TIMEOUT)
        except subprocess.TimeoutExpired:
            exit_code = None
        self.assertIsNotNone(exit_code, 'the run was still walking after '
                             '%d s' % WALK_TIMEOUT)
        self.assertEqual(exit_code, 0)
        self.assertEqual(cafe.wait_for(ROOT + '/' + RECORD),
                         client_record('C:\\Cafe', imported=False))
        self.assertEqual(masked_log(cafe.log()), log_text(*BETA_MAPPED))
        self.assertEqual(apps_after(cafe), merge({
            'a': '-> ' + APPS, 'a./': '', 'b': '-> ' + APPS, 'b./': '',
            'common/': ''}, BETA_MANIFEST))


class ShortNameTest(unittest.TestCase):
    """Wine gives every long name an 8.3 short name, and `*.acf` matches
    the short names of `x.acf_old` and `appmanifest_570.acfbak`: the run
    goes by long names only."""

    def test_manifests_are_matched_by_long_name_only(self):
        mixed_manifest = {'E:/mystream/Mixed/steamapps/appmanifest_570.acf':
                          manifest_bytes('Mixed', 'appmanifest_570.acf')}
        cases = [
            ('look-alikes in the Steam root\'s steamapps', {
                APPS + '/appmanifest_570.acfbak': b'a backup',
                APPS + '/x.acf_old': b'an old manifest',
                APPS + '/appmanifest_1.acf': b'old copy',
                APPS + '/OLD.ACF': b'old copy in capitals',
                APPS + '/sub/y.acfx': b'not a manifest',
                APPS + '/sub/appmanifest_2.Acf': b'old copy in a subfolder',
            }, {'common/': '', 'appmanifest_570.acfbak': b'a backup',
                'x.acf_old': b'an old manifest', 'sub/': '',
                'sub/y.acfx': b'not a manifest'}, []),
            ('a game folder holding only an old manifest',
             game('E', 'Old', manifest='x.acf_old'), {'common/': ''},
             [NOT_A_STEAM_GAME % r'E:\mystream\Old']),
            # Listed first, the old file names a listed ID.
            ('an old manifest before the real one', merge(
                game('E', 'Mixed', manifest='appmanifest_1418630.acf_old',
                     game_dir='MixedGame'), mixed_manifest),
             {'common/': '', 'appmanifest_570.acf':
              manifest_bytes('Mixed', 'appmanifest_570.acf')},
             mapping_lines(ROOT_D, r'E:\mystream\Mixed', 'appmanifest_570.acf',
                           'MixedGame')),
        ]
        for name, layout, apps, messages in cases:
            with self.subTest(name):
                check_run(self, name, merge(steam_root('D'), layout), apps,
                          messages)


class TrailingDotNameTest(unittest.TestCase):
    """Names that end in a dot or a space, or name a DOS device, are seen
    in a listing but opened as another entry: the run leaves them alone and
    says nothing of them."""

    def test_names_win32_would_resolve_elsewhere_are_passed_over(self):
        unmapped = {'common/': ''}
        root_common = {'Dots.../save.dat': b'dots', 'G3 /save.dat': b'space',
                       'CON/save.dat': b'device'}
        kept_common = dict(unmapped)
        for path, data in root_common.items():
            kept_common['common/' + path.split('/')[0] + '/'] = ''
            kept_common['common/' + path] = data
        cases = [
            ('a game folder ending in dots',
             game('E', 'Dots...', manifest=LISTED), unmapped, []),
            ('a game folder ending in a dot', game('E', 'Dot.'), unmapped, []),
            ('a game folder ending in a space',
             game('E', 'Space ', manifest='appmanifest_220.acf'), unmapped, []),
            ('the only game directory ending in a space',
             game('E', 'Game3', manifest='appmanifest_730.acf', game_dir='G3 '),
             unmapped, []),
            ('a game directory ending in a space before a real one', merge(
                game('E', 'Game4', manifest='appmanifest_440.acf',
                     game_dir='G4 '),
                {'E:/mystream/Game4/steamapps/common/Real4/data.bin': b'real'}),
             merge(unmapped, {'appmanifest_440.acf': manifest_bytes(
                 'Game4', 'appmanifest_440.acf')}),
             mapping_lines(ROOT_D, r'E:\mystream\Game4', 'appmanifest_440.acf',
                           'Real4')),
            ('folders of the Steam root\'s common', merge(
                {APPS + '/common/' + path: data
                 for path, data in root_common.items()},
                {APPS + '/common/Old/data.bin': b'left by an earlier run'}),
             kept_common, []),
        ]
        for name, layout, apps, messages in cases:
            with self.subTest(name):
                check_run(self, name, merge(steam_root('D'), layout), apps,
                          messages)


def deep_folder(exe_units):
    """A folder under C:\\Cafe whose Quorvel.exe has a Windows path of
    `exe_units` units; the log path is as long, the settings path five
    units longer."""
    left = exe_units - len(r'C:\Cafe\Quorvel.exe')
    parts = []
    while left > 0:
        # Each part costs its name and a backslash; none may be empty.
        size = min(left - 1, 100)
        if left - size - 1 == 1:
            size -= 1
        parts.append('d' * size)
        left -= size + 1
    folder = '/'.join([CAFE_FOLDER] + parts)
    assert len(windows_path(folder + '/Quorvel.exe')) == exe_units
    return folder


def copy_executable(cafe, folder):
    cafe.put(folder + '/Quorvel.exe', cafe.read(CAFE_FOLDER + '/Quorvel.exe'))


class ExecutablePathTest(unittest.TestCase):
    """Up to 259 units the run does its whole job; a settings path past
    the limit only leaves the game-ID list empty."""

    def test_whole_run_up_to_a_path_of_259_units(self):
        listed = [LISTED_GAME % ('1418630', r'E:\mystream\Alpha')]
        alpha_mapped = mapping_lines(ROOT_D, r'E:\mystream\Alpha', LISTED,
                                     'AlphaGame')
        beta_mapped = mapping_lines(ROOT_D, r'E:\mystream\Beta',
                                    'appmanifest_570.acf', 'BetaGame')
        # Executable path length, and whether its settings path fits.
        cases = [(245, True), (254, True), (255, False), (259, False)]
        for units, settings_fit in cases:
            with self.subTest(units=units):
                clear_test_registry()
                cafe = Cafe('%s%d' % (self.id(), units), merge(
                    steam_root('D', client=True), fixed_path(),
                    game('E', 'Alpha', manifest=LISTED, game_dir='AlphaGame'),
                    game('E', 'Beta', game_dir='BetaGame')))
                folder = deep_folder(units)
                copy_executable(cafe, folder)
                self.assertEqual(run_exe(cafe, folder + '/Quorvel.exe'), 0)
                self.assertEqual(cafe.wait_for(ROOT + '/' + RECORD),
                                 client_record('C:\\Cafe', imported=False))
                self.assertEqual(
                    cafe.read(folder + '/steam_config.ini'),
                    DEFAULT_SETTINGS if settings_fit else None)
                # Without settings the game-ID list is empty: all are mapped.
                self.assertEqual(
                    masked_log(cafe.read(folder + '/Quorvel.log')),
                    log_text(*(listed if settings_fit else alpha_mapped),
                             *beta_mapped))
                assert_library_file(
                    self, cafe.read(LIBRARY_FILE),
                    [FIXED_PATH_ENTRY] + ([listed_entry(1, 'E', 'Alpha')]
                                          if settings_fit else []))

    def test_path_past_259_units_ends_the_run(self):
        clear_test_registry()
        cafe = Cafe(self.id(), merge(
            steam_root('D', client=True), fixed_path(), game('E', 'Beta')))
        folder = deep_folder(260)
        copy_executable(cafe, folder)
        before = cafe.fixtures()
        self.assertEqual(run_exe(cafe, folder + '/Quorvel.exe'), 1)
        self.assertEqual(cafe.tree(folder), {'Quorvel.exe': cafe.read(
            folder + '/Quorvel.exe')})
        self.assertEqual(cafe.fixtures(), before)
        self.assertIsNone(cafe.wait_for(ROOT + '/' + RECORD, QUIET_WAIT))


if __name__ == '__main__':
    main()
