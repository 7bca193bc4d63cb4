#!/usr/bin/env python3
"""Compiles the localized text files (src/i18n/data/<locale>.strings) into C++.

Validates every data file against the English one (which is the schema: key order, group tree,
which keys are text functions and their parameter names) and stops with `file:line: message`
on the first problems it finds. On success it prints one summary line per locale and writes:

  translation_keys.h/.cpp   the key paths in table order, with the parameter names of each
                            text function
  table_<locale>.cpp        one table per locale: plain texts as UTF-16 literals, templates
                            pre-split into literal pieces and parameter indexes
  translations.h/.cpp       the typed accessor tree (root `Translations`, one class per group but
                            for the few groups that only the key-path lookup reaches)
  accessor_probe.cpp        (only with --probe) a test helper that calls each accessor by index

All generated text is pure ASCII: anything else is written as a \\u or \\U escape.

Standard library only; run by CMake at build time. See docs/i18n.md for the file format.
"""

import argparse
import hashlib
import os
import re
import sys

# The supported locales in their fixed order, with language and country codes. Must match
# AppLocale in src/i18n/app_locale.h.
LOCALES = [
    ("en", "en", None), ("ar", "ar", None), ("de", "de", None), ("es", "es", None),
    ("fr", "fr", None), ("hi", "hi", None), ("id", "id", None), ("it", "it", None),
    ("ja", "ja", None), ("ko", "ko", None), ("pt", "pt", None), ("ru", "ru", None),
    ("tr", "tr", None), ("zhCn", "zh", "CN"), ("zhTw", "zh", "TW"),
]
BASE = "en"
PROVENANCES = ("given", "base", "impl", "todo")

KEY_RE = re.compile(r"[a-z][A-Za-z0-9]*(?:\.[a-z][A-Za-z0-9]*){1,3}")
ENTRY_RE = re.compile(r"(\S+) +(\S+) +(\".*)")
NAME_RE = re.compile(r"[a-z][A-Za-z0-9]*")

CPP_KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast requires return
short signed sizeof static static_assert static_cast struct switch template this thread_local
throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
xor xor_eq final override import module
signals slots emit foreach forever
""".split())
# Names the generated root class uses for itself.
ROOT_RESERVED = {"meta", "build"}


class DataError(Exception):
    pass


class Errors:
    def __init__(self):
        self.items = []

    def add(self, path, line, message):
        self.items.append(f"{path}:{line}: error: {message}")

    def __bool__(self):
        return bool(self.items)


class Entry:
    __slots__ = ("key", "provenance", "text", "pieces", "line")

    def __init__(self, key, provenance, text, pieces, line):
        self.key = key
        self.provenance = provenance
        self.text = text        # decoded text, placeholders left as {name}
        self.pieces = pieces    # list of str (literal) or ("param", name)
        self.line = line

    def placeholders(self):
        seen = []
        for p in self.pieces:
            if isinstance(p, tuple) and p[1] not in seen:
                seen.append(p[1])
        return seen


class LocaleFile:
    def __init__(self, code, path):
        self.code = code
        self.path = path
        self.headers = {}
        self.entries = []
        self.missing = False


def parse_text(quoted, path, line, errors):
    """Decodes `"..."` into (text, pieces). Only \\" and \\n are escapes; {name} is a placeholder."""
    if len(quoted) < 2 or not quoted.endswith('"'):
        errors.add(path, line, "the text must be in double quotes and end the line")
        return None
    body = quoted[1:-1]
    text = []
    pieces = []
    literal = []
    i = 0
    ok = True
    while i < len(body):
        c = body[i]
        if c == "\\":
            nxt = body[i + 1] if i + 1 < len(body) else ""
            if nxt == '"':
                literal.append('"')
                text.append('"')
            elif nxt == "n":
                literal.append("\n")
                text.append("\n")
            else:
                errors.add(path, line, f"unknown escape '\\{nxt}' (only \\\" and \\n)")
                ok = False
            i += 2
            continue
        if c == '"':
            errors.add(path, line, "unescaped double quote inside the text (write \\\")")
            return None
        if c == "{":
            end = body.find("}", i)
            name = body[i + 1:end] if end >= 0 else ""
            if end < 0 or not NAME_RE.fullmatch(name):
                errors.add(path, line, "a brace must enclose a placeholder name like {title}")
                return None
            if literal:
                pieces.append("".join(literal))
                literal = []
            pieces.append(("param", name))
            text.append("{" + name + "}")
            i = end + 1
            continue
        if c == "}":
            errors.add(path, line, "closing brace without a placeholder")
            return None
        if c == "\t" or c == "\r" or ord(c) < 0x20 or ord(c) == 0x7F:
            errors.add(path, line, f"control character U+{ord(c):04X} in the text")
            ok = False
        literal.append(c)
        text.append(c)
        i += 1
    if literal:
        pieces.append("".join(literal))
    return ("".join(text), pieces) if ok else None


