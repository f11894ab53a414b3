"""QuorvelCheck.exe under Wine, on the demo café of scripts/demo: the
report, its platform part passing through the link stand-in and failing
without it with the failing step named, nothing but the report changed,
and Notepad opened only when it is started without arguments."""

import re
import shutil
import time
import unittest

from demo_cafe import LAYOUT
from wine_harness import (
    CAFE_FOLDER, Cafe, Config, LOG_BOM, install_link_tools, main, run_wine,
    stand_in_system_program, start_wine, stop_wine, take_program_on_disk,
    windows_path, with_links)

CHECK = CAFE_FOLDER + '/QuorvelCheck.exe'
REPORT = CAFE_FOLDER + '/QuorvelCheck.txt'

# The steps of the platform part, in their order, by the start of their
# names.
PLATFORM_STEPS = [
    '全机范围的锁', '系统的随机数来源', '系统文件夹里的 reg.exe',
    '“创建符号链接”这项用户权限', '通过保持打开的 steamapps\\common 新建文件夹',
    '句柄的最终路径', '通过保持打开的文件夹新建并写入文件',
    '把新建的文件夹变成目录符号链接', '通过这个链接读文件',
    '通过句柄列出文件夹的内容', '通过句柄删除链接本身',
    '通过句柄删除文件和文件夹',
]

# Without the stand-in: Wine's tokens do not know the right (ERROR_NO_SUCH_
# PRIVILEGE) and Wine sets no reparse point (ERROR_NOT_SUPPORTED).
WITHOUT_STAND_IN = {
    '“创建符号链接”这项用户权限': '[失败]',
    '把新建的文件夹变成目录符号链接': '[失败]',
    '通过这个链接读文件': '[未做]',
    '通过句柄删除链接本身': '[未做]',
}

# What the check finds in the demo café whatever the links: the game
# directories are not named as the manifests' installdir says, one folder
# has no manifest, the backup of the client is passed over, and the fixed
# path is still to be made.
DEMO_FINDINGS = [
    'E:\\mystream\\Dota2：清单文件的 installdir 是 “Dota2”，游戏目录却叫 '
    '“dota 2 beta”',
    'E:\\mystream\\Portal2：清单文件的 installdir 是 “Portal2”，游戏目录却叫 '
    '“Portal 2”',
    'E:\\mystream\\Unpacked：不是 Steam 游戏文件夹',
    'F:\\mystream\\Listed：清单文件的 installdir 是 “Listed”，'
    'steamapps\\common 里却没有这个游戏目录',
    'D:\\mystream\\Steam平台备份：跳过，不写日志',
    'F:\\mystream\\Listed：列表中的游戏（游戏 ID 1418630），作为第 1 个库文件夹',
    '固定路径 C:\\Fendragate\\8007：不存在；下次运行会建一个指向 Steam 根目录的'
    '目录符号链接。',
    '设置文件 C:\\Cafe\\steam_config.ini：',
    '没有日志 C:\\Cafe\\Quorvel.log',
]


def setUpModule():
    start_wine()
    install_link_tools()


tearDownModule = stop_wine


class CheckCafe(Cafe):
    """The demo café with QuorvelCheck.exe next to Quorvel.exe."""

    def __init__(self, name, layout=LAYOUT):
        super().__init__(name, layout)
        shutil.copyfile(Config.check, self.unix(CHECK))

    def check(self, *args, links=True, environment=None):
        command = (with_links(CHECK, *args) if links
                   else ['wine', windows_path(CHECK)] + list(args))
        self.last = run_wine(command, self.unix(CAFE_FOLDER),
                             environment=environment)
        return self.last[0]

    def report(self):
        data = self.read(REPORT)
        if data is None or not data.startswith(LOG_BOM):
            raise AssertionError('no UTF-16LE report: %r' % data)
        return data[len(LOG_BOM):].decode('utf-16-le').replace('\r\n', '\n')

    def everything(self):
        """Every entry of the fixture drives, C:\\Cafe and C:\\Fendragate."""
        trees = self.fixtures()
        for folder in (CAFE_FOLDER, 'C:/Fendragate'):
            trees[folder] = self.tree(folder)
        return trees


