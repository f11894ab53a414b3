#!/usr/bin/env python3
"""Reads Quorvel.exe back and checks what Windows will see of it.

    python3 check_executable.py Quorvel.exe
    python3 check_executable.py --self-test Quorvel.exe

The first form checks the image format, the security flags, the imported
DLLs and the embedded icon, version record and manifest; it prints one
line per failed check and exits 1 when any fails. The second form also
damages copies of the image, one fault at a time, and makes sure each
fault is reported.
"""

import struct
import sys
import xml.etree.ElementTree as ElementTree

MACHINE_I386 = 0x14C
PE32_MAGIC = 0x10B
SUBSYSTEM_WINDOWS_GUI = 2
DYNAMIC_BASE = 0x40
NX_COMPAT = 0x100
RELOCS_STRIPPED = 0x1

DIRECTORY_IMPORT = 1
DIRECTORY_RESOURCE = 2
DIRECTORY_BASE_RELOCATION = 5
DIRECTORY_DELAY_IMPORT = 13

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24

# Known DLLs of Vista and later: the loader always takes them from the
# system folder, so no copy placed beside the executable can stand in.
# kernel32, shell32 and msvcrt (the C runtime mingw-w64 links against)
# are what the program imports; user32 and advapi32 are allowed as the
# usual companions of a Win32 program. bcrypt.dll is not a known DLL and
# is loaded by full path at run time instead.
ALLOWED_DLLS = {"kernel32.dll", "user32.dll", "shell32.dll", "advapi32.dll",
                "msvcrt.dll"}

VERSION = "1.0.0.4"
VERSION_WORDS = (1 << 16 | 0, 0 << 16 | 4)
STRING_TABLE = "080404b0"
TRANSLATION = (0x0804, 1200)
VERSION_STRINGS = ("CompanyName", "FileDescription", "FileVersion",
                   "InternalName", "LegalCopyright", "OriginalFilename",
                   "ProductName", "ProductVersion")

SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}


class Image:
    """The parts of a PE32 file the checks look at."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        self.pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[self.pe:self.pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        coff = self.pe + 4
        (self.machine, sections, _, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, coff)
        self.optional = coff + 20
        self.magic = self.u16(self.optional)
        if self.magic != PE32_MAGIC:
            return
        self.os_version = (self.u16(self.optional + 40),
                           self.u16(self.optional + 42))
        self.subsystem_version = (self.u16(self.optional + 48),
                                  self.u16(self.optional + 50))
        self.subsystem = self.u16(self.optional + 68)
        self.dll_characteristics = self.u16(self.optional + 70)
        count = self.u32(self.optional + 92)
        self.directories = [
            struct.unpack_from("<II", data, self.optional + 96 + 8 * i)
            for i in range(count)]
        table = self.optional + optional_size
        self.sections = [
            struct.unpack_from("<8sIIII", data, table + 40 * i)
            for i in range(sections)]

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def directory(self, index):
        if index >= len(self.directories):
            return (0, 0)
        return self.directories[index]

    def offset(self, rva):
        for _, virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise ValueError("address %#x is in no section" % rva)

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imported_dlls(self):
        names = []
        rva, _ = self.directory(DIRECTORY_IMPORT)
        while rva:
            name = self.u32(self.offset(rva) + 12)
            if name == 0:
                break
            names.append(self.text(name))
            rva += 20
        rva, _ = self.directory(DIRECTORY_DELAY_IMPORT)
        while rva:
            name = self.u32(self.offset(rva) + 4)
            if name == 0:
                break
            names.append(self.text(name))
            rva += 32
        return names

    def resources(self):
        """{type id: {name id: (file offset, size)}} of the first language."""
        root, _ = self.directory(DIRECTORY_RESOURCE)
        found = {}
        if root == 0:
            return found
        base = self.offset(root)
        for type_id, types in self.entries(base, base):
            for name_id, names in self.entries(base, types):
                _, leaf = next(iter(self.entries(base, names)))
                rva, size = struct.unpack_from("<II", self.data, base + leaf)
                found.setdefault(type_id, {})[name_id] = (self.offset(rva),
                                                          size)
        return found

    def entries(self, base, directory):
        named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data,
                                              directory + 16 + 8 * i)
            yield name, (base + (target & 0x7FFFFFFF)
                         if target & 0x80000000 else target)


def version_block(data, offset):
    """(key, value bytes, children, end) of one node of a version record."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    value = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    children = []
    child = (value + value_size + 3) & ~3
    while child < end:
        node = version_block(data, child)
        children.append(node)
        child = (node[3] + 3) & ~3
    return key, data[value:value + value_size], children, end


