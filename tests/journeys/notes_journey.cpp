// Notes: write a note with a bold word (Ctrl+B), an italic one (the toolbar's button, clicked while
// writing: the typing goes on in the text) and a heading with a line of body text after it (Enter at
// the heading's end), replace a word by double-clicking it and typing, link another with the link
// tool, save it with Ctrl+S, leave the page and open the note again from the list: it reads as
// written, in light, dark and Arabic.

#include "journeys/journey.h"

#include "ui/widget/note/note_editor_panel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

class NotesJourney : public QObject {
    Q_OBJECT

private slots:
    void writeSaveAndReopen_data() { Journey::addVariantRows(); }
    void writeSaveAndReopen() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString title = journey.prefix() + u"Plans"_s;
        journey.atEnd(u"delete from public.notes where title like '%1%%';"_s.arg(journey.prefix()));
        QVERIFY(journey.openPage(DesktopPage::note));

        QVERIFY(journey.click(u"noteNewButton"_s));
        QVERIFY(journey.waitUntil([] { return QApplication::focusWidget() &&
                                              QApplication::focusWidget()->objectName() == u"noteTitleField"_s; },
                                  u"the title field takes the focus"_s));
        QVERIFY(journey.type(title));
        QVERIFY(journey.press(Qt::Key_Return));
        QVERIFY(journey.waitUntil([] { return QApplication::focusWidget() &&
                                              QApplication::focusWidget()->objectName() == u"noteBody"_s; },
                                  u"Enter in the title moves on to the body"_s));
        QVERIFY(journey.type(u"Buy "_s));
        QVERIFY(journey.press(Qt::Key_B, Qt::ControlModifier));
        QVERIFY(journey.type(u"bread"_s));
        QVERIFY(journey.press(Qt::Key_B, Qt::ControlModifier));
        QVERIFY(journey.click(u"noteTool_format_italic"_s));
        QVERIFY(journey.type(u" today"_s));
        QVERIFY(journey.click(u"noteTool_format_italic"_s));
        QVERIFY(journey.press(Qt::Key_Return));
        QVERIFY(journey.type(u"Weekend"_s));
        // The heading of the line the cursor is on, from the toolbar's list.
        QVERIFY(journey.click(u"noteHeading"_s));
        QAbstractItemView *choices = nullptr;
        QVERIFY(journey.waitUntil([&] {
            QWidget *popup = QApplication::activePopupWidget();
            choices = popup ? popup->findChild<QAbstractItemView *>() : nullptr;
            return choices && choices->isVisible();
        }, u"the heading list opens"_s));
        // The open list takes the keys: one down from "—" to H1, Enter picks it.
        QTest::keyClick(choices, Qt::Key_Down);
        QTest::keyClick(choices, Qt::Key_Return);
        QVERIFY(journey.waitUntil([&] { return journey.find<QComboBox>(u"noteHeading"_s)->currentIndex() == 1; },
                                  u"H1 is chosen"_s));
        // Enter at the heading's end: the next line is body text.
        QVERIFY(journey.waitUntil([] { return QApplication::focusWidget() &&
                                              QApplication::focusWidget()->objectName() == u"noteBody"_s; },
                                  u"the body has the keyboard again"_s));
        QVERIFY(journey.press(Qt::Key_Return));
        QVERIFY(journey.type(u"Soon"_s));
        QVERIFY(journey.waitUntil([&] { return journey.find<QComboBox>(u"noteHeading"_s)->currentIndex() == 0; },
                                  u"the new line is body text"_s));

        // A double-click on "bread" selects it; what is typed replaces it.
        auto *body = journey.find<QTextEdit>(u"noteBody"_s);
        QVERIFY(body);
        QTextCursor word(body->document());
        word.setPosition(6); // inside "bread"
        QVERIFY(journey.doubleClick(body->viewport(), body->cursorRect(word).center()));
        QVERIFY(journey.waitUntil([&] { return body->textCursor().selectedText() == u"bread"_s; },
                                  u"the double-click selects the word"_s));
        QVERIFY(journey.type(u"rolls"_s));
        QVERIFY(journey.waitUntil([&] { return body->document()->firstBlock().text() == u"Buy rolls today"_s; },
                                  u"the typing replaces the word"_s));

