"""Run control under Wine: the run log's times. Discovery of the Steam
root, the settings file and the rewriting of the log are scenarios of the
differential suite (tests/scenarios/: no-steam-root, empty-machine,
several-drives, case-variants, settings-*, log-rewritten), held under
Wine to the reports they carry."""

import datetime
import unittest
import zoneinfo

from wine_harness import (
    Cafe, FIXED_STEAM_PATH, FOLDER, LOG_BOM, Link, STEAM_ROOT, main, merge,
    start_wine, steam_root, stop_wine)

setUpModule = start_wine
tearDownModule = stop_wine


class RunLogTest(unittest.TestCase):

    def test_log_times_are_the_machines_local_time(self):
        # The test machines run in UTC; a café eight hours east of it
        # must read its own clock in the log.
        zone = 'Asia/Shanghai'
        cafe = Cafe(self.id(), merge(
            steam_root('D'), {FIXED_STEAM_PATH: Link('D:/' + STEAM_ROOT)},
            {'E:/mystream/Alpha/': FOLDER}))
        before = datetime.datetime.now(zoneinfo.ZoneInfo(zone))
        self.assertEqual(cafe.run('go', environment={'TZ': zone}), 0)
        after = datetime.datetime.now(zoneinfo.ZoneInfo(zone))
        log = cafe.log()[len(LOG_BOM):].decode('utf-16-le')
        hour, minute, second = (int(part) for part in log[:8].split(':'))
        logged = before.replace(hour=hour, minute=minute, second=second,
                                microsecond=0)
        # The run may pass midnight.
        if logged < before - datetime.timedelta(hours=12):
            logged += datetime.timedelta(days=1)
        slack = datetime.timedelta(seconds=2)
        self.assertTrue(before - slack <= logged <= after + slack,
                        '%s logged between %s and %s' % (log[:8], before, after))


if __name__ == '__main__':
    main()