def read_locale(code, path, errors):
    loc = LocaleFile(code, path)
    with open(path, "rb") as f:
        raw = f.read()
    if raw.startswith(b"\xef\xbb\xbf"):
        errors.add(path, 1, "the file must not start with a byte order mark")
        return loc
    try:
        content = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        line = raw[:e.start].count(b"\n") + 1
        errors.add(path, line, "not valid UTF-8")
        return loc
    lines = content.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    seen = {}
    for number, line in enumerate(lines, 1):
        if "\r" in line:
            errors.add(path, number, "carriage return (the file must use LF line ends)")
            continue
        if line.strip(" ") == "" or line.startswith("#"):
            continue
        if line.startswith("@"):
            parts = line.split(" ")
            parts = [p for p in parts if p]
            if loc.entries:
                errors.add(path, number, "header directives must come before the first entry")
                continue
            if len(parts) != 2 or parts[0] not in ("@locale", "@language", "@country"):
                errors.add(path, number, "expected '@locale', '@language' or '@country' with one value")
                continue
            name = parts[0][1:]
            if name in loc.headers:
                errors.add(path, number, f"'@{name}' given twice")
                continue
            loc.headers[name] = (parts[1], number)
            continue
        if "\t" in line:
            errors.add(path, number, "tab character (separate fields with blanks)")
            continue
        m = ENTRY_RE.fullmatch(line)
        if not m:
            errors.add(path, number, "expected '<keypath> <provenance> \"<text>\"'")
            continue
        key, provenance, quoted = m.groups()
        if not KEY_RE.fullmatch(key):
            errors.add(path, number, f"'{key}' is not a key path (2 to 4 lower camel case segments)")
            continue
        if provenance not in PROVENANCES:
            errors.add(path, number, f"unknown provenance '{provenance}' (one of {', '.join(PROVENANCES)})")
            continue
        parsed = parse_text(quoted, path, number, errors)
        if parsed is None:
            continue
        if key in seen:
            errors.add(path, number, f"'{key}' already given on line {seen[key]}")
            continue
        seen[key] = number
        loc.entries.append(Entry(key, provenance, parsed[0], parsed[1], number))
    check_headers(loc, errors)
    return loc


def check_headers(loc, errors):
    expected = {c: (lang, country) for c, lang, country in LOCALES}[loc.code]
    value, line = loc.headers.get("locale", (None, 1))
    if value != loc.code:
        errors.add(loc.path, line, f"'@locale {loc.code}' expected (the file name gives the locale)")
    value, line = loc.headers.get("language", (None, 1))
    if value != expected[0]:
        errors.add(loc.path, line, f"'@language {expected[0]}' expected")
    value, line = loc.headers.get("country", (None, 1))
    if value != expected[1]:
        if expected[1] is None:
            errors.add(loc.path, line, f"locale {loc.code} has no country")
        else:
            errors.add(loc.path, line, f"'@country {expected[1]}' expected")


def check_base(base, errors):
    if not base.entries:
        errors.add(base.path, 1, "the base locale has no entries")
        return
    keys = {e.key for e in base.entries}
    for e in base.entries:
        if e.provenance in ("base", "todo"):
            errors.add(base.path, e.line, f"provenance '{e.provenance}' makes no sense in the base locale")
        segments = e.key.split(".")
        for n in range(2, len(segments)):
            prefix = ".".join(segments[:n])
            if prefix in keys:
                errors.add(base.path, e.line, f"'{prefix}' is a key and cannot also be a group")


