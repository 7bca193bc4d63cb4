"""Indonesian writing rules.

Indonesian texts use plain ASCII: no accented letters, straight quotation marks. The reader is
addressed as "Anda" with a capital letter, requests begin with "Silakan", example hints with
"contoh: " and optional fields say "(opsional)".
"""

import re

# The only characters outside ASCII that Indonesian texts may hold, by key.
ALLOWED_NON_ASCII = {
    "chore.collaborativeFormula": {"\u00f7"},
    "household.category.emojiHint": {"\U0001F354"},
}

LOWER_ANDA = re.compile(r"\banda\b")


def check(code, entries, english):
    found = []
    for e in entries:
        if e.provenance in ("given", "impl"):
            # These hold for every Indonesian text.
            allowed = ALLOWED_NON_ASCII.get(e.key, set())
            odd = sorted({c for c in e.text if ord(c) > 0x7E and c not in allowed})
            if odd:
                found.append((e, "only ASCII characters: " + "".join(odd)))
            if LOWER_ANDA.search(e.text):
                found.append((e, "the reader is addressed as \"Anda\", with a capital letter"))
        if e.provenance != "impl":
            continue
        base = english[e.key].text
        if e.text == base:
            found.append((e, "same as the English text: mark it base or translate it"))
        if base.startswith("e.g. ") and not e.text.startswith("contoh: "):
            found.append((e, "example hints begin with \"contoh: \""))
        if (e.key.startswith("validation.") or base.startswith("Please ")) and \
                not e.text.startswith("Silakan "):
            found.append((e, "requests begin with \"Silakan\""))
        if "(optional)" in base.lower() and "(opsional)" not in e.text:
            found.append((e, "optional fields say \"(opsional)\" in lower case"))
        if " ..." in e.text:
            found.append((e, "no blank before the three full stops"))
        if base.rstrip().endswith("?") and not e.text.rstrip().endswith("?"):
            found.append((e, "a question in English stays a question"))
    return found
