"""Rules for every locale's own translations."""

import re
import unicodedata

# A todo and a chore are different things, and a screen may show the words for both: our own
# translations name them with different words. Each todo text with its chore counterpart.
TODO_CHORE_PAIRS = (
    ("todo.add", "chore.addChore"), ("todo.add", "chore.duty.add"),
    ("todo.add", "chore.addSelection.title"), ("todo.edit", "chore.duty.edit"),
    ("todo.delete", "chore.duty.delete"), ("todo.empty", "chore.noChoresInDuty"),
    ("todo.empty", "chore.noChores"), ("todo.noIncompleteTodos", "chore.noChores"),
    ("todo.noIncompleteTodos", "chore.noChoresInDuty"),
)

# Keys with one English text that the screens still tell apart, and the locales whose texts
# must differ.
KEPT_APART = (
    ("meal.plan.recentlyUsed", "meal.tab.recentlyUsed", "es fr hi id it"),
    ("calendar.event.delete", "calendar.event.deleteTitle", "hi pt zhTw"),
    ("calendar.recurrence.days", "calendar.recurrence.daysInterval", "es"),
    ("chore.noCategory", "chore.noTime", "fr it pt"),
    ("chore.recurrence.daily", "chore.schedule.daily", "ar pt tr"),
    ("chore.recurrence.weekly", "chore.schedule.weekly", "ar pt tr"),
    ("chore.recurrence.monthly", "chore.schedule.monthly", "ar pt tr"),
    ("chore.complete", "chore.completeButton", "ja"),
    ("chore.reserved", "chore.point.reserved", "ar de fr ja tr"),
    ("chore.choreCompleted", "chore.duty.completed", "fr ko pt tr zhCn zhTw"),
    ("chore.reward.deleteConfirm", "chore.schedule.deleteConfirm", "ar de es fr id tr"),
    ("household.expense.deleteConfirm", "household.expense.deleteConfirmLong", "ja"),
    ("household.income.deleteConfirm", "household.income.deleteConfirmLong", "ja"),
    ("household.expense.totalExpense", "household.expense.totalExpenseLabel", "ja"),
    ("household.income.totalIncome", "household.income.totalIncomeLabel", "ja"),
    ("household.fixedExpense.monthlyDay", "calendar.recurrence.monthlyDate", "ar de es it zhTw"),
    ("dashboard.noPhotos", "dashboard.noRecentPhotos", "ja"),
    ("album.newAlbumCreate", "album.createNewAlbum", "ja"),
    ("common.tomorrow", "common.yesterday", "ar de es fr id it ja ko pt ru tr zhCn zhTw"),
)

# Keys that read alike in every locale (placeholder names aside).
KEPT_ALIKE = (
    ("chore.noChoresForToday", "chore.noChores"),
    ("chore.schedule.create", "chore.addSelection.createSchedule"),
    ("chore.schedule.deleteConfirm", "chore.template.deleteConfirm"),
    ("meal.tab.all", "meal.filter.all"),
    ("error.loadFailed", "error.failedToLoad"),
    ("error.noData", "common.noData"),
    ("settings.title", "common.settings"),
    ("settings.reset", "common.reset"),
    ("settings.logout", "auth.logout"),
    ("todo.deleteCategoryConfirm", "todo.deleteConfirmMessage"),
    ("todo.categoryEmpty", "shopping.category.empty"),
    ("todo.categoryName", "shopping.category.name"),
) + tuple((f"settings.page.{p}", f"settings.pages.{p}") for p in (
    "home", "calendar", "todo", "shopping", "note", "mood", "household", "chore", "meal", "album"))

PLACEHOLDER = re.compile(r"\{[a-z][A-Za-z0-9]*\}")


def folded(text):
    """The text as a reader tells words apart: case, accents and placeholder names aside."""
    text = unicodedata.normalize("NFD", PLACEHOLDER.sub("{}", text))
    return "".join(c for c in text if not unicodedata.combining(c)).casefold().strip()


def pair_findings(code, by_key):
    found = []

    def own(a, b):
        """The entry to blame: ours, where one of the two is a reference text."""
        return a if a.provenance == "impl" else b if b.provenance == "impl" else None

    for todo_key, chore_key in TODO_CHORE_PAIRS:
        a, b = by_key[todo_key], by_key[chore_key]
        blamed = own(a, b)
        if blamed and folded(a.text) == folded(b.text):
            found.append((blamed, f"reads like '{chore_key if blamed is a else todo_key}': "
                                  "a todo and a chore are named with different words"))
    for first, second, locales in KEPT_APART:
        if code not in locales.split():
            continue
        a, b = by_key[first], by_key[second]
        blamed = own(a, b)
        if blamed and a.text == b.text:
            found.append((blamed, f"must differ from '{second if blamed is a else first}' in this locale"))
    for first, second in KEPT_ALIKE:
        a, b = by_key[first], by_key[second]
        blamed = own(a, b)
        if blamed and PLACEHOLDER.sub("{}", a.text) != PLACEHOLDER.sub("{}", b.text):
            found.append((blamed, f"must read like '{second if blamed is a else first}'"))
    return found


def check(code, entries, english):
    found = []
    for e in entries:
        if e.provenance != "impl":
            continue
        base = english[e.key].text
        if "\u2026" in e.text:
            found.append((e, "use three full stops, not the ellipsis character"))
        if e.text != e.text.strip(" ") and base == base.strip(" "):
            found.append((e, "leading or trailing blank that the English text does not have"))
        if base.endswith(" ") and not e.text.endswith(" "):
            found.append((e, "the English text ends in a blank that this text drops"))
        if e.text.count("\n") != base.count("\n"):
            found.append((e, "line breaks differ from the English text"))
        if base.endswith(":") and not (e.text.endswith(":") or e.text.endswith("\uff1a")):
            found.append((e, "the English label ends at the colon; so must this one"))
    if code != "en":
        found.extend(pair_findings(code, {e.key: e for e in entries}))
    return found
