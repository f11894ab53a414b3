"""Checks the documents against each other and against the program:
every relative link leads to a file that exists and, with an anchor, to a
heading there; every message of the run log appears, word for word, in the
operators' guide and in the reference.

    python3 docs_check.py SOURCE_DIR
"""

import os
import re
import sys
import unicodedata

DOCUMENTS = ['README.md', 'docs/guide.zh.md', 'docs/reference.md',
             'docs/development.md', 'fuzz/README.md']
# The documents that explain every line of the log.
LOG_DOCUMENTS = ['docs/guide.zh.md', 'docs/reference.md']
LOG_MESSAGES = 'context/log_messages.h'

_LINK = re.compile(r'\[[^\]]*\]\(([^)\s]+)\)')
_HEADING = re.compile(r'^#{1,6}\s+(.*?)\s*#*\s*$')
_FENCE = re.compile(r'^\s*(```|~~~)')
_MESSAGE = re.compile(r'u"((?:[^"\\]|\\.)*)"')


def slug(heading):
    """The anchor GitHub gives a heading: its text in lower case, without
    punctuation or symbols, blanks turned into hyphens."""
    kept = []
    for char in heading.lower():
        category = unicodedata.category(char)
        if char in ' -' or category[0] in 'LMN' or category == 'Pc':
            kept.append(char)
    return ''.join(kept).replace(' ', '-')


def outside_fences(lines):
    fenced = False
    for line in lines:
        if _FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield line


def anchors(path):
    seen = {}
    found = set()
    with open(path, encoding='utf-8') as source:
        for line in outside_fences(source.read().splitlines()):
            match = _HEADING.match(line)
            if not match:
                continue
            base = slug(match.group(1))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else '%s-%d' % (base, count))
    return found


def link_faults(root, document):
    faults = []
    path = os.path.join(root, document)
    with open(path, encoding='utf-8') as source:
        text = '\n'.join(outside_fences(source.read().splitlines()))
    for target in _LINK.findall(text):
        if re.match(r'[a-z]+:', target):
            continue
        file_part, _, anchor = target.partition('#')
        linked = (os.path.normpath(os.path.join(os.path.dirname(path),
                                                file_part))
                  if file_part else path)
        if not os.path.exists(linked):
            faults.append('%s: %s leads to no file' % (document, target))
        elif anchor and (not os.path.isfile(linked) or
                         anchor not in anchors(linked)):
            faults.append('%s: %s leads to no heading' % (document, target))
    return faults


def log_messages(root):
    """Each message's text after the time and its tab, without the line
    end, split at its arguments."""
    with open(os.path.join(root, LOG_MESSAGES), encoding='utf-8') as source:
        code = source.read()
    messages = []
    for literal in _MESSAGE.findall(code):
        text = literal.replace('\\t', '\t').replace('\\r', '').replace(
            '\\n', '')
        text = re.sub(r'^%s\t', '', text)
        messages.append([piece.strip() for piece in text.split('%s')
                         if piece.strip()])
    return messages


def message_faults(root):
    faults = []
    for document in LOG_DOCUMENTS:
        with open(os.path.join(root, document), encoding='utf-8') as source:
            text = source.read()
        for pieces in log_messages(root):
            for piece in pieces:
                if piece not in text:
                    faults.append('%s does not quote the log text %r'
                                  % (document, piece))
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = sys.argv[1]
    faults = message_faults(root)
    for document in DOCUMENTS:
        faults += link_faults(root, document)
    for fault in faults:
        print(fault)
    print('%d documents checked, %d faults' % (len(DOCUMENTS), len(faults)))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
