#!/usr/bin/env python3
"""Reads Quorvel.exe or QuorvelCheck.exe back and checks what Windows will
see of it.

    python3 check_executable.py --version 1.2.3.4 Quorvel.exe
    python3 check_executable.py --self-test --version 1.2.3.4 Quorvel.exe
    python3 check_executable.py --program check --version 1.2.3.4 QuorvelCheck.exe

The first form checks the image format, the security flags, the imported
DLLs, that none of the calls by path the tests alone make is imported,
that no symbol table or debug data is left, and the embedded
resources: all of them filed under Chinese (PRC), an icon with 256, 48, 32
and 16 pixel images, a version record whose strings are exactly the ones
below (the Chinese ones included) and a manifest that both carry the given
version, each with the program's own names (--program). It prints one
line per failed check and exits 1 when any fails. The second form also damages copies of the image, one fault at a
time, and makes sure each fault is reported.
"""

import argparse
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
DIRECTORY_DEBUG = 6
DIRECTORY_DELAY_IMPORT = 13

SYMBOL_SIZE = 18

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

# The run changes and removes entries only through the folders it holds,
# never by path: these calls are the tests' own (tests/by_path_win32.cpp)
# and must not reach the executable.
TEST_ONLY_FUNCTIONS = ("DeleteFileW", "RemoveDirectoryW", "SetFileAttributesW",
                       "DeleteFileA", "RemoveDirectoryA", "SetFileAttributesA")

# Chinese (PRC): the language of every resource and of the version record.
LANGUAGE = 0x0804
ICON_SIZES = (256, 48, 32, 16)
# Windows reads the largest image as a PNG; the small ones are bitmaps.
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PNG_SIZE = 256

STRING_TABLE = "080404b0"
TRANSLATION = (0x0804, 1200)
# The string table word for word; None stands for the version itself.
# A Chinese Windows shows the description (Task Manager, the file's
# properties), the product name and the copyright, so those are Chinese.
COMMON_STRINGS = {
    "CompanyName": "Ostrevan",
    "FileVersion": None,
    "LegalCopyright": "版权所有 (C) 2026 Ostrevan",
    "ProductName": "Quorvel 网吧 Steam 启动器",
    "ProductVersion": None,
}


class Program:
    """What one program's resources name it: the strings of its version
    record, its manifest's assembly name, and a piece of its description
    that a wrong code page would garble."""

    def __init__(self, description, internal_name, assembly, piece):
        self.strings = dict(COMMON_STRINGS, FileDescription=description,
                            InternalName=internal_name,
                            OriginalFilename=internal_name + ".exe")
        self.assembly = assembly
        self.description_piece = piece


PROGRAMS = {
    "quorvel": Program("Steam 库文件夹重建与启动工具", "Quorvel", "Quorvel",
                       "库文件夹"),
    "check": Program("Quorvel 机器检查工具", "QuorvelCheck", "Quorvel.Check",
                     "检查工具"),
}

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
        self.coff = coff
        (self.machine, sections, _, self.symbol_table, self.symbol_count,
         optional_size, self.characteristics) = struct.unpack_from(
             "<HHIIIHH", data, coff)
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
        self.section_table = table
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

    def imported_functions(self):
        """(DLL, function, file offset of its name) of every function
        imported by name, the delay-loaded ones included."""
        found = []
        tables = []
        rva, _ = self.directory(DIRECTORY_IMPORT)
        while rva:
            lookup, name = (self.u32(self.offset(rva)),
                            self.u32(self.offset(rva) + 12))
            if name == 0:
                break
            # Without a lookup table the address table holds the names.
            tables.append((name, lookup or self.u32(self.offset(rva) + 16)))
            rva += 20
        rva, _ = self.directory(DIRECTORY_DELAY_IMPORT)
        while rva:
            name, lookup = (self.u32(self.offset(rva) + 4),
                            self.u32(self.offset(rva) + 16))
            if name == 0:
                break
            tables.append((name, lookup))
            rva += 32
        for name, lookup in tables:
            dll = self.text(name)
            while lookup and self.u32(self.offset(lookup)):
                entry = self.u32(self.offset(lookup))
                # The top bit marks an import by ordinal, which has no name.
                if not entry & 0x80000000:
                    found.append((dll, self.text(entry + 2),
                                  self.offset(entry + 2)))
                lookup += 4
        return found

    def section_names(self):
        """Section names; a long one ("/4") is read from the string table
        that follows the symbol table."""
        names = []
        strings = self.symbol_table + SYMBOL_SIZE * self.symbol_count
        for raw, *_ in self.sections:
            name = raw.rstrip(b"\0").decode("ascii", "replace")
            if name.startswith("/") and name[1:].isdigit() and self.symbol_table:
                start = strings + int(name[1:])
                end = self.data.find(b"\0", start)
                if end > start:
                    name = self.data[start:end].decode("ascii", "replace")
            names.append(name)
        return names

    def resources(self):
        """Every resource as (type id, name id, language id, file offset,
        size, file offset of its language entry)."""
        root, _ = self.directory(DIRECTORY_RESOURCE)
        found = []
        if root == 0:
            return found
        base = self.offset(root)
        for type_id, types, _ in self.entries(base, base):
            for name_id, names, _ in self.entries(base, types):
                for language, leaf, entry in self.entries(base, names):
                    rva, size = struct.unpack_from("<II", self.data,
                                                   base + leaf)
                    found.append((type_id, name_id, language,
                                  self.offset(rva), size, entry))
        return found

    def entries(self, base, directory):
        """(id, target, file offset of the entry) of a resource directory."""
        named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
        for i in range(named + numbered):
            entry = directory + 16 + 8 * i
            name, target = struct.unpack_from("<II", self.data, entry)
            yield name, (base + (target & 0x7FFFFFFF)
                         if target & 0x80000000 else target), entry


