"""Runs Quorvel.exe under Wine against small cafés laid out on disk.

One private Wine prefix serves the whole test run; `wineserver -p` keeps it
warm for a suite so that a run costs tens of milliseconds. Each case gets
fresh fixture folders mapped as drive letters, an empty C:\\Fendragate and
its own copy of the executable in C:\\Cafe.
"""

import argparse
import contextlib
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

# Where the executable runs from, as Windows and the prefix see it.
CAFE_FOLDER = 'C:/Cafe'
FIXED_STEAM_PATH = 'C:/Fendragate/8007'
STEAM_ROOT = 'mystream/Steam平台'

# Wine takes the set of drive letters from dosdevices when its services
# start and keeps it for the server's life, while each access follows the
# drive's symlink anew. So every case has these letters, each pointing into
# the case; a drive a case does not use is an empty folder.
DRIVES = 'DEF'

LOG_BOM = b'\xff\xfe'
LIBRARY_BOM = b'\xef\xbb\xbf'

TEST_REGISTRY_KEYS = (r'HKEY_CURRENT_USER\Software\QuorvelTest',
                      r'HKEY_LOCAL_MACHINE\Software\QuorvelTest')

WINE_TIMEOUT = 60

# DOS attribute bits, and where Wine keeps those the Unix mode cannot.
READ_ONLY, HIDDEN, SYSTEM = 0x1, 0x2, 0x4
DOS_ATTRIBUTES_XATTR = 'user.DOSATTRIB'

# The run's own texts: the log messages after the time and its tab, without
# the line end, and the settings file it creates.
NO_STEAM_ROOT = '未找到steam平台目录,程序终止!'
NOT_A_STEAM_GAME = '非Steam平台游戏,不作处理! 游戏目录:%s'
LISTED_GAME = '游戏ID:%s,目录:%s 添加到下载库目录, 不作影射'
LINK_FAILED = '影射目录失败 %s=>%s'
GAME_MAPPED = '游戏目录:%s=>%s acf文件: %s'
FIXED_PATH_FAILED = '影射Steam目录失败! %s'
LIBRARY_FILE_KEPT = '库配置文件未能重写,原文件保留不变: %s'

DEFAULT_SETTINGS = LOG_BOM + (
    '[Steam启动器配置 by Ostrevan]\r\n游戏ID=1418630'.encode('utf-16-le'))


class Config:
    quorvel = os.environ.get('QUORVEL_EXE', '')
    check = os.environ.get('QUORVEL_CHECK_EXE', '')
    client = os.environ.get('FAKE_CLIENT_EXE', '')
    reg = os.environ.get('FAKE_REG_EXE', '')
    win32_test = os.environ.get('QUORVEL_WIN32_TEST_EXE', '')
    link_tools = os.environ.get('QUORVEL_LINK_TOOLS', '')
    prefix = os.environ.get('QUORVEL_WINEPREFIX', '')
    work = os.environ.get('QUORVEL_E2E_WORK', '')


def _complete_config():
    if not Config.quorvel or not os.path.isfile(Config.quorvel):
        raise RuntimeError('Quorvel.exe not found: pass --quorvel')
    build_dir = os.path.dirname(os.path.abspath(Config.quorvel))
    Config.prefix = Config.prefix or os.path.join(build_dir, 'wineprefix')
    Config.work = Config.work or os.path.join(build_dir, 'e2e-cases')


def wine_environment():
    env = dict(os.environ)
    for name in ('DISPLAY', 'WAYLAND_DISPLAY', 'WINEARCH', 'WINELOADER'):
        env.pop(name, None)
    env.update(WINEPREFIX=Config.prefix, WINEDEBUG='-all',
               WINEDLLOVERRIDES='mscoree,mshtml=', LC_ALL='C.UTF-8')
    return env


