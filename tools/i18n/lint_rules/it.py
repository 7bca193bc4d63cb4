"""Italian writing rules.

Italian texts are ASCII: an accented vowel is written as the plain vowel, except in a fixed set
of texts that carry a grave accent on a, e or i. Apostrophes and quotes are the ASCII ones, a
question mark follows its word directly, example hints begin with "es." and texts are in
sentence case, with the first word inside parentheses in lower case.
"""

import re

# Texts written with a grave accent (a text function among them); every other text goes without.
ACCENTED_KEYS = {
    "calendar.settings.holiday",
    "calendar.settings.monday",
    "calendar.settings.holidaySettings",
    "calendar.settings.selectHolidays",
    "calendar.settings.holidayBackgroundColor",
    "calendar.settings.holidayTextColor",
    "chore.schedule.title",
    "chore.schedule.empty",
    "chore.schedule.emptyDescription",
    "chore.schedule.activeDesc",
    "chore.template.emptyDescription",
    "chore.template.selectDescription",
    "chore.addSelection.title",
    "chore.addSelection.addToday",
    "chore.addSelection.addTodayDesc",
    "chore.addSelection.createScheduleDesc",
    "household.closingDate.description",
    "settings.contact.suggestion",
    "settings.contact.success",
    "dashboard.summary",
}

EMOJI_KEYS = {"household.category.emojiHint"}

ACCENTS = "\u00e0\u00e8\u00ec"  # a, e, i with a grave accent

TYPOGRAPHIC = "\u00ab\u00bb\u201c\u201d\u201e\u2018\u2019"

# Names that keep their capital inside a sentence.
PROPER_NAMES = {"Google", "Apple", "URL"}

WORD = re.compile(r"[A-Za-z\u00e0\u00e8\u00ec']+")


def _capitalised_inside(text):
    """Words other than a sentence's first that begin with a capital and are no proper name."""
    found = []
    for sentence in re.split(r"(?<=[.?])\s+|\n", text):
        words = WORD.findall(sentence)
        for w in words[1:]:
            if w[0].isupper() and w not in PROPER_NAMES:
                found.append(w)
    return found


def check(code, entries, english):
    found = []
    for e in entries:
        allowed = ACCENTS if e.key in ACCENTED_KEYS else ""
        if any(ord(c) > 0x7F and c not in allowed for c in e.text) and e.key not in EMOJI_KEYS:
            found.append((e, "character outside ASCII (only the accented texts carry a, e, i grave)"))
        if any(c in TYPOGRAPHIC for c in e.text):
            found.append((e, "typographic quotes or apostrophes; use the ASCII ones"))
        if e.provenance != "impl":
            continue
        if " ?" in e.text:
            found.append((e, "no blank before a question mark"))
        base = english[e.key].text
        if e.key in ACCENTED_KEYS and not any(c in ACCENTS for c in e.text):
            found.append((e, "this text is written with its grave accents"))
        if e.text == base:
            found.append((e, "equal to the English text: mark it base or translate it"))
        if base.startswith("e.g. ") and not e.text.startswith("es. "):
            found.append((e, 'example hints begin with "es. "'))
        if not e.key.startswith("holidayLanguageType."):
            body = e.text[4:] if e.text.startswith("es. ") else e.text
            for w in _capitalised_inside(body):
                found.append((e, f'sentence case: "{w}" is capitalised inside the sentence'))
        if re.search(r"\([A-Z]", e.text):
            found.append((e, "the first word inside parentheses is lower case"))
        first, base_first = e.text[:1], base[:1]
        if first.isalpha() and base_first.isalpha() and first.isupper() != base_first.isupper() \
                and not e.text.startswith("es. "):
            found.append((e, "the first letter follows the case of the English text"))
    return found