def of_type(resources, type_id):
    """{name id: (file offset, size)} of the resources of one type."""
    return {name: (offset, size)
            for kind, name, _, offset, size, _ in resources if kind == type_id}


def version_words(version):
    """The two 32-bit words of a fixed version record for "a.b.c.d"."""
    a, b, c, d = (int(part) for part in version.split("."))
    return (a << 16 | b, c << 16 | d)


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


def check_no_debug_data(image, fail):
    if image.symbol_table or image.symbol_count:
        fail("a COFF symbol table is left: %d symbols" % image.symbol_count)
    for name in image.section_names():
        if name.startswith(".debug") or name.startswith("/"):
            fail("section %s is debug data" % name)
    rva, size = image.directory(DIRECTORY_DEBUG)
    if rva or size:
        fail("a debug directory is left")


def check_imports(image, fail):
    names = [name.lower() for name in image.imported_dlls()]
    if "bcrypt.dll" in names:
        fail("imports bcrypt.dll, which is not a known DLL")
    for name in names:
        if name not in ALLOWED_DLLS:
            fail("imports %s, which is not on the allow-list" % name)


def check_test_only_functions(image, fail):
    for dll, name, _ in image.imported_functions():
        if name in TEST_ONLY_FUNCTIONS:
            fail("imports %s from %s, a call by path the run never makes"
                 % (name, dll))


def check_languages(resources, fail):
    seen = set()
    for kind, name, language, _, _, _ in resources:
        if language != LANGUAGE:
            fail("resource %d/%d is filed under language %#06x, not %#06x"
                 % (kind, name, language, LANGUAGE))
        if (kind, name) in seen:
            fail("resource %d/%d is filed under two languages" % (kind, name))
        seen.add((kind, name))


def image_size(data):
    """(width, height, bits per pixel) an icon image says it has."""
    if data.startswith(PNG_SIGNATURE):
        if data[12:16] != b"IHDR":
            raise ValueError("PNG icon image without IHDR")
        width, height, depth, colour = struct.unpack_from(">IIBB", data, 16)
        # Colour type 6 is RGBA.
        return width, height, depth * 4 if colour == 6 else depth
    width, height, _, bits = struct.unpack_from("<iiHH", data, 4)
    # A bitmap's height counts its AND mask too.
    return width, height // 2, bits


