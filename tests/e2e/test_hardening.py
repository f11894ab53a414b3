"""What the machine can do to a run, and what a guest can bring, under Wine
with the run's links real (with_links.exe): runs cut short at random
points, a Steam root's drive that fills, removable and CD drives, manifests
that are links or too large, and a fixed path that leads to no client.

Whatever happens, the client's library file and its copy are the old whole
file or a complete new one, no manifest copy stands cut under its own
name, C:\\Fendragate\\8007 is absent or the link, and the exit code tells
what was done."""

import contextlib
import fnmatch
import os
import random
import re
import signal
import subprocess
import sys
import time
import unittest

from test_bad_input import LISTED, assert_library_file, listed_entry
from test_launch import PATCH, QUIET_WAIT, RECORD, USER_KEY, client_record
from test_library import (
    FIXED_PATH_ENTRY, LIBRARY_COPY, LIBRARY_FILE, ROOT, fixed_path,
    library_bytes, random_ids)
from wine_harness import (
    CAFE_FOLDER, Cafe, ClientProgram, Config, FIXED_STEAM_PATH, FOLDER,
    GuestDrivesCase, LIBRARY_FILE_KEPT, LINK_TOOLS_FOLDER, LISTED_GAME, Link,
    NOT_A_STEAM_GAME, STEAM_ROOT, WINE_TIMEOUT, WineProcess,
    clear_test_registry, game, install_link_tools, log_text, main,
    manifest_bytes, mapping_lines, masked_log, merge, registry_value, run_wine,
    start_wine, steam_root, stop_wine, windows_path, with_links)

QUORVEL = CAFE_FOLDER + '/Quorvel.exe'
COMMON = ROOT + '/steamapps/common'
LOG = CAFE_FOLDER + '/Quorvel.log'
TERMINATE_AFTER = LINK_TOOLS_FOLDER + '/terminate_after.exe'
DRIVE_TYPE = LINK_TOOLS_FOLDER + '/drive_type.exe'

# The names a run writes under before it moves a file or link to its own
# name; Windows matches names without regard to case.
TEMPORARY_NAME = '~quorvel-*.tmp'

# A manifest may have at most this many bytes to be copied.
MANIFEST_LIMIT = 1024 * 1024

# The library file and its copy, as parts of the Steam root's path.
LIBRARY_PARTS = ('/config/libraryfolders.vdf', '/steamapps/libraryfolders.vdf')


def setUpModule():
    start_wine()
    unmount_under(Config.work)
    install_link_tools()


def tearDownModule():
    stop_wine()
    unmount_under(Config.work)


def root_of(drive):
    return drive + ':/' + STEAM_ROOT


def sized_manifest(folder, manifest, size):
    """Manifest bytes of exactly `size` bytes that tell which game folder
    they came from."""
    head = manifest_bytes(folder, manifest)[:-len(b'}\n')]
    padding = size - len(head) - len(b'\t"padding"\t\t""\n}\n')
    return head + b'\t"padding"\t\t"' + b'x' * padding + b'"\n}\n'


class Outside:
    """A manifest that is a Unix symlink to a file outside the café."""

    def __init__(self, data):
        self.data = data


