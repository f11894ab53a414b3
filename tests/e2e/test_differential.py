"""The scenarios of tests/scenarios/ on both machines: each is run on the
in-memory machine by the host program quorvel_scenario and here by
Quorvel.exe under Wine, and the two normalised results must be the same
text. The format of the scenarios is described in tests/diff/scenario.h,
that of the results in tests/diff/scenario_report.h; this file reads and
writes both the same way from the disk."""

import difflib
import glob
import os
import re
import subprocess
import sys
import unittest

from wine_harness import (
    Cafe, ClientProgram, Config, DRIVES, FIXED_STEAM_PATH, FOLDER, HIDDEN,
    Link, READ_ONLY, SYSTEM, clear_test_registry, main, registry_value,
    start_wine, stop_wine)

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))


class Options:
    runner = os.path.join(SOURCE_DIR, 'build', 'host', 'quorvel_scenario')
    scenarios = os.path.join(SOURCE_DIR, 'tests', 'scenarios')


PATCH_KEY = r'HKEY_CURRENT_USER\Software\QuorvelTest'
CLIENT_RECORD = FIXED_STEAM_PATH + '/client_record.txt'
# How long a started client has to write its record, and how long to
# watch for one that the in-memory run did not start.
CLIENT_WAIT = 20.0
QUIET_WAIT = 1.0


# --- scenarios ---------------------------------------------------------------

class Scenario:
    def __init__(self, name):
        self.name = name
        self.drives = []
        self.entries = []      # (kind, path, bytes or link target)
        self.attributes = []   # (path, letters)
        self.arguments = []
        # Wine behaves so by itself; only the in-memory side is told.
        self.link_behaviour = set()

    def patches(self):
        return [path for kind, path, _ in self.entries if kind == 'patch']

    def has_client(self):
        return any(kind == 'client' for kind, _, _ in self.entries)


def patch_bytes(name, index):
    return ('REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QuorvelTest]\r\n'
            '"%s"="patch%d"\r\n' % (name, index)).encode('ascii')


_ESCAPE = re.compile(rb'\\(x[0-9A-Fa-f]{2}|[\\tnr"])')
_NAMED = {b'\\': b'\\', b't': b'\t', b'n': b'\n', b'r': b'\r', b'"': b'"'}


def unescape(field):
    """The bytes of a text field, its C escapes resolved."""
    raw = field.encode('utf-8')
    if _ESCAPE.sub(b'', raw).count(b'\\'):
        raise ValueError('bad escape in %r' % field)
    return _ESCAPE.sub(lambda m: bytes([int(m.group(1)[1:], 16)])
                       if m.group(1)[:1] == b'x' else _NAMED[m.group(1)], raw)


FIELDS = {'drive': 2, 'dir': 2, 'file': 3, 'utf16': 3, 'attrib': 3,
          'link': 3, 'client': 2, 'patch': 2, 'arg': 2, 'wine-links': 2}


def check_path(scenario, path):
    """Only what the harness clears for every case may be used. A path
    after \\\\?\\ is literal, as every path laid out on the disk is."""
    if path.startswith('\\\\?\\'):
        path = path[4:]
    if not re.fullmatch(r'[CDEF]:\\[^\\]+(\\[^\\]+)*', path):
        raise ValueError('not an absolute path: ' + path)
    folded = path.upper()
    if path[0] == 'C':
        in_cafe = (folded.startswith('C:\\CAFE\\')
                   and folded != 'C:\\CAFE\\QUORVEL.EXE')
        fixed = folded == 'C:\\FENDRAGATE' or folded.startswith(
            'C:\\FENDRAGATE\\')
        if not (in_cafe or fixed):
            raise ValueError('on C: only C:\\Cafe\\... and C:\\Fendragate')
    elif path[0] not in scenario.drives:
        raise ValueError('drive not declared: ' + path)
    return path


