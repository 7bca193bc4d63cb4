"""Korean writing rules.

Korean texts are Hangul with the blanks of ordinary Korean writing and no Chinese characters.
Statements are formally polite ("니다"), requests end in "해 주세요" with the blank, hints in
"세요", labels are noun phrases. Final punctuation follows the English text. An object particle
after a quoted argument is written in both forms, "을(를)", since it cannot follow the argument's
last sound. The corner brackets belong to five calendar messages alone.
"""

import re

# The calendar messages that enclose their argument in 「」 instead of the plain quotation mark.
CORNER_BRACKET_KEYS = {
    "calendar.event.deleteConfirm",
    "calendar.event.created",
    "calendar.event.updated",
    "calendar.label.deleteConfirm",
    "calendar.recurrence.deleteQuestion",
}

HANJA = re.compile("[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]")
# Korean texts punctuate with the ASCII marks, never the full-width or ideographic ones.
WIDE_PUNCTUATION = "\u3001\u3002\uff0c\uff1f\uff01\uff1a\uff08\uff09\u201c\u201d\u2018\u2019\u300e\u300f"
PLACEHOLDER = re.compile(r"\{[a-zA-Z0-9]+\}")
# An object particle right after an argument or a quoted argument must be the pair "을(를)".
SINGLE_OBJECT_PARTICLE = re.compile(r'["」}](?:을(?!\(를\))|를)')
LATIN_WORDS = re.compile(r"Google|Apple|URL|ExpenseFormPanel|IncomeFormPanel|pt|(?<=\d)g")
# Verb endings of the plain and the casual polite style, at the end of a sentence.
PLAIN_STYLE_END = re.compile(r"(했|었|았|였|한|된|있|없|는|이)다[.?!]*(?= |\n|$)")
CASUAL_STYLE_END = re.compile(r"(해|어|아|예|에|네|래|워|와|져|돼|죠)요[.?!]*(?= |\n|$)")
SENTENCE_END = re.compile(r"(?<!\.)([.?])(?= |\n|$)")


def _without_side_note(text):
    return re.sub(r" \([^()]*\)$", "", text)


def _ending(text):
    for mark in ("...", ".", "?", "!"):
        if text.endswith(mark):
            return mark
    return ""


def check(code, entries, english):
    found = []
    for e in entries:
        text = e.text
        # Rules that hold for every Korean text.
        if HANJA.search(text):
            found.append((e, "no Chinese characters; write Hangul"))
        if any(c in WIDE_PUNCTUATION for c in text):
            found.append((e, "punctuate with the ASCII marks"))
        if ("「" in text or "」" in text) and e.key not in CORNER_BRACKET_KEYS:
            found.append((e, "corner brackets belong to the five calendar messages; quote with \""))
        if SINGLE_OBJECT_PARTICLE.search(text):
            found.append((e, 'after an argument write the object particle as "을(를)"'))

        if e.provenance != "impl":
            continue
        base = english[e.key].text
        if _ending(base) != _ending(text):
            found.append((e, "final punctuation differs from the English text"))
        if " ..." in text:
            found.append((e, "no blank before the three full stops"))
        if "Please " in base and " 주세요" not in text:
            found.append((e, 'a request ends in "해 주세요"'))
        if re.search("[^ ]주세요", text):
            found.append((e, 'write "해 주세요" with the blank'))
        for m in SENTENCE_END.finditer(text):
            before = text[: m.start()]
            if m.group(1) == "." and not before.endswith(("니다", "세요")):
                found.append((e, 'a sentence ends in the formal "니다" or the polite "세요"'))
            if m.group(1) == "?" and not before.endswith(("니까", "세요")):
                found.append((e, 'a question ends in "니까?" or "세요?"'))
        if PLAIN_STYLE_END.search(text):
            found.append((e, 'statements take the formal "니다", not the plain style'))
        if CASUAL_STYLE_END.search(text):
            found.append((e, 'no casual "요" ending; use "니다" or "세요"'))
        if base.startswith("Enter ") and not _without_side_note(text).rstrip(".").endswith("세요"):
            found.append((e, 'an input hint tells what to do and ends in "세요"'))
        if base.startswith("e.g. ") and not text.startswith("예: "):
            found.append((e, 'example hints begin with "예: "'))
        if re.search("[A-Za-z]", LATIN_WORDS.sub("", PLACEHOLDER.sub("", text))):
            found.append((e, "Latin letters outside the names and units that keep them"))
        if re.search(r"\d [가-힣]", text):
            found.append((e, "a counter follows its number without a blank"))
        if re.search(r" :|:(?=[^ ])", text):
            found.append((e, 'the colon ":" has no blank before it and one after it'))
        if re.search(r"[^ (]\((?!를\))", text):
            found.append((e, "a side note in parentheses follows a blank"))
    return found