def check_icon(image, resources, fail):
    icons = of_type(resources, RT_ICON)
    groups = of_type(resources, RT_GROUP_ICON)
    if not icons or not groups:
        fail("no RT_ICON and RT_GROUP_ICON resources")
        return
    for offset, _ in groups.values():
        count = image.u16(offset + 4)
        sizes = []
        for i in range(count):
            entry = offset + 6 + 14 * i
            width, height = image.data[entry] or 256, image.data[entry + 1] or 256
            bits = image.u16(entry + 6)
            size = image.u32(entry + 8)
            icon_id = image.u16(entry + 12)
            sizes.append(width)
            if icon_id not in icons or icons[icon_id][1] != size:
                fail("icon group names image %d, which is missing" % icon_id)
                continue
            start = icons[icon_id][0]
            data = image.data[start:start + size]
            if image_size(data) != (width, height, bits) or bits != 32:
                fail("icon image %d is %s, the group says %dx%d at %d bits"
                     % (icon_id, image_size(data), width, height, bits))
            if (width == PNG_SIZE) != data.startswith(PNG_SIGNATURE):
                fail("icon image %d of %d pixels is %s" % (
                    icon_id, width, "a bitmap" if width == PNG_SIZE
                    else "a PNG"))
        if sorted(sizes, reverse=True) != list(ICON_SIZES):
            fail("icon sizes are %s, not %s" % (sizes, list(ICON_SIZES)))


def check_version(image, resources, version, program, fail):
    records = of_type(resources, RT_VERSION)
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
    if (file_ms, file_ls) != version_words(version):
        fail("fixed file version is not %s" % version)
    if (product_ms, product_ls) != version_words(version):
        fail("fixed product version is not %s" % version)
    blocks = {child[0]: child for child in children}
    tables = blocks.get("StringFileInfo", (None, None, [], None))[2]
    strings = [table for table in tables if table[0].lower() == STRING_TABLE]
    if not strings:
        fail("no string table %s" % STRING_TABLE)
    else:
        check_strings(strings[0][2], version, program, fail)
    variables = blocks.get("VarFileInfo", (None, None, [], None))[2]
    translations = [struct.unpack_from("<HH", var[1])
                    for var in variables if var[0] == "Translation"]
    if translations != [TRANSLATION]:
        fail("translation is %s, not 0x0804/1200" % translations)


def check_strings(entries, version, program, fail):
    """Each string of the table as the file holds it: UTF-16LE text with
    one terminating NUL, so that a string windres read in the wrong code
    page or cut short is caught as well as a wrong one."""
    values = {}
    for key, value, _, _ in entries:
        if key in values:
            fail("string table holds %s twice" % key)
        values[key] = value
    for name, expected in program.strings.items():
        expected = version if expected is None else expected
        if name not in values:
            fail("string table lacks %s" % name)
            continue
        raw = values[name]
        if raw != utf16(expected + "\0"):
            shown = raw.decode("utf-16-le", "replace")
            fail("%s string is %r, not %r" % (name, shown, expected))
    for name in sorted(set(values) - set(program.strings)):
        fail("string table holds unexpected %s" % name)


def check_manifest(image, resources, version, program, fail):
    manifests = of_type(resources, RT_MANIFEST)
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
    identities = [e.get("version") for e in elements.get("assemblyIdentity", [])]
    if identities[:1] != [version]:
        fail("manifest version is %s, not %s" % (identities, version))
    names = [e.get("name") for e in elements.get("assemblyIdentity", [])]
    if names[:1] != [program.assembly]:
        fail("manifest assembly name is %s, not %s" % (names,
                                                       program.assembly))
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


def check(data, version, program):
    """The failed checks of the image `data`, as messages."""
    failures = []
    try:
        image = Image(data)
        if not check_headers(image, failures.append):
            return failures
        check_no_debug_data(image, failures.append)
        check_imports(image, failures.append)
        check_test_only_functions(image, failures.append)
        resources = image.resources()
        check_languages(resources, failures.append)
        check_icon(image, resources, failures.append)
        check_version(image, resources, version, program, failures.append)
        check_manifest(image, resources, version, program, failures.append)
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


def test_only_import(data, image, name):
    """`data` with `name` written over the name of an imported function
    that is at least as long."""
    for _, other, offset in image.imported_functions():
        if len(other) >= len(name) and other not in TEST_ONLY_FUNCTIONS:
            return patch(data, offset, name.encode("ascii") + b"\0")
    raise ValueError("no imported name is long enough for %s" % name)


