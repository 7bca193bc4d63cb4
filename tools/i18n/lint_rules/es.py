"""Spanish writing rules.

Spanish texts are mostly plain ASCII: no accents, no "n" with tilde and no opening question
mark. A fixed set of keys is written with them instead; both ways stand side by side, also within
one group. Every text stays within Latin-1 apart from one emoji hint, quotes are the ASCII double
quote, and example hints begin with "ej. ".
"""

# Our own translations that are written with accents, the tilde n or an opening question mark.
ACCENTED_KEYS = {
    "calendar.recurrence.title",
    "calendar.recurrence.everyDay",
    "calendar.recurrence.everyYear",
    "calendar.recurrence.endAfter",
    "calendar.recurrence.days",
    "calendar.recurrence.years",
    "calendar.recurrence.editRecurrence",
    "calendar.recurrence.deleteRecurrence",
    "calendar.recurrence.deleteTitle",
    "calendar.recurrence.dayOfWeek",
    "calendar.recurrence.daysInterval",
    "calendar.recurrence.selectDays",
    "chore.history.undoConfirmTitle",
    "comment.deleteConfirm",
    "chore.schedule.create",
    "chore.schedule.edit",
    "chore.schedule.delete",
    "chore.schedule.activeDesc",
    "chore.schedule.recurrence",
    "chore.schedule.selectWeekday",
    "chore.template.emptyDescription",
    "chore.template.selectDescription",
    "chore.addSelection.fromTemplateDesc",
    "chore.addSelection.addTodayDesc",
    "chore.addSelection.createSchedule",
    "chore.addSelection.createScheduleDesc",
    "household.closingDate.dayLabel",
    "settings.autoUpdate.upToDate",
    "settings.autoUpdate.updateAvailable",
    "settings.contact.title",
    "settings.contact.suggestion",
    "settings.contact.email",
    "settings.contact.emailPlaceholder",
    "settings.contact.error",
}

EMOJI_KEYS = {"household.category.emojiHint"}

TYPOGRAPHIC_QUOTES = "\u00ab\u00bb\u201c\u201d\u201e\u2018\u2019"


def check(code, entries, english):
    found = []
    for e in entries:
        if e.key not in EMOJI_KEYS and any(ord(c) > 0xFF for c in e.text):
            found.append((e, "character outside Latin-1"))
        if any(c in TYPOGRAPHIC_QUOTES for c in e.text):
            found.append((e, "angle or curly quotes; Spanish texts use the ASCII double quote"))
        if e.provenance != "impl":
            continue
        base = english[e.key].text
        non_ascii = any(ord(c) > 0x7F for c in e.text)
        if e.key in ACCENTED_KEYS:
            if not non_ascii:
                found.append((e, "this text is written with its accents"))
            if "?" in e.text and "\u00bf" not in e.text:
                found.append((e, "a question written with accents opens with the inverted question mark"))
        elif non_ascii:
            found.append((e, "this text is written in plain ASCII, without accents or inverted marks"))
        if e.text == base:
            found.append((e, "equal to the English text: mark it base or translate it"))
        if base.startswith("e.g. ") and not e.text.startswith("ej. "):
            found.append((e, 'example hints begin with "ej. "'))
        first, base_first = e.text.lstrip("\u00bf")[:1], base[:1]
        if first.isalpha() and base_first.isalpha() and not e.text.startswith("ej. ") \
                and first.isupper() != base_first.isupper():
            found.append((e, "the first letter follows the case of the English text"))
    return found