def platform_lines(report):
    part = report.split('== 一、平台', 1)[1].split('\n== ', 1)[0]
    return part.splitlines()[1:]


class DemoCafeTest(unittest.TestCase):

    def check_demo(self, links):
        """Runs the check with an argument; gives its report and makes
        sure nothing but the report changed."""
        cafe = CheckCafe(self.id())
        before = cafe.everything()
        self.assertEqual(cafe.check('quiet', links=links), 1, cafe.last)
        report = cafe.report()
        after = cafe.everything()
        self.assertIn('QuorvelCheck.txt', after[CAFE_FOLDER])
        del after[CAFE_FOLDER]['QuorvelCheck.txt']
        self.assertEqual(after, before, report)
        return report

    def assert_platform_part(self, report, outcomes):
        lines = platform_lines(report)
        self.assertEqual(len(lines), len(PLATFORM_STEPS), report)
        for step, line in zip(PLATFORM_STEPS, lines):
            self.assertTrue(line.startswith(outcomes.get(step, '[通过]') +
                                            ' ' + step), line)

    def test_platform_part_passes_through_the_link_stand_in(self):
        report = self.check_demo(links=True)
        self.assert_platform_part(report, {})
        for finding in DEMO_FINDINGS:
            self.assertIn(finding, report)
        self.assertNotIn('平台：', report.split('== 一', 1)[0])

    def test_platform_part_fails_without_it_naming_the_step(self):
        report = self.check_demo(links=False)
        self.assert_platform_part(report, WITHOUT_STAND_IN)
        lines = platform_lines(report)
        self.assertIn('“创建符号链接”这项用户权限：错误 1313', lines[3])
        self.assertIn('（FSCTL_SET_REPARSE_POINT）：错误 50（Windows 的说明：'
                      '不支持该请求。）', lines[7])
        summary = report.split('== 一', 1)[0]
        self.assertIn('1. [客户端不会启动] 固定路径 C:\\Fendragate\\8007 不存在，'
                      '下次运行也建不成', summary)
        self.assertIn('平台：“创建符号链接”这项用户权限：错误 1313', summary)
        self.assertIn('平台：把新建的文件夹变成目录符号链接', summary)
        for finding in DEMO_FINDINGS:
            self.assertIn(finding, report)

    def test_report_is_utf16le_with_crlf_lines(self):
        cafe = CheckCafe(self.id())
        cafe.check('quiet')
        data = cafe.read(REPORT)
        self.assertTrue(data.startswith(LOG_BOM))
        text = data[len(LOG_BOM):].decode('utf-16-le')
        self.assertTrue(text.endswith('\r\n'))
        self.assertEqual(re.findall(r'(?<!\r)\n', text), [])
        self.assertEqual(re.findall(r'\r(?!\n)', text), [])

    def test_without_arguments_the_report_opens_in_notepad(self):
        cafe = CheckCafe(self.id())
        with stand_in_system_program('notepad.exe', Config.reg):
            cafe.check(environment=take_program_on_disk('notepad.exe'))
            record = cafe.wait_for(CAFE_FOLDER + '/reg_record.txt')
        self.assertIsNotNone(record)
        self.assertIn('command_line="C:\\windows\\system32\\notepad.exe" '
                      '"C:\\Cafe\\QuorvelCheck.txt"',
                      record.decode('utf-8'))
        self.assertIn('show_window=5', record.decode('utf-8'))

    def test_with_an_argument_nothing_is_opened(self):
        cafe = CheckCafe(self.id())
        with stand_in_system_program('notepad.exe', Config.reg):
            cafe.check('quiet',
                       environment=take_program_on_disk('notepad.exe'))
            time.sleep(1.0)
        self.assertIsNone(cafe.read(CAFE_FOLDER + '/reg_record.txt'))


if __name__ == '__main__':
    main()
