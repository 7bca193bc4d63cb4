"""Portuguese (Brazilian) writing rules.

The Portuguese texts are written without diacritics, also in words that standard spelling writes
with an accent or cedilla ("Configuracoes", "Nao definido"). A fixed set of texts is the
exception: those carry every diacritic they need, and the screens they belong to must not mix
the two spellings. The emoji of the category hint is the only other character outside ASCII.
"""

import re

# Texts spelled with full diacritics; every other text stays ASCII.
ACCENTED_KEYS = {
    "chore.schedule.activeDesc", "chore.schedule.recurrence", "chore.schedule.daily",
    "chore.schedule.scheduledTime", "chore.schedule.notSet", "chore.schedule.assignee",
    "chore.schedule.required",
    "chore.history.undoConfirmTitle", "chore.history.undoConfirmMessage",
    "chore.history.undoSuccess",
    "household.closingDate.description", "household.closingDate.monthEnd",
    "household.closingDate.example",
    "household.balance.title", "household.balance.netBalance",
    "settings.autoUpdate.checkForUpdates", "settings.autoUpdate.currentVersion",
    "settings.autoUpdate.checking", "settings.autoUpdate.upToDate",
    "settings.autoUpdate.updateAvailable",
    "settings.contact.suggestion", "settings.contact.request",
    "settings.appearance.title", "chore.duty.completed", "chore.addSelection.addTodayDesc",
    "common.thisMonth", "chore.nextWeek", "chore.weeksAgo", "comment.empty", "auth.noAccount",
    "auth.downloadMobileApp",
}

# Groups whose texts never show a word without its diacritic: their other texts must be
# phrased with words that need none.
ACCENTED_GROUPS = (
    "chore.schedule.", "chore.history.", "chore.duty.", "chore.addSelection.",
    "household.balance.", "household.closingDate.", "settings.autoUpdate.",
    "settings.contact.", "settings.appearance.",
)

EMOJI_KEYS = {"household.category.emojiHint"}

ACCENT_LETTERS = set("áãçéêíóõúâôàü")

# Common words that exist only with a diacritic; seen bare, they were written without it.
BARE_WORDS = {
    "nao", "voce", "voces", "mes", "ate", "tambem", "serao", "sera", "estao", "entao",
    "historico", "conclusao", "recorrencia", "diario", "obrigatorio", "responsavel",
    "proxima", "proximo", "atualizacao", "atualizacoes", "solicitacao", "aparencia", "liquido",
    "descricao", "calculo", "calculos", "periodo", "unica", "unico", "horario", "disponivel",
    "versao", "comentario", "possivel", "configuracao", "configuracoes", "opcao", "opcoes",
    "informacao", "informacoes", "ultima", "ultimo", "pagina", "numero", "alteracoes",
    "sugestao", "notificacao", "notificacoes", "automatico", "automatica",
}

TYPOGRAPHIC = "\u201c\u201d\u2018\u2019\u00ab\u00bb\u201e"
WORD = re.compile(r"[A-Za-zÀ-ÿ]+")


def in_accented_group(key):
    return key.startswith(ACCENTED_GROUPS)


def check(code, entries, english):
    found = []
    for e in entries:
        if e.provenance in ("given", "impl") and e.key not in EMOJI_KEYS:
            # These two rules hold for every Portuguese text.
            if e.key in ACCENTED_KEYS or in_accented_group(e.key):
                bare = sorted({w for w in WORD.findall(e.text) if w.lower() in BARE_WORDS})
                if bare:
                    found.append((e, "word written without its diacritic: " + ", ".join(bare)))
            if e.key not in ACCENTED_KEYS:
                odd = sorted({c for c in e.text if ord(c) > 0x7E})
                if odd:
                    found.append((e, "only ASCII outside the accented texts: " + "".join(odd)))
            elif not any(c in ACCENT_LETTERS for c in e.text.lower()):
                found.append((e, "this text is spelled with its diacritics, but has none"))
        if e.provenance != "impl":
            continue
        base = english[e.key].text
        if e.text == base:
            found.append((e, "same as the English text: mark it base or translate it"))
        if any(c in TYPOGRAPHIC for c in e.text):
            found.append((e, "typographic quotation marks; use the straight \""))
        if base.startswith("e.g. ") and not e.text.startswith("ex: "):
            found.append((e, "example hints begin with \"ex: \""))
        if (e.key.startswith("validation.") or base.startswith("Please ")) and \
                not e.text.startswith("Por favor, "):
            found.append((e, "requests begin with \"Por favor, \""))
        if base.rstrip().endswith("?") and not e.text.rstrip().endswith("?"):
            found.append((e, "a question in English stays a question"))
    return found
