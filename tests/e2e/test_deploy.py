"""The deployment files under Wine: the logon task's definition is read by
Task Scheduler, registered, found and removed, and the install and remove
scripts run through cmd. Wine 8 keeps a task's settings but drops its
triggers, principal and action, and its icacls changes nothing, so those
parts are read from the definition file itself, not from Wine."""

import os
import shutil
import unittest
import xml.etree.ElementTree as ElementTree

from wine_harness import (
    CAFE_FOLDER, CDROM, FOLDER, REMOVABLE, Cafe, Config, main, merge,
    run_wine, start_wine, steam_root, stop_wine, windows_path)

DEPLOY_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                             '..', '..', 'deploy')
# Where an operator's copy of the deploy folder stands in a case.
DEPLOY = 'C:/Deploy'
TASK = 'Quorvel'
DEFINITION = 'Quorvel.xml'
SCRIPTS = ('install.cmd', 'uninstall.cmd')
NAMESPACES = {'t': 'http://schemas.microsoft.com/windows/2004/02/mit/task'}
UTF16_BOM = b'\xff\xfe'


def setUpModule():
    start_wine()
    # Task Scheduler is started on demand on Windows; Wine leaves it off.
    _wine('net', 'start', 'schedule')
    _wine('schtasks', '/delete', '/tn', TASK, '/f')


def tearDownModule():
    _wine('schtasks', '/delete', '/tn', TASK, '/f')
    shutil.rmtree(os.path.join(Config.prefix, 'drive_c', 'Deploy'),
                  ignore_errors=True)
    stop_wine()


def _wine(*command):
    code, out, _ = run_wine(['wine'] + list(command),
                            os.path.join(Config.prefix, 'drive_c'))
    return code, out.decode('utf-8', 'replace')


def _source(name):
    with open(os.path.join(DEPLOY_SOURCE, name), 'rb') as source:
        return source.read()


def _stored_task():
    """The definition Wine's Task Scheduler keeps for the task, or None."""
    path = os.path.join(Config.prefix, 'drive_c', 'windows', 'system32',
                        'tasks', TASK)
    try:
        with open(path, 'rb') as stored:
            return stored.read().decode('utf-8-sig')
    except FileNotFoundError:
        return None


def _task_found():
    # Wine 8's schtasks answers every /query with 0 and no output; /change
    # fails for a task that is not registered.
    code, out = _wine('schtasks', '/query', '/tn', TASK)
    if code == 0 and out.strip() and TASK not in out:
        raise AssertionError('/query answered without the task: %r' % out)
    return _wine('schtasks', '/change', '/tn', TASK, '/enable')[0] == 0


def _text(task, path):
    """The text of the first element at `path`, names without prefix."""
    found = task.find('.//' + '/'.join('t:' + name for name in path.split('/')),
                      NAMESPACES)
    return None if found is None else found.text


