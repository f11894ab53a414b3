"""The Win32 layer on its own under Wine: quorvel_win32_test checks from
inside what the layer promises and prints what it found broken."""

import os
import shutil
import unittest

from wine_harness import Config, main, run_wine, start_wine, stop_wine

setUpModule = start_wine
tearDownModule = stop_wine


class Win32LayerTest(unittest.TestCase):

    def test_promises_of_the_win32_layer(self):
        folder = os.path.join(Config.prefix, 'drive_c', 'win32-test')
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        code, output, errors = run_wine(['wine', Config.win32_test], folder)
        self.assertEqual(code, 0, (output + errors).decode('utf-8', 'replace'))
        self.assertEqual(os.listdir(folder), [])


if __name__ == '__main__':
    main()