class Games:
    """Game folders laid out in scan order beside a Steam root, with what a
    whole run over them must leave: its log lines, the library entries, the
    manifest copies and the links (made only when the run's links are
    real)."""

    def __init__(self, drive='D', real_links=True):
        self.root = root_of(drive)
        self.real_links = real_links
        self.layout = steam_root(drive)
        self.outside = {}
        self.lines = []
        self.entries = [FIXED_PATH_ENTRY]
        self.copies = {}
        self.links = {}

    @staticmethod
    def folder(drive, name):
        return '%s:\\mystream\\%s' % (drive, name)

    def listed(self, drive, name):
        self.layout.update(game(drive, name, manifest=LISTED))
        self.lines.append(LISTED_GAME % ('1418630', self.folder(drive, name)))
        self.entries.append(listed_entry(len(self.entries), drive, name))

    def mapped(self, drive, name, manifest, game_dir, size=None):
        self.layout.update(game(drive, name, manifest=manifest,
                                game_dir=game_dir))
        source = '%s:/mystream/%s/steamapps/%s' % (drive, name, manifest)
        if size is not None:
            self.layout[source] = sized_manifest(name, manifest, size)
        self.copies[manifest] = self.layout[source]
        if self.real_links:
            self.links['common/' + game_dir] = (
                '-> %s:/mystream/%s/steamapps/common/%s' % (drive, name,
                                                           game_dir))
        lines = mapping_lines(windows_path(self.root), self.folder(drive, name),
                              manifest, game_dir)
        self.lines += lines[1:] if self.real_links else lines

    def not_a_game(self, drive, name, manifest, data):
        """A game folder whose manifest may not be copied: `data` is its
        bytes, a Folder, or Outside."""
        self.layout.update(game(drive, name, manifest=None))
        source = '%s:/mystream/%s/steamapps/%s' % (drive, name, manifest)
        if isinstance(data, Outside):
            self.outside[source] = data.data
        else:
            self.layout[source] = data
        self.lines.append(NOT_A_STEAM_GAME % self.folder(drive, name))

    def lay_out(self, name):
        """The café, manifests that lead outside it made Unix symlinks to
        files in the case's own folder, which no drive letter reaches."""
        cafe = Cafe(name, self.layout)
        outside = os.path.join(cafe.case_dir, 'outside')
        os.makedirs(outside)
        for number, (path, data) in enumerate(sorted(self.outside.items())):
            target = os.path.join(outside, 'file%d.acf' % number)
            with open(target, 'wb') as out:
                out.write(data)
            os.symlink(target, cafe.unix(path))
        return cafe

    def apps(self):
        """The Steam root's steamapps after a whole run, the library copy
        left out."""
        return merge({'common/': ''}, self.links, self.copies)


def check_whole_run(test, cafe, games, code, expected_code=0, kept=None,
                    fixed_target=None, wine_leftovers=()):
    """A run that was not cut short: its exit code, its log holding the
    games' lines and then a line for each library file in `kept` (its part
    of the Steam root's path and its old bytes), each library file its old
    bytes when kept or a complete new one, the copies, links and fixed path
    in place and no temporary entry left (but for the links in
    `wine_leftovers`, which Wine's Win32 cannot remove)."""
    kept = kept or {}
    test.assertEqual(code, expected_code)
    test.assertEqual(masked_log(cafe.log()), log_text(
        *games.lines, *(LIBRARY_FILE_KEPT % windows_path(games.root + part)
                        for part in kept)))
    apps = cafe.tree(games.root + '/steamapps')
    config = cafe.tree(games.root + '/config')
    written = dict(zip(LIBRARY_PARTS, (config.pop('libraryfolders.vdf', None),
                                       apps.pop('libraryfolders.vdf', None))))
    for part, data in written.items():
        if part in kept:
            test.assertEqual(data, kept[part], part)
        else:
            assert_library_file(test, data, games.entries)
    if not kept:
        test.assertEqual(*written.values(), 'the copy is not the file')
    test.assertEqual((apps, config), (games.apps(), {}))
    fendragate = cafe.tree('C:/Fendragate')
    for name in wine_leftovers:
        fendragate.pop(name)
    test.assertEqual(fendragate,
                     {'8007': '-> ' + (fixed_target or games.root)})


def run_with_links(cafe, *args):
    """Runs Quorvel.exe with real links from its own folder."""
    cafe.last = run_wine(with_links(QUORVEL, *args), cafe.unix(CAFE_FOLDER))
    return cafe.last[0]


# --- runs cut short ---------------------------------------------------------

# Enough listed games for a library file well past 64 KiB, the size of one
# buffered write: an entry is about 220 bytes.
KILL_LISTED = 400
# Mapped games with large manifests, still below the limit: copying them
# takes a good part of a run.
KILL_MAPPED = 12
LARGE_MANIFEST = 1000 * 1000

