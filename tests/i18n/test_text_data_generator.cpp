/*
 * Runs the text generator as a separate Python process on small files made up here and checks its
 * exit code and output. generate() writes the given files to a temporary folder, starts the script
 * on it and returns what it printed. The tests cover a valid pair of files, one broken Russian
 * file per kind of mistake, and the list of reference digests, which one run writes and a second
 * run checks. The line numbers in the expected errors follow from the sample files below, so a
 * line added to those moves them.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The generator is the only check the text files get before they ship: each kind of mistake a
// translator can make must stop the build and point at the file and line.

namespace {

// The base locale: its four keys and their order are what the other files are measured against.
// Two texts have placeholders and two are plain.
const QByteArray kEnglish =
    "# English\n"
    "@locale en\n"
    "@language en\n"
    "\n"
    "common.save            given \"Save\"\n"
    "common.daysAgo         given \"{days} days ago\"\n"
    "calendar.event.delete  given \"Delete\"\n"
    "calendar.recurrence.yearlyDate given \"{month} {day} each year\"\n";

const QByteArray kRussianHeader = "@locale ru\n@language ru\n";
// A valid set of entries, which the failing cases change in one place each. The 'base' entry
// repeats the English text exactly, and the last one uses its placeholders in another order than
// English, which is allowed.
const QByteArray kRussianEntries =
    "common.save            given \"Сохранить\"\n"
    "common.daysAgo         given \"{days} дней назад\"\n"
    "calendar.event.delete  base  \"Delete\"\n"
    "calendar.recurrence.yearlyDate given \"{day} {month} каждый год\"\n";

// What one run of the generator left behind. An exitCode of -1 with empty texts means that an
// input file could not be written and the generator was not started.
struct Run {
  int exitCode;
  QString out;
  QString err;
};

// `extra` arguments may name a file of the data folder as "@/<name>".
Run generate(const QMap<QString, QByteArray>& files, const QString& outDir = QString(),
             const QStringList& extra = {}) {
  // Deleted with its files on return, so output that a test wants to read must go to a folder the
  // caller owns.
  QTemporaryDir dir;
  for (auto it = files.cbegin(); it != files.cend(); ++it) {
    QFile f(dir.filePath(it.key()));
    if (!f.open(QIODevice::WriteOnly)) return {-1, {}, {}};
    f.write(it.value());
  }
  // The paths of the script and of Python are macros set from outside this code.
  QStringList args{QStringLiteral(KIVELO_I18N_GENERATOR), QStringLiteral("--data"), dir.path()};
  if (!outDir.isEmpty()) args << QStringLiteral("--out") << outDir;
  // The folder's path is known only in here, so callers write "@/reference.digests" and the first
  // two characters are replaced by that path. Other arguments pass unchanged.
  for (const QString& a : extra) args << (a.startsWith(u"@/") ? dir.filePath(a.mid(2)) : a);
  QProcess p;
  p.start(QStringLiteral(KIVELO_PYTHON), args);
  // Waits up to 60 seconds for the process to end before its exit code and output are read.
  p.waitForFinished(60000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

class TestTextDataGenerator : public QObject {
  Q_OBJECT

 private slots:
  void acceptsValidFiles();
  void rejects_data();
  void rejects();
  void guardsReferenceTexts_data();
  void guardsReferenceTexts();
};

void TestTextDataGenerator::acceptsValidFiles() {
  QTemporaryDir out;
  const Run run = generate({{"en.strings", kEnglish}, {"ru.strings", kRussianHeader + kRussianEntries}}, out.path());
  QVERIFY2(run.exitCode == 0, qPrintable(run.err));
  // The counts must add up: 3 given and 1 base make the 4 keys. The 2 functions are the texts with
  // placeholders.
  QVERIFY(run.out.contains(QStringLiteral("i18n ru    keys 4  functions 2  given 3  base 1  impl 0  todo 0")));
  // A locale without a file yet stands in as untranslated English.
  QVERIFY(run.out.contains(QStringLiteral("i18n ja    keys 4  functions 2  given 0  base 0  impl 0  todo 4")));

  // Generated sources are pure ASCII whatever the texts hold.
  QFile table(out.filePath(QStringLiteral("table_ru.cpp")));
  QVERIFY(table.open(QIODevice::ReadOnly));
  const QByteArray source = table.readAll();
  // The cast matters where char is signed: a byte such as 0xD0 would be negative there and pass as
  // smaller than 0x80.
  for (char c : source) QVERIFY(static_cast<unsigned char>(c) < 0x80);
  QVERIFY(source.contains("u\"\\u0421\\u043E\\u0445\\u0440\\u0430\\u043D\\u0438\\u0442\\u044C\""));
}

void TestTextDataGenerator::rejects_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QByteArray>("content");
  // Compared with startsWith, so an entry may stop before the wording that is of no interest.
  QTest::addColumn<QString>("error");  // expected start of the first error line

  const QByteArray& e = kRussianEntries;
  // Works on a copy of the entries, so the cases do not affect each other. If `from` does not
  // occur, the file stays valid and the case fails at the exit code.
  auto replaced = [&](const char* from, const char* to) {
    return kRussianHeader + QByteArray(e).replace(from, to);
  };
  QTest::newRow("keys out of order")
      << "ru.strings"
      << kRussianHeader + e.split('\n')[1] + "\n" + e.split('\n')[0] + "\n" + e.split('\n')[2] + "\n" +
             e.split('\n')[3] + "\n"
      << "ru.strings:3: error: 'common.daysAgo' found where the base locale has 'common.save'";
  QTest::newRow("missing key") << "ru.strings" << kRussianHeader + e.left(e.lastIndexOf("calendar.recurrence"))
                               << "ru.strings:5: error: missing keys from 'calendar.recurrence.yearlyDate' on";
  QTest::newRow("extra key") << "ru.strings" << kRussianHeader + e + "common.extra given \"x\"\n"
                             << "ru.strings:7: error: 'common.extra' is not a key of the base locale";
  QTest::newRow("duplicate key") << "ru.strings" << kRussianHeader + e + "common.save given \"x\"\n"
                                 << "ru.strings:7: error: 'common.save' already given on line 3";
  QTest::newRow("placeholder renamed") << "ru.strings" << replaced("{days} дней", "{itemName} дней")
                                       << "ru.strings:4: error: 'common.daysAgo' must use exactly the placeholders";
  // Changing the order of placeholders is fine, as the valid file shows; leaving one out is not.
  QTest::newRow("placeholder dropped") << "ru.strings" << replaced("{day} {month}", "{month}")
                                       << "ru.strings:6: error: 'calendar.recurrence.yearlyDate' must use";
  QTest::newRow("placeholder in a plain text") << "ru.strings" << replaced("Сохранить", "{days}")
                                               << "ru.strings:3: error: 'common.save' is a plain text";
  // An entry marked 'base' claims to be the English text, so a translation under that mark is
  // refused.
  QTest::newRow("base differs") << "ru.strings" << replaced("base  \"Delete\"", "base \"Удалить\"")
                                << "ru.strings:5: error: 'calendar.event.delete' is marked 'base'";
  QTest::newRow("todo differs") << "ru.strings" << replaced("given \"Сохранить\"", "todo \"Save!\"")
                                << "ru.strings:3: error: 'common.save' is marked 'todo'";
  // The doubled backslash puts a backslash and a "t" into the file. The "tab" case below has a
  // real tab character instead.
  QTest::newRow("unknown escape") << "ru.strings" << replaced("Сохранить", "Со\\tхранить")
                                  << "ru.strings:3: error: unknown escape";
  QTest::newRow("unescaped quote") << "ru.strings" << replaced("Сохранить", "Со\"хранить")
                                   << "ru.strings:3: error: unescaped double quote";
  // Braces are checked in both directions: an opening one that starts no valid name here, and a
  // closing one with nothing open in the next case.
  QTest::newRow("stray brace") << "ru.strings" << replaced("Сохранить", "{Сохранить")
                               << "ru.strings:3: error: a brace must enclose a placeholder name";
  QTest::newRow("closing brace") << "ru.strings" << replaced("Сохранить", "Сохранить}")
                                 << "ru.strings:3: error: closing brace without a placeholder";
  QTest::newRow("tab") << "ru.strings" << replaced("Сохранить", "Со\tхранить") << "ru.strings:3: error: tab";
  QTest::newRow("CR line end") << "ru.strings" << replaced("\"Сохранить\"\n", "\"Сохранить\"\r\n")
                               << "ru.strings:3: error: carriage return";
  QTest::newRow("byte order mark") << "ru.strings" << "\xEF\xBB\xBF" + kRussianHeader + e
                                   << "ru.strings:1: error: the file must not start with a byte order mark";
  QTest::newRow("unknown provenance") << "ru.strings" << replaced("given \"Сохранить\"", "quoted \"Сохранить\"")
                                      << "ru.strings:3: error: unknown provenance 'quoted'";
  QTest::newRow("key in other case") << "ru.strings" << replaced("common.save ", "Common.save ")
                                     << "ru.strings:3: error: 'Common.save' is not a key path";
  QTest::newRow("text not quoted") << "ru.strings" << replaced("\"Сохранить\"", "Сохранить")
                                   << "ru.strings:3: error: expected '<keypath> <provenance>";
  // The same directive would stand at the top of a file; after the first entry it is refused.
  QTest::newRow("header after entries") << "ru.strings" << kRussianHeader + e + "@country RU\n"
                                        << "ru.strings:7: error: header directives must come before";
  // The expected locale comes from the file name, so ru.strings may not declare itself as tr.
  QTest::newRow("wrong locale header") << "ru.strings" << "@locale tr\n@language ru\n" + e
                                       << "ru.strings:1: error: '@locale ru' expected";
  // The language zh alone does not tell the Chinese locales apart, so this file also has to name
  // its country.
  QTest::newRow("Chinese without country") << "zhCn.strings"
                                           << "@locale zhCn\n@language zh\n" + QByteArray(e).replace("base  ", "given ")
                                           << "zhCn.strings:1: error: '@country CN' expected";
  QTest::newRow("empty text") << "ru.strings" << replaced("\"Сохранить\"", "\"\"")
                              << "ru.strings:3: error: 'common.save' is empty where the base text is not";
  // The content is a valid Russian file, but the name is judged first and the error is about 'xx'.
  QTest::newRow("unsupported locale") << "xx.strings" << kRussianHeader + e
                                      << "xx.strings:1: error: 'xx' is not a supported locale";
}

void TestTextDataGenerator::rejects() {
  QFETCH(QString, file);
  QFETCH(QByteArray, content);
  QFETCH(QString, error);
  const Run run = generate({{"en.strings", kEnglish}, {file, content}});
  QCOMPARE(run.exitCode, 1);
  // Only the first line is compared, so further errors caused by the same mistake do not matter.
  const QString first = run.err.section(u'\n', 0, 0);
  // Paths are absolute: compare from the file name on.
  QVERIFY2(first.section(u'/', -1).startsWith(error), qPrintable(run.err));
}

// Texts marked given or base are the reference: a committed list of their digests makes any
// change to one, or to its provenance, fail until the list is rewritten along with it.
void TestTextDataGenerator::guardsReferenceTexts_data() {
  QTest::addColumn<QByteArray>("listed");     // the Russian file the list is written from
  QTest::addColumn<QByteArray>("russian");    // the Russian file checked against the list
  QTest::addColumn<QByteArray>("reference");  // empty: the written list
  QTest::addColumn<QString>("error");          // empty: accepted

  const QByteArray& e = kRussianEntries;
  auto replaced = [&](const char* from, const char* to) {
    return kRussianHeader + QByteArray(e).replace(from, to);
  };
  const QByteArray valid = kRussianHeader + e;
  // A valid file whose daysAgo is marked 'impl'. Such a text is not a reference and so has no
  // entry in the list written from this file.
  const QByteArray own = replaced("given \"{days} дней назад\"", "impl  \"{days} дней назад\"");
  QTest::newRow("unchanged") << valid << valid << QByteArray() << QString();
  // Both versions are marked 'impl', so the new wording is accepted with the old list.
  QTest::newRow("own translation reworded") << own << replaced("given \"{days} дней назад\"", "impl  \"{days} дн. назад\"")
                                            << QByteArray() << QString();
  QTest::newRow("given text changed") << valid << replaced("Сохранить", "Сохранить!") << QByteArray()
                                      << "ru.strings:3: error: 'common.save' differs from its reference text";
  // The text stays the same and only its mark changes, which is enough to fail. Otherwise a
  // reference text could be freed for changes by marking it anew.
  QTest::newRow("given text demoted") << valid << replaced("given \"Сохранить\"", "impl  \"Сохранить\"")
                                      << QByteArray() << "ru.strings:3: error: 'common.save' is a reference text ('given'";
  QTest::newRow("own translation promoted") << own << valid << QByteArray()
                                            << "ru.strings:4: error: 'common.daysAgo' is marked 'given' but is not in";
  // The text is "Delete" before and after, yet it counts as different: the mark is part of what is
  // compared.
  QTest::newRow("base made given") << valid << replaced("base  \"Delete\"", "given \"Delete\"") << QByteArray()
                                   << "ru.strings:5: error: 'calendar.event.delete' differs from its reference text";
  // The one case that brings its own list, whose single line ends after the mark.
  QTest::newRow("malformed list") << valid << valid << QByteArray("ru common.save given\n")
                                  << "reference.digests:1: error: expected";
}

void TestTextDataGenerator::guardsReferenceTexts() {
  QFETCH(QByteArray, listed);
  QFETCH(QByteArray, russian);
  QFETCH(QByteArray, reference);
  QFETCH(QString, error);

  // Owned by the test and not by generate(), whose own folder is gone by the time the list is read
  // back.
  QTemporaryDir listDir;
  const QString written = listDir.filePath(QStringLiteral("reference.digests"));
  // The first run only writes the list from the `listed` file. Its path is absolute and without
  // "@/", so generate() passes it on as it is.
  const Run write = generate({{"en.strings", kEnglish}, {"ru.strings", listed}}, {},
                             {QStringLiteral("--write-reference"), written});
  QVERIFY2(write.exitCode == 0, qPrintable(write.err));
  // An empty column means that the list just written is used; the malformed one skips this and is
  // checked as given.
  if (reference.isEmpty()) {
    QFile f(written);
    QVERIFY(f.open(QIODevice::ReadOnly));
    reference = f.readAll();
  }

  // The second run gets the list as a file next to the texts and checks the `russian` file against
  // it.
  const Run run = generate({{"en.strings", kEnglish}, {"ru.strings", russian}, {"reference.digests", reference}}, {},
                           {QStringLiteral("--reference"), QStringLiteral("@/reference.digests")});
  // An accepted file ends the test here; what follows applies to the cases that must fail.
  if (error.isEmpty()) {
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    return;
  }
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(run.err.section(u'\n', 0, 0).section(u'/', -1).startsWith(error), qPrintable(run.err));
}

// Files and processes need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestTextDataGenerator)
#include "test_text_data_generator.moc"
