// Notes as large as the backend accepts open in the editor in bounded time: 60,000 bullet lines,
// laid out completely, took minutes with the window frozen meanwhile, a word of 400 KB seconds.
// Such a note shows its beginning with a line saying so, and is neither edited nor saved there.
#include "common/user_wait.h"
#include "foundation/core/worker_threads.h"
#include "reactive/provider_container.h"
#include "state/note/note_state.h"
#include "ui/widget/note/note_editor_panel.h"
#include "widgets/rich_text/delta_document.h"

#include <QAbstractTextDocumentLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStackedWidget>
#include <QTextCursor>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QThreadPool>
#include <QLineEdit>
#include <QtTest>

using namespace kivelo;

namespace {

Note noteWith(const QString &id, const QString &content) {
    Note::Fields f;
    f.id = id;
    f.title = QStringLiteral("big");
    f.content = content;
    f.groupId = QStringLiteral("10000000-0000-4000-8000-000000000001");
    f.createdUserId = QStringLiteral("20000000-0000-4000-8000-000000000001");
    return Note(std::move(f));
}

QString bullets(int count) {
    QJsonArray ops;
    for (int i = 0; i < count; ++i) {
        ops.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("item %1").arg(i)}});
        ops.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")},
                               {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("list"), QStringLiteral("bullet")}}}});
    }
    return QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
}

QString oneWord(int characters) {
    QJsonArray ops;
    ops.append(QJsonObject{{QStringLiteral("insert"), QString(characters, QLatin1Char('w')) + QStringLiteral("\n")}});
    return QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
}

// Lines whose text holds what structures JSON (quotes, commas, brackets, a backslash), bold.
QString tricky(int count) {
    QJsonArray ops;
    for (int i = 0; i < count; ++i) {
        ops.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("%1 \"b\", [c] {d} \\ e").arg(i)},
                               {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("bold"), true}}}});
        ops.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")}});
    }
    return QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
}

