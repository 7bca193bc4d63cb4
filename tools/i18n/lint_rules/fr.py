"""French writing rules.

Most French texts are written without accented letters; a fixed set of keys is written with
them. A closing colon or question mark follows an ordinary space, never a no-break space.
Example hints begin with "ex. ", input hints with "Saisir", requests with "Veuillez saisir",
delete questions with "Etes-vous sur de vouloir supprimer" and failures with "Echec".
"""

import re

# Keys whose texts are written with French accented letters; every other text goes without.
ACCENTED_KEYS = {
    "chore.lastWeek", "chore.tapToReset", "chore.point.earned", "chore.point.used",
    "chore.point.reserved", "chore.duty.title", "chore.duty.add", "chore.duty.edit",
    "chore.duty.delete", "chore.duty.completed", "chore.history.undoConfirmTitle",
    "chore.history.undoConfirmMessage", "chore.history.undoSuccess", "chore.categoryManagement",
    "chore.schedule.title", "chore.schedule.manage", "chore.schedule.create",
    "chore.schedule.deleteConfirm", "chore.schedule.empty", "chore.schedule.emptyDescription",
    "chore.schedule.activeDesc", "chore.schedule.recurrence", "chore.schedule.selectWeekday",
    "chore.schedule.selectDate", "chore.schedule.scheduledTime", "chore.schedule.notSet",
    "chore.schedule.selectIndividually", "chore.template.title", "chore.template.manage",
    "chore.template.add", "chore.template.edit", "chore.template.delete",
    "chore.template.deleteConfirm", "chore.template.empty", "chore.template.emptyDescription",
    "chore.template.selectTitle", "chore.template.selectDescription", "chore.addSelection.title",
    "chore.addSelection.fromTemplate", "chore.addSelection.fromTemplateDesc",
    "chore.addSelection.addToday", "chore.addSelection.addTodayDesc",
    "chore.addSelection.createSchedule", "chore.addSelection.createScheduleDesc",
    "household.closingDate.title", "household.closingDate.description",
    "household.closingDate.dayLabel", "household.closingDate.monthEnd",
    "household.closingDate.example", "comment.deleteConfirm", "comment.placeholder",
    "settings.autoUpdate.checkForUpdates", "settings.autoUpdate.checking",
    "settings.autoUpdate.upToDate", "settings.autoUpdate.updateAvailable",
    "settings.contact.suggestion", "settings.contact.emailPlaceholder", "settings.contact.success",
    "settings.contact.error", "settings.appearance.theme", "settings.appearance.system",
    "auth.downloadMobileApp",
}

# Texts that may begin with an accented capital.
ACCENTED_CAPITAL_KEYS = {
    "comment.deleteConfirm", "comment.placeholder", "settings.contact.error",
    "chore.schedule.deleteConfirm", "chore.template.deleteConfirm",
}

EMOJI_KEYS = {"household.category.emojiHint"}

# Requests that keep the verb "entrer" instead of "saisir".
ENTRER_KEYS = {
    "calendar.event.titleRequired", "settings.contact.contentPlaceholder",
    "settings.contact.emailPlaceholder",
}

NO_BREAK_SPACES = "\u00a0\u202f"
TYPOGRAPHIC_QUOTES = "\u00ab\u00bb\u201c\u201d\u201e\u2018\u2019"
DELETE_QUESTION = "Etes-vous sur de vouloir supprimer"


def check(code, entries, english):
    found = []
    for e in entries:
        if any(c in NO_BREAK_SPACES for c in e.text):
            found.append((e, "no-break space; French texts use an ordinary space"))
        if any(c in TYPOGRAPHIC_QUOTES for c in e.text):
            found.append((e, "guillemets or curly quotes; use the ASCII double quote and apostrophe"))
        if "!" in e.text or ";" in e.text:
            found.append((e, "exclamation mark or semicolon"))
        if e.key not in EMOJI_KEYS and any(ord(c) > 0xFF for c in e.text):
            found.append((e, "character outside Latin-1"))
        if e.provenance != "impl":
            continue
        base = english[e.key].text
        accented = any(ord(c) > 0x7F and c.isalpha() for c in e.text)
        if e.key in ACCENTED_KEYS:
            if not accented:
                found.append((e, "this text is written with its accented letters"))
        elif accented:
            found.append((e, "this text is written without accented letters"))
        if e.key not in ACCENTED_CAPITAL_KEYS and any(c in "ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ" for c in e.text):
            found.append((e, "accented capital; write the base letter"))
        if e.text == base:
            found.append((e, "equal to the English text: mark it base or translate it"))
        if re.search(r"[^ ][:?]", e.text) or re.search(r"  [:?]", e.text):
            found.append((e, "one ordinary space before a colon or question mark"))
        if base.startswith("e.g. ") and not e.text.startswith("ex. "):
            found.append((e, 'example hints begin with "ex. "'))
        if e.key not in ENTRER_KEYS:
            if base.startswith("Please enter") and not e.text.startswith("Veuillez saisir"):
                found.append((e, 'requests to enter something begin with "Veuillez saisir"'))
            elif base.startswith("Enter") and not e.text.startswith("Saisir"):
                found.append((e, 'input hints begin with "Saisir"'))
        if base.startswith("Are you sure you want to delete") and not (
                e.text.startswith(DELETE_QUESTION) or e.key in ACCENTED_KEYS):
            found.append((e, f'delete questions begin with "{DELETE_QUESTION}"'))
        if re.match(r"(Failed to|\w+ failed)", base) and not e.text.startswith("Echec"):
            found.append((e, 'failure messages begin with "Echec"'))
    return found
