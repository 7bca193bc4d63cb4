"""German writing rules.

German texts address the user informally (du) except a fixed set of keys that use the formal
Sie; example hints begin with "z.B."; unit abbreviations keep their full stop; umlauts and the
sharp s are written as such; every text stays within Latin-1 apart from one emoji hint.
"""

import re

# Keys whose texts address the user formally.
FORMAL_KEYS = {
    "calendar.event.titleRequired",
    "chore.schedule.deleteConfirm",
    "chore.schedule.emptyDescription",
    "chore.schedule.selectWeekday",
    "chore.schedule.selectDate",
    "chore.template.deleteConfirm",
    "chore.template.emptyDescription",
    "chore.template.selectDescription",
    "household.closingDate.description",
    "settings.contact.contentPlaceholder",
    "settings.contact.success",
    "settings.contact.error",
    "auth.downloadMobileApp",
    "update.upToDateMessage",
}

# The only text allowed a character outside Latin-1.
EMOJI_KEYS = {"household.category.emojiHint"}

TYPOGRAPHIC_QUOTES = "\u201e\u201c\u201d\u201a\u2018\u2019\u00ab\u00bb"

INFORMAL = re.compile(r"\b(du|Du|dich|Dich|dir|Dir|dein\w*|Dein\w*)\b")
FORMAL = re.compile(r"\b(Sie|Ihr|Ihre|Ihren|Ihrem|Ihrer|Ihres|Ihnen)\b")
UNIT_WITHOUT_STOP = re.compile(r"\b(Pkt|Min|Std)\b(?!\.)")
# Umlauts or sharp s spelled out, caught on the stems our texts use.
TRANSLITERATED = re.compile(
    r"(?i)\b(fuer|ueber|zurueck|rueck|loesch|moecht|waehl|hinzufueg|schliess|groess|gross\b|"
    r"aender|koenn|muess|taeglich|woechentlich|jaehrlich|naechst|faellig|ueberfaellig|"
    r"verfueg|schluessel|kueche|hoeh|oeffn|persoenlich|weiss|gueltig|benoetig|bestaetig)"
)


def check(code, entries, english):
    found = []
    for e in entries:
        if e.key not in EMOJI_KEYS and any(ord(c) > 0xFF for c in e.text):
            found.append((e, "character outside Latin-1"))
        if any(c in TYPOGRAPHIC_QUOTES for c in e.text):
            found.append((e, "typographic quotation marks; German texts use the plain double quote"))
        if "z. B." in e.text or re.search(r"\bzB\b", e.text):
            found.append((e, 'write the example abbreviation as "z.B."'))
        if e.provenance != "impl":
            continue
        base = english[e.key].text
        if e.text == base:
            found.append((e, "equal to the English text: mark it base or translate it"))
        if e.key in FORMAL_KEYS:
            if INFORMAL.search(e.text):
                found.append((e, "this text addresses the user with Sie, not du"))
        elif FORMAL.search(e.text):
            found.append((e, "address the user with du, not Sie"))
        if base.startswith("e.g. ") and not e.text.startswith("z.B. "):
            found.append((e, 'example hints begin with "z.B. "'))
        first = e.text[:1]
        if first.isalpha() and not first.isupper() and not e.text.startswith("z.B."):
            found.append((e, "texts begin with a capital letter"))
        if UNIT_WITHOUT_STOP.search(e.text):
            found.append((e, 'unit abbreviations are "Pkt.", "Min." and "Std." with the full stop'))
        if TRANSLITERATED.search(e.text):
            found.append((e, "umlaut or sharp s spelled out"))
        if " ..." in e.text:
            found.append((e, "no blank before the three full stops"))
    return found