        // "today", double-clicked, becomes a link: the link tool asks for the address.
        QTextCursor later(body->document());
        later.setPosition(12); // inside "today"
        QVERIFY(journey.doubleClick(body->viewport(), body->cursorRect(later).center()));
        QVERIFY(journey.waitUntil([&] { return body->textCursor().selectedText() == u"today"_s; },
                                  u"the double-click selects the word"_s));
        QVERIFY(journey.click(u"noteTool_link"_s));
        QVERIFY(journey.waitUntil([] { return QApplication::focusWidget() &&
                                              QApplication::focusWidget()->objectName() == u"noteLinkAddress"_s; },
                                  u"the link's address field takes the keyboard"_s));
        QVERIFY(journey.type(u"kivelo.test/plans"_s));
        journey.screenshot(u"link"_s);
        QVERIFY(journey.press(Qt::Key_Return));
        QVERIFY(journey.waitUntil([] { return QApplication::focusWidget() &&
                                              QApplication::focusWidget()->objectName() == u"noteBody"_s; },
                                  u"the dialog closes and the text has the keyboard again"_s));
        journey.screenshot(u"written"_s);

        QVERIFY(journey.press(Qt::Key_S, Qt::ControlModifier));
        const QString stored =
            uR"([{"insert":"Buy "},{"insert":"rolls","attributes":{"bold":true}},{"insert":" ","attributes":{"italic":true}},)"_s +
            // (a raw text must not hold two slashes: the meta-object compiler reads them as a comment)
            u"{\"insert\":\"today\",\"attributes\":{\"italic\":true,\"link\":\"http://kivelo.test/plans\"}},"_s +
            uR"({"insert":"\nWeekend"},{"insert":"\n","attributes":{"header":1}},{"insert":"Soon\n"}])"_s;
        QVERIFY(journey.waitStored(u"select content from public.notes where title = '%1'"_s.arg(title), stored, 15000));
        const QString id = journey.sql(u"select id from public.notes where title = '%1'"_s.arg(title));

        // Away and back, then the note from the list.
        QVERIFY(journey.waitUntil([&] {
            auto *panel = journey.find<NoteEditorPanel>(u"noteEditorPanel"_s);
            return panel && !panel->hasUnsavedChanges() && !panel->isBusy();
        }, u"the save settles"_s));
        QVERIFY(journey.openPage(DesktopPage::dashboard));
        QVERIFY(journey.openPage(DesktopPage::note));
        QVERIFY(journey.click(u"noteRow_"_s + id));
        QVERIFY(journey.waitUntil([&] {
            auto *field = journey.find<QLineEdit>(u"noteTitleField"_s);
            return field && field->text() == title;
        }, u"the note opens"_s));
        auto *editor = journey.find<NoteEditorPanel>(u"noteEditorPanel"_s);
        QVERIFY(editor);
        QCOMPARE(editor->storedContent(), stored);
        QCOMPARE(editor->body()->toPlainText(), u"Buy rolls today\nWeekend\nSoon"_s);
        QVERIFY(!editor->hasUnsavedChanges());
        journey.screenshot(u"reopened"_s);

        // The search finds it by a word of its text.
        QVERIFY(journey.click(u"noteSearchEntry"_s));
        QVERIFY(journey.waitUntil([] { return QApplication::focusWidget() &&
                                              QApplication::focusWidget()->objectName() == u"noteSearchField"_s; },
                                  u"the search field takes the focus"_s));
        QVERIFY(journey.type(u"rolls"_s));
        QVERIFY(journey.waitFind(u"noteSearchResult_"_s + id));
        journey.screenshot(u"search"_s);
        QVERIFY(journey.press(Qt::Key_Escape));
    }
};

QTEST_MAIN(NotesJourney)
#include "notes_journey.moc"
