"""The sample café of scripts/demo: lays it out with the Wine harness, runs
Quorvel.exe once under Wine through the link stand-in, so that its links
are real, and shows what the run left behind.

    python3 demo_cafe.py --quorvel Quorvel.exe --client steam.exe \\
        --link-tools FOLDER --prefix PREFIX --work FOLDER
"""

import sys

from wine_harness import (
    CAFE_FOLDER, FOLDER, LOG_BOM, Cafe, STEAM_ROOT, TEST_REGISTRY_KEYS,
    clear_test_registry, configure, game, install_link_tools, merge,
    run_wine, start_wine, steam_root, stop_wine, windows_path, with_links)

ROOT = 'D:/' + STEAM_ROOT
RECORD = ROOT + '/client_record.txt'

# What regedit writes: UTF-16LE with a byte-order mark.
PATCH = LOG_BOM + ('Windows Registry Editor Version 5.00\r\n\r\n'
                   '[%s]\r\n"Imported"="yes"\r\n'
                   % TEST_REGISTRY_KEYS[0]).encode('utf-16-le')

LAYOUT = merge(
    steam_root('D', client=True, patch=PATCH),
    game('E', 'Portal2', 'appmanifest_620.acf', 'Portal 2'),
    game('E', 'Dota2', 'appmanifest_570.acf', 'dota 2 beta'),
    game('E', 'Unpacked', manifest=None, game_dir='Leftovers'),
    game('F', 'Listed', 'appmanifest_1418630.acf', 'ListedGame'),
    game('F', '古剑奇谭三', 'appmanifest_994280.acf', '古剑奇谭三'),
    # Begins with the Steam root's name on its drive: passed over.
    {'D:/mystream/Steam平台备份/': FOLDER})


EXIT_MEANING = {
    0: 'rebuilt, and the client was started',
    1: 'the run failed: see the log',
    2: 'rebuilt, but the client could not be started',
    125: 'with_links.exe could not start Quorvel.exe',
    126: 'the link stand-in could not be put in place',
}


def show(title, text):
    print('== ' + title)
    print(text.rstrip('\n') if text is not None else '(missing)')


def decoded(data, encoding):
    if data is None:
        return None
    return data.decode(encoding).replace('\r', '')


def explain_record(record):
    """Each line of the stand-in client's record, and what it shows."""
    meaning = {
        'command_line': lambda value: (
            'started through the fixed path with the one option -noverifyfiles'
            if value == r'C:\Fendragate\8007\steam.exe -noverifyfiles'
            else 'NOT the command line the run should use'),
        'startup_flags': lambda value: (
            'STARTF_USESHOWWINDOW alone: only the window state was set'
            if value == '0x1' else 'NOT the start-up fields the run sets'),
        'show_window': lambda value: (
            'SW_SHOW: the client was started shown'
            if value == '5' else 'the client was NOT started shown'),
        'current_folder': lambda value: (
            'the folder Quorvel.exe itself was started in'),
        'reg_done': lambda value: (
            'only the stand-in reg.exe of the launch test leaves this marker;'
            ' the demo runs Wine\'s own reg.exe'),
        'patch_imported': lambda value: (
            'reg.exe had imported gamepatch\\reg.cfg before the client started'
            if value == 'yes' else
            'the registry patch was NOT imported before the client started'),
    }
    lines = []
    for line in record.splitlines():
        key, _, value = line.partition('=')
        explain = meaning.get(key, lambda value: '')
        lines.append('%-58s <- %s' % (line, explain(value)))
    return '\n'.join(lines)


def describe_tree(tree):
    lines = []
    for path in sorted(tree, key=lambda path: path.rstrip('/')):
        value = tree[path]
        if isinstance(value, bytes):
            lines.append('%s (%d bytes)' % (path, len(value)))
        else:
            lines.append(('%s %s' % (path, value)).rstrip())
    return '\n'.join(lines)


def listing(cafe, folder):
    """The entries directly in `folder`, as Windows' dir shows them: a
    directory link with its target in brackets."""
    lines = []
    # NTFS lists names in the order of their upper-case forms.
    for path, value in sorted(cafe.tree(folder).items(),
                              key=lambda item: item[0].upper()):
        name = path.rstrip('/')
        if '/' in name:
            continue
        if isinstance(value, bytes):
            lines.append('%-12s %s (%d bytes)' % ('', name, len(value)))
        elif value.startswith('-> '):
            lines.append('%-12s %s [%s]' % ('<SYMLINKD>', name,
                                             windows_path(value[3:])))
        else:
            lines.append('%-12s %s' % ('<DIR>', name))
    return '\n'.join(lines) if lines else '(empty)'


def run_demo():
    cafe = Cafe('demo', LAYOUT)
    clear_test_registry()
    install_link_tools()
    print('== note: Wine 8 sets no link data, so the demo runs Quorvel.exe '
          'through the test-only link stand-in')
    print('   (with_links.exe, never shipped), which makes each link the run '
          'asks for, as Windows would.')
    print('== running %s\\Quorvel.exe from D:\\' % windows_path(CAFE_FOLDER))
    cafe.last = run_wine(with_links(CAFE_FOLDER + '/Quorvel.exe'),
                         cafe.unix('D:/'))
    code = cafe.last[0]
    print('exit code: %d (%s)' % (code, EXIT_MEANING.get(
        code, 'not an exit code of Quorvel.exe')))
    record = cafe.wait_for(RECORD)
    show('run log C:\\Cafe\\Quorvel.log', decoded(cafe.log(), 'utf-16'))
    show('settings C:\\Cafe\\steam_config.ini',
         decoded(cafe.settings(), 'utf-16'))
    show('library file %s\\config\\libraryfolders.vdf' % windows_path(ROOT),
         decoded(cafe.read(ROOT + '/config/libraryfolders.vdf'), 'utf-8-sig'))
    show('dir C:\\Fendragate (the fixed path, made by the run)',
         listing(cafe, 'C:/Fendragate'))
    show('dir %s\\steamapps\\common (a link per mapped game)'
         % windows_path(ROOT), listing(cafe, ROOT + '/steamapps/common'))
    show('Steam root %s' % windows_path(ROOT), describe_tree(cafe.tree(ROOT)))
    show('record of the stand-in Steam client',
         explain_record(decoded(record, 'utf-8')) if record is not None
         else '(the client did not start)')


def main():
    sys.stdout.reconfigure(encoding='utf-8')
    rest = configure(sys.argv[1:])
    if rest:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    start_wine()
    try:
        run_demo()
    finally:
        stop_wine()
    return 0


if __name__ == '__main__':
    sys.exit(main())
