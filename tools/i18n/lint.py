#!/usr/bin/env python3
"""Checks the writing conventions of each locale on the texts we translate ourselves.

The generator (gen.py) checks that the data files are well formed and agree with the English
schema; this tool checks what a careful native writer of each locale would: script, punctuation,
forms of address, hint prefixes and units. Rules live in lint_rules/<locale>.py, each module
exposing

    def check(entries, english) -> list of (entry, message)

where `entries` are the locale's entries (key, provenance, text) and `english` maps a key to its
English entry. Rules normally look at `impl` entries only: texts given to us as they stand are
kept even where they break a rule. A few rules hold for every locale (common.py).

Usage: lint.py <data dir>   exit 0 when clean, 1 with one `file:line: message` per finding.
"""

import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402


def load_rules(name):
    path = os.path.join(HERE, "lint_rules", name + ".py")
    if not os.path.exists(path):
        return None
    spec = importlib.util.spec_from_file_location("lint_rules_" + name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    errors = gen.Errors()
    try:
        locales = gen.load_all(argv[1], errors)
    except gen.DataError as e:
        print(e, file=sys.stderr)
        return 1
    if errors or locales is None:
        print("\n".join(errors.items), file=sys.stderr)
        return 1
    english = {e.key: e for e in locales[0].entries}
    common = load_rules("common")
    findings = []
    for loc in locales:
        if loc.missing:
            continue
        for module in (common, load_rules(loc.code)):
            if module is None:
                continue
            for entry, message in module.check(loc.code, loc.entries, english):
                findings.append(f"{loc.path}:{entry.line}: {loc.code} {entry.key}: {message}")
    for f in findings:
        print(f)
    print(f"lint: {len(findings)} finding(s)")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
