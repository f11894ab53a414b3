"""The scenarios of tests/scenarios/ on both machines: each is run on the
in-memory machine by the host program quorvel_scenario and here by
Quorvel.exe under Wine, and both reports must be the text of the expected
report beside the scenario (NAME.expected). quorvel_scenario alone reads
the scenarios and renders the reports: this file has `quorvel_scenario
--check` hold the in-memory run to the expected report, lays out what
`quorvel_scenario --layout` prints (tests/diff/wine_layout.h), runs
Quorvel.exe, dumps what the run left (tests/diff/run_dump.h) and has
`quorvel_scenario --render` turn the dump into the report
(tests/diff/scenario_report.h)."""

import difflib
import glob
import os
import subprocess
import sys
import unittest

from wine_harness import (
    Cafe, ClientProgram, Config, DRIVES, FIXED_STEAM_PATH, FOLDER, Link,
    clear_test_registry, main, registry_value, start_wine, stop_wine)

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


# --- the layout -------------------------------------------------------------

class Layout:
    """A scenario as quorvel_scenario --layout prints it
    (tests/diff/wine_layout.h): what to make on disk, in order."""

    def __init__(self, name, text):
        self.name = name
        self.files = {}        # path -> FOLDER, Link, ClientProgram or bytes
        self.attributes = []   # (path, letters)
        self.arguments = []
        self.has_patch = False
        self.has_client = False
        for line in text.split('\n'):
            if line:
                self.read(line.split('\t'))

    def read(self, fields):
        kind = fields[0]
        if kind == 'drive':
            return
        # The path, or the argument's text.
        path = text_of(fields[1])
        if kind == 'dir':
            self.files[path + '\\'] = FOLDER
        elif kind in ('file', 'patch'):
            self.files[path] = bytes.fromhex(fields[2])
            self.has_patch = self.has_patch or kind == 'patch'
        elif kind == 'client':
            self.files[path] = ClientProgram()
            self.has_client = True
        elif kind == 'link':
            self.files[path] = Link(text_of(fields[2]))
        elif kind == 'attrib':
            self.attributes.append((path, fields[2]))
        elif kind == 'arg':
            self.arguments.append(path)
        else:
            raise ValueError('unknown layout line: ' + '\t'.join(fields))

    def lay_out(self):
        """The scenario on disk: Unix symlinks for links, the stand-in
        client for a client, attributes as Wine keeps them."""
        cafe = Cafe(self.name, self.files)
        for path, letters in self.attributes:
            cafe.set_attributes(path, read_only='R' in letters,
                                hidden='H' in letters, system='S' in letters)
        return cafe


def text_of(field):
    return bytes.fromhex(field).decode('utf-8')


def hex_of(text):
    return text.encode('utf-8').hex()


# --- what Wine left ------------------------------------------------------------

class Dumper:
    """What a run left on disk, in the raw form of tests/diff/run_dump.h."""

    def __init__(self, cafe):
        self.cafe = cafe
        self.lines = []

    def windows_target(self, unix_target):
        for letter in 'C' + DRIVES:
            base = self.cafe.unix(letter + ':/')
            if unix_target == base or unix_target.startswith(base + '/'):
                rest = unix_target[len(base):].lstrip('/')
                return letter + ':\\' + rest.replace('/', '\\')
        return unix_target

    def record(self, *fields):
        self.lines.append('\t'.join(fields))

    def entry(self, path):
        unix = self.cafe.unix(path)
        if os.path.islink(unix):
            self.record('link', hex_of(path),
                        hex_of(self.windows_target(os.readlink(unix))))
        elif os.path.isdir(unix):
            self.record('dir', hex_of(path),
                        '%x' % self.cafe.attributes(path))
            self.children(path)
        elif os.path.isfile(unix):
            with open(unix, 'rb') as source:
                data = source.read()
            self.record('file', hex_of(path),
                        '%x' % self.cafe.attributes(path), data.hex())

    def children(self, path):
        for name in os.listdir(self.cafe.unix(path)):
            self.entry(path.rstrip('\\') + '\\' + name)

    def text(self):
        return '\n'.join(self.lines) + '\n'


def wine_dump(layout, cafe, exit_code, client, expect_client):
    dump = Dumper(cafe)
    dump.record('exit', str(exit_code))
    dump.record('client-program', client.hex())
    if layout.has_patch:
        value = registry_value(PATCH_KEY, layout.name)
        if value is not None:
            dump.record('registry', hex_of(value))
    if layout.has_client:
        # The record is taken away so that the trees compare.
        record = cafe.wait_for(CLIENT_RECORD,
                               CLIENT_WAIT if expect_client else QUIET_WAIT)
        if record is not None:
            cafe.remove(CLIENT_RECORD)
            dump.record('client-record', record.hex())
    dump.entry('C:\\Cafe')
    dump.entry('C:\\Fendragate')
    for letter in DRIVES:
        dump.children(letter + ':\\')
    return dump.text()


def run_scenario_tool(*args):
    result = subprocess.run([Options.runner] + list(args),
                            capture_output=True, timeout=60, check=False)
    if result.returncode != 0:
        raise AssertionError(result.stderr.decode('utf-8', 'replace'))
    return result.stdout.decode('utf-8')


def expected_path(path):
    return path[:-len('.scn')] + '.expected'


def expected_report(path):
    """The report the scenario carries beside it, which the in-memory run
    gives (quorvel_scenario --check holds it to that)."""
    run_scenario_tool('--check', path)
    with open(expected_path(path), 'rb') as source:
        return source.read().decode('utf-8')


def both_reports(path):
    """The expected report and that of the run under Wine."""
    name = os.path.basename(path)[:-len('.scn')]
    expected = expected_report(path)
    layout = Layout(name, run_scenario_tool('--layout', path))
    with open(Config.client, 'rb') as source:
        client = source.read()
    cafe = layout.lay_out()
    exit_code = cafe.run(*layout.arguments)
    dump = wine_dump(layout, cafe, exit_code, client,
                     '\n  client: ' in expected)
    dump_path = cafe.case_dir + '.dump'
    with open(dump_path, 'w', encoding='ascii') as out:
        out.write(dump)
    return expected, run_scenario_tool('--render', path, dump_path)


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
        expected, actual = both_reports(path)
        if actual != expected:
            self.fail('%s: the run under Wine is not the expected one\n%s'
                      % (name, ''.join(difflib.unified_diff(
                          expected.splitlines(True), actual.splitlines(True),
                          'expected (and in memory)', 'under Wine'))))

    def test_there_are_scenarios_each_with_its_report(self):
        self.assertTrue(SCENARIO_FILES, 'no scenario in ' + Options.scenarios)
        reports = glob.glob(os.path.join(Options.scenarios, '*.expected'))
        self.assertEqual(sorted(reports),
                         sorted(expected_path(path) for path in SCENARIO_FILES))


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