# Output goes through files, not pipes: Wine's services, started by the
# first program of a session, inherit the handles and outlive it.
def run_wine(command, cwd, timeout=WINE_TIMEOUT, environment=None):
    """Runs a command with the prefix, `environment` added to its
    variables; gives its exit code and output."""
    env = wine_environment()
    env.update(environment or {})
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        result = subprocess.run(command, cwd=cwd, env=env,
                                stdin=subprocess.DEVNULL, stdout=out,
                                stderr=err, timeout=timeout, check=False)
        out.seek(0)
        err.seek(0)
        return result.returncode, out.read(), err.read()


class WineProcess:
    """A Windows program started in the prefix without waiting for it;
    its output goes to a file."""

    def __init__(self, command, cwd):
        self._output = tempfile.TemporaryFile()
        self._process = subprocess.Popen(
            command, cwd=cwd, env=wine_environment(),
            stdin=subprocess.DEVNULL, stdout=self._output,
            stderr=subprocess.DEVNULL)

    def running(self):
        return self._process.poll() is None

    def wait(self, timeout=WINE_TIMEOUT):
        """Its exit code and output; a program still running is killed and
        reported as exit code None."""
        try:
            code = self._process.wait(timeout)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
            code = None
        self._output.seek(0)
        output = self._output.read()
        self._output.close()
        return code, output


def _run_quiet(command, **kwargs):
    return subprocess.run(command, env=wine_environment(),
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=WINE_TIMEOUT * 4,
                          check=False, **kwargs)


# A prefix is usable once wineboot has finished and the server has saved it.
def _ensure_prefix():
    ready = os.path.join(Config.prefix, '.quorvel-ready')
    if os.path.exists(ready):
        return
    if os.path.lexists(Config.prefix):
        shutil.rmtree(Config.prefix)
    os.makedirs(Config.prefix)
    started = time.monotonic()
    result = _run_quiet(['wineboot', '-i'])
    _run_quiet(['wineserver', '-w'])
    if result.returncode != 0 or not os.path.isfile(
            os.path.join(Config.prefix, 'drive_c', 'windows', 'system32',
                         'reg.exe')):
        raise RuntimeError('wineboot -i failed in ' + Config.prefix)
    with open(ready, 'w', encoding='ascii') as marker:
        marker.write('%.1f s\n' % (time.monotonic() - started))


# Wine's services read each drive's kind from this key when they start;
# a letter without a value there is a fixed disk. `floppy` makes a drive
# removable, `cdrom` a CD drive.
DRIVE_TYPES_KEY = r'HKEY_LOCAL_MACHINE\Software\Wine\Drives'
REMOVABLE, CDROM = 'floppy', 'cdrom'


def _set_drive_types(types):
    """Gives the letters of DRIVES the Wine drive types `types` names
    ({'E': REMOVABLE}) and the others none, with no server running
    afterwards: the next one starts with them."""
    marker = os.path.join(Config.prefix, '.quorvel-drive-types')
    wanted = ','.join('%s=%s' % (letter.upper(), types[letter])
                      for letter in sorted(types))
    try:
        with open(marker, encoding='ascii') as stored:
            if stored.read() == wanted:
                return
    except FileNotFoundError:
        if not wanted:
            return
    cwd = os.path.join(Config.prefix, 'drive_c')
    for letter in DRIVES:
        value = letter.lower() + ':'
        kind = {key.upper(): kind for key, kind in types.items()}.get(letter)
        command = (['reg', 'add', DRIVE_TYPES_KEY, '/v', value, '/d', kind,
                    '/f'] if kind else
                   ['reg', 'delete', DRIVE_TYPES_KEY, '/v', value, '/f'])
        _run_quiet(['wine'] + command, cwd=cwd)
    # The server writes the registry out when it ends.
    _run_quiet(['wineserver', '-w'])
    with open(marker, 'w', encoding='ascii') as stored:
        stored.write(wanted)


_prefix_lock = None


