// Notes as large as the backend accepts open whole in the editor without holding the window (60,000
// bullet lines once took minutes with the window frozen, a word of 400 KB seconds), and are edited
// and saved whole.
#include "common/user_wait.h"
#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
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
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QThreadPool>
#include <QLineEdit>
#include <QtTest>

#include <utility>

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

// `count` bullet lines, those numbered in `linked` ending in a link.
QString bulletsWithLinks(int count, const QList<int> &linked) {
    QJsonArray ops;
    for (int i = 0; i < count; ++i) {
        ops.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("item %1 ").arg(i)}});
        if (linked.contains(i)) {
            ops.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("link")},
                                   {QStringLiteral("attributes"),
                                    QJsonObject{{QStringLiteral("link"), QStringLiteral("https://kivelo.test/%1").arg(i)}}}});
        }
        ops.append(QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")},
                               {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("list"), QStringLiteral("bullet")}}}});
    }
    return QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
}

// The colour the editor draws over line `number` of `document`, if any.
QList<QColor> drawnColours(QTextDocument *document, int number) {
    QList<QColor> colours;
    for (const QTextLayout::FormatRange &range : document->findBlockByNumber(number).layout()->formats()) {
        colours.append(range.format.foreground().color());
    }
    return colours;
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
    void hugeNotesOpenWholeAndEditable_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("firstLine");
        // Its lines break anywhere (a very long unbroken stretch), not only between words.
        QTest::addColumn<bool>("anywhere");
        // The longest the window's thread may work in one piece (its processor time, which a loaded
        // machine does not stretch; laying a long note out in one go took seconds in a Debug
        // build). One line is laid out in one piece, however long.
        QTest::addColumn<double>("bound");
        QTest::newRow("60,000 bullets") << bullets(60000) << QStringLiteral("item 0") << false << 400.0;
        QTest::newRow("a word of 400 KB") << oneWord(400000) << QString(400000, QLatin1Char('w')) << true << 1000.0;
        QTest::newRow("60,000 lines of plain text") << plainLines(60000) << QStringLiteral("line 0") << false << 400.0;
        QTest::newRow("a word of 6,000") << oneWord(6000) << QString(6000, QLatin1Char('w')) << true << 400.0;
        QTest::newRow("5,000 lines of quotes and brackets") << tricky(5000) << QStringLiteral("0 \"b\", [c] {d} \\ e") << false
                                                            << 400.0;
    }

    void hugeNotesOpenWholeAndEditable() {
        QFETCH(QString, content);
        QFETCH(QString, firstLine);
        QFETCH(bool, anywhere);
        QFETCH(double, bound);
        ProviderContainer container;
        NoteEditorPanel panel(container);
        panel.resize(900, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTextEdit *body = panel.body();
        test::BlockMeter meter(test::BlockMeter::Clock::threadProcessor);
        meter.start();
        panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000001"), content), false);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), 20000);
        // Laid out in steps after it is shown (its height, the scroll range, grows as it goes): the
        // window turns meanwhile. Once the last line is laid out, the final size reaches the scroll bar.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLayingOut(), 60000);
        const int height = body->document()->documentLayout()->documentSize().toSize().height();
        QVERIFY(height > body->viewport()->height());
        QTRY_VERIFY(body->verticalScrollBar()->maximum() > 0);
        QTRY_COMPARE(body->verticalScrollBar()->maximum(), height - body->viewport()->height());
        const double longest = meter.stop();
        QVERIFY2(longest < bound, qPrintable(QString::number(longest)));
        QCOMPARE(body->document()->firstBlock().text(), firstLine);
        const QTextOption::WrapMode wrap = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
        QCOMPARE(body->document()->defaultTextOption().wrapMode(), wrap);
        // What opens is what is stored: the whole note, written back unchanged (plain text as the
        // delta of that text).
        QVERIFY(!panel.hasUnsavedChanges());
        if (content.startsWith(QLatin1Char('['))) {
            QCOMPARE(QJsonDocument::fromJson(panel.storedContent().toUtf8()), QJsonDocument::fromJson(content.toUtf8()));
        } else {
            QCOMPARE(body->toPlainText(), content);
        }
        // Edited at its end: what is saved is the whole note with the new text.
        panel.enterEditMode();
        QVERIFY(panel.isEditMode());
        QVERIFY(!body->isReadOnly());
        const QString before = panel.storedContent();
        const int blocks = body->document()->blockCount();
        body->setFocus();
        body->moveCursor(QTextCursor::End);
        QTest::keyClicks(body, QStringLiteral("!"));
        QVERIFY(panel.hasUnsavedChanges());
        QCOMPARE(body->document()->blockCount(), blocks);
        QVERIFY(body->document()->lastBlock().text().endsWith(QLatin1Char('!')));
        QCOMPARE(panel.storedContent().size(), before.size() + 1);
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
        const QString content = bullets(1900);
        test::BlockMeter meter(test::BlockMeter::Clock::threadProcessor);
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
        // this generous on the window thread's processor time only fails when the build is back
        // on that thread.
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
        const QString content = bullets(1900);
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
        QVERIFY(panel.editButton()->isEnabled());
        QVERIFY(!panel.hasUnsavedChanges());
        QCOMPARE(QJsonDocument::fromJson(DeltaDocument::writeText(panel.body()->document()).toUtf8()),
                 QJsonDocument::fromJson(content.toUtf8()));
        QTextDocument *document = panel.body()->document();
        QCOMPARE(panel.body()->textCursor().anchor(), document->findBlockByNumber(40).position() + 2);
        QCOMPARE(panel.body()->textCursor().position(), document->findBlockByNumber(42).position() + 4);
    }

    // The links of a long note (built away from the window's thread) are drawn in the accent colour
    // wherever they are, far below its first screen too, and follow a theme change; a link taken
    // away, by clearing its formats or by deleting its text, leaves no colour on what stays.
    void linksOfALongNoteAreDrawnAsLinks() {
        const auto restoreTheme = qScopeGuard([] { AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light)); });
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        ProviderContainer container;
        NoteEditorPanel panel(container);
        panel.resize(900, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000001"), bulletsWithLinks(50001, {2, 50000})),
                      false);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isLoading(), 30000);
        QTextDocument *document = panel.body()->document();
        QCOMPARE(document->blockCount(), 50001);
        const QColor light = AppTheme::colors().accent();
        QCOMPARE(drawnColours(document, 2), QList<QColor>{light});
        QCOMPARE(drawnColours(document, 50000), QList<QColor>{light});
        QVERIFY(drawnColours(document, 3).isEmpty());
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::dark));
        const QColor dark = AppTheme::colors().accent();
        QVERIFY(dark != light);
        QCOMPARE(drawnColours(document, 50000), QList<QColor>{dark});
        QCOMPARE(drawnColours(document, 2), QList<QColor>{dark});
        QVERIFY(!panel.hasUnsavedChanges());
        QVERIFY(!document->isUndoAvailable());

        panel.enterEditMode();
        QVERIFY(panel.isEditMode());
        const auto select = [&](int line, const QString &text) {
            const QTextBlock block = document->findBlockByNumber(line);
            const int at = block.position() + int(block.text().indexOf(text));
            QTextCursor cursor(document);
            cursor.setPosition(at);
            cursor.setPosition(at + int(text.size()), QTextCursor::KeepAnchor);
            panel.body()->setTextCursor(cursor);
        };
        // Its formats cleared: the text stays, as plain text.
        select(50000, QStringLiteral("link"));
        auto *clear = panel.findChild<QWidget *>(QStringLiteral("noteTool_format_clear"));
        QVERIFY(clear && clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(document->findBlockByNumber(50000).text(), QStringLiteral("item 50000 link"));
        QVERIFY(drawnColours(document, 50000).isEmpty());
        // Deleted, with what follows it typed in its place.
        select(2, QStringLiteral("link"));
        panel.body()->setFocus();
        QTest::keyClick(panel.body(), Qt::Key_Delete);
        QTest::keyClicks(panel.body(), QStringLiteral("plain"));
        QCOMPARE(document->findBlockByNumber(2).text(), QStringLiteral("item 2 plain"));
        QVERIFY(drawnColours(document, 2).isEmpty());
        QVERIFY(panel.hasUnsavedChanges());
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
        QVERIFY(!test::showsLoading(&panel));
    }
};

QTEST_MAIN(NoteEditorSizesTest)
#include "note_editor_sizes_test.moc"