def check_locale(loc, base, errors):
    base_keys = [e.key for e in base.entries]
    keys = [e.key for e in loc.entries]
    if keys != base_keys:
        for i, (a, b) in enumerate(zip(keys, base_keys)):
            if a != b:
                errors.add(loc.path, loc.entries[i].line,
                           f"'{a}' found where the base locale has '{b}' (same keys in the same order)")
                break
        else:
            if len(keys) < len(base_keys):
                line = loc.entries[-1].line if loc.entries else 1
                errors.add(loc.path, line, f"missing keys from '{base_keys[len(keys)]}' on")
            else:
                errors.add(loc.path, loc.entries[len(base_keys)].line,
                           f"'{keys[len(base_keys)]}' is not a key of the base locale")
        return
    for e, b in zip(loc.entries, base.entries):
        params = b.placeholders()
        got = e.placeholders()
        if set(got) != set(params):
            if not params:
                errors.add(loc.path, e.line, f"'{e.key}' is a plain text and takes no placeholder")
            else:
                errors.add(loc.path, e.line,
                           f"'{e.key}' must use exactly the placeholders {{{'}, {'.join(params)}}}")
        if e.text == "" and b.text != "":
            errors.add(loc.path, e.line, f"'{e.key}' is empty where the base text is not")
        if e.provenance in ("base", "todo") and e.text != b.text:
            errors.add(loc.path, e.line,
                       f"'{e.key}' is marked '{e.provenance}' but differs from the base text")


def load_all(data_dir, errors):
    present = {}
    for name in sorted(os.listdir(data_dir)):
        if not name.endswith(".strings"):
            continue
        code = name[:-len(".strings")]
        if code not in {c for c, _, _ in LOCALES}:
            errors.add(os.path.join(data_dir, name), 1, f"'{code}' is not a supported locale")
            continue
        present[code] = os.path.join(data_dir, name)
    if BASE not in present:
        raise DataError(f"{os.path.join(data_dir, BASE + '.strings')}:1: error: the base locale file is missing")
    base = read_locale(BASE, present[BASE], errors)
    check_base(base, errors)
    if errors:
        return None
    locales = []
    for code, _, _ in LOCALES:
        if code == BASE:
            locales.append(base)
        elif code in present:
            loc = read_locale(code, present[code], errors)
            check_locale(loc, base, errors)
            locales.append(loc)
        else:
            # Not written yet: stands in as an untranslated copy of the base locale.
            loc = LocaleFile(code, os.path.join(data_dir, code + ".strings"))
            loc.missing = True
            loc.entries = [Entry(e.key, "todo", e.text, e.pieces, 0) for e in base.entries]
            locales.append(loc)
    return locales


# ---------------------------------------------------------------------------------------------
# Reference texts
#
# `given` and `base` texts are not ours to reword. A committed list holds a digest of each of
# them; the build compares every such entry with it, so a reference text changes only together
# with its line in the list, in the same commit, where a reviewer sees it.

REFERENCE_PROVENANCES = ("given", "base")
REFERENCE_HEADER = """\
# Digests of the reference texts: every entry marked given or base, one line each:
#   <locale> <key path> <provenance> <first 16 hex digits of the SHA-256 of the UTF-8 text>
# The build refuses a reference text that differs from this list. After an intended change,
# rewrite the list in the same commit:
#   python3 tools/i18n/gen.py --data src/i18n/data --write-reference src/i18n/data/reference.digests
"""