def start_wine(drive_types=None):
    """Takes the prefix for this process: a second test run on the same
    build folder waits here instead of mixing its cases with ours. The
    drives of DRIVES get the Wine drive types `drive_types` names, every
    other one is a fixed disk. Called again, it restarts the server with
    the new types."""
    global _prefix_lock
    _complete_config()
    if _prefix_lock is None:
        os.makedirs(os.path.dirname(Config.prefix), exist_ok=True)
        _prefix_lock = open(Config.prefix + '.lock', 'w')
        fcntl.flock(_prefix_lock, fcntl.LOCK_EX)
    _ensure_prefix()
    # A server left by an interrupted run would keep its drive letters.
    _run_quiet(['wineserver', '-k'])
    _map_drives(os.path.join(Config.work, 'no-case'))
    _set_drive_types(drive_types or {})
    # The server daemonizes and keeps inherited pipes open: give it none.
    _run_quiet(['wineserver', '-p'])
    # The first program of a session starts Wine's services, which read the
    # drive letters.
    _run_quiet(['wine', 'cmd.exe', '/c', 'exit'],
               cwd=os.path.join(Config.prefix, 'drive_c'))


class GuestDrivesCase(unittest.TestCase):
    """Cases whose D: is a stick (a removable drive) and E: a disc (a CD
    drive), as Wine's drive types make them: the server starts with those
    types for the class, and without them after it."""

    @classmethod
    def setUpClass(cls):
        start_wine(drive_types={'D': REMOVABLE, 'E': CDROM})

    @classmethod
    def tearDownClass(cls):
        start_wine()


def stop_wine():
    global _prefix_lock
    if _prefix_lock:
        _run_quiet(['wineserver', '-k'])
        _prefix_lock.close()
        _prefix_lock = None


def configure(arguments):
    """Takes the programs' paths, --prefix and --work from `arguments`
    into Config and gives back the other arguments."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument('--quorvel', default=Config.quorvel)
    parser.add_argument('--check', default=Config.check)
    parser.add_argument('--client', default=Config.client)
    parser.add_argument('--reg', default=Config.reg)
    parser.add_argument('--win32-test', default=Config.win32_test)
    parser.add_argument('--link-tools', default=Config.link_tools)
    parser.add_argument('--prefix', default=Config.prefix)
    parser.add_argument('--work', default=Config.work)
    options, rest = parser.parse_known_args(arguments)
    Config.quorvel = os.path.abspath(options.quorvel) if options.quorvel else ''
    Config.check = os.path.abspath(options.check) if options.check else ''
    Config.client = os.path.abspath(options.client) if options.client else ''
    Config.reg = os.path.abspath(options.reg) if options.reg else ''
    Config.win32_test = (os.path.abspath(options.win32_test)
                         if options.win32_test else '')
    Config.link_tools = (os.path.abspath(options.link_tools)
                         if options.link_tools else '')
    Config.prefix = os.path.abspath(options.prefix) if options.prefix else ''
    Config.work = os.path.abspath(options.work) if options.work else ''
    return rest


def main():
    rest = configure(sys.argv[1:])
    unittest.main(module='__main__', argv=[sys.argv[0]] + rest)


# --- real links -----------------------------------------------------------

# Where with_links.exe, its stand-in DLL and the programs that work beside
# a run are put in the prefix.
LINK_TOOLS_FOLDER = 'C:/LinkTools'
WITH_LINKS = LINK_TOOLS_FOLDER + '/with_links.exe'

# with_links.exe's own exit codes.
NOT_STARTED = 125
NO_STAND_IN = 126


def install_link_tools():
    """Copies the link tools of the build into the prefix."""
    if not Config.link_tools or not os.path.isfile(
            os.path.join(Config.link_tools, 'with_links.exe')):
        raise RuntimeError('with_links.exe not found: pass --link-tools')
    folder = os.path.join(Config.prefix, 'drive_c', LINK_TOOLS_FOLDER[3:])
    _remove(folder)
    shutil.copytree(Config.link_tools, folder)


def with_links(program, *args):
    """The command that runs the Windows path `program` with real links."""
    return ['wine', windows_path(WITH_LINKS), windows_path(program)] + list(
        args)


# --- programs of the system folder ------------------------------------------

def system_program(name):
    """Where a 32-bit program's C:\\Windows\\system32\\`name` is on disk:
    syswow64 in a 64-bit prefix."""
    windows = os.path.join(Config.prefix, 'drive_c', 'windows')
    folder = os.path.join(windows, 'syswow64')
    if not os.path.isdir(folder):
        folder = os.path.join(windows, 'system32')
    return os.path.join(folder, name)


def put_back_system_program(name):
    """The prefix's own program, also after a run that was interrupted
    while a stand-in was in place."""
    saved = system_program(name) + '.quorvel-saved'
    if os.path.exists(saved):
        os.replace(saved, system_program(name))


def take_program_on_disk(name):
    """The environment that makes Wine load the system program `name` from
    its file rather than its own built-in one."""
    return {'WINEDLLOVERRIDES': (
        wine_environment()['WINEDLLOVERRIDES'] + ';%s=n' % name)}


@contextlib.contextmanager
def stand_in_system_program(name, stand_in):
    """The program file `stand_in` in the place of the system's `name`."""
    os.replace(system_program(name), system_program(name) + '.quorvel-saved')
    try:
        shutil.copyfile(stand_in, system_program(name))
        yield
    finally:
        put_back_system_program(name)


