"""Japanese writing rules.

Japanese texts run without blanks between words, quote only with the corner brackets 「」, end
questions with the full-width "？", separate with "、" and never with a comma, and keep the
half-width "?" for the memo marker of the shopping input alone. Parentheses are full-width in
plain texts and half-width only around a count in a text with arguments. Latin letters stay only
in a few fixed words; everything else is kana and kanji.
"""

import re

# The memo marker of the shopping item input is the one place for a half-width question mark.
HALF_WIDTH_QUESTION_KEYS = {"shopping.item.nameHint", "shopping.item.inputHelp"}
# The one text written with a full-width colon.
FULL_WIDTH_COLON_KEYS = {"meal.plan.memoHint"}
# One-sentence texts that close with "。"; every other one-sentence text ends without it.
CLOSING_STOP_KEYS = {
    "note.discardChanges",
    "note.discardNewNote",
    "update.maintenanceMessage",
    "update.upToDateMessage",
}

QUOTES = "\"'\u201c\u201d\u201e\u2018\u2019\u300e\u300f\u00ab\u00bb"
COMMAS = ",\uff0c\uff64"
WAVE_DASHES = "\u301c\uff5e"
FULL_WIDTH_DIGITS = re.compile("[\uff10-\uff19]")
PLACEHOLDER = re.compile(r"\{[a-zA-Z0-9]+\}")
# Words that stay in Latin letters; a unit letter may follow a number ("200g").
LATIN_WORDS = re.compile(r"ToDo|pt|Google|Apple|ExpenseFormPanel|IncomeFormPanel|\+more|(?<=\d)g")
MONTH_COUNTERS = re.compile("[かカケヵ箇]月")
# Spellings of loanwords that our texts settled: カテゴリ and フォルダ without the long-vowel
# mark, フィルター, ユーザー and メンバー with it.
LOANWORD_SPELLINGS = [
    (re.compile("カテゴリー"), "write カテゴリ"),
    (re.compile("フォルダー"), "write フォルダ"),
    (re.compile("フィルタ(?!ー)"), "write フィルター"),
    (re.compile("ユーザ(?!ー)"), "write ユーザー"),
    (re.compile("メンバ(?!ー)"), "write メンバー"),
]


def _is_ascii(c):
    return c != "" and ord(c) < 0x80


def _blank_between_japanese(text):
    """True when a blank has no ASCII neighbour: Japanese words run together."""
    masked = PLACEHOLDER.sub("X", text)
    for i, c in enumerate(masked):
        if c != " ":
            continue
        before = masked[i - 1] if i > 0 else ""
        after = masked[i + 1] if i + 1 < len(masked) else ""
        if not (_is_ascii(before) or _is_ascii(after)):
            return True
    return False


def check(code, entries, english):
    found = []
    for e in entries:
        text = e.text
        has_args = bool(PLACEHOLDER.search(text))
        # Rules that hold for every Japanese text.
        if any(c in QUOTES for c in text):
            found.append((e, "quote only with the corner brackets 「」"))
        if any(c in COMMAS for c in text):
            found.append((e, 'separate with "、", never with a comma'))
        if "\u3000" in text or "\t" in text:
            found.append((e, "the only blank is the half-width one"))
        if "?" in text and e.key not in HALF_WIDTH_QUESTION_KEYS:
            found.append((e, 'questions end in the full-width "？"'))
        if "？ " in text:
            found.append((e, 'the next sentence follows "？" without a blank'))
        if any(c in WAVE_DASHES for c in text):
            found.append((e, "no wave dash"))
        if FULL_WIDTH_DIGITS.search(text):
            found.append((e, "digits are half-width"))
        if "：" in text and e.key not in FULL_WIDTH_COLON_KEYS:
            found.append((e, 'the colon is the half-width ":"'))
        if not has_args and ("(" in text or ")" in text):
            found.append((e, "plain texts use the full-width parentheses （）"))
        if has_args and ("（" in text or "）" in text):
            found.append((e, "a count in a text with arguments takes half-width parentheses"))

        if e.provenance != "impl":
            continue
        base = english[e.key].text
        if _blank_between_japanese(text):
            found.append((e, "no blank between Japanese words"))
        if " ..." in text:
            found.append((e, "the three full stops attach to the word before them"))
        if base.endswith("...") != text.endswith("..."):
            found.append((e, 'ends in "..." exactly where the English text does'))
        if base.endswith("?") and not text.endswith("？"):
            found.append((e, 'a question ends in "？"'))
        inner = text[:-1]
        if ("。" in inner or "？" in inner) and not (text.endswith("。") or text.endswith("？")):
            found.append((e, 'in a text of several sentences each ends in "。" or "？"'))
        if text.endswith("。") and "。" not in inner and "？" not in inner:
            if e.key not in CLOSING_STOP_KEYS:
                found.append((e, 'a one-sentence text carries no closing "。"'))
        elif e.key in CLOSING_STOP_KEYS and not text.endswith("。"):
            found.append((e, 'this text closes with "。"'))
        if base.startswith("e.g. ") and not text.startswith("例: "):
            found.append((e, 'example hints begin with "例: "'))
        if base.startswith("Enter ") and "入力" not in text:
            found.append((e, 'an input hint names the action "入力"'))
        if base.startswith("Please ") and not text.endswith("ください"):
            found.append((e, 'a request ends in "ください"'))
        if re.search(r" :|:(?=[^ ])", text):
            found.append((e, 'the colon ":" has no blank before it and one after it'))
        if re.search("[A-Za-z]", LATIN_WORDS.sub("", PLACEHOLDER.sub("", text))):
            found.append((e, "Latin letters outside the words that stay in them"))
        if MONTH_COUNTERS.search(text):
            found.append((e, 'months are counted with "ヶ月"'))
        for pattern, message in LOANWORD_SPELLINGS:
            if pattern.search(text):
                found.append((e, message))
    return found