# Landed kills wanted of each way, half of them anywhere in the run and
# half in its end phases; a try that lands after the run ended counts as
# a whole run.
KILLS_PER_WAY = 20
TRIES_PER_WAY = 3 * KILLS_PER_WAY
TERMINATED, SIGKILLED = 'TerminateProcess', 'SIGKILL'

# Where a kill's delay is counted from: the appearing of the run's log
# (the run is under way), or of the last game's manifest copy (the scan is
# about to end; the library file, its copy and the fixed path are still
# to come). Both are taken away before each run, for it to make them.
ANYWHERE = LOG
END_PHASES = ROOT + '/steamapps/appmanifest_%d.acf' % (1000 + KILL_MAPPED - 1)

PLACES = {ANYWHERE: 'anywhere', END_PHASES: 'in the end phases'}

SEED_VARIABLE = 'QUORVEL_KILL_SEED'


def kill_games():
    games = Games()
    for number in range(KILL_LISTED):
        games.listed('E', 'L%03d' % number)
    for number in range(KILL_MAPPED):
        games.mapped('F', 'M%02d' % number,
                     'appmanifest_%d.acf' % (1000 + number), 'G%02d' % number,
                     size=LARGE_MANIFEST)
    return games


def run_process_id():
    """The Unix process of a run of C:\\Cafe\\Quorvel.exe in our prefix (the
    prefix is ours alone while the suite holds it), or None."""
    exe = windows_path(QUORVEL).encode()
    prefix = ('WINEPREFIX=' + Config.prefix).encode()
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/cmdline' % entry, 'rb') as source:
                argv = source.read().split(b'\0')
            if argv[0] != exe and not (argv[0].endswith(b'/wine') and
                                       argv[1:2] == [exe]):
                continue
            with open('/proc/%s/environ' % entry, 'rb') as source:
                if prefix in source.read().split(b'\0'):
                    return int(entry)
        except OSError:
            continue
    return None


def running(pid):
    """Whether the process is there and has not ended (a process that
    ended stays a zombie until it is reaped)."""
    try:
        with open('/proc/%d/stat' % pid) as source:
            return source.read().rsplit(')', 1)[1].split()[0] != 'Z'
    except FileNotFoundError:
        return False


class WatchedRun:
    """A run with links and an argument started without waiting, its Wine
    process found for SIGKILL."""

    def __init__(self, cafe):
        self.run = WineProcess(with_links(QUORVEL, 'go'), cafe.unix('C:/'))
        self.deadline = time.monotonic() + WINE_TIMEOUT
        self.pid = None
        while self.pid is None and self.going():
            self.pid = run_process_id()

    def going(self):
        return self.run.running() and time.monotonic() < self.deadline

    def await_file(self, path):
        """Waits for a file to appear; whether it did before the run
        ended."""
        while self.going() and self.pid is not None and running(self.pid):
            if os.path.lexists(path):
                return True
            time.sleep(0.0002)
        return False

    def wait(self, cut=False):
        code, output = self.run.wait()
        if code is None or (not cut and code != 0):
            raise AssertionError('a whole run ended with %r: %r' % (code,
                                                                    output))


def timed_whole_run(cafe):
    """A whole run, watched: how long it went on after each place a kill's
    delay is counted from appeared, in seconds."""
    run = WatchedRun(cafe)
    seen = {}
    for marker in (ANYWHERE, END_PHASES):
        if run.await_file(cafe.unix(marker)):
            seen[marker] = time.monotonic()
    while run.going() and running(run.pid):
        time.sleep(0.0002)
    ended = time.monotonic()
    run.wait()
    if len(seen) != 2:
        raise AssertionError('a whole run made only %r' % sorted(seen))
    return {marker: ended - moment for marker, moment in seen.items()}