QString plainLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) lines.append(QStringLiteral("line %1").arg(i));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class NoteEditorSizesTest : public QObject {
    Q_OBJECT

private slots:
    void hugeNotesOpenInBoundedTime_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("firstLine");
        // Its lines break anywhere (a very long unbroken stretch shown in part), not only between words.
        QTest::addColumn<bool>("anywhere");
        QTest::newRow("60,000 bullets") << bullets(60000) << false << QStringLiteral("item 0") << false;
        QTest::newRow("a word of 400 KB") << oneWord(400000) << false << QString(20, QLatin1Char('w')) << true;
        QTest::newRow("60,000 lines of plain text") << plainLines(60000) << false << QStringLiteral("line 0") << false;
        QTest::newRow("1,900 bullets: whole") << bullets(1900) << true << QStringLiteral("item 0") << false;
        QTest::newRow("a word of 6,000") << oneWord(6000) << false << QString(20, QLatin1Char('w')) << true;
        QTest::newRow("a word of 4,000: whole") << oneWord(4000) << true << QString(20, QLatin1Char('w')) << false;
        QTest::newRow("5,000 lines of quotes and brackets") << tricky(5000) << false << QStringLiteral("0 \"b\", [c] {d} \\ e") << false;
    }

    void hugeNotesOpenInBoundedTime() {
        QFETCH(QString, content);
        QFETCH(bool, whole);
        QFETCH(QString, firstLine);
        QFETCH(bool, anywhere);
        ProviderContainer container;
        NoteEditorPanel panel(container);
        panel.resize(900, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *body = panel.findChild<QTextEdit *>(QStringLiteral("noteBody"));
        QVERIFY(body);
        panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000001"), content), false);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), 10000);
        const QSizeF size = body->document()->documentLayout()->documentSize(); // every line laid out
        QVERIFY(size.height() > 100);
        QVERIFY(body->document()->firstBlock().text().startsWith(firstLine));
        QCOMPARE(panel.isShownInPart(), !whole);
        QCOMPARE(panel.partNotice()->isVisibleTo(&panel), !whole);
        const QTextOption::WrapMode wrap = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
        QCOMPARE(body->wordWrapMode(), wrap);
        QCOMPARE(body->document()->defaultTextOption().wrapMode(), wrap);
        QCOMPARE(panel.editButton()->isEnabled(), whole);
        if (whole) {
            // What opens is what is stored: it is written back unchanged.
            QCOMPARE(QJsonDocument::fromJson(DeltaDocument::writeText(body->document()).toUtf8()),
                     QJsonDocument::fromJson(content.toUtf8()));
            return;
        }
        // Its beginning only, bounded in characters and lines.
        QVERIFY(body->document()->characterCount() <= 100002);
        QVERIFY(body->document()->blockCount() <= 2001);
        for (QTextBlock b = body->document()->begin(); b.isValid(); b = b.next()) QVERIFY(b.length() <= 5001);
        QVERIFY(!panel.partNotice()->text().isEmpty());
        // Neither edited nor saved: the stored note keeps what is not shown.
        panel.enterEditMode();
        QVERIFY(!panel.isEditMode());
        QVERIFY(body->isReadOnly());
        panel.save();
        QVERIFY(!panel.isBusy());
        // The next note, short, is shown whole again and can be edited.
        panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000002"), bullets(3)), false);
        QVERIFY(!panel.isLoading()); // a short note is in place at once
        QVERIFY(!panel.isShownInPart());
        QVERIFY(!panel.partNotice()->isVisibleTo(&panel));
        QCOMPARE(body->document()->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        panel.enterEditMode();
        QVERIFY(panel.isEditMode());
    }

    // A long note is read away from the window's thread: the window keeps turning meanwhile, the
    // editor says it is loading, and nothing typed or asked for then is taken (it would be lost
    // when the document arrives, or saved over the note as an empty text).
    void longNoteLoadsWithoutHoldingTheWindow() {
        ProviderContainer container;
        NoteEditorPanel panel(container);
        panel.resize(900, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000003"), bullets(3)), false);
        const QString content = bullets(1900); // shown whole, so it could be edited once in place
        test::BlockMeter meter;
        meter.start();
        panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000001"), content), false);
        QVERIFY(panel.isLoading());
        QVERIFY(test::showsLoading(&panel));
        QCOMPARE(panel.titleField()->text(), QStringLiteral("big"));
        QVERIFY(panel.body()->document()->isEmpty()); // nothing of the previous note
        QVERIFY(!panel.editButton()->isEnabled());
        panel.enterEditMode();
        QVERIFY(!panel.isEditMode());
        QVERIFY(panel.titleField()->isReadOnly());
        QVERIFY(panel.body()->isReadOnly());
        panel.save();
        QVERIFY(!panel.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), 10000);
        // Building the same document in place took about a second on a loaded machine; a bound
        // this generous only fails when the build is back on the window's thread.
        const double longest = meter.stop();
        QVERIFY2(longest < 400, qPrintable(QString::number(longest)));
        QVERIFY(!test::showsLoading(&panel));
        QVERIFY(panel.body()->isVisible());
        QVERIFY(panel.editButton()->isEnabled());
        QVERIFY(!panel.hasUnsavedChanges());
        QCOMPARE(QJsonDocument::fromJson(DeltaDocument::writeText(panel.body()->document()).toUtf8()),
                 QJsonDocument::fromJson(content.toUtf8()));
        panel.enterEditMode();
        QVERIFY(panel.isEditMode());
        QVERIFY(!panel.body()->isReadOnly());
    }

    // A long note's first screen is shown while the rest is built, read only: what is typed then
    // is not taken (the document replacing it would drop it), and the place chosen in it (caret,
    // selection) stays when the whole document replaces it.
    void longNoteShowsItsFirstScreenFirst() {
        ProviderContainer container;
        NoteEditorPanel panel(container);
        panel.resize(900, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QString content = bullets(1900); // shown whole once in place
        auto *loadingView = panel.findChild<QWidget *>(QStringLiteral("noteBodyLoading"));
        QVERIFY(loadingView);
        auto *stack = qobject_cast<QStackedWidget *>(loadingView->parentWidget());
        QVERIFY(stack);
        bool firstScreenShown = false;
        int firstScreenBlocks = 0;
        QString firstLine;
        bool readOnly = false;
        QString afterTyping;
        QObject::connect(stack, &QStackedWidget::currentChanged, &panel, [&](int index) {
            if (index != 0 || !panel.isLoading()) return;
            firstScreenShown = true;
            QTextDocument *document = panel.body()->document();
            firstScreenBlocks = document->blockCount();
            firstLine = document->firstBlock().text();
            readOnly = panel.body()->isReadOnly() && panel.titleField()->isReadOnly();
            QTextCursor cursor(document);
            cursor.setPosition(document->findBlockByNumber(40).position() + 2);
            cursor.setPosition(document->findBlockByNumber(42).position() + 4, QTextCursor::KeepAnchor);
            panel.body()->setTextCursor(cursor);
            panel.body()->setFocus();
            QTest::keyClicks(panel.body(), QStringLiteral("typed"));
            afterTyping = document->findBlockByNumber(40).text();
        });
        panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000001"), content), false);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), 10000);
        QVERIFY(firstScreenShown);
        QCOMPARE(firstLine, QStringLiteral("item 0"));
        QVERIFY2(firstScreenBlocks > 40 && firstScreenBlocks < 1900, qPrintable(QString::number(firstScreenBlocks)));
        QVERIFY(readOnly);
        QCOMPARE(afterTyping, QStringLiteral("item 40"));
        // The whole note, nothing typed in it, and the selection where it was.
        QVERIFY(!panel.isShownInPart());
        QVERIFY(panel.editButton()->isEnabled());
        QVERIFY(!panel.hasUnsavedChanges());
        QCOMPARE(QJsonDocument::fromJson(DeltaDocument::writeText(panel.body()->document()).toUtf8()),
                 QJsonDocument::fromJson(content.toUtf8()));
        QTextDocument *document = panel.body()->document();
        QCOMPARE(panel.body()->textCursor().anchor(), document->findBlockByNumber(40).position() + 2);
        QCOMPARE(panel.body()->textCursor().position(), document->findBlockByNumber(42).position() + 4);
    }

    // A long note opened with the beginning of its content only shows exactly what its whole
    // content shows, and like it is neither edited nor saved: a save could only write back the
    // beginning.
    void theBeginningOfALongNoteShowsAsTheWholeNote_data() {
        QTest::addColumn<QString>("content");
        QTest::newRow("60,000 bullets") << bullets(60000);
        QTest::newRow("60,000 lines of plain text") << plainLines(60000);
        QTest::newRow("30,000 lines of quotes and brackets") << tricky(30000);
    }
    void theBeginningOfALongNoteShowsAsTheWholeNote() {
        QFETCH(QString, content);
        QVERIFY(content.size() > kOpenedContentHead);
        ProviderContainer container;
        const auto shown = [&](const QString &text, bool complete) {
            NoteEditorPanel panel(container);
            panel.resize(900, 700);
            panel.show();
            panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000001"), text), false, complete);
            panel.save();
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), 10000); }();
            panel.enterEditMode();
            panel.save();
            return std::tuple{DeltaDocument::writeText(panel.body()->document()), panel.isShownInPart(),
                              panel.isEditMode() || !panel.body()->isReadOnly() || panel.editButton()->isEnabled(),
                              panel.isBusy()};
        };
        const auto whole = shown(content, true);
        const auto beginning = shown(content.left(kOpenedContentHead), false);
        QCOMPARE(std::get<0>(beginning), std::get<0>(whole));
        QVERIFY(std::get<1>(beginning));
        QVERIFY(!std::get<2>(beginning)); // not editable
        QVERIFY(!std::get<3>(beginning)); // no save started
    }

    // A note opened while a long one is still being read wins: the late document is dropped.
    void noteOpenedDuringLoadWins() {
        ProviderContainer container;
        NoteEditorPanel panel(container);
        panel.resize(900, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000001"), bullets(60000)), false);
        QVERIFY(panel.isLoading());
        panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000002"), bullets(3)), false);
        QVERIFY(!panel.isLoading());
        // The long read finishes and its answer is delivered.
        QVERIFY(workerThreads()->waitForDone(30000));
        QTest::qWait(50);
        QCOMPARE(panel.note()->id(), QStringLiteral("8d000000-0000-4000-8000-000000000002"));
        QCOMPARE(panel.body()->document()->firstBlock().text(), QStringLiteral("item 0"));
        QVERIFY(panel.body()->document()->blockCount() <= 4);
        QVERIFY(!panel.isShownInPart());
        QVERIFY(!test::showsLoading(&panel));
    }
};

QTEST_MAIN(NoteEditorSizesTest)
#include "note_editor_sizes_test.moc"