# --- café layout -----------------------------------------------------------

class Folder:
    """A folder in a layout."""


class Link:
    """A Unix symlink standing for a link an earlier run left, or for a
    link the test makes because Wine cannot."""

    def __init__(self, target):
        self.target = target


FOLDER = Folder()


def steam_root(drive='D', root=STEAM_ROOT, client=False, patch=None):
    """A Steam root with the folders a run writes into."""
    base = '%s:/%s' % (drive, root)
    layout = {base + '/config/': FOLDER, base + '/steamapps/common/': FOLDER}
    if client:
        layout[base + '/steam.exe'] = ClientProgram()
    if patch is not None:
        layout[base + '/gamepatch/reg.cfg'] = patch
    return layout


def game(drive, name, manifest='appmanifest_570.acf', game_dir='Game',
         store='mystream'):
    """A game folder: its manifest in steamapps, its files in common."""
    base = '%s:/%s/%s/steamapps' % (drive, store, name)
    layout = {'%s/common/%s/data.bin' % (base, game_dir): b'game data'}
    if manifest:
        layout['%s/%s' % (base, manifest)] = manifest_bytes(name, manifest)
    return layout


def manifest_bytes(folder, manifest):
    """Manifest bytes that tell which game folder they came from."""
    return ('"AppState"\n{\n\t"installdir"\t\t"%s"\n\t"file"\t\t"%s"\n}\n'
            % (folder, manifest)).encode('utf-8')


class ClientProgram:
    """The fake Steam client, copied in from the build."""


def merge(*layouts):
    merged = {}
    for layout in layouts:
        merged.update(layout)
    return merged


def windows_path(path):
    return path.replace('/', '\\')