def parse_scenario(name, text):
    scenario = Scenario(name)
    for number, line in enumerate(text.split('\n'), 1):
        line = line[:-1] if line.endswith('\r') else line
        if not line or line.startswith('#'):
            continue
        fields = line.split('\t')
        kind = fields[0]
        if FIELDS.get(kind) != len(fields):
            raise ValueError('line %d: bad directive %r' % (number, line))
        if kind == 'drive':
            scenario.drives.append(fields[1])
        elif kind == 'dir':
            scenario.entries.append(
                ('dir', check_path(scenario, fields[1]), None))
        elif kind in ('file', 'utf16'):
            data = unescape(fields[2])
            if kind == 'utf16':
                data = b'\xff\xfe' + data.decode('utf-8').encode('utf-16-le')
            scenario.entries.append(
                ('file', check_path(scenario, fields[1]), data))
        elif kind == 'link':
            scenario.entries.append(('link', check_path(scenario, fields[1]),
                                     check_path(scenario, fields[2])))
        elif kind == 'client':
            scenario.entries.append(
                ('client', check_path(scenario, fields[1]), None))
        elif kind == 'patch':
            data = patch_bytes(name, len(scenario.patches()))
            scenario.entries.append(
                ('patch', check_path(scenario, fields[1]), data))
        elif kind == 'attrib':
            scenario.attributes.append(
                (check_path(scenario, fields[1]), fields[2]))
        elif kind == 'arg':
            scenario.arguments.append(unescape(fields[1]).decode('utf-8'))
        else:
            scenario.link_behaviour = set(fields[1].split(','))
    return scenario


def lay_out(scenario):
    """The scenario on disk: Unix symlinks for links, the stand-in client
    for a client, attributes as Wine keeps them."""
    layout = {}
    for kind, path, value in scenario.entries:
        if kind == 'dir':
            layout[path + '\\'] = FOLDER
        elif kind == 'link':
            layout[path] = Link(value)
        elif kind == 'client':
            layout[path] = ClientProgram()
        else:
            layout[path] = value
    cafe = Cafe(scenario.name, layout)
    for path, letters in scenario.attributes:
        cafe.set_attributes(path, read_only='R' in letters,
                            hidden='H' in letters, system='S' in letters)
    return cafe


# --- the normalised result -----------------------------------------------------

_TIME = re.compile(rb'([01]\d|2[0-3]):[0-5]\d:[0-5]\d\t')
_RANDOM_ID = re.compile(rb'("content(?:stats)?id"\t\t")(\d+)(")')


def plain_text(data):
    try:
        data.decode('utf-8')
    except UnicodeDecodeError:
        return False
    return not any((b < 0x20 and b not in b'\t\r\n') or b == 0x7f
                   for b in data)


def decode_text(data):
    """The encoding's name and the text as UTF-8 bytes, or None."""
    if len(data) % 2 == 0 and data.startswith(b'\xff\xfe'):
        text = data[2:].decode('utf-16-le', 'surrogatepass')
        return 'utf-16le', text.encode('utf-8', 'surrogatepass')
    if data.startswith(b'\xef\xbb\xbf'):
        try:
            data[3:].decode('utf-8')
            return 'utf-8-bom', data[3:]
        except UnicodeDecodeError:
            pass
    if plain_text(data):
        return 'text', data
    return None


def mask_random_ids(text):
    seen = []

    def label(match):
        if match.group(2) not in seen:
            seen.append(match.group(2))
        return b'%sR%d%s' % (match.group(1), seen.index(match.group(2)),
                             match.group(3))

    masked = _RANDOM_ID.sub(label, text)
    return masked, bool(seen)


_NAMED_ESCAPES = {'\\': '\\\\', '\t': '\\t', '\r': '\\r', '\n': '\\n'}


def escape(line):
    """A line of UTF-8 text with its control characters escaped."""
    out = []
    for char in line.decode('utf-8', 'surrogatepass'):
        if char in _NAMED_ESCAPES:
            out.append(_NAMED_ESCAPES[char])
        elif ord(char) < 0x20 or char == '\x7f':
            out.append('\\x%02x' % ord(char))
        else:
            out.append(char)
    return ''.join(out)