def terminated_run(cafe, marker, delay):
    """Runs Quorvel.exe with links and an argument, and TerminateProcess
    ends it `delay` seconds after `marker` appeared: whether that cut it
    short."""
    code, output, _ = run_wine(
        ['wine', windows_path(TERMINATE_AFTER), str(int(delay * 1e6)),
         windows_path(marker), windows_path(QUORVEL), 'go'], cafe.unix('C:/'))
    found = re.fullmatch(rb'(terminated|ended=(\d+)) after_us=\d+\s*', output)
    if code != 0 or not found:
        raise AssertionError('terminate_after.exe failed: %r' % [code, output])
    if found.group(2) not in (None, b'0'):
        raise AssertionError('a whole run ended with %s' % found.group(2))
    return found.group(1) == b'terminated'


def sigkilled_run(cafe, marker, delay):
    """Runs Quorvel.exe with links and an argument, and kills its Wine
    process with SIGKILL `delay` seconds after `marker` appeared: whether
    that cut it short."""
    run = WatchedRun(cafe)
    cut = False
    if run.await_file(cafe.unix(marker)):
        time.sleep(delay)
        cut = running(run.pid)
        if cut:
            os.kill(run.pid, signal.SIGKILL)
    run.wait(cut)
    return cut


def clear_for_next_run(cafe):
    """What the next run would find on Windows: the reset there removes
    the links an earlier run made in common, which Wine's Win32 cannot;
    the fixed path is taken away as on a new machine, so that every run
    makes it anew; the places delays are counted from are left for the run
    to make."""
    common = cafe.unix(COMMON)
    for name in os.listdir(common):
        if os.path.islink(os.path.join(common, name)):
            os.unlink(os.path.join(common, name))
    for path in (FIXED_STEAM_PATH, ANYWHERE, END_PHASES):
        cafe.remove(path)


def whole_library(data, entries):
    """Whether `data` is a complete library file of these entries: byte
    order mark, header, every entry and the closing brace."""
    try:
        ids = random_ids(data or b'')
    except AssertionError:
        return False
    return (len(ids) == len(entries) + 1 and
            data == library_bytes(entries, ids[1:]))


def described(data):
    if data is None:
        return 'missing'
    return 'empty' if not data else 'cut or changed (%d bytes)' % len(data)


def fixed_path_problem(cafe):
    path = cafe.unix(FIXED_STEAM_PATH)
    if not os.path.lexists(path):
        return None
    if os.path.islink(path):
        if os.path.realpath(path) == os.path.realpath(cafe.unix(ROOT)):
            return None
        return 'a link to %s' % os.readlink(path)
    return 'a folder' if os.path.isdir(path) else 'a file'


def problems_after_kill(cafe, games, old):
    """What a run cut short left that the client or the next run must not
    find: each as (kind, what)."""
    problems = []
    library = {}
    for path, kind in ((LIBRARY_FILE, 'library file'),
                       (LIBRARY_COPY, 'library copy')):
        library[path] = cafe.read(path)
        if library[path] != old[path] and not whole_library(library[path],
                                                            games.entries):
            problems.append((kind, described(library[path])))
    apps = cafe.unix(ROOT + '/steamapps')
    for name in sorted(os.listdir(apps)):
        if name.lower().endswith('.acf'):
            data = cafe.read(ROOT + '/steamapps/' + name)
            if data != games.copies.get(name):
                problems.append(('manifest copy', '%s %s' % (name,
                                                              described(data))))
    fixed = fixed_path_problem(cafe)
    if fixed:
        problems.append(('fixed path', fixed))
    if os.path.islink(cafe.unix(ROOT)) or not all(
            os.path.isdir(cafe.unix(ROOT + part))
            for part in ('/config', '/steamapps/common')):
        problems.append(('Steam root', 'moved or changed'))
    # A new library file is written after the scan has ended, and the log
    # is written out at the end of every phase.
    if library[LIBRARY_FILE] != old[LIBRARY_FILE] and whole_library(
            library[LIBRARY_FILE], games.entries):
        try:
            log = masked_log(cafe.log())
        except AssertionError as error:
            log = str(error)
        if not log.startswith(log_text(*games.lines)):
            problems.append(('log', 'without the finished scan\'s lines'))
    return problems


