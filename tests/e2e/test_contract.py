"""The contract with Windows (tests/contract/cases.txt) on the Win32 layer
under Wine: contract.exe runs, with real links, every case that Wine 8
does not answer otherwise than Windows; the in-memory machine runs them
all in the host tests."""

import argparse
import os
import shutil
import sys
import unittest

import wine_harness
from wine_harness import (Config, install_link_tools, run_wine, start_wine,
                          stop_wine, with_links)

# The contract's own folder in the prefix, and where second names of files
# go, outside the drives the cases use.
CONTRACT_FOLDER = 'C:/Contract'
OTHER_NAMES = 'C:\\Contract\\names'

# D: and E: are emptied for every case; F: leads nowhere, as a drive
# without media does, and is a CD drive.
CASE_DRIVES = 'DE'
NO_MEDIA_DRIVE = 'f'


class Options:
    contract = ''
    cases = ''


def unix_of_c(path):
    return os.path.join(Config.prefix, 'drive_c', path[3:])


def map_case_drives():
    """Points the letters the server knows at the contract's folders."""
    devices = os.path.join(Config.prefix, 'dosdevices')
    folders = {}
    for letter in CASE_DRIVES.lower():
        folder = os.path.join(Config.work, letter)
        os.makedirs(folder)
        os.unlink(os.path.join(devices, letter + ':'))
        os.symlink(folder, os.path.join(devices, letter + ':'))
        folders[letter.upper()] = folder
    os.unlink(os.path.join(devices, NO_MEDIA_DRIVE + ':'))
    os.symlink(os.path.join(Config.work, 'no-media'),
               os.path.join(devices, NO_MEDIA_DRIVE + ':'))
    return folders


def setUpModule():
    # A drive without media is an empty CD drive, as on Windows.
    start_wine(drive_types={NO_MEDIA_DRIVE.upper(): wine_harness.CDROM})
    install_link_tools()


tearDownModule = stop_wine


class ContractTest(unittest.TestCase):

    def test_win32_layer_gives_what_windows_gives(self):
        report = self.run_contract()
        self.assertIn(' cases run, ', report)

    # A "wine" line keeps a case from the Win32 layer: it must name a
    # difference that is still there.
    def test_wine_still_differs_where_the_cases_say_so(self):
        report = self.run_contract('--wine-differing')
        self.assertIn(' cases marked as differing under Wine, 0 do not',
                      report)

    def run_contract(self, *mode):
        shutil.rmtree(Config.work, ignore_errors=True)
        os.makedirs(os.path.join(Config.work, 'trash'))
        folders = map_case_drives()
        own = unix_of_c(CONTRACT_FOLDER)
        shutil.rmtree(own, ignore_errors=True)
        os.makedirs(own)
        shutil.copyfile(Options.contract, os.path.join(own, 'contract.exe'))
        shutil.copyfile(Options.cases, os.path.join(own, 'cases.txt'))
        command = with_links(
            CONTRACT_FOLDER + '/contract.exe', 'C:\\Contract\\cases.txt',
            os.path.join(Config.work, 'trash'), OTHER_NAMES, *mode) + [
                letter + '=' + folder for letter, folder in folders.items()]
        code, output, errors = run_wine(command, own)
        report = (output + errors).decode('utf-8', 'replace')
        sys.stderr.write(output.decode('utf-8', 'replace'))
        self.assertEqual(code, 0, report)
        for folder in folders.values():
            self.assertEqual(os.listdir(folder), [], 'a case left entries')
        shutil.rmtree(own, ignore_errors=True)
        shutil.rmtree(Config.work, ignore_errors=True)
        return report


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument('--contract', required=True)
    parser.add_argument('--cases', required=True)
    options, rest = parser.parse_known_args(sys.argv[1:])
    Options.contract = os.path.abspath(options.contract)
    Options.cases = os.path.abspath(options.cases)
    rest = wine_harness.configure(rest)
    unittest.main(module='__main__', argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