def render_file(path, data, client):
    """Size, encoding name and content lines of a file."""
    size = str(len(data))
    if not data:
        return size, '', []
    if data == client:
        return '*', 'client', []
    decoded = decode_text(data)
    if decoded is None:
        return size, 'bytes', [data[i:i + 32].hex()
                               for i in range(0, len(data), 32)]
    encoding, text = decoded
    if path.upper().endswith('\\LIBRARYFOLDERS.VDF'):
        text, masked = mask_random_ids(text)
        if masked:
            size = '*'
    lines = re.split(rb'(?<=\n)', text)
    if path.upper() == 'C:\\CAFE\\QUORVEL.LOG':
        lines = [b'HH:MM:SS' + line[8:] if _TIME.match(line) else line
                 for line in lines]
    return size, encoding, [escape(line) for line in lines if line]


def attribute_text(bits):
    return ''.join(text for bit, text in
                   ((READ_ONLY, ' +R'), (HIDDEN, ' +H'), (SYSTEM, ' +S'))
                   if bits & bit)


def fold_case(unit):
    """The file system's upper case of one UTF-16 unit, as base/text_compare
    folds it: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic."""
    if 0x61 <= unit <= 0x7a or (0xe0 <= unit <= 0xfe and unit != 0xf7) or (
            0x3b1 <= unit <= 0x3c9 and unit != 0x3c2) or 0x430 <= unit <= 0x44f:
        return unit - 0x20
    if unit == 0xff:
        return 0x178
    if 0x100 <= unit <= 0x17f and unit not in (0x130, 0x131, 0x138, 0x149,
                                                 0x17f):
        odd_upper = 0x139 <= unit <= 0x148 or 0x179 <= unit <= 0x17e
        lower = unit % 2 == (0 if odd_upper else 1)
        return unit - 1 if lower else unit
    if unit == 0x3c2:
        return 0x3a3
    if 0x450 <= unit <= 0x45f:
        return unit - 0x50
    return unit


def listing_key(name):
    """NTFS order: names compared unit by unit after folding the case."""
    data = name.encode('utf-16-le', 'surrogatepass')
    return [fold_case(data[i] | data[i + 1] << 8)
            for i in range(0, len(data), 2)]


class Reporter:
    def __init__(self, cafe, client):
        self.cafe = cafe
        self.client = client
        self.lines = []

    def windows_target(self, unix_target):
        for letter in 'C' + DRIVES:
            base = self.cafe.unix(letter + ':/')
            if unix_target == base or unix_target.startswith(base + '/'):
                rest = unix_target[len(base):].lstrip('/')
                return letter + ':\\' + rest.replace('/', '\\')
        return unix_target

    def entry(self, path):
        unix = self.cafe.unix(path)
        head = '  %s  ' % path
        if os.path.islink(unix):
            self.lines.append(head + 'link -> ' +
                              self.windows_target(os.readlink(unix)))
        elif os.path.isdir(unix):
            self.lines.append(head + 'dir' +
                              attribute_text(self.cafe.attributes(path)))
            self.children(path)
        elif os.path.isfile(unix):
            with open(unix, 'rb') as source:
                data = source.read()
            size, encoding, content = render_file(path, data, self.client)
            self.lines.append(head + 'file ' + size + attribute_text(
                self.cafe.attributes(path)) + (' ' + encoding if encoding
                                               else ''))
            self.lines.extend('    | ' + line for line in content)

    def children(self, path):
        names = sorted(os.listdir(self.cafe.unix(path)), key=listing_key)
        for name in names:
            child = path.rstrip('\\') + '\\' + name
            if child.upper() != 'C:\\CAFE\\QUORVEL.EXE':
                self.entry(child)

    def drive(self, letter):
        self.lines.append('  %s:\\  drive' % letter)
        self.children(letter + ':\\')


