"""Hindi writing rules.

Hindi texts are in Devanagari with a nukta written as its own combining mark (U+093C) after the
consonant, never as one of the precomposed letters U+0958-U+095F; numbers use ASCII digits.
Sentences end in the danda, questions in the ASCII "?", running actions in three full stops, and
example hints begin with "उदा. ".
"""

import re

PRECOMPOSED_NUKTA = {chr(c) for c in range(0x0958, 0x0960)}
DEVANAGARI_DIGITS = {chr(c) for c in range(0x0966, 0x0970)}
DEVANAGARI = re.compile("[\u0900-\u097f]")
TYPOGRAPHIC = "\u201c\u201d\u2018\u2019\u00ab\u00bb\u201e"
DANDA = "\u0964"
HINT_PREFIX = "उदा. "


def stray_full_stop(text):
    """A full stop that is neither part of "..." nor the one of the abbreviation "उदा."."""
    rest = text.replace("...", "").replace("उदा.", "")
    return "." in rest


def check(code, entries, english):
    found = []
    for e in entries:
        base = english[e.key].text
        hindi = bool(DEVANAGARI.search(e.text))
        if e.provenance in ("given", "impl"):
            # These hold for every Hindi text.
            if any(c in PRECOMPOSED_NUKTA for c in e.text):
                found.append((e, "write a nukta as the consonant followed by U+093C"))
            if any(c in DEVANAGARI_DIGITS for c in e.text):
                found.append((e, "numbers use the digits 0-9, not Devanagari digits"))
            if hindi and stray_full_stop(e.text):
                found.append((e, "Hindi sentences end in the danda, not in \".\""))
            if any(c in TYPOGRAPHIC for c in e.text):
                found.append((e, "typographic quotation marks; use the straight \""))
        if e.provenance != "impl":
            continue
        if e.text == base:
            found.append((e, "same as the English text: mark it base or translate it"))
        if not hindi:
            found.append((e, "no Devanagari text"))
        if base.startswith("e.g. ") and not e.text.startswith(HINT_PREFIX):
            found.append((e, "example hints begin with \"उदा. \""))
        if (e.key.startswith("validation.") or base.startswith("Please ")) and \
                not e.text.startswith("कृपया "):
            found.append((e, "requests begin with \"कृपया\""))
        if base.rstrip().endswith("?") and not e.text.rstrip().endswith("?"):
            found.append((e, "a question ends in \"?\""))
        if base.endswith(".") and not base.endswith("...") and not base.endswith("etc.") \
                and not e.text.endswith(DANDA):
            found.append((e, "a sentence ends in the danda"))
    return found