class Cafe:
    """One case: fixture drives, a clean fixed Steam path and C:\\Cafe."""

    def __init__(self, name, layout):
        self.case_dir = os.path.join(Config.work, _safe_name(name))
        layout = {key.replace('\\', '/'): value for key, value in layout.items()}
        letters = {key[0].upper() for key in layout} - {'C'}
        if not letters <= set(DRIVES):
            raise ValueError('a case has only drives C: and ' + DRIVES)
        self.drives = list(DRIVES)
        self._clear()
        _map_drives(self.case_dir)
        self._copy_executable()
        for path in sorted(layout):
            self.put(path, layout[path])
        self.last = None

    def unix(self, path):
        path = path.replace('\\', '/')
        letter, rest = path[0].upper(), path[2:].lstrip('/')
        if letter == 'C':
            base = os.path.join(Config.prefix, 'drive_c')
        else:
            base = os.path.join(self.case_dir, letter.lower())
        return os.path.join(base, rest) if rest else base

    def put(self, path, content):
        target = self.unix(path)
        if isinstance(content, Folder) or path.endswith('/'):
            os.makedirs(target, exist_ok=True)
            return
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if isinstance(content, Link):
            os.symlink(self.unix(content.target), target)
        elif isinstance(content, ClientProgram):
            shutil.copyfile(Config.client, target)
        else:
            with open(target, 'wb') as out:
                out.write(content)

    def remove(self, path):
        _remove(self.unix(path))

    def set_attributes(self, path, read_only=False, hidden=False,
                       system=False):
        """Adds DOS attributes to a file or folder as Wine keeps them:
        read-only as a mode without write bits, hidden and system in the
        user.DOSATTRIB extended attribute."""
        target = self.unix(path)
        if read_only:
            os.chmod(target, os.stat(target).st_mode & ~0o222)
        bits = _dos_attributes(target) | (HIDDEN if hidden else 0) | (
            SYSTEM if system else 0)
        if bits:
            os.setxattr(target, DOS_ATTRIBUTES_XATTR, b'0x%x' % bits)

    def attributes(self, path):
        """The read-only, hidden and system bits Wine reports for an entry
        (a link is not followed)."""
        target = self.unix(path)
        if os.path.islink(target):
            return 0
        bits = _dos_attributes(target) & (HIDDEN | SYSTEM)
        if not os.stat(target).st_mode & 0o222:
            bits |= READ_ONLY
        return bits

    def run(self, *args, cwd=CAFE_FOLDER, environment=None):
        """Runs Quorvel.exe with `args` from the Windows folder `cwd`."""
        command = ['wine', windows_path(CAFE_FOLDER + '/Quorvel.exe')]
        self.last = run_wine(command + list(args), self.unix(cwd),
                             environment=environment)
        return self.last[0]

    def read(self, path):
        """The bytes of a file, or None when there is none."""
        try:
            with open(self.unix(path), 'rb') as source:
                return source.read()
        except (FileNotFoundError, IsADirectoryError, NotADirectoryError):
            return None

    def log(self):
        return self.read(CAFE_FOLDER + '/Quorvel.log')

    def settings(self):
        return self.read(CAFE_FOLDER + '/steam_config.ini')

    def tree(self, path):
        """Every entry under `path`: folders end in '/', links show their
        target as a café path, files their bytes."""
        return _tree(self.unix(path), self._cafe_path)

    def fixtures(self):
        """The trees of all fixture drives together."""
        return {letter: self.tree(letter + ':/') for letter in self.drives}

    def wait_for(self, path, timeout=20.0):
        """The bytes of a file some started process writes, or None."""
        deadline = time.monotonic() + timeout
        while True:
            data = self.read(path)
            if data is not None or time.monotonic() >= deadline:
                return data
            time.sleep(0.05)

    def _cafe_path(self, unix_path):
        # The link stand-in names a target through the prefix's drives.
        devices = os.path.join(Config.prefix, 'dosdevices')
        if unix_path.startswith(devices + '/'):
            rest = unix_path[len(devices) + 1:]
            if re.match(r'[a-z]:(/|$)', rest):
                return rest[0].upper() + ':' + rest[2:]
        for letter in self.drives:
            base = self.unix(letter + ':/')
            if unix_path == base or unix_path.startswith(base + '/'):
                return letter + ':' + unix_path[len(base):]
        return unix_path

    def _clear(self):
        _remove(self.case_dir)
        os.makedirs(self.case_dir)
        _remove(self.unix('C:/Fendragate'))
        _remove(self.unix(CAFE_FOLDER))

    def _copy_executable(self):
        os.makedirs(self.unix(CAFE_FOLDER))
        shutil.copyfile(Config.quorvel, self.unix(CAFE_FOLDER + '/Quorvel.exe'))


# Besides c:, only the fixture drives are mapped: nothing else is scanned.
def _map_drives(case_dir):
    devices = os.path.join(Config.prefix, 'dosdevices')
    for entry in os.listdir(devices):
        if re.fullmatch(r'[a-z]:', entry) and entry != 'c:':
            os.unlink(os.path.join(devices, entry))
    for letter in DRIVES:
        folder = os.path.join(case_dir, letter.lower())
        os.makedirs(folder, exist_ok=True)
        os.symlink(folder, os.path.join(devices, letter.lower() + ':'))