def text_digest(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()[:16]


def reference_lines(locales):
    lines = []
    for loc in locales:
        if loc.missing:
            continue
        for e in loc.entries:
            if e.provenance in REFERENCE_PROVENANCES:
                lines.append(f"{loc.code} {e.key} {e.provenance} {text_digest(e.text)}")
    return lines


def write_reference(locales, path):
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(REFERENCE_HEADER)
        for line in reference_lines(locales):
            f.write(line + "\n")


def read_reference(path, errors):
    """Maps (locale, key) to (provenance, digest); None when the list cannot be read."""
    try:
        with open(path, "r", encoding="ascii") as f:
            content = f.read()
    except FileNotFoundError:
        errors.add(path, 1, "the list of reference texts is missing")
        return None
    except (OSError, UnicodeDecodeError):
        errors.add(path, 1, "the list of reference texts cannot be read as ASCII")
        return None
    codes = {c for c, _, _ in LOCALES}
    reference = {}
    for number, line in enumerate(content.split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        parts = line.split(" ")
        if (len(parts) != 4 or parts[0] not in codes or not KEY_RE.fullmatch(parts[1])
                or parts[2] not in REFERENCE_PROVENANCES or not re.fullmatch(r"[0-9a-f]{16}", parts[3])):
            errors.add(path, number, "expected '<locale> <key path> given|base <16 hex digits>'")
            continue
        if (parts[0], parts[1]) in reference:
            errors.add(path, number, f"'{parts[0]} {parts[1]}' listed twice")
            continue
        reference[(parts[0], parts[1])] = (parts[2], parts[3])
    return reference


def check_reference(locales, path, errors):
    reference = read_reference(path, errors)
    if reference is None:
        return
    name = os.path.basename(path)
    for loc in locales:
        for e in loc.entries:
            listed = reference.pop((loc.code, e.key), None)
            line = e.line or 1
            if e.provenance in REFERENCE_PROVENANCES:
                if listed is None:
                    errors.add(loc.path, line, f"'{e.key}' is marked '{e.provenance}' but is not in {name}")
                elif listed != (e.provenance, text_digest(e.text)):
                    errors.add(loc.path, line,
                               f"'{e.key}' differs from its reference text in {name} "
                               f"(a reference text changes only together with its line there)")
            elif listed is not None:
                errors.add(loc.path, line,
                           f"'{e.key}' is a reference text ('{listed[0]}' in {name}) but is marked '{e.provenance}'")
    for (code, key) in reference:
        errors.add(path, 1, f"'{code} {key}' is not a key of the base locale")


# ---------------------------------------------------------------------------------------------
# C++ emission


def cpp_string(s):
    """A UTF-16 literal body: ASCII as is, everything else as \\u/\\U escapes."""
    out = []
    for c in s:
        o = ord(c)
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif c == "?":
            out.append("?")  # no trigraphs in C++17 and later
        elif 0x20 <= o < 0x7F:
            out.append(c)
        elif o <= 0xFFFF:
            out.append(f"\\u{o:04X}")
        else:
            out.append(f"\\U{o:08X}")
    return 'u"' + "".join(out) + '"'


def utf16_len(s):
    return len(s.encode("utf-16-le")) // 2


def ident(name):
    return name + "_" if name in CPP_KEYWORDS else name


def upper_first(name):
    return name[:1].upper() + name[1:]


def suffix(code):
    return upper_first(code)


class Group:
    def __init__(self, path):
        self.path = path                      # tuple of segments, () for the root
        self.members = []                     # ("group", Group) or ("key", index)
        self.children = {}

    @property
    def class_name(self):
        return "Translations" + "".join(upper_first(s) for s in self.path)


def build_tree(base):
    root = Group(())
    for index, e in enumerate(base.entries):
        node = root
        segments = e.key.split(".")
        for s in segments[:-1]:
            child = node.children.get(s)
            if child is None:
                child = Group(node.path + (s,))
                node.children[s] = child
                node.members.append(("group", child))
            node = child
        node.members.append(("key", index))
    return root


def check_member_names(root, base, errors):
    def visit(group):
        names = {}
        for kind, item in group.members:
            if kind == "group":
                name = item.path[-1]
                line = 1
            else:
                name = base.entries[item].key.split(".")[-1]
                line = base.entries[item].line
            cname = ident(name)
            if not group.path and cname in ROOT_RESERVED:
                errors.add(base.path, line, f"'{name}' cannot be a top-level group name")
            if cname in names:
                errors.add(base.path, line, f"member '{name}' clashes with another member of its group")
            names[cname] = True
            if kind == "group":
                visit(item)
    visit(root)


# Groups whose keys only the key-path lookup reaches: no accessor class is made for them.
LOOKUP_ONLY_GROUPS = {("settings", "page"), ("settings", "member", "profileType"), ("meal", "category"),
                      ("update", "maintenance")}


def has_accessor(group):
    return group.path not in LOOKUP_ONLY_GROUPS


def post_order(group):
    for kind, item in group.members:
        if kind == "group":
            yield from post_order(item)
    if group.path:
        yield group


HEADER_NOTE = "// Generated by tools/i18n/gen.py from src/i18n/data/*.strings. Do not edit.\n"


def emit_keys(base, out_dir):
    params = [e.placeholders() for e in base.entries]
    h = [HEADER_NOTE, "#pragma once\n\n#include \"i18n/locale_table.h\"\n\nnamespace kivelo {\n\n",
         f"inline constexpr int kTranslationKeyCount = {len(base.entries)};\n\n",
         "// The key paths in table order.\n",
         "extern const TranslationKey kTranslationKeys[kTranslationKeyCount];\n\n",
         "// Whether the key-path lookup answers key i: the given keys only. Ours (English `impl`) are\n",
         "// read through the typed accessors alone.\n",
         "extern const bool kTranslationKeyLookedUp[kTranslationKeyCount];\n\n",
         "}  // namespace kivelo\n"]
    c = [HEADER_NOTE, "#include \"i18n/generated/translation_keys.h\"\n\nnamespace kivelo {\nnamespace {\n\n"]
    for i, p in enumerate(params):
        if p:
            c.append(f"constexpr const char16_t* kParams{i}[] = {{{', '.join(cpp_string(n) for n in p)}}};\n")
    c.append("\n}  // namespace\n\nconst TranslationKey kTranslationKeys[kTranslationKeyCount] = {\n")
    for i, (e, p) in enumerate(zip(base.entries, params)):
        plist = f"kParams{i}, {len(p)}" if p else "nullptr, 0"
        c.append(f"    {{{cpp_string(e.key)}, {utf16_len(e.key)}, {plist}}},\n")
    c.append("};\n\nconst bool kTranslationKeyLookedUp[kTranslationKeyCount] = {\n")
    for e in base.entries:
        c.append(f"    {'false' if e.provenance == 'impl' else 'true'},\n")
    c.append("};\n\n}  // namespace kivelo\n")
    write(out_dir, "translation_keys.h", "".join(h))
    write(out_dir, "translation_keys.cpp", "".join(c))


def emit_table(loc, base, out_dir):
    sfx = suffix(loc.code)
    lines = [HEADER_NOTE, "#include \"i18n/generated/translation_keys.h\"\n",
             "#include \"i18n/lookup_result.h\"\n\nnamespace kivelo {\nnamespace {\n\n"]
    rows = []
    for i, (e, b) in enumerate(zip(loc.entries, base.entries)):
        # An untranslated entry builds with the base text.
        pieces = b.pieces if e.provenance == "todo" else e.pieces
        text = b.text if e.provenance == "todo" else e.text
        params = b.placeholders()
        if not params:
            rows.append(f"    {{{cpp_string(text)}, {utf16_len(text)}, nullptr, 0}},\n")
            continue
        parts = []
        for p in pieces:
            if isinstance(p, tuple):
                parts.append(f"{{nullptr, 0, {params.index(p[1])}}}")
            else:
                parts.append(f"{{{cpp_string(p)}, {utf16_len(p)}, -1}}")
        lines.append(f"constexpr TextPiece kPieces{i}[] = {{{', '.join(parts)}}};\n")
        rows.append(f"    {{nullptr, 0, kPieces{i}, {len(pieces)}}},\n")
    lines.append("\nconst TranslationEntry kEntries[kTranslationKeyCount] = {\n")
    lines.extend(rows)
    lines.append("};\n\n}  // namespace\n\n")
    lines.append(f"extern const LocaleTable kLocaleTable{sfx};\n")
    lines.append(f"const LocaleTable kLocaleTable{sfx}{{AppLocale::{loc.code}, kEntries}};\n\n")
    lines.append(f"LookupResult lookup{sfx}(QStringView path) {{ return kLocaleTable{sfx}.lookup(path); }}\n\n")
    lines.append("}  // namespace kivelo\n")
    write(out_dir, f"table_{loc.code}.cpp", "".join(lines))


def member_decl(base, index):
    e = base.entries[index]
    name = ident(e.key.split(".")[-1])
    params = e.placeholders()
    if not params:
        return [f"  QString {name}() const;\n"], None
    if len(params) == 1:
        return [f"  QString {name}(const TextArg& {ident(params[0])}) const;\n"], None
    struct = upper_first(e.key.split(".")[-1]) + "Args"
    fields = "".join(f"    TextArg {ident(p)};\n" for p in params)
    return ([f"  struct {struct} {{\n{fields}  }};\n",
             f"  QString {name}(const {struct}& args) const;\n"], struct)


def member_def(group, base, index):
    e = base.entries[index]
    name = ident(e.key.split(".")[-1])
    params = e.placeholders()
    cls = group.class_name
    if not params:
        return f"QString {cls}::{name}() const {{ return _table->text({index}); }}\n"
    if len(params) == 1:
        p = ident(params[0])
        return (f"QString {cls}::{name}(const TextArg& {p}) const {{\n"
                f"  const TextArg* args[] = {{&{p}}};\n  return _table->format({index}, args);\n}}\n")
    struct = upper_first(e.key.split(".")[-1]) + "Args"
    refs = ", ".join(f"&args.{ident(p)}" for p in params)
    return (f"QString {cls}::{name}(const {struct}& args) const {{\n"
            f"  const TextArg* arguments[] = {{{refs}}};\n  return _table->format({index}, arguments);\n}}\n")


def emit_accessors(root, base, out_dir):
    h = [HEADER_NOTE, "#pragma once\n\n#include <QString>\n#include <QStringView>\n\n",
         "#include \"i18n/app_locale.h\"\n#include \"i18n/locale_table.h\"\n",
         "#include \"i18n/lookup_result.h\"\n#include \"i18n/text_arg.h\"\n\nnamespace kivelo {\n\n"]
    c = [HEADER_NOTE, "#include \"i18n/generated/translations.h\"\n\nnamespace kivelo {\n\n"]
    for group in post_order(root):
        if not has_accessor(group):
            continue
        cls = group.class_name
        h.append(f"// Texts of the group '{'.'.join(group.path)}'.\n")
        h.append(f"class {cls} {{\n public:\n")
        h.append(f"  explicit {cls}(const LocaleTable* table) : _table(table) {{}}\n\n")
        for kind, item in group.members:
            if kind == "group":
                if has_accessor(item):
                    h.append(f"  {item.class_name} {ident(item.path[-1])}() const {{ return {item.class_name}(_table); }}\n")
            else:
                decls, _ = member_decl(base, item)
                h.extend(decls)
                c.append(member_def(group, base, item))
        h.append("\n private:\n  const LocaleTable* _table;\n};\n\n")
    # The root.
    h.append("// What a root accessor is: its locale and the key-path lookup of that locale's table.\n")
    h.append("struct TranslationsMeta {\n  AppLocale locale;\n  LookupResult (*lookup)(QStringView path);\n};\n\n")
    h.append("// The root of one locale's text tree. Cheap to copy: it only points at constant tables.\n")
    h.append("class Translations {\n public:\n")
    h.append("  // The root of `locale`; every locale's table is compiled in.\n")
    h.append("  static Translations build(AppLocale locale);\n\n")
    h.append("  const TranslationsMeta& meta() const { return _meta; }\n")
    h.append("  AppLocale locale() const { return _meta.locale; }\n\n")
    h.append("  // Answers a dotted key path from this root's own table: the text of a plain key, a new\n")
    h.append("  // text function for a key with arguments, nothing for anything else.\n")
    h.append("  LookupResult operator[](QStringView path) const { return _meta.lookup(path); }\n\n")
    for kind, item in root.members:
        h.append(f"  {item.class_name} {ident(item.path[-1])}() const {{ return {item.class_name}(_table); }}\n")
    h.append("\n private:\n  Translations(TranslationsMeta meta, const LocaleTable* table) : _meta(meta), _table(table) {}\n\n")
    h.append("  TranslationsMeta _meta;\n  const LocaleTable* _table;\n};\n\n}  // namespace kivelo\n")

    c.append("\n")
    for code, _, _ in LOCALES:
        c.append(f"extern const LocaleTable kLocaleTable{suffix(code)};\n")
        c.append(f"LookupResult lookup{suffix(code)}(QStringView path);\n")
    c.append("\nTranslations Translations::build(AppLocale locale) {\n  switch (locale) {\n")
    for code, _, _ in LOCALES:
        c.append(f"    case AppLocale::{code}:\n")
        c.append(f"      return Translations({{AppLocale::{code}, &lookup{suffix(code)}}}, &kLocaleTable{suffix(code)});\n")
    c.append(f"  }}\n  return Translations({{AppLocale::en, &lookupEn}}, &kLocaleTableEn);\n}}\n\n}}  // namespace kivelo\n")
    write(out_dir, "translations.h", "".join(h))
    write(out_dir, "translations.cpp", "".join(c))


def emit_probe(root, base, path):
    calls = {}

    def visit(group, expr):
        for kind, item in group.members:
            if kind == "group":
                if has_accessor(item):
                    visit(item, f"{expr}.{ident(item.path[-1])}()")
                continue
            e = base.entries[item]
            name = ident(e.key.split(".")[-1])
            params = e.placeholders()
            if not params:
                calls[item] = f"{expr}.{name}()"
            elif len(params) == 1:
                calls[item] = f"{expr}.{name}(args.at(0))"
            else:
                inits = ", ".join(f".{ident(p)} = args.at({n})" for n, p in enumerate(params))
                calls[item] = f"{expr}.{name}({{{inits}}})"

    visit(root, "root")
    out = [HEADER_NOTE, "#include <vector>\n\n#include \"i18n/generated/translations.h\"\n\n",
           "namespace kivelo {\n\n",
           "// Calls the typed accessor of the key at `index`, passing `args` in the order of the key's\n",
           "// parameter names.\n",
           "QString callTranslationAccessor(const Translations& root, int index, const std::vector<TextArg>& args) {\n",
           "  switch (index) {\n"]
    for i in sorted(calls):
        out.append(f"    case {i}: return {calls[i]};\n")
    out.append("  }\n  (void)args;\n  return {};\n}\n\n}  // namespace kivelo\n")
    write(os.path.dirname(path), os.path.basename(path), "".join(out))


def write(out_dir, name, content):
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, name)
    try:
        with open(path, "r", encoding="ascii") as f:
            if f.read() == content:
                return
    except (OSError, UnicodeDecodeError):
        pass
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(content)


def summary(loc, base):
    counts = {p: 0 for p in PROVENANCES}
    for e in loc.entries:
        counts[e.provenance] += 1
    functions = sum(1 for b in base.entries if b.placeholders())
    note = "  (no file yet: all untranslated)" if loc.missing else ""
    return (f"i18n {loc.code:<5} keys {len(loc.entries)}  functions {functions}  "
            f"given {counts['given']}  base {counts['base']}  impl {counts['impl']}  todo {counts['todo']}{note}")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", required=True, help="folder of the <locale>.strings files")
    parser.add_argument("--out", help="folder for the generated sources")
    parser.add_argument("--probe", help="also write the accessor test helper to this file")
    parser.add_argument("--quiet", action="store_true", help="no summary lines")
    parser.add_argument("--no-todo", action="store_true",
                        help="refuse untranslated (todo) entries and missing locale files")
    parser.add_argument("--reference", help="compare the given and base texts with this list of digests")
    parser.add_argument("--write-reference", metavar="FILE",
                        help="write the list of digests of the given and base texts to FILE")
    args = parser.parse_args(argv)

    errors = Errors()
    try:
        locales = load_all(args.data, errors)
    except DataError as e:
        print(e, file=sys.stderr)
        return 1
    root = None
    if locales is not None:
        base = locales[0]
        root = build_tree(base)
        check_member_names(root, base, errors)
        if args.no_todo:
            for loc in locales:
                if loc.missing:
                    errors.add(loc.path, 1, "the locale file is missing")
                    continue
                for e in loc.entries:
                    if e.provenance == "todo":
                        errors.add(loc.path, e.line, f"'{e.key}' is not translated yet")
        if args.reference:
            check_reference(locales, args.reference, errors)
    if errors:
        for item in errors.items[:50]:
            print(item, file=sys.stderr)
        if len(errors.items) > 50:
            print(f"... and {len(errors.items) - 50} more errors", file=sys.stderr)
        return 1

    if not args.quiet:
        for loc in locales:
            print(summary(loc, base))
    if args.out:
        emit_keys(base, args.out)
        for loc in locales:
            emit_table(loc, base, args.out)
        emit_accessors(root, base, args.out)
    if args.probe:
        emit_probe(root, base, args.probe)
    if args.write_reference:
        write_reference(locales, args.write_reference)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
