"""Arabic writing rules.

Arabic texts are stored in logical order and rely on the bidi algorithm alone: no direction mark,
embedding, isolate, joiner or no-break space. Questions end in the Arabic question mark, lists use
the Arabic comma, numbers use the digits 0-9. The only diacritics are the fathatan (after the alef
of an adverb, "غداً") and the kasratan of "جارٍ"; the tatweel appears only in "لـ " and "بـ "
before an argument.
"""

import re

INVISIBLE = {
    "\u200e": "left-to-right mark", "\u200f": "right-to-left mark",
    "\u061c": "Arabic letter mark", "\u200c": "zero-width non-joiner",
    "\u200d": "zero-width joiner", "\u00a0": "no-break space", "\u202f": "no-break space",
}
INVISIBLE.update({chr(c): "bidi embedding or isolate" for c in range(0x202A, 0x202F)})
INVISIBLE.update({chr(c): "bidi embedding or isolate" for c in range(0x2066, 0x206A)})

FATHATAN, KASRATAN, TATWEEL, ALEF = "\u064b", "\u064d", "\u0640", "\u0627"
OTHER_MARKS = {chr(c) for c in range(0x064C, 0x0660) if chr(c) != KASRATAN} | {"\u0670"}
ARABIC_DIGITS = {chr(c) for c in range(0x0660, 0x066A)} | {chr(c) for c in range(0x06F0, 0x06FA)}
ARABIC_LETTER = re.compile("[\u0621-\u064a]")
TYPOGRAPHIC = "\u201c\u201d\u2018\u2019\u00ab\u00bb\u201e"

# Where the Latin "?" marks an item's note in the shopping input, not a question.
INPUT_MARKER_KEYS = {"shopping.item.nameHint", "shopping.item.inputHelp"}
# "أيضًا" writes its fathatan before the alef.
FATHATAN_BEFORE_ALEF_KEYS = {"chore.history.undoConfirmMessage"}


def marks_findings(e):
    found = []
    for c in sorted({c for c in e.text if c in INVISIBLE}):
        found.append((e, f"no {INVISIBLE[c]} (U+{ord(c):04X}) in Arabic texts"))
    if any(c in ARABIC_DIGITS for c in e.text):
        found.append((e, "numbers use the digits 0-9, not Arabic-Indic digits"))
    if any(c in OTHER_MARKS for c in e.text):
        found.append((e, "the only diacritics are the fathatan and the kasratan"))
    for i, c in enumerate(e.text):
        if c == FATHATAN and e.key not in FATHATAN_BEFORE_ALEF_KEYS and \
                (i == 0 or e.text[i - 1] != ALEF):
            found.append((e, "the fathatan stands after the alef"))
            break
    if KASRATAN in e.text.replace("جارٍ", ""):
        found.append((e, "the kasratan appears only in \"جارٍ\""))
    if TATWEEL in re.sub("(?:^|(?<= ))[لب]\u0640 ", "", e.text):
        found.append((e, "the tatweel appears only in \"لـ \" and \"بـ \""))
    if ARABIC_LETTER.search(e.text) and e.key not in INPUT_MARKER_KEYS:
        if "?" in e.text:
            found.append((e, "Arabic questions end in \"؟\", not \"?\""))
        if "," in e.text:
            found.append((e, "Arabic texts use the comma \"،\""))
    return found


def check(code, entries, english):
    found = []
    for e in entries:
        if e.provenance in ("given", "impl"):
            found += marks_findings(e)
        if e.provenance != "impl":
            continue
        base = english[e.key].text
        if e.text == base:
            found.append((e, "same as the English text: mark it base or translate it"))
        if not ARABIC_LETTER.search(e.text):
            found.append((e, "no Arabic text"))
        if any(c in TYPOGRAPHIC for c in e.text):
            found.append((e, "typographic quotation marks; use the straight \""))
        if base.startswith("e.g. ") and not e.text.startswith("مثال: "):
            found.append((e, "example hints begin with \"مثال: \""))
        if (e.key.startswith("validation.") or base.startswith("Please ")) and \
                not e.text.startswith("يرجى "):
            found.append((e, "requests begin with \"يرجى\""))
        if base.rstrip().endswith("?") and not e.text.rstrip().endswith("\u061f"):
            found.append((e, "a question ends in \"؟\""))
    return found