class DefinitionTest(unittest.TestCase):

    def setUp(self):
        _wine('schtasks', '/delete', '/tn', TASK, '/f')
        self.folder = os.path.join(Config.prefix, 'drive_c', 'Deploy')
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)

    def register(self, data):
        with open(os.path.join(self.folder, DEFINITION), 'wb') as out:
            out.write(data)
        return _wine('schtasks', '/create', '/tn', TASK, '/xml',
                     windows_path(DEPLOY + '/' + DEFINITION), '/f')[0]

    def test_file_holds_what_wine_does_not_keep(self):
        """Trigger, principal and action: at logon, elevated where the
        account can be, Quorvel.exe started in its own folder."""
        data = _source(DEFINITION)
        self.assertTrue(data.startswith(UTF16_BOM))
        task = ElementTree.fromstring(data)
        self.assertEqual(task.get('version'), '1.2')  # Vista reads 1.2
        self.assertIsNotNone(task.find('.//t:LogonTrigger', NAMESPACES))
        self.assertEqual(_text(task, 'Principal/RunLevel'),
                         'HighestAvailable')
        # The Users group by SID: every account that signs in, in its own
        # session, on Windows of any language.
        self.assertEqual(_text(task, 'Principal/GroupId'), 'S-1-5-32-545')
        command = _text(task, 'Exec/Command')
        self.assertEqual(command, windows_path(CAFE_FOLDER + '/Quorvel.exe'))
        self.assertEqual(_text(task, 'Exec/WorkingDirectory'),
                         command.rsplit('\\', 1)[0])
        self.assertIsNone(_text(task, 'Exec/Arguments'))

    def test_registered_found_and_removed(self):
        self.assertEqual(self.register(_source(DEFINITION)), 0)
        stored = _stored_task()
        self.assertIsNotNone(stored)
        for setting in ('<MultipleInstancesPolicy>IgnoreNew<',
                        '<ExecutionTimeLimit>PT30M<', '<Priority>4<',
                        '<DisallowStartIfOnBatteries>false<',
                        '<StopIfGoingOnBatteries>false<'):
            self.assertIn(setting, stored)
        self.assertTrue(_task_found())
        self.assertEqual(_wine('schtasks', '/delete', '/tn', TASK, '/f')[0], 0)
        self.assertIsNone(_stored_task())
        self.assertFalse(_task_found())
        self.assertNotEqual(
            _wine('schtasks', '/delete', '/tn', TASK, '/f')[0], 0)

    def test_damaged_definition_is_refused(self):
        data = _source(DEFINITION)
        for name, damaged in (
                ('cut short', data[:len(data) // 2]),
                ('without its byte-order mark', data[len(UTF16_BOM):])):
            with self.subTest(name):
                self.assertNotEqual(self.register(damaged), 0)
                self.assertIsNone(_stored_task())


# Where install.cmd records what it makes and the rights it finds.
RECORD = CAFE_FOLDER + '/Quorvel.install'


class ScriptCase(unittest.TestCase):
    """A café with Quorvel.exe in C:\\Cafe and the deploy folder."""

    def setUp(self):
        self.cafe = Cafe(self.id(), merge(steam_root('D'), {
            'D:/mystream/Game/steamapps/appmanifest_570.acf': b'manifest'}))
        _wine('schtasks', '/delete', '/tn', TASK, '/f')
        self.cafe.remove(DEPLOY)
        for name in (DEFINITION,) + SCRIPTS:
            self.cafe.put(DEPLOY + '/' + name, _source(name))

    # The suites share the prefix: a C:\mystream left here would be scanned
    # by every later case.
    def tearDown(self):
        self.cafe.remove('C:/mystream')
        self.cafe.remove(DEPLOY)

    def script(self, name, *arguments):
        code, out, _ = run_wine(
            ['wine', 'cmd', '/c', windows_path(DEPLOY + '/' + name)] +
            list(arguments), self.cafe.unix('C:/'))
        return code, out.decode('ascii', 'replace')

    def record(self):
        """The notes install.cmd left: name and the folder each names
        (an .acl file holds rights, which Wine's icacls does not save)."""
        folder = self.cafe.unix(RECORD)
        if not os.path.isdir(folder):
            return None
        notes = {}
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), 'rb') as note:
                notes[name] = note.read()
        return notes