def _dos_attributes(unix_path):
    try:
        value = os.getxattr(unix_path, DOS_ATTRIBUTES_XATTR)
    except OSError:
        return 0
    try:
        return int(value.rstrip(b'\0').decode('ascii'), 16)
    except ValueError:
        return 0


def _safe_name(name):
    return re.sub(r'[^\w.-]+', '_', name)


def _remove(path):
    if os.path.islink(path) or os.path.isfile(path):
        os.unlink(path)
    elif os.path.isdir(path):
        shutil.rmtree(path)


def _tree(top, describe_link):
    entries = {}
    for folder, folders, files in os.walk(top):
        for name in sorted(folders + files):
            full = os.path.join(folder, name)
            relative = os.path.relpath(full, top).replace(os.sep, '/')
            if os.path.islink(full):
                entries[relative] = '-> ' + describe_link(os.readlink(full))
            elif os.path.isdir(full):
                entries[relative + '/'] = ''
            else:
                with open(full, 'rb') as source:
                    entries[relative] = source.read()
        folders[:] = [name for name in folders
                      if not os.path.islink(os.path.join(folder, name))]
    return entries


# --- decoding what the run wrote -------------------------------------------

_TIME = re.compile(r'([01]\d|2[0-3]):[0-5]\d:[0-5]\d\t')


def masked_log(data):
    """The run log as text, each line's time checked and shown as
    HH:MM:SS; line ends are kept as they are on disk."""
    if data is None:
        raise AssertionError('no run log was written')
    if not data.startswith(LOG_BOM):
        raise AssertionError('run log lacks the UTF-16LE BOM: %r' % data[:8])
    text = data[len(LOG_BOM):].decode('utf-16-le')
    masked = []
    for line in re.split(r'(?<=\n)', text):
        if not line:
            continue
        if not _TIME.match(line):
            raise AssertionError('log line without a time: %r' % line)
        masked.append('HH:MM:SS' + line[8:])
    return ''.join(masked)


def log_text(*messages):
    """Expected masked log lines for messages that end in "\\n"."""
    return ''.join('HH:MM:SS\t%s\r\n' % message for message in messages)


def mapping_lines(root, folder, manifest, game_dir):
    """The log lines of one mapping. Wine creates no directory link, so
    the failure line always comes before the mapping line."""
    target = '%s\\steamapps\\common\\%s' % (folder, game_dir)
    link = '%s\\steamapps\\common\\%s' % (root, game_dir)
    source = '%s\\steamapps\\%s' % (folder, manifest)
    return [LINK_FAILED % (link, target), GAME_MAPPED % (target, link, source)]


def registry_value(key, name):
    """The data of a value in the 32-bit view as reg.exe prints it, or
    None when the key or value is missing."""
    code, output, _ = run_wine(
        ['wine', 'reg', 'query', key, '/v', name, '/reg:32'],
        os.path.join(Config.prefix, 'drive_c'))
    if code != 0:
        return None
    for line in output.decode('utf-8', 'replace').splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[0] == name:
            return ' '.join(fields[2:])
    return None


def clear_test_registry():
    """Deletes the keys the fixture patches set."""
    cleaner = os.path.join(Config.prefix, 'drive_c', 'quorvel-clean.reg')
    with open(cleaner, 'w', encoding='ascii', newline='\r\n') as out:
        out.write('REGEDIT4\n\n')
        for key in TEST_REGISTRY_KEYS:
            out.write('[-%s]\n\n' % key)
    _run_quiet(['wine', 'reg', 'import', r'C:\quorvel-clean.reg', '/reg:32'],
               cwd=os.path.join(Config.prefix, 'drive_c'))
    for key in TEST_REGISTRY_KEYS:
        if registry_value(key, 'Imported') is not None:
            raise RuntimeError('could not clear ' + key)