def faults(data, version, program):
    """(name, damaged copy, word the report must contain) for each fault."""
    image = Image(data)
    optional = image.optional
    resources = image.resources()
    group, _ = next(iter(of_type(resources, RT_GROUP_ICON).values()))
    record, _ = next(iter(of_type(resources, RT_VERSION).values()))
    fixed = data.index(struct.pack("<I", 0xFEEF04BD), record)
    file_ls = struct.unpack_from("<I", data, fixed + 12)[0]
    # The value follows the key, its NUL and the padding to 4 bytes.
    translation = data.index(utf16("Translation"), record)
    manifest_language = next(entry for kind, _, _, _, _, entry in resources
                             if kind == RT_MANIFEST)
    # The group's entries are sorted from the largest image down.
    first_image = group + 6
    last_section = image.section_table + 40 * (len(image.sections) - 1)
    # Another last digit keeps the manifest's length.
    other_version = version[:-1] + str((int(version[-1]) + 1) % 10)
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
    ] + [
        ("%s imported" % name, test_only_import(data, image, name), name)
        for name in ("DeleteFileW", "RemoveDirectoryW", "SetFileAttributesW")
    ] + [
        ("symbol table kept", patch(data, image.coff + 8, struct.pack(
            "<II", image.section_table, 1)), "symbol table"),
        ("debug section kept", patch(data, last_section, b".debug_l"),
         "debug data"),
        ("debug directory kept", patch(
            data, optional + 96 + 8 * DIRECTORY_DEBUG, struct.pack(
                "<II", 0x1000, 28)), "debug directory"),
        ("manifest filed under English", patch(
            data, manifest_language, struct.pack("<I", 0x0409)), "language"),
        ("icon image missing", patch(data, first_image + 12, b"\x63\x00"),
         "icon"),
        ("no 256-pixel icon image", patch(
            data, group + 4, struct.pack("<H", image.u16(group + 4) - 1) +
            data[first_image + 14:first_image + 14 * image.u16(group + 4)]),
         "icon sizes"),
        ("4-bit icon image", patch(data, first_image + 6, b"\x04\x00"),
         "icon image"),
        ("file version changed", patch(data, fixed + 12, struct.pack(
            "<I", file_ls + 1)), "file version"),
        ("manifest of another version", replace_once(
            data, b'version="%s"' % version.encode("ascii"),
            b'version="%s"' % other_version.encode("ascii")),
         "manifest version"),
        # The description as windres writes it from UTF-8 read as
        # Windows-1252: every byte a character of its own.
        ("description read in the wrong code page", replace_once(
            data, utf16(program.description_piece), utf16("åº“æ")),
         "FileDescription"),
        ("another program's name", replace_once(
            data, utf16(program.strings["OriginalFilename"] + "\0"),
            utf16(program.strings["OriginalFilename"][:-5] + "x.exe\0")),
         "OriginalFilename"),
        ("manifest of another program", replace_once(
            data, b'name="%s"' % program.assembly.encode("ascii"),
            b'name="%s"' % program.assembly[::-1].encode("ascii")),
         "assembly name"),
        ("English product name", replace_once(
            data, utf16("网吧 Steam 启动器"), utf16("Steam Launch")),
         "ProductName"),
        ("copyright cut short", replace_once(
            data, utf16("版权所有 (C) 2026 Ostrevan"),
            utf16("版权所有").ljust(len(utf16("版权所有 (C) 2026 Ostrevan")),
                                    b"\0")), "LegalCopyright"),
        ("file version string changed", replace_once(
            data, utf16("FileVersion\0") + b"\0\0" + utf16(version),
            utf16("FileVersion\0") + b"\0\0" + utf16(other_version)),
         "FileVersion string"),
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


def self_test(data, version, program):
    failures = check(data, version, program)
    if failures:
        return ["the image itself fails: %s" % failures]
    problems = []
    for name, damaged, word in faults(data, version, program):
        reported = check(damaged, version, program)
        if not any(word in message for message in reported):
            problems.append("%s: no report mentions %r (got %s)"
                            % (name, word, reported))
    return problems


def main(arguments):
    parser = argparse.ArgumentParser(
        description=__doc__.strip().splitlines()[0])
    parser.add_argument("--self-test", action="store_true",
                        help="also show that each damaged copy is reported")
    parser.add_argument("--version", required=True,
                        help="the version the image must carry, a.b.c.d")
    parser.add_argument("--program", choices=sorted(PROGRAMS),
                        default="quorvel",
                        help="whose names the resources must carry")
    parser.add_argument("image")
    options = parser.parse_args(arguments)
    with open(options.image, "rb") as f:
        data = f.read()
    program = PROGRAMS[options.program]
    failures = (self_test(data, options.version, program)
                if options.self_test
                else check(data, options.version, program))
    for failure in failures:
        print("FAIL: %s" % failure)
    if not failures:
        print("%s: %s" % (options.image, "every fault is reported"
                          if options.self_test else "all checks pass"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