class ScriptTest(ScriptCase):
    """install.cmd finds the fixed drives itself: under Wine C: and the
    suite's D:, E: and F: (Wine's wmic tells their types)."""

    def test_scripts_are_ascii_with_crlf(self):
        # cmd reads a script in the console's code page, line by line.
        for name in SCRIPTS:
            with self.subTest(name):
                data = _source(name)
                data.decode('ascii')
                self.assertEqual(data.count(b'\n'), data.count(b'\r\n'))
                self.assertEqual(data.count(b'\r'), data.count(b'\r\n'))

    def test_install_then_uninstall(self):
        before = self.cafe.tree('D:/')
        cafe_before = self.cafe.tree(CAFE_FOLDER)
        code, out = self.script('install.cmd')
        self.assertEqual((code, out.strip().splitlines()[-1]),
                         (0, 'Quorvel is installed.'))
        self.assertTrue(_task_found())
        for folder in ('C:/Cafe', 'C:/Fendragate', 'C:/mystream',
                       'D:/mystream', 'E:/mystream', 'F:/mystream'):
            self.assertTrue(os.path.isdir(self.cafe.unix(folder)), folder)
        self.assertEqual(self.cafe.tree('D:/'), before)
        self.assertEqual(self.cafe.tree('E:/'), {'mystream/': ''})
        # What it made, and what it found; each note names its folder.
        recorded = {
            'C-Cafe.kept': b'C:\\Cafe\r\n',
            'C-Fendragate.made': b'C:\\Fendragate\r\n',
            'C-mystream.made': b'C:\\mystream\r\n',
            'D-mystream.kept': b'D:\\mystream\r\n',
            'E-mystream.made': b'E:\\mystream\r\n',
            'F-mystream.made': b'F:\\mystream\r\n',
        }
        self.assertEqual(self.record(), recorded)
        # Installing again replaces the task and keeps the first notes:
        # what it made then is still its own.
        self.assertEqual(self.script('install.cmd')[0], 0)
        self.assertEqual(self.record(), recorded)

        # A game arrives in a store folder install made, and a run made
        # the fixed path (a folder stands for its link).
        self.cafe.put('F:/mystream/Game/steamapps/appmanifest_1.acf', b'm')
        self.cafe.put('C:/Fendragate/8007/', FOLDER)
        code, out = self.script('uninstall.cmd')
        self.assertEqual(code, 0, out)
        self.assertFalse(_task_found())
        for gone in ('C:/mystream', 'E:/mystream', RECORD):
            self.assertFalse(os.path.lexists(self.cafe.unix(gone)), gone)
        self.assertIn('F:\\mystream is not empty', out)
        self.assertIn('C:\\Fendragate is not empty', out)
        self.assertTrue(os.path.isfile(self.cafe.unix(
            'F:/mystream/Game/steamapps/appmanifest_1.acf')))
        self.assertTrue(os.path.isdir(self.cafe.unix('C:/Fendragate/8007')))
        self.assertEqual(self.cafe.tree('D:/'), before)
        self.assertEqual(self.cafe.tree(CAFE_FOLDER), cafe_before)

        # Nothing recorded any more: only the task is looked for.
        code, out = self.script('uninstall.cmd')
        self.assertEqual(code, 1)
        self.assertIn('could not delete the task', out)
        self.assertIn('no install is recorded', out)
        self.assertEqual(self.cafe.tree('D:/'), before)
        self.assertTrue(os.path.isdir(self.cafe.unix('F:/mystream/Game')))

    def test_install_refuses(self):
        cases = (
            ('drive letters given', ('C', 'D'), 2, 'usage', None),
            ('no Quorvel.exe in C:\\Cafe', (), 1, 'missing',
             lambda: self.cafe.remove(CAFE_FOLDER + '/Quorvel.exe')),
            ('a file named mystream', (), 1, 'E:\\mystream is a file',
             lambda: self.cafe.put('E:/mystream', b'not a folder')),
        )
        for name, arguments, expected, message, prepare in cases:
            with self.subTest(name):
                self.setUp()
                if prepare:
                    prepare()
                fixtures = self.cafe.fixtures()
                code, out = self.script('install.cmd', *arguments)
                self.assertEqual(code, expected)
                self.assertIn(message, out)
                self.assertFalse(_task_found())
                self.assertEqual(self.cafe.fixtures(), fixtures)

    # An install that stopped half way is undone as far as it went.
    def test_uninstall_undoes_an_install_that_stopped(self):
        self.cafe.put('E:/mystream', b'not a folder')
        self.assertEqual(self.script('install.cmd')[0], 1)
        self.assertEqual(set(self.record()), {
            'C-Cafe.kept', 'C-Fendragate.made', 'C-mystream.made',
            'D-mystream.kept'})
        self.assertTrue(os.path.isdir(self.cafe.unix('C:/mystream')))
        self.assertFalse(os.path.lexists(self.cafe.unix('F:/mystream')))
        code, out = self.script('uninstall.cmd')
        self.assertEqual(code, 1)  # no task was registered
        for gone in ('C:/mystream', 'C:/Fendragate', RECORD):
            self.assertFalse(os.path.lexists(self.cafe.unix(gone)), gone)
        self.assertEqual(self.cafe.read('E:/mystream'), b'not a folder')

    def test_uninstall_takes_no_drive_letters(self):
        self.assertEqual(self.script('install.cmd')[0], 0)
        self.assertEqual(self.script('uninstall.cmd', 'C', 'D')[0], 2)
        self.assertTrue(_task_found())
        self.assertIsNotNone(self.record())


class GuestDriveScriptTest(ScriptCase):
    """With E: a removable drive and F: a CD drive, as Wine's drive types
    make them, install.cmd locks neither."""

    @classmethod
    def setUpClass(cls):
        start_wine(drive_types={'E': REMOVABLE, 'F': CDROM})
        _wine('net', 'start', 'schedule')

    @classmethod
    def tearDownClass(cls):
        start_wine()
        _wine('net', 'start', 'schedule')

    def test_install_passes_over_them(self):
        code, out = self.script('install.cmd')
        self.assertEqual(code, 0, out)
        self.assertEqual(set(self.record()), {
            'C-Cafe.kept', 'C-Fendragate.made', 'C-mystream.made',
            'D-mystream.kept'})
        self.assertEqual(self.cafe.tree('E:/'), {})
        self.assertEqual(self.cafe.tree('F:/'), {})
        self.assertEqual(self.script('uninstall.cmd')[0], 0)
        self.assertIsNone(self.record())


if __name__ == '__main__':
    main()