def wine_leftovers(cafe):
    """Temporary entries in C:\\Fendragate that are links: Wine's Win32 can
    remove no Unix symlink, so no run can take these away under Wine."""
    folder = cafe.unix('C:/Fendragate')
    names = os.listdir(folder) if os.path.isdir(folder) else []
    return [name for name in names
            if fnmatch.fnmatch(name.lower(), TEMPORARY_NAME) and
            os.path.islink(os.path.join(folder, name))]


class CutShortTest(unittest.TestCase):
    """Runs killed at random points, by TerminateProcess from a Windows
    program and by SIGKILL of the Wine process, one after another in one
    café, each starting from what the last left: the client may be started
    between any two, so each must leave what it reads whole. A way's
    tries fall in turn anywhere after the log's appearing and shortly
    after the last manifest copy's, when the scan is about to end."""

    def test_a_run_cut_short_leaves_whole_files(self):
        seed = int(os.environ.get(SEED_VARIABLE) or time.time_ns() % 10**9)
        print('\nkill seed %d (%s=%d replays these delays)' % (
            seed, SEED_VARIABLE, seed), file=sys.stderr)
        chance = random.Random(seed)
        games = kill_games()
        cafe = games.lay_out(self.id())
        drives = {drive: cafe.tree(drive + ':/') for drive in 'EF'}
        # A whole run lays down the files every later run replaces, and is
        # timed.
        spans = timed_whole_run(cafe)
        check_whole_run(self, cafe, games, 0)
        self.assertGreater(len(cafe.read(LIBRARY_FILE)), 64 * 1024)
        kills = kill_runs(cafe, games, chance, spans)
        report(seed, kills, spans)
        self.assertEqual([kill for kill in kills if kill[4]], [],
                         'kill seed %d' % seed)
        self.assertEqual(
            {way: sum(1 for kill in kills if kill[0] == way and kill[3])
             for way in (TERMINATED, SIGKILLED)},
            {TERMINATED: KILLS_PER_WAY, SIGKILLED: KILLS_PER_WAY})
        # The next whole run repairs what any of them left.
        clear_for_next_run(cafe)
        leftovers = wine_leftovers(cafe)
        print('temporary links in C:\\Fendragate that Wine cannot remove: %d'
              % len(leftovers), file=sys.stderr)
        check_whole_run(self, cafe, games, run_with_links(cafe, 'go'),
                        wine_leftovers=leftovers)
        self.assertEqual({drive: cafe.tree(drive + ':/') for drive in 'EF'},
                         drives)


def kill_runs(cafe, games, chance, spans):
    """Kills runs, the two ways in turn and each way's tries anywhere and
    in the end phases in turn, until each way has landed its share: each
    kill as (way, where, delay in seconds, landed, problems)."""
    kills = []
    ways = {TERMINATED: terminated_run, SIGKILLED: sigkilled_run}
    for attempt in range(TRIES_PER_WAY):
        where = (ANYWHERE, END_PHASES)[attempt % 2]
        for way, cut_short in ways.items():
            if sum(1 for kill in kills if kill[0] == way and kill[3]) >= (
                    KILLS_PER_WAY):
                continue
            clear_for_next_run(cafe)
            old = {path: cafe.read(path)
                   for path in (LIBRARY_FILE, LIBRARY_COPY)}
            delay = chance.uniform(0, spans[where])
            landed = cut_short(cafe, where, delay)
            kills.append((way, where, delay, landed,
                          problems_after_kill(cafe, games, old)))
    return kills


