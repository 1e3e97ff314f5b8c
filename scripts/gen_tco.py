#!/usr/bin/env python3
"""Writes the table catalogue's C++ source from the table list.

    scripts/gen_tco.py TABLE_LIST.md [OUT_DIR]

TABLE_LIST.md is the markdown text of the table list: the table of the main tables
("| key | `NAME` | "caption" |"), the prose with the code-list caption examples
("93 `DRUH` "Druh studia""), the table of the relation keys ("| key | `XY` | `tbMEMBER` | "caption" |"),
the paragraph of member names that are not "tb" + table name ("394 `tbANOTAZGROUP` (AN_OTAZ_GROUP)")
and the comma list of the other names ("The other table names, keys 89 to 182 and 219 to 1197 in key
order: A, B, ...").

Writes OUT_DIR/_FlistTB_tCo.h (the enumeration) and OUT_DIR/_FlistTB_names.cpp (the two arrays).
The build never runs this script; its output is kept in the repository.
"""

import re
import sys
from pathlib import Path

TOTAL = 1198          # table keys 0..1197; 1198 is tbNic
MAIN = 89             # keys 0..88
CAPTIONS = 219        # captions for keys 0..218
REL_FIRST, REL_LAST = 183, 218
SAVED_QUERIES_CAPTION = "Uložené SQL dotazy"   # key 46 (SELECTY)


def fail(msg):
    sys.exit("gen_tco: " + msg)


def parse(text):
    main = {}
    for m in re.finditer(r'^\| (\d+) \| `([A-Z0-9_]+)` \| (.*?) \|\s*$', text, re.M):
        key, name, cap = int(m.group(1)), m.group(2), m.group(3).strip()
        if key >= MAIN:
            continue
        cm = re.fullmatch(r'"(.*)"', cap)
        main[key] = (name, cm.group(1) if cm else None)
    if sorted(main) != list(range(MAIN)):
        fail("main tables: expected keys 0..88, got %d keys" % len(main))

    rel = {}
    for m in re.finditer(r'^\| (\d+) \| `([A-Z]{2})` \| `(tb[A-Z0-9_]+)` \| "(.*?)" \|\s*$', text, re.M):
        rel[int(m.group(1))] = (m.group(2), m.group(3), m.group(4))
    if sorted(rel) != list(range(REL_FIRST, REL_LAST + 1)):
        fail("relations: expected keys 183..218, got %s" % sorted(rel))

    ex = re.search(r'\(for example ([^)]*)\)', text)
    code_caps = {}
    if ex:
        for m in re.finditer(r'(\d+) `([A-Z0-9_]+)` "([^"]*)"', ex.group(1)):
            code_caps[int(m.group(1))] = (m.group(2), m.group(3))

    members = {}
    for m in re.finditer(r'(\d+) `(tb[A-Z0-9_]+)` \(([A-Z0-9_]+)\)', text):
        members[int(m.group(1))] = (m.group(2), m.group(3))

    lm = re.search(r'The other table names, keys 89 to 182 and 219 to 1197 in key order: ([^\n]*)', text)
    if not lm:
        fail("the list of the other table names is missing")
    others = [s.strip() for s in lm.group(1).rstrip('. ').split(',')]
    return main, rel, code_caps, members, others


def build(main, rel, code_caps, members, others):
    keys_other = list(range(MAIN, REL_FIRST)) + list(range(REL_LAST + 1, TOTAL))
    if len(others) != len(keys_other):
        fail("other names: %d, expected %d" % (len(others), len(keys_other)))
    names = [None] * TOTAL
    enum = [None] * TOTAL
    caps = [None] * CAPTIONS
    for k, (n, c) in main.items():
        names[k] = n
        caps[k] = c if c is not None else SAVED_QUERIES_CAPTION
    for k, n in zip(keys_other, others):
        if not re.fullmatch(r'[A-Z][A-Z0-9_]*', n):
            fail("bad table name %r at key %d" % (n, k))
        names[k] = n
    for k, (n, member, c) in rel.items():
        names[k] = n
        enum[k] = member
        caps[k] = c
    for k in range(TOTAL):
        if enum[k] is None:
            enum[k] = "tb" + names[k]
    for k, (member, table) in members.items():
        if names[k] != table:
            fail("key %d: member %s names %s, list has %s" % (k, member, table, names[k]))
        enum[k] = member
    for k, (table, c) in code_caps.items():
        if names[k] != table:
            fail("key %d: caption example names %s, list has %s" % (k, table, names[k]))
        caps[k] = c
    for k in range(MAIN, REL_FIRST):
        if caps[k] is None:
            caps[k] = names[k]   # the code list's own caption lives in TABNUM
    if len(set(enum)) != TOTAL:
        dup = sorted({e for e in enum if enum.count(e) > 1})
        fail("duplicate member names: %s" % dup)
    if "tbNic" in enum:
        fail("tbNic is taken by a table")
    return names, enum, caps


def section(text):
    """The text under the heading "Table catalogue" when the file holds more than that list."""
    m = re.search(r'^#+ [^\n]*Table catalogue[^\n]*\n(.*?)(?=^# |\Z)', text, re.M | re.S)
    return m.group(1) if m else text


def cpp_str(s):
    return 'u"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def write(out, names, enum, caps):
    h = ["#pragma once",
         "// Table keys of the catalogue; generated from the table list by scripts/gen_tco.py.",
         "// Do not edit by hand.",
         "",
         "namespace lumo {",
         "",
         "enum tCo : int {"]
    for k, e in enumerate(enum):
        h.append("    %s = %d," % (e, k))
    h.append("    tbNic = %d" % TOTAL)
    h.append("};")
    h.append("")
    h.append("inline constexpr int kTableCount = %d;         // keys with a table name" % TOTAL)
    h.append("inline constexpr int kMainTableCount = %d;      // keys 0..%d carry filter state" % (MAIN, MAIN - 1))
    h.append("inline constexpr int kTableCaptionCount = %d;  // keys 0..%d carry a caption" % (CAPTIONS, CAPTIONS - 1))
    h.append("")
    h.append("}  // namespace lumo")
    (out / "_FlistTB_tCo.h").write_text("\n".join(h) + "\n", encoding="utf-8")

    c = ["// Table names and captions of the catalogue; generated from the table list by",
         "// scripts/gen_tco.py. Do not edit by hand.",
         "",
         '#include "foundation/catalog/_FlistTB.h"',
         "",
         "namespace lumo {",
         "",
         "const QStringView TableNames[kTableCount] = {"]
    for k, n in enumerate(names):
        c.append("    %s,  // %d" % (cpp_str(n), k))
    c.append("};")
    c.append("")
    c.append("const QStringView TableCaptions[kTableCaptionCount] = {")
    for k, cap in enumerate(caps):
        c.append("    %s,  // %d" % (cpp_str(cap), k))
    c.append("};")
    c.append("")
    c.append("}  // namespace lumo")
    (out / "_FlistTB_names.cpp").write_text("\n".join(c) + "\n", encoding="utf-8")


def main_():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    src = section(Path(sys.argv[1]).read_text(encoding="utf-8"))
    out = Path(sys.argv[2]) if len(sys.argv) == 3 else Path(__file__).resolve().parent.parent / "foundation" / "catalog" / "generated"
    names, enum, caps = build(*parse(src))
    write(out, names, enum, caps)
    print("gen_tco: %d names, %d captions written to %s" % (len(names), len(caps), out))


if __name__ == "__main__":
    main_()
