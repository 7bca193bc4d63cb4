"""Rules for every locale's own translations."""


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
    return found