def report(seed, kills, spans):
    """The kills' figures, for the record and for replaying a failure."""
    for where, span in spans.items():
        print('%s: delays up to %.0f ms after %s appeared' % (
            PLACES[where], span * 1000, windows_path(where)), file=sys.stderr)
    for way in (TERMINATED, SIGKILLED):
        for where in spans:
            tries = [kill for kill in kills if kill[:2] == (way, where)]
            print('%s %s: %d of %d tries landed' % (
                way, PLACES[where], sum(1 for kill in tries if kill[3]),
                len(tries)), file=sys.stderr)
    counts = {}
    for kill in kills:
        for kind in sorted({kind for kind, _ in kill[4]}):
            counts[kind] = counts.get(kind, 0) + 1
    print('kills that left a problem: %d of %d; by kind: %s' % (
        sum(1 for kill in kills if kill[4]), len(kills),
        ', '.join('%s %d' % item for item in sorted(counts.items()))
        or 'none'), file=sys.stderr)
    for number, (way, where, delay, landed, problems) in enumerate(kills):
        if problems:
            print('  seed %d kill %d: %s %s at %.1f ms%s: %s' % (
                seed, number, way, PLACES[where], delay * 1000,
                '' if landed else ' (after the run ended)',
                '; '.join('%s %s' % problem for problem in problems)),
                file=sys.stderr)


# --- a drive that fills -----------------------------------------------------

PAGE = 4096


def unmount(folder):
    """Unmounts what is mounted on `folder`, detaching it when it is
    still in use, so that no mount outlives its case."""
    if subprocess.run(['umount', folder], stderr=subprocess.DEVNULL,
                      check=False).returncode != 0:
        subprocess.run(['umount', '-l', folder], check=True)


def unmount_under(top):
    """Unmounts every mount inside `top` that an interrupted run left."""
    top = os.path.realpath(top) + '/'
    with open('/proc/self/mounts', 'rb') as mounts:
        points = [re.sub(rb'\\([0-7]{3})',
                         lambda code: bytes([int(code.group(1), 8)]),
                         line.split()[1]).decode('utf-8', 'replace')
                  for line in mounts]
    for point in sorted(points, reverse=True):
        if point.startswith(top):
            unmount(point)


@contextlib.contextmanager
def small_disk(folder):
    subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=1m', 'tmpfs', folder],
                   check=True)
    try:
        yield
    finally:
        unmount(folder)


def free_bytes(folder):
    stats = os.statvfs(folder)
    return stats.f_bavail * stats.f_frsize


def fill(cafe, drive, free):
    """Fills the drive with one file until `free` bytes are left."""
    filler = drive + ':/filler.bin'
    cafe.put(filler, b'\0' * (free_bytes(cafe.unix(drive + ':/')) - free))
    if free_bytes(cafe.unix(drive + ':/')) != free:
        raise AssertionError('could not leave %d bytes free' % free)


OLD_LIBRARY = library_bytes([FIXED_PATH_ENTRY, listed_entry(1, 'E', 'Old')],
                            ['11', '11'])
OLD_COPY = library_bytes([FIXED_PATH_ENTRY], ['22'])