def check_headers(image, fail):
    if image.machine != MACHINE_I386:
        fail("machine is %#x, not i386" % image.machine)
    if image.magic != PE32_MAGIC:
        fail("optional header magic %#x is not PE32" % image.magic)
        return False
    if image.subsystem != SUBSYSTEM_WINDOWS_GUI:
        fail("subsystem is %d, not Windows GUI" % image.subsystem)
    if image.subsystem_version[0] != 6:
        fail("subsystem version is %d.%d, not 6.x" % image.subsystem_version)
    if image.os_version[0] != 6:
        fail("OS version is %d.%d, not 6.x" % image.os_version)
    if not image.dll_characteristics & DYNAMIC_BASE:
        fail("DllCharacteristics lacks DYNAMIC_BASE")
    if not image.dll_characteristics & NX_COMPAT:
        fail("DllCharacteristics lacks NX_COMPAT")
    rva, size = image.directory(DIRECTORY_BASE_RELOCATION)
    if rva == 0 or size == 0:
        fail("no base relocation directory: the image cannot be moved")
    if image.characteristics & RELOCS_STRIPPED:
        fail("relocations are marked as stripped")
    return True


def check_imports(image, fail):
    names = [name.lower() for name in image.imported_dlls()]
    if "bcrypt.dll" in names:
        fail("imports bcrypt.dll, which is not a known DLL")
    for name in names:
        if name not in ALLOWED_DLLS:
            fail("imports %s, which is not on the allow-list" % name)


def check_icon(image, resources, fail):
    icons = resources.get(RT_ICON, {})
    groups = resources.get(RT_GROUP_ICON, {})
    if not icons or not groups:
        fail("no RT_ICON and RT_GROUP_ICON resources")
        return
    for offset, _ in groups.values():
        count = image.u16(offset + 4)
        for i in range(count):
            entry = offset + 6 + 14 * i
            size = image.u32(entry + 8)
            icon_id = image.u16(entry + 12)
            if icon_id not in icons or icons[icon_id][1] != size:
                fail("icon group names image %d, which is missing" % icon_id)


def check_version(image, resources, fail):
    records = resources.get(RT_VERSION, {})
    if not records:
        fail("no RT_VERSION resource")
        return
    offset, size = next(iter(records.values()))
    data = image.data[offset:offset + size]
    key, fixed, children, _ = version_block(data, 0)
    signature, _, file_ms, file_ls, product_ms, product_ls = (
        struct.unpack_from("<6I", fixed))
    if key != "VS_VERSION_INFO" or signature != 0xFEEF04BD:
        fail("version record has no fixed file information")
        return
    if (file_ms, file_ls) != VERSION_WORDS:
        fail("fixed file version is not %s" % VERSION)
    if (product_ms, product_ls) != VERSION_WORDS:
        fail("fixed product version is not %s" % VERSION)
    blocks = {child[0]: child for child in children}
    tables = blocks.get("StringFileInfo", (None, None, [], None))[2]
    strings = [table for table in tables if table[0].lower() == STRING_TABLE]
    if not strings:
        fail("no string table %s" % STRING_TABLE)
    else:
        values = {s[0]: s[1].decode("utf-16-le").rstrip("\0")
                  for s in strings[0][2]}
        for name in VERSION_STRINGS:
            if not values.get(name):
                fail("string table lacks %s" % name)
        for name in ("FileVersion", "ProductVersion"):
            if values.get(name) not in (None, "", VERSION):
                fail("%s string is %r, not %s" % (name, values[name], VERSION))
    variables = blocks.get("VarFileInfo", (None, None, [], None))[2]
    translations = [struct.unpack_from("<HH", var[1])
                    for var in variables if var[0] == "Translation"]
    if translations != [TRANSLATION]:
        fail("translation is %s, not 0x0804/1200" % translations)


