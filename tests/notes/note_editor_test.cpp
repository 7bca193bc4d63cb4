// The note editor's own behaviour, driven by input events without a backend: a double-click selects
// a word and typing replaces it; Enter after a heading starts body text, on screen and as stored;
// the link tool links a selection or inserts a link, keeping the size of the text, and takes web
// addresses only; code is drawn in a fixed-pitch font; links are drawn in the theme's accent
// colour; the formatting tools scroll sideways in a narrow editor without taking the keyboard from
// the text, and stay where they are when the save status changes, in every language.
#include "common/screenshot_variants.h"
#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "platform/await_task.h"
#include "reactive/provider_container.h"
#include "ui/widget/note/note_editor_panel.h"
#include "ui/widget/note/note_link_dialog.h"
#include "widgets/rich_text/delta_document.h"
#include "drawn_fixed_pitch.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kivelo;
using namespace Qt::StringLiterals;

namespace {

Note noteWith(const QString &content) {
    Note::Fields f;
    f.id = u"8e000000-0000-4000-8000-000000000001"_s;
    f.title = u"Editor"_s;
    f.content = content;
    f.groupId = u"10000000-0000-4000-8000-000000000001"_s;
    f.createdUserId = u"20000000-0000-4000-8000-000000000001"_s;
    return Note(std::move(f));
}

// The format of the character at `position` (the one after it).
QTextCharFormat formatAt(QTextDocument *document, int position) {
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

int pixelSizeAt(QTextDocument *document, int position) {
    return QFontInfo(formatAt(document, position).font()).pixelSize();
}

NoteLinkDialog *shownLinkDialog() {
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *d = qobject_cast<NoteLinkDialog *>(w); d && d->isVisible()) return d;
    }
    return nullptr;
}

NoteLinkDialog *openLinkDialog() {
    (void)QTest::qWaitFor([] { return shownLinkDialog() != nullptr; }, 10000);
    return shownLinkDialog();
}

} // namespace

class NoteEditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    NoteEditorPanel *_editor = nullptr;

    // The editor in edit mode on `content`, in a window `width` wide that has the keyboard, the
    // caret in the body.
    bool open(const QString &content, int width = 900) {
        _container = std::make_unique<ProviderContainer>();
        _window = std::make_unique<QWidget>();
        _window->resize(width, 600);
        auto *layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        _editor = new NoteEditorPanel(*_container, _window.get());
        layout->addWidget(_editor);
        _window->show();
        _window->activateWindow();
        if (!QTest::qWaitForWindowActive(_window.get())) return false;
        _editor->setNote(noteWith(content), false);
        _editor->enterEditMode();
        if (!QTest::qWaitFor([&] { return _editor->body()->hasFocus(); }, 10000)) return false;
        return _editor->isEditMode();
    }

    QTextDocument *document() const { return _editor->body()->document(); }

    void select(int from, int to) {
        QTextCursor cursor(document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        _editor->body()->setTextCursor(cursor);
    }

    void clickTool(const QString &name) {
        auto *tool = _editor->findChild<QWidget *>(name);
        QVERIFY(tool && tool->isVisible());
        QTest::mouseClick(tool, Qt::LeftButton);
    }

private slots:
    void cleanup() {
        _window.reset();
        _editor = nullptr;
        _container.reset();
    }

    // A double-click on a word selects it, and what is typed then replaces it and goes on: the
    // caret stays and the body keeps the keyboard.
    void doubleClickSelectsTheWordAndTypingReplacesIt() {
        QVERIFY(open(uR"([{"insert":"Buy fresh bread\n"}])"_s));
        QTextEdit *body = _editor->body();
        QTextCursor word(document());
        word.setPosition(6); // inside "fresh"
        const QPoint at = body->cursorRect(word).center();
        QTest::mouseDClick(body->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(body->textCursor().selectedText(), u"fresh"_s);
        QVERIFY(body->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), u"warm"_s);
        QCOMPARE(document()->firstBlock().text(), u"Buy warm bread"_s);
        QCOMPARE(_editor->storedContent(), uR"([{"insert":"Buy warm bread\n"}])"_s);
        QVERIFY(_editor->hasUnsavedChanges());
    }

    // The same through the window, as a real mouse delivers it: a move, then press, release, press
    // (which the application turns into the double-click) and release, focus following the click.
    // On a later line, in a heading, after a toolbar tool and with the keyboard in the title first,
    // the word is selected, the caret stays and every typed key lands in the body.
    void windowDoubleClickSelectsTheWordWhereverItIs_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("inside");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first line") << QString() << 6 << u"fresh"_s << 0 << u"Buy warm bread"_s;
        QTest::newRow("later line") << QString() << 41 << u"plumber"_s << 2 << u"Call the warm"_s;
        QTest::newRow("heading") << QString() << 26 << u"plans"_s << 1 << u"Weekend warm"_s;
        QTest::newRow("after a tool") << u"tool"_s << 41 << u"plumber"_s << 2 << u"Call the warm"_s;
        QTest::newRow("from the title") << u"title"_s << 6 << u"fresh"_s << 0 << u"Buy warm bread"_s;
    }
    void windowDoubleClickSelectsTheWordWhereverItIs() {
        QFETCH(QString, before);
        QFETCH(int, inside);
        QFETCH(QString, word);
        QFETCH(int, line);
        QFETCH(QString, expected);
        QVERIFY(open(uR"([{"insert":"Buy fresh bread\nWeekend plans"},{"insert":"\n","attributes":{"header":1}},)"
                     uR"({"insert":"Call the plumber\n"}])"_s));
        QTextEdit *body = _editor->body();
        if (before == u"tool") {
            clickTool(u"noteTool_format_italic"_s);
            clickTool(u"noteTool_format_italic"_s);
            QVERIFY(body->hasFocus());
        } else if (before == u"title") {
            QLineEdit *title = _editor->titleField();
            QTest::mouseClick(_window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              title->mapTo(_window.get(), title->rect().center()));
            QTRY_VERIFY(title->hasFocus());
        }
        QTextCursor at(document());
        at.setPosition(inside);
        const QPoint point = body->viewport()->mapTo(_window.get(), body->cursorRect(at).center());
        QWindow *window = _window->windowHandle();
        QTest::mouseMove(window, point);
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, point);
        QTRY_COMPARE(body->textCursor().selectedText(), word);
        QTRY_VERIFY(body->hasFocus());
        QVERIFY(!body->isReadOnly());
        QVERIFY(body->textInteractionFlags().testFlag(Qt::TextEditable));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        for (const char key : {'w', 'a', 'r', 'm'}) QTest::keyClick(window, key);
        QCOMPARE(document()->findBlockByNumber(line).text(), expected);
        QVERIFY(_editor->hasUnsavedChanges());
    }

    // Enter at the end of a heading starts a line of body text, drawn and stored as such; Enter
    // inside a heading splits it into two heading lines, both drawn as headings.
    void enterAfterAHeadingStartsBodyText_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("typedSize");
        QTest::newRow("at the end of a heading")
            << uR"([{"insert":"Weekend"},{"insert":"\n","attributes":{"header":1}}])"_s << 7
            << uR"([{"insert":"Weekend"},{"insert":"\n","attributes":{"header":1}},{"insert":"Soon\n"}])"_s << 16;
        QTest::newRow("at the end of a heading, before more text")
            << uR"([{"insert":"Weekend"},{"insert":"\n","attributes":{"header":2}},{"insert":"Plans\n"}])"_s << 7
            << uR"([{"insert":"Weekend"},{"insert":"\n","attributes":{"header":2}},{"insert":"Soon\nPlans\n"}])"_s << 16;
        QTest::newRow("bold at the end of a heading stays bold")
            << uR"([{"insert":"Weekend","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":3}}])"_s << 7
            << uR"([{"insert":"Weekend","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":3}},{"insert":"Soon","attributes":{"bold":true}},{"insert":"\n"}])"_s
            << 16;
        // A link or inline code the heading ends in stays where it was: the next line is plain.
        QTest::newRow("after a link at the end of a heading")
            << uR"([{"insert":"See "},{"insert":"docs","attributes":{"link":"https://kivelo.test/d"}},{"insert":"\n","attributes":{"header":2}}])"_s
            << 8
            << uR"([{"insert":"See "},{"insert":"docs","attributes":{"link":"https://kivelo.test/d"}},{"insert":"\n","attributes":{"header":2}},{"insert":"Soon\n"}])"_s
            << 16;
        QTest::newRow("after inline code at the end of a heading")
            << uR"([{"insert":"Run "},{"insert":"make","attributes":{"code":true}},{"insert":"\n","attributes":{"header":1}}])"_s
            << 8
            << uR"([{"insert":"Run "},{"insert":"make","attributes":{"code":true}},{"insert":"\n","attributes":{"header":1}},{"insert":"Soon\n"}])"_s
            << 16;
        QTest::newRow("after a bold link at the end of a heading: bold only")
            << uR"([{"insert":"docs","attributes":{"bold":true,"link":"https://kivelo.test/d"}},{"insert":"\n","attributes":{"header":3}}])"_s
            << 4
            << uR"([{"insert":"docs","attributes":{"bold":true,"link":"https://kivelo.test/d"}},{"insert":"\n","attributes":{"header":3}},{"insert":"Soon","attributes":{"bold":true}},{"insert":"\n"}])"_s
            << 16;
        QTest::newRow("inside a heading")
            << uR"([{"insert":"Weekend"},{"insert":"\n","attributes":{"header":1}}])"_s << 4
            << uR"([{"insert":"Week"},{"insert":"\n","attributes":{"header":1}},{"insert":"Soonend"},{"insert":"\n","attributes":{"header":1}}])"_s
            << 28;
    }
    void enterAfterAHeadingStartsBodyText() {
        QFETCH(QString, content);
        QFETCH(int, at);
        QFETCH(QString, stored);
        QFETCH(int, typedSize);
        QVERIFY(open(content));
        select(at, at);
        QTest::keyClick(_editor->body(), Qt::Key_Return);
        QTest::keyClicks(_editor->body(), u"Soon"_s);
        QCOMPARE(_editor->storedContent(), stored);
        const QTextBlock line = document()->findBlockByNumber(1);
        QCOMPARE(pixelSizeAt(document(), line.position()), typedSize);
        QCOMPARE(line.blockFormat().headingLevel() > 0, typedSize != 16);
        if (typedSize == 16) {
            // What is typed next is neither a link nor code, on screen too.
            const QTextCharFormat typed = formatAt(document(), line.position());
            QVERIFY(!typed.isAnchor());
            QVERIFY(!typed.hasProperty(DeltaDocument::Link));
            QVERIFY(!typed.hasProperty(DeltaDocument::Code));
            QVERIFY(!drawnFixedPitch(typed.font()));
            QVERIFY(!_editor->body()->currentCharFormat().isAnchor());
        }
        // Reopened, the stored note looks as it did.
        QTextDocument reopened;
        DeltaDocument::read(stored, &reopened);
        QCOMPARE(pixelSizeAt(&reopened, reopened.findBlockByNumber(1).position()), typedSize);
    }

    // The link tool over a selection asks for the address only and links the words, which keep
    // the size of their line; an emptied address takes the link away again.
    void linkToolLinksTheSelection_data() {
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<int>("size");
        QTest::newRow("body text") << uR"({"insert":"\n"})"_s << 16;
        QTest::newRow("a heading") << uR"({"insert":"\n","attributes":{"header":2}})"_s << 24;
        QTest::newRow("a quote") << uR"({"insert":"\n","attributes":{"blockquote":true}})"_s << 16;
    }
    void linkToolLinksTheSelection() {
        QFETCH(QString, lineEnd);
        QFETCH(int, size);
        QVERIFY(open(uR"([{"insert":"Read the guide"},%1])"_s.arg(lineEnd)));
        select(9, 14);
        clickTool(u"noteTool_link"_s);
        NoteLinkDialog *dialog = openLinkDialog();
        QVERIFY(dialog);
        QVERIFY(!dialog->textField()->isVisible());
        QVERIFY(dialog->addressField()->hasFocus());
        QTest::keyClicks(dialog->addressField(), u"example.com/guide"_s);
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        // The answer reaches the editor once the dialog has closed.
        QTRY_VERIFY2(_editor->storedContent().contains(
                     u"{\"insert\":\"guide\",\"attributes\":{\"link\":\"http://example.com/guide\"}}"_s),
                 qPrintable(_editor->storedContent()));
        QCOMPARE(formatAt(document(), 10).anchorHref(), u"http://example.com/guide"_s);
        QCOMPARE(pixelSizeAt(document(), 10), size);
        QCOMPARE(pixelSizeAt(document(), 2), size);
        QTRY_VERIFY(_editor->body()->hasFocus());

        select(9, 14);
        clickTool(u"noteTool_link"_s);
        dialog = openLinkDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->addressField()->text(), u"http://example.com/guide"_s);
        dialog->addressField()->clear();
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(!_editor->storedContent().contains(u"link"_s));
        QVERIFY(!formatAt(document(), 10).isAnchor());
        QCOMPARE(pixelSizeAt(document(), 10), size);
    }

    // Without a selection the link tool asks for the text as well and inserts it as a link; what
    // is typed after it is not part of the link.
    void linkToolWithoutSelectionInsertsALink() {
        QVERIFY(open(uR"([{"insert":"See \n"}])"_s));
        select(4, 4);
        clickTool(u"noteTool_link"_s);
        NoteLinkDialog *dialog = openLinkDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->textField()->isVisible());
        QVERIFY(dialog->textField()->hasFocus());
        QTest::keyClicks(dialog->textField(), u"the docs"_s);
        QTest::keyClicks(dialog->addressField(), u"https://kivelo.test/docs"_s);
        QTest::keyClick(dialog->addressField(), Qt::Key_Return); // Enter applies
        QTRY_VERIFY(!shownLinkDialog());
        QTRY_VERIFY(_editor->storedContent().contains(u"the docs"_s));
        QVERIFY(_editor->body()->hasFocus());
        QTest::keyClicks(_editor->body(), u" now"_s);
        QCOMPARE(_editor->storedContent(),
                 u"[{\"insert\":\"See \"},{\"insert\":\"the docs\",\"attributes\":{\"link\":\"https://kivelo.test/docs\"}},"
                   "{\"insert\":\" now\\n\"}]"_s);
    }

    // Only web addresses become links: anything else keeps the dialog open with a hint and
    // changes nothing; Escape then leaves the note as it was.
    void linkToolRefusesOtherAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("selection");
        QTest::newRow("script") << u"javascript:alert(1)"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << true;
        QTest::newRow("ftp") << u"ftp://files.kivelo.test/a"_s << true;
        QTest::newRow("nothing, without a selection") << u"  "_s << false;
    }
    void linkToolRefusesOtherAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, selection);
        const QString content = uR"([{"insert":"Read the guide\n"}])"_s;
        QVERIFY(open(content));
        select(selection ? 9 : 14, 14);
        clickTool(u"noteTool_link"_s);
        NoteLinkDialog *dialog = openLinkDialog();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->addressField(), address);
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->hint()->isVisible());
        QVERIFY(!dialog->hint()->text().isEmpty());
        QTest::keyClick(dialog->addressField(), Qt::Key_Escape);
        QTRY_VERIFY(!shownLinkDialog());
        QCOMPARE(_editor->storedContent(), content);
        QVERIFY(!_editor->hasUnsavedChanges());
    }

    // Inline code and code blocks are drawn in a fixed-pitch font; the text around them is not.
    void codeIsDrawnFixedPitch() {
        QVERIFY(open(
            uR"([{"insert":"Run "},{"insert":"make","attributes":{"code":true}},{"insert":" now\nls -l"},{"insert":"\n","attributes":{"code-block":true}}])"_s));
        QVERIFY(drawnFixedPitch(formatAt(document(), 5).font()));
        QVERIFY(!drawnFixedPitch(formatAt(document(), 1).font()));
        QVERIFY(drawnFixedPitch(formatAt(document(), document()->findBlockByNumber(1).position()).font()));
        // Set from the toolbar on what is typed next.
        select(document()->firstBlock().length() - 1, document()->firstBlock().length() - 1);
        clickTool(u"noteTool_code"_s);
        QTest::keyClicks(_editor->body(), u"x"_s);
        QVERIFY(drawnFixedPitch(formatAt(document(), document()->firstBlock().length() - 2).font()));
    }

    // A link is drawn in the theme's accent colour (underlined as well), the text around it is
    // not; a theme change recolours it at once without touching the note or its undo history.
    void linksAreDrawnAsLinks() {
        // (A plain literal: a web address inside a raw one reads as a comment to moc.)
        QVERIFY(open(u"[{\"insert\":\"Plain \"},{\"insert\":\"linked\",\"attributes\":{\"link\":\"https://kivelo.test\"}},"
                     "{\"insert\":\" text\\n\"}]"_s));
        QVERIFY(formatAt(document(), 8).fontUnderline());
        QTextEdit *body = _editor->body();
        const auto rectOf = [&](int from, int to) {
            QTextCursor cursor(document());
            cursor.setPosition(from);
            const QRect start = body->cursorRect(cursor);
            cursor.setPosition(to);
            const QRect end = body->cursorRect(cursor);
            return QRect(QPoint(std::min(start.left(), end.left()), start.top()),
                         QPoint(std::max(start.right(), end.right()), end.bottom()));
        };
        // Pixels of the body's picture within `box` that are drawn in (about) `color`.
        const auto inked = [&](const QRect &box, const QColor &color) {
            const QImage image = body->viewport()->grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            int count = 0;
            const QRect pixels(box.topLeft() * ratio, box.size() * ratio);
            for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    if (!image.rect().contains(x, y)) continue;
                    const QColor c = image.pixelColor(x, y);
                    if (std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
                        std::abs(c.blue() - color.blue()) < 40)
                        ++count;
                }
            }
            return count;
        };
        const QRect link = rectOf(6, 12);
        const QRect plain = rectOf(0, 5);
        for (const ColorPattern pattern : {ColorPattern::light, ColorPattern::dark}) {
            AppTheme::instance().setColors(AppColors::fromPattern(pattern));
            const QColor accent = AppTheme::colors().accent();
            QVERIFY(accent != AppTheme::colors().label());
            QTRY_VERIFY2(inked(link, accent) >= 8, qPrintable(QString::number(inked(link, accent))));
            QCOMPARE(inked(plain, accent), 0);
        }
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        QVERIFY(!_editor->hasUnsavedChanges());
        QVERIFY(!document()->isUndoAvailable());
        // Typed inside the link, the longer link is drawn whole in the colour.
        select(9, 9);
        QTest::keyClicks(body, u"kk"_s);
        QTRY_VERIFY(inked(rectOf(6, 14), AppTheme::colors().accent()) > inked(link, AppTheme::colors().accent()) / 2);
        QVERIFY(formatAt(document(), 12).isAnchor());
    }

    // The formatting tools, the picture tool and Save stay where they are while the status turns
    // from the cloud to "Unsaved" and back, in every language, with the strip scrolled to its end
    // at the editor's width in a 1200 px window: a status that took another width moved the link
    // tool away under the pointer and the picture tool in its place.
    void toolsStayPutWhenTheStatusChanges_data() {
        QTest::addColumn<AppLocale>("locale");
        for (AppLocale locale : kAppLocales) QTest::newRow(qPrintable(appLocaleName(locale))) << locale;
    }
    void toolsStayPutWhenTheStatusChanges() {
        QFETCH(AppLocale, locale);
        awaitTask(LocaleSettings::instance().setLocale(locale));
        const auto restore = qScopeGuard([] { awaitTask(LocaleSettings::instance().setLocale(AppLocale::en)); });
        QVERIFY(open(uR"([{"insert":"Text\n"}])"_s, 645));
        auto *strip = _editor->findChild<QScrollArea *>(u"noteFormattingStrip"_s);
        QVERIFY(strip);
        QTRY_VERIFY(strip->horizontalScrollBar()->maximum() > 0);
        strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
        QList<QWidget *> tools;
        for (QWidget *w : _editor->findChildren<QWidget *>()) {
            if (w->objectName().startsWith(u"noteTool_"_s) || w->objectName() == u"noteInsertImage"_s ||
                w->objectName() == u"noteSaveButton"_s || w->objectName() == u"noteStatus"_s)
                tools.append(w);
        }
        QVERIFY(tools.size() >= 14);
        const auto places = [&] {
            QStringList shown;
            for (QWidget *w : tools)
                shown.append(w->objectName() + u' ' +
                             QString::number(w->mapTo(_window.get(), QPoint(0, 0)).x()) + u',' +
                             QString::number(w->mapTo(_window.get(), QPoint(0, 0)).y()) + u' ' +
                             QString::number(w->width()));
            return shown;
        };
        auto *status = _editor->findChild<QLabel *>(u"noteStatus"_s);
        QVERIFY(status);
        QTRY_VERIFY(!status->pixmap().isNull());
        // The layouts have done what the status asked of them (its new size) before a place is read.
        const auto settled = [] {
            for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        };
        settled();
        const QStringList saved = places();
        QTest::keyClicks(_editor->body(), u"x"_s);
        QTRY_COMPARE(status->text(), t().common().unsaved());
        settled();
        QCOMPARE(places(), saved);
        // The status is wide enough for its text.
        QVERIFY(status->contentsRect().width() >= status->fontMetrics().horizontalAdvance(status->text()));
        QTest::keyClick(_editor->body(), Qt::Key_Backspace);
        QTRY_VERIFY(!status->pixmap().isNull());
        settled();
        QCOMPARE(places(), saved);
    }

    // Pictures of the editor at its width in a 1200 px window, light, dark and Arabic: a heading
    // ending in a link, a line typed after it, inline code, the status showing "Unsaved".
    void screenshots_data() { test::addScreenshotVariantRows(); }
    void screenshots() {
        const test::ScreenshotVariant variant;
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        QVERIFY(open(u"[{\"insert\":\"Read the \"},{\"insert\":\"guide\",\"attributes\":{\"link\":\"https://kivelo.test/g\"}},"
                     "{\"insert\":\"\\n\",\"attributes\":{\"header\":2}},{\"insert\":\"Run \"},{\"insert\":\"make\","
                     "\"attributes\":{\"code\":true}},{\"insert\":\" first\\n\"}]"_s,
                     645));
        select(14, 14);
        QTest::keyClick(_editor->body(), Qt::Key_Return);
        QTest::keyClicks(_editor->body(), u"Typed after the heading"_s);
        auto *status = _editor->findChild<QLabel *>(u"noteStatus"_s);
        QTRY_COMPARE(status->text(), t().common().unsaved());
        QVERIFY(_window->grab().save(variant.dir() + u"/note_editor_link_"_s + variant.suffix() + u".png"_s));
    }

    // In a narrow editor the formatting tools stay on one line that scrolls sideways; a click on
    // its scroll bar leaves the keyboard with the text. In a wide one nothing scrolls.
    void formattingToolsScrollSidewaysWhenNarrow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("narrow") << 480 << true;
        QTest::newRow("wide") << 1600 << false;
    }
    void formattingToolsScrollSidewaysWhenNarrow() {
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        QVERIFY(open(uR"([{"insert":"Text\n"}])"_s, width));
        auto *strip = _editor->findChild<QScrollArea *>(u"noteFormattingStrip"_s);
        QVERIFY(strip && strip->isVisible());
        QTRY_COMPARE(strip->horizontalScrollBar()->maximum() > 0, scrolls);
        auto *bold = _editor->findChild<QWidget *>(u"noteTool_format_bold"_s);
        auto *link = _editor->findChild<QWidget *>(u"noteTool_link"_s);
        const int row = bold->mapTo(strip->widget(), QPoint()).y();
        QCOMPARE(link->mapTo(strip->widget(), QPoint()).y() - row, 0);
        // The lists keep their whole width (the strip scrolls instead).
        auto *heading = _editor->findChild<QComboBox *>(u"noteHeading"_s);
        QVERIFY(heading->width() >= heading->sizeHint().width());
        auto *save = _editor->saveButton();
        QVERIFY(save->isVisible());
        QVERIFY(save->mapTo(_window.get(), QPoint(save->width(), 0)).x() <= _window->width());
        if (!scrolls) return;
        // The strip is as tall as its row and the bar under it.
        QVERIFY(strip->height() >= strip->widget()->sizeHint().height() + strip->horizontalScrollBar()->height() - 1);
        QScrollBar *bar = strip->horizontalScrollBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 4, bar->height() / 2));
        QTRY_VERIFY(bar->value() > 0);
        QVERIFY(_editor->body()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), u"!"_s);
        QCOMPARE(document()->firstBlock().text(), u"!Text"_s); // where the caret was
    }
};

QTEST_MAIN(NoteEditorTest)
#include "note_editor_test.moc"