class FullDiskTest(unittest.TestCase):
    """The Steam root's drive is a small tmpfs with little room left: no
    write that does not fit may reach a file the client reads, the client
    starts from the old library all the same, and the exit code is 1, also
    when the client could not be started."""

    def test_a_full_drive_keeps_the_old_library_files(self):
        games = Games(real_links=False)
        for number in range(40):
            games.listed('E', 'L%02d' % number)
        games.mapped('E', 'Z_Big', 'appmanifest_570.acf', 'BigGame',
                     size=64 * 1024)
        # Its copy cannot fit: a copy that fails leaves nothing.
        del games.copies['appmanifest_570.acf']
        # A new library file takes 3 pages whatever its random values.
        short, long = (len(library_bytes(games.entries, [digits] * 41))
                       for digits in ('9' * 17, '9' * 20))
        self.assertEqual((short + PAGE - 1) // PAGE, 3)
        self.assertEqual((long + PAGE - 1) // PAGE, 3)
        # Free room, how many of the two files may be rewritten, and
        # whether the client is there.
        cases = [('8 KiB free', 2 * PAGE, 0, True),
                 ('room for one library file and no client', 3 * PAGE, 1,
                  False)]
        for name, free, most_rewritten, client in cases:
            with self.subTest(name):
                clear_test_registry()
                self.check_full_disk(name, games, free, most_rewritten, client)

    def check_full_disk(self, name, games, free, most_rewritten, client):
        steam_drive = {path: data for path, data in games.layout.items()
                       if path.startswith('D:')}
        if client:
            steam_drive[ROOT + '/steam.exe'] = ClientProgram()
        cafe = Cafe(self.id() + name, merge(
            {path: data for path, data in games.layout.items()
             if path not in steam_drive}, fixed_path()))
        with small_disk(cafe.unix('D:/')):
            for path in sorted(steam_drive):
                cafe.put(path, steam_drive[path])
            cafe.put(LIBRARY_FILE, OLD_LIBRARY)
            cafe.put(LIBRARY_COPY, OLD_COPY)
            fill(cafe, 'D', free)
            code = cafe.run()
            old = {LIBRARY_PARTS[0]: OLD_LIBRARY, LIBRARY_PARTS[1]: OLD_COPY}
            kept = {part: data for part, data in old.items()
                    if cafe.read(games.root + part) == data}
            self.assertGreaterEqual(len(kept), 2 - most_rewritten, (
                'exit code %d, library file %s, copy %s, steamapps %s' % (
                    code, described(cafe.read(LIBRARY_FILE)),
                    described(cafe.read(LIBRARY_COPY)),
                    {name: len(data) for name, data in cafe.tree(
                        games.root + '/steamapps').items()})))
            check_whole_run(self, cafe, games, code, expected_code=1,
                            kept=kept)
            if client:
                self.assertEqual(cafe.wait_for(ROOT + '/' + RECORD),
                                 client_record('C:\\Cafe', imported=False))
            else:
                time.sleep(QUIET_WAIT)
                self.assertIsNone(cafe.read(ROOT + '/' + RECORD))


# --- guest media ------------------------------------------------------------

# GetDriveTypeW's answers.
DRIVE_REMOVABLE, DRIVE_FIXED, DRIVE_CDROM = 2, 3, 5


def drive_type(cafe, letter):
    return run_wine(['wine', windows_path(DRIVE_TYPE), letter + ':\\'],
                    cafe.unix('C:/'))[0]


def guest_steam_root(drive):
    """A Steam root with its client and a registry patch on a guest's
    medium, holding what a reset would remove, and games beside it."""
    root = root_of(drive)
    return merge(
        steam_root(drive, client=True, patch=PATCH),
        {root + '/steamapps/appmanifest_9.acf': b'a reset would remove this',
         root + '/steamapps/common/Old/data.bin': b'and this',
         root + '/config/libraryfolders.vdf': b'the guest\'s library'},
        game(drive, 'Guest' + drive, manifest=LISTED),
        game(drive, 'Other' + drive, game_dir='OtherGame'))


class GuestMediaTest(GuestDrivesCase):
    """A stick (a removable drive) and a CD whose letters come before the
    Steam root's, each holding a Steam root with its client and a registry
    patch, and games: the run rebuilds, links and starts the client in the
    machine's own Steam root, imports no guest's patch, and says nothing
    of the guest's drives."""

    def test_removable_and_cd_drives_are_passed_over(self):
        clear_test_registry()
        games = Games('F')
        games.layout.update(steam_root('F', client=True))
        games.mapped('F', 'Home', 'appmanifest_570.acf', 'HomeGame')
        games.listed('F', 'HomeListed')
        cafe = Cafe(self.id(), merge(
            guest_steam_root('D'), guest_steam_root('E'), games.layout))
        self.assertEqual([drive_type(cafe, letter) for letter in 'DEF'],
                         [DRIVE_REMOVABLE, DRIVE_CDROM, DRIVE_FIXED])
        before = {drive: cafe.tree(drive + ':/') for drive in 'DE'}
        check_whole_run(self, cafe, games, run_with_links(cafe))
        self.assertEqual(cafe.wait_for(games.root + '/' + RECORD),
                         client_record('C:\\Cafe', imported=False))
        self.assertIsNone(registry_value(USER_KEY, 'Imported'))
        self.assertEqual({drive: cafe.tree(drive + ':/') for drive in 'DE'},
                         before)


# --- manifests a guest can make --------------------------------------------

SECRET = b'"AppState"\n{\n\t"secret"\t\t"only administrators may read this"\n}\n'


class ManifestTest(unittest.TestCase):
    """A manifest is copied only when it is a plain file of its own of at
    most 1 MiB: a link to a file outside, a folder or a larger file is not
    copied and its game is not linked. A listed game's manifest is never
    read, so the same makes no difference to it."""

    def test_only_plain_manifests_up_to_the_limit_are_copied(self):
        games = Games()
        games.mapped('E', 'A_Plain', 'appmanifest_601.acf', 'PlainGame')
        games.not_a_game('E', 'B_Linked', 'appmanifest_602.acf', Outside(SECRET))
        games.not_a_game('E', 'C_Huge', 'appmanifest_603.acf',
                         sized_manifest('C_Huge', 'appmanifest_603.acf',
                                        8 * 1024 * 1024))
        games.mapped('E', 'D_AtLimit', 'appmanifest_604.acf', 'AtLimitGame',
                     size=MANIFEST_LIMIT)
        games.not_a_game('E', 'E_PastLimit', 'appmanifest_605.acf',
                         sized_manifest('E_PastLimit', 'appmanifest_605.acf',
                                        MANIFEST_LIMIT + 1))
        games.not_a_game('E', 'F_Folder', 'appmanifest_606.acf', FOLDER)
        games.listed('E', 'G_LinkedListed')
        listed_manifest = 'E:/mystream/G_LinkedListed/steamapps/' + LISTED
        games.outside[listed_manifest] = SECRET
        del games.layout[listed_manifest]
        cafe = games.lay_out(self.id())
        before = cafe.fixtures()['E']
        outside = os.path.join(cafe.case_dir, 'outside')
        outside_before = sorted(os.listdir(outside))
        check_whole_run(self, cafe, games, run_with_links(cafe, 'go'))
        self.assertEqual(cafe.fixtures()['E'], before)
        self.assertEqual(sorted(os.listdir(outside)), outside_before)
        for name in outside_before:
            with open(os.path.join(outside, name), 'rb') as source:
                self.assertEqual(source.read(), SECRET)


# --- the client's start -----------------------------------------------------

OLD_ROOT = 'F:/oldsteam'


class ClientStartTest(unittest.TestCase):
    """A fixed path that leads to no client: the rebuild was done, the
    client was not started, and the exit code says so."""

    def test_a_client_that_cannot_start_ends_with_exit_code_2(self):
        laid_path = fixed_path()
        cases = [
            # name, layout, real links, the fixed path's target
            ('a fixed path to a Steam root without its client', laid_path,
             False, None),
            ('a fixed path the run makes', {}, True, None),
            ('a client file that is no program', merge(
                laid_path, {ROOT + '/steam.exe': b'not a program'}),
             False, None),
            ('a fixed path to an old Steam root without its client', merge(
                {FIXED_STEAM_PATH: Link(OLD_ROOT), OLD_ROOT + '/': FOLDER,
                 ROOT + '/steam.exe': ClientProgram()}),
             False, OLD_ROOT),
        ]
        for name, layout, real_links, target in cases:
            with self.subTest(name):
                clear_test_registry()
                games = Games(real_links=real_links)
                games.mapped('E', 'Beta', 'appmanifest_570.acf', 'BetaGame')
                games.listed('E', 'Gamma')
                cafe = Cafe(self.id() + name, merge(games.layout, layout))
                exit_code = (run_with_links(cafe) if real_links
                             else cafe.run())
                check_whole_run(self, cafe, games, exit_code,
                                expected_code=2, fixed_target=target)
                time.sleep(QUIET_WAIT)
                self.assertIsNone(cafe.read(ROOT + '/' + RECORD))


if __name__ == '__main__':
    main()