def client_line(cafe, expected):
    """The started client, from the record it writes where it was
    started; the record is taken away so that the trees compare."""
    record = cafe.wait_for(CLIENT_RECORD,
                           CLIENT_WAIT if expected else QUIET_WAIT)
    if record is None:
        return None
    cafe.remove(CLIENT_RECORD)
    for line in record.decode('utf-8').splitlines():
        if line.startswith('command_line='):
            return '  client: ' + line[len('command_line='):]
    return '  client: (record without a command line)'


def wine_report(scenario, cafe, exit_code, client, expect_client):
    lines = ['exit %d' % exit_code, 'processes']
    patches = scenario.patches()
    if patches:
        value = registry_value(PATCH_KEY, scenario.name)
        match = re.fullmatch(r'patch(\d+)', value or '')
        if match and int(match.group(1)) < len(patches):
            lines.append('  registry import: ' + patches[int(match.group(1))])
        elif value is not None:
            lines.append('  registry import: unknown value ' + value)
    if scenario.has_client():
        line = client_line(cafe, expect_client)
        if line:
            lines.append(line)
    lines.append('tree')
    reporter = Reporter(cafe, client)
    reporter.entry('C:\\Cafe')
    reporter.entry('C:\\Fendragate')
    for letter in DRIVES:
        if letter in scenario.drives:
            reporter.drive(letter)
        elif os.listdir(cafe.unix(letter + ':/')):
            reporter.drive(letter)  # never empty on the other side
    return '\n'.join(lines + reporter.lines) + '\n'


# --- the suite -------------------------------------------------------------------

def setUpModule():
    if not os.access(Options.runner, os.X_OK):
        raise RuntimeError(
            'the in-memory runner %s does not exist: build the host preset '
            '(cmake --preset host && cmake --build --preset host) or pass '
            '--runner' % Options.runner)
    start_wine()
    clear_test_registry()


def tearDownModule():
    clear_test_registry()
    stop_wine()


class DifferentialTest(unittest.TestCase):
    maxDiff = None

    def check_scenario(self, path):
        name = os.path.basename(path)[:-len('.scn')]
        host = subprocess.run([Options.runner, path], capture_output=True,
                              timeout=60, check=False)
        self.assertEqual(host.returncode, 0, host.stderr.decode('utf-8',
                                                                'replace'))
        expected = host.stdout.decode('utf-8')
        with open(path, encoding='utf-8') as source:
            scenario = parse_scenario(name, source.read())
        with open(Config.client, 'rb') as source:
            client = source.read()
        cafe = lay_out(scenario)
        exit_code = cafe.run(*scenario.arguments)
        actual = wine_report(scenario, cafe, exit_code, client,
                             '\n  client: ' in expected)
        if actual != expected:
            self.fail('%s: the two machines disagree\n%s' % (name, ''.join(
                difflib.unified_diff(
                    expected.splitlines(True), actual.splitlines(True),
                    'in memory (quorvel_scenario)', 'under Wine'))))

    def test_there_are_scenarios(self):
        self.assertTrue(SCENARIO_FILES, 'no scenario in ' + Options.scenarios)


def _take_option(flag):
    """Takes `flag` and its value out of the command line."""
    if flag in sys.argv:
        index = sys.argv.index(flag)
        value = sys.argv[index + 1]
        del sys.argv[index:index + 2]
        return os.path.abspath(value)
    return None


Options.runner = _take_option('--runner') or Options.runner
Options.scenarios = _take_option('--scenarios') or Options.scenarios
SCENARIO_FILES = sorted(glob.glob(os.path.join(Options.scenarios, '*.scn')))
for _path in SCENARIO_FILES:
    _name = os.path.basename(_path)[:-len('.scn')].replace('-', '_')
    setattr(DifferentialTest, 'test_' + _name,
            lambda self, path=_path: self.check_scenario(path))


if __name__ == '__main__':
    main()
