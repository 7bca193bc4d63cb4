#!/usr/bin/env python3
"""The rules on pairs of keys catch the slips they exist for, on a copy of the real data."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "src", "i18n", "data")
LINT = os.path.join(ROOT, "tools", "i18n", "lint.py")


def set_text(folder, locale, key, text):
    path = os.path.join(folder, locale + ".strings")
    with open(path, encoding="utf-8") as f:
        content = f.read()
    pattern = re.compile(r"^(" + re.escape(key) + r" +)\S+( +)\".*\"$", re.M)
    content, count = pattern.subn(lambda m: f"{m.group(1)}impl  \"{text}\"", content)
    assert count == 1, key
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(content)


def lint(folder):
    run = subprocess.run([sys.executable, LINT, folder], capture_output=True, text=True)
    return run.returncode, run.stdout


def copy_of_data(folder):
    for name in os.listdir(DATA):
        shutil.copy(os.path.join(DATA, name), folder)


class PairRules(unittest.TestCase):
    def test_findings(self):
        cases = [
            # (locale, key, our new text, expected finding)
            ("es", "todo.add", "Agregar Tarea",
             "es todo.add: reads like 'chore.addChore'"),
            # Accents alone do not tell two words apart.
            ("fr", "todo.edit", "Modifier la tâche ménagère",
             "fr todo.edit: reads like 'chore.duty.edit'"),
            # Only our own text is blamed, never the reference one.
            ("ja", "chore.addChore", "ToDoを追加",
             "ja chore.addChore: reads like 'todo.add'"),
            ("it", "meal.plan.recentlyUsed", "Usate di recente",
             "it meal.plan.recentlyUsed: must differ from 'meal.tab.recentlyUsed'"),
            # Where both texts are ours, the first key of the pair is named.
            ("de", "chore.noChores", "Keine Aufgaben",
             "de chore.noChoresForToday: must read like 'chore.noChores'"),
        ]
        for locale, key, text, expected in cases:
            with self.subTest(key=key, locale=locale), tempfile.TemporaryDirectory() as folder:
                copy_of_data(folder)
                set_text(folder, locale, key, text)
                code, out = lint(folder)
                self.assertEqual(code, 1)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