def check_manifest(image, resources, fail):
    manifests = resources.get(RT_MANIFEST, {})
    if 1 not in manifests:
        fail("no RT_MANIFEST resource with id 1")
        return
    offset, size = manifests[1]
    try:
        root = ElementTree.fromstring(image.data[offset:offset + size])
    except ElementTree.ParseError as error:
        fail("manifest is not well-formed XML: %s" % error)
        return
    elements = {}
    for element in root.iter():
        elements.setdefault(element.tag.split("}")[-1], []).append(element)
    levels = [(e.get("level"), e.get("uiAccess"))
              for e in elements.get("requestedExecutionLevel", [])]
    if levels != [("asInvoker", "false")]:
        fail("requestedExecutionLevel is %s, not asInvoker without uiAccess"
             % levels)
    systems = {(e.get("Id") or "").lower()
               for e in elements.get("supportedOS", [])}
    if systems != SUPPORTED_OS:
        fail("supportedOS Ids missing: %s, unexpected: %s"
             % (sorted(SUPPORTED_OS - systems), sorted(systems - SUPPORTED_OS)))


def check(data):
    """The failed checks of the image `data`, as messages."""
    failures = []
    try:
        image = Image(data)
        if not check_headers(image, failures.append):
            return failures
        check_imports(image, failures.append)
        resources = image.resources()
        check_icon(image, resources, failures.append)
        check_version(image, resources, failures.append)
        check_manifest(image, resources, failures.append)
    except (ValueError, struct.error, StopIteration) as error:
        failures.append("unreadable image: %s" % error)
    return failures


def utf16(text):
    return text.encode("utf-16-le")


def patch(data, offset, new):
    return data[:offset] + new + data[offset + len(new):]


def replace_once(data, old, new):
    assert len(old) == len(new) and data.count(old) == 1, old
    return data.replace(old, new)


def faults(data):
    """(name, damaged copy, word the report must contain) for each fault."""
    image = Image(data)
    optional = image.optional
    resources = image.resources()
    group, _ = next(iter(resources[RT_GROUP_ICON].values()))
    version, _ = resources[RT_VERSION][next(iter(resources[RT_VERSION]))]
    fixed = data.index(struct.pack("<I", 0xFEEF04BD), version)
    # The value follows the key, its NUL and the padding to 4 bytes.
    translation = data.index(utf16("Translation"), version)
    return [
        ("PE32+ magic", patch(data, optional, struct.pack("<H", 0x20B)),
         "PE32"),
        ("console subsystem", patch(data, optional + 68, b"\3\0"),
         "subsystem"),
        ("subsystem 5.1", patch(data, optional + 48, b"\5\0"),
         "subsystem version"),
        ("no ASLR", patch(data, optional + 70, struct.pack(
            "<H", image.dll_characteristics & ~DYNAMIC_BASE)), "DYNAMIC_BASE"),
        ("no DEP", patch(data, optional + 70, struct.pack(
            "<H", image.dll_characteristics & ~NX_COMPAT)), "NX_COMPAT"),
        ("relocations dropped", patch(
            data, optional + 96 + 8 * DIRECTORY_BASE_RELOCATION, bytes(8)),
         "relocation"),
        ("bcrypt imported", replace_once(data, b"msvcrt.dll", b"bcrypt.dll"),
         "bcrypt"),
        ("icon image missing", patch(data, group + 6 + 12, b"\x63\x00"),
         "icon"),
        ("file version 1.0.0.5", patch(data, fixed + 12, struct.pack(
            "<I", 5)), "file version"),
        ("English string table", replace_once(
            data, utf16("080404B0"), utf16("040904B0")), "string table"),
        ("English translation", patch(
            data, translation + 26, struct.pack("<H", 0x0409)),
         "translation"),
        ("execution level", replace_once(
            data, b'"asInvoker"', b'"asInvokes"'), "requestedExecutionLevel"),
        ("Windows 10 not listed", replace_once(
            data, b"8e0f7a12", b"8e0f7a13"), "supportedOS"),
    ]


def self_test(data):
    failures = check(data)
    if failures:
        return ["the image itself fails: %s" % failures]
    problems = []
    for name, damaged, word in faults(data):
        reported = check(damaged)
        if not any(word in message for message in reported):
            problems.append("%s: no report mentions %r (got %s)"
                            % (name, word, reported))
    return problems


def main(arguments):
    testing = arguments[:1] == ["--self-test"]
    if testing:
        arguments = arguments[1:]
    if len(arguments) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(arguments[0], "rb") as f:
        data = f.read()
    failures = self_test(data) if testing else check(data)
    for failure in failures:
        print("FAIL: %s" % failure)
    if not failures:
        print("%s: %s" % (arguments[0], "every fault is reported" if testing
                          else "all checks pass"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
