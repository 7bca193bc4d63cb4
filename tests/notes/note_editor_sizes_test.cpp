// Notes as large as the backend accepts open in the editor in bounded time: 60,000 bullet lines,
// laid out completely, took minutes with the window frozen meanwhile.
#include "reactive/provider_container.h"
#include "ui/widget/note/note_editor_panel.h"
#include "widgets/rich_text/delta_document.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextEdit>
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

} // namespace

class NoteEditorSizesTest : public QObject {
    Q_OBJECT

private slots:
    void hugeNotesOpenInBoundedTime_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("blocks");
        QTest::newRow("60,000 bullets") << bullets(60000) << 60000;
    }

    void hugeNotesOpenInBoundedTime() {
        QFETCH(QString, content);
        QFETCH(int, blocks);
        ProviderContainer container;
        NoteEditorPanel panel(container);
        panel.resize(900, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *body = panel.findChild<QTextEdit *>(QStringLiteral("noteBody"));
        QVERIFY(body);
        QElapsedTimer timer;
        timer.start();
        panel.setNote(noteWith(QStringLiteral("8d000000-0000-4000-8000-000000000001"), content), false);
        const QSizeF size = body->document()->documentLayout()->documentSize(); // every line laid out
        const qint64 elapsed = timer.elapsed();
        QVERIFY(size.height() > 1000);
        QCOMPARE(body->document()->blockCount(), blocks);
        // More than two minutes before; a second or two now, more on a busy machine.
        QVERIFY2(elapsed < 40000, qPrintable(QString::number(elapsed)));
        // What opens is what is stored: the bullets are written back unchanged.
        if (blocks > 1) {
            QCOMPARE(QJsonDocument::fromJson(DeltaDocument::writeText(body->document()).toUtf8()),
                     QJsonDocument::fromJson(content.toUtf8()));
        }
    }
};

QTEST_MAIN(NoteEditorSizesTest)
#include "note_editor_sizes_test.moc"
