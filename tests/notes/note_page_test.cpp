// The note page against the stand-in, driven headless: a note written with a list and a picture,
// saved with Ctrl+S and opened again; the unsaved-changes question; a note link from another page;
// a failed save that keeps the text; screenshots of the page (view and edit mode, light, dark and
// Arabic), the folder dialog with its emoji picker and the search dialog.

#include "common/test_helpers.h"
#include "ui/components/error_view.h"
#include "data/note_data_source.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "note_backend_fixture.h"
#include "state/navigation_state.h"
#include "state/note/note_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/loading_view.h"
#include "widgets/progress_ring.h"
#include "ui/layout/desktop_layout.h"
#include "ui/page/desktop_note_page.h"
#include "ui/widget/note/note_editor_panel.h"
#include "ui/widget/note/note_folder_dialog.h"
#include "ui/widget/note/note_link_dialog.h"
#include "ui/widget/note/note_search_dialog.h"
#include "widgets/network_image_cache.h"
#include "widgets/rich_text/delta_document.h"
#include "widgets/virtual_list.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QWidgetAction>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QtTest>

using kivelo::test::visibleDialog;

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

namespace {

void screenshot(QWidget *widget, const QString &name) {
    const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    widget->grab().save(dir + QLatin1Char('/') + name + u".png"_s);
}

const QColor kPictureColour(0x33, 0x99, 0xcc);
const QString kKyotoNote = u"82000000-0000-4000-8000-000000000002"_s;

// What the editor shows for the picture embed `source` (a placeholder until the picture is there).
// The picture the editor shows for the stored picture `id`, whether its embed holds the id or a
// signed address of it.
QImage pictureIn(NoteEditorPanel *editor, const QString &id) {
    QTextDocument *document = editor->body()->document();
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QString name = f.toImageFormat().name();
            if (name == id || NoteDataSource::imageIdFromUrl(name) == std::optional<QString>(id)) {
                return document->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
            }
        }
    }
    return {};
}

} // namespace

class NotePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NoteBackendFixture> _fx;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    DesktopNotePage *_page = nullptr;
    QTemporaryDir _files;

    void openPage() {
        _window = std::make_unique<QWidget>();
        _window->resize(1200, 760);
        auto *layout = new QVBoxLayout(_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        _page = new DesktopNotePage(*_container, _window.get());
        layout->addWidget(_page);
        _window->show();
    }

    bool waitForRows() {
        return QTest::qWaitFor([&] { return _page->noteList() && !_page->noteList()->rows().isEmpty(); }, 10000);
    }

    bool waitForEditor(const QString &title) {
        return QTest::qWaitFor(
            [&] { return _page->editor()->isVisible() && _page->editor()->titleField()->text() == title; }, 10000);
    }

    QString pictureFile() {
        const QString path = _files.filePath(u"photo.png"_s);
        if (!QFile::exists(path)) {
            QImage image(120, 80, QImage::Format_RGB32);
            image.fill(QColor(0x33, 0x99, 0xcc));
            image.save(path);
        }
        return path;
    }

    NoteEditorPanel *openEditor() {
        _window = std::make_unique<QWidget>();
        _window->resize(900, 700);
        auto *layout = new QVBoxLayout(_window.get());
        auto *editor = new NoteEditorPanel(*_container, _window.get());
        layout->addWidget(editor);
        _window->show();
        return editor;
    }

    // A photo (1200 × 800, wider than the editor shows it; a fresh id each time) uploaded to the
    // stand-in and placed between two lines of `noteId`; answers the note's content as stored.
    QString putPictureInto(const QString &noteId, QString *pictureId) {
        const QString file = _files.filePath(u"wide.png"_s);
        if (!QFile::exists(file)) {
            QImage photo(1200, 800, QImage::Format_RGB32);
            photo.fill(kPictureColour);
            photo.save(file);
        }
        NoteDataSource source;
        const AppImage image = awaitTask(source.uploadNoteImage(file));
        awaitTask(source.insertNoteImages(noteId, {image.id()}));
        const QString content =
            uR"([{"insert":"Before"},{"insert":"\n","attributes":{"header":2}},{"insert":{"image":"%1"}},{"insert":"\nAfter\n"}])"_s
                .arg(image.id());
        _fx->sql(u"update public.notes set content = $$%1$$ where id = '%2';"_s.arg(content, noteId));
        *pictureId = image.id();
        return content;
    }

private slots:
    void initTestCase() {
        QApplication::setStyle(new AppStyle());
        QString error;
        _fx = std::make_unique<NoteBackendFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }

    void init() {
        _fx->restoreNotes();
        _fx->signIn(u"alice@kivelo.test"_s, kSatoFamily, kAlice);
        _container = std::make_unique<ProviderContainer>();
        NoteEditorPanel::setImagePicker([this](QWidget *) { return pictureFile(); });
    }

    void cleanup() {
        for (QWidget *w : QApplication::allWidgets()) {
            if (qobject_cast<QDialog *>(w) && w->isVisible()) w->close();
        }
        _window.reset();
        _page = nullptr;
        _container.reset();
        AppTheme::instance().setColors(std::nullopt);
    }

    void writesANoteWithAListAndAPictureAndOpensItAgain() {
        openPage();
        QVERIFY(waitForRows());
        QTest::mouseClick(_page->findChild<QPushButton *>(u"noteNewButton"_s), Qt::LeftButton);
        QVERIFY(waitForEditor(QString()));
        NoteEditorPanel *editor = _page->editor();
        QVERIFY(editor->isEditMode());
        QTRY_VERIFY(editor->titleField()->hasFocus());
        QTest::keyClicks(editor->titleField(), u"Groceries"_s);
        QTest::keyClick(editor->titleField(), Qt::Key_Return);
        QTRY_VERIFY(editor->body()->hasFocus());
        QTest::mouseClick(editor->findChild<QPushButton *>(u"noteTool_format_list_bulleted"_s), Qt::LeftButton);
        QTest::keyClicks(editor->body(), u"Milk"_s);
        QTest::keyClick(editor->body(), Qt::Key_Return);
        QTest::keyClicks(editor->body(), u"Eggs "_s);
        editor->body()->insertPlainText(u"🥚"_s);
        QTest::keyClick(editor->body(), Qt::Key_Return);
        editor->insertImage();
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isBusy(), 10000);
        QVERIFY(editor->hasUnsavedChanges());
        QVERIFY(_container->read(hasUnsavedNoteChangesProvider));
        QTest::keyClick(editor->body(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->hasUnsavedChanges() && !editor->isBusy(), 10000);
        QVERIFY(editor->isEditMode()); // a save does not end edit mode

        const QString id = *_container->read(selectedNoteIdProvider);
        const QString stored = _fx->sql(u"select content from public.notes where id = '%1'"_s.arg(id));
        QVERIFY2(stored.contains(uR"({"insert":"Milk"},{"insert":"\n","attributes":{"list":"bullet"}})"_s), qPrintable(stored));
        QVERIFY2(!stored.contains(u"http"_s), qPrintable(stored)); // the picture is stored by its id
        QVERIFY(stored.contains(u"{\"image\":\""_s));
        QCOMPARE(_fx->sql(u"select count(*) from public.note_images where note_id = '%1'"_s.arg(id)).trimmed(), u"1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(_page->noteList() && _page->noteList()->rowFor(id), 10000);

        // Opened again from scratch: the same document, in view mode, with its picture signed.
        _window.reset();
        _container = std::make_unique<ProviderContainer>();
        _container->set(selectedNoteIdProvider, std::optional<QString>(id));
        openPage();
        QVERIFY(waitForEditor(u"Groceries"_s));
        editor = _page->editor();
        QVERIFY(!editor->isEditMode());
        QVERIFY(editor->body()->isReadOnly());
        QCOMPARE(editor->storedContent(), stored.trimmed());
        QVERIFY(!editor->hasUnsavedChanges());
        // The text first, then the picture, signed and fetched.
        const QString pictureId = QRegularExpression(u"\"image\":\"([^\"]+)\""_s).match(stored).captured(1);
        QTRY_COMPARE_WITH_TIMEOUT(pictureIn(editor, pictureId).pixelColor(10, 10), kPictureColour, 10000);
        QVERIFY(!editor->hasUnsavedChanges());
        screenshot(_window.get(), u"note_page_view"_s);
        QTest::mouseClick(editor->editButton(), Qt::LeftButton);
        QTRY_VERIFY(editor->body()->hasFocus());
        screenshot(_window.get(), u"note_page_edit"_s);
    }

    // A new note lands at the top of the list; a list scrolled down brings it into view.
    void aNewNoteComesIntoView() {
        openPage();
        QVERIFY(waitForRows());
        QScrollBar *bar = _page->noteList()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTest::mouseClick(_page->findChild<QPushButton *>(u"noteNewButton"_s), Qt::LeftButton);
        QVERIFY(waitForEditor(QString()));
        const std::optional<QString> id = _container->read(selectedNoteIdProvider);
        QVERIFY(id.has_value());
        // The list loads again from its first page (the loading view stands in meanwhile).
        QTRY_VERIFY_WITH_TIMEOUT(_page->noteList() && _page->noteList()->rowFor(*id) != nullptr, 10000);
        QWidget *viewport = _page->noteList()->viewport();
        QTRY_VERIFY(viewport->rect().contains(
            QRect(_page->noteList()->rowFor(*id)->mapTo(viewport, QPoint(0, 0)), _page->noteList()->rowFor(*id)->size())));
    }

    // Scrolled to its end, the list loads the next page and only adds its rows: the rows listed
    // stay as they are (not indexed, measured or bound again) and keep their place.
    void aFurtherPageAddsOnlyItsRows() {
        _fx->fillSatoNotes(45);
        openPage();
        QVERIFY(waitForRows());
        VirtualList *list = _page->noteList();
        QCOMPARE(list->items().size(), 21); // a page and the progress row
        // The scroll bar has come: the rows are laid out again at the narrower width it leaves.
        QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->isVisible(), 10000);
        const QRect tenth = list->itemRect(9);
        list->resetStats();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(list->items().size(), 41, 10000);
        QCOMPARE(list->stats().indexed, 21);
        QVERIFY(list->stats().measured <= 21); // the new rows in view, the others when they come into view
        QCOMPARE(list->itemRect(9), tenth);
        QCOMPARE(list->items().at(20).id, _container->read(paginatedNotesProvider(std::nullopt)).notes.at(20).id());
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(list->items().size(), 45, 10000); // the last page: no progress row
        QCOMPARE(list->items().last().id, _container->read(paginatedNotesProvider(std::nullopt)).notes.last().id());
    }

    // The last row, while more may follow, is a spinning ring.
    void theProgressRowSpins() {
        _fx->fillSatoNotes(45);
        openPage();
        QVERIFY(waitForRows());
        VirtualList *list = _page->noteList();
        QCOMPARE(list->items().last().id, u"__more__"_s);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        // Read before the next page can have come (its answer needs the event loop).
        auto *more = list->findChild<QWidget *>(u"noteRowMore"_s);
        QVERIFY(more && more->isVisible());
        auto *ring = more->findChild<ProgressRing *>();
        QVERIFY(ring && ring->isVisible());
        QVERIFY(QRect(QPoint(), more->size()).contains(ring->geometry()));
        // The rows of notes show none.
        QTRY_COMPARE_WITH_TIMEOUT(list->items().size(), 41, 10000);
        for (QWidget *row : list->rows()) {
            QCOMPARE(row->findChild<ProgressRing *>()->isVisible(), row->objectName() == u"noteRowMore"_s);
        }
    }

    // A refresh (after a create, save, move or delete) starts the list from its first page: the
    // loading view stands in its place until that page has come.
    void aRefreshShowsTheLoadingView() {
        openPage();
        QVERIFY(waitForRows());
        refreshSelectedNoteList(*_container);
        QPointer<LoadingView> loading = _page->findChild<LoadingView *>(u"noteListLoading"_s);
        QVERIFY(loading);
        QVERIFY(!_page->noteList());
        QTRY_VERIFY(!loading || loading->isVisible()); // shown on the next turn of the event loop
        QVERIFY(waitForRows());
        QVERIFY(!_page->findChild<LoadingView *>(u"noteListLoading"_s));
    }

    // The context menus of a note and a folder: each entry with its icon, Delete in the error
    // colour, text and icon; the entry runs its action.
    void contextMenusHaveIconsAndARedDelete_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("menuName");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("note") << u"noteRow_"_s + kCurryNote << u"noteMenu"_s
                              << QStringList{u"noteMenuMove"_s, u"noteMenuDelete"_s};
        QTest::newRow("folder") << u"noteFolder_"_s + kRecipesFolder << u"noteFolderMenu"_s
                                << QStringList{u"noteFolderMenuEdit"_s, u"noteFolderMenuDelete"_s};
    }
    void contextMenusHaveIconsAndARedDelete() {
        QFETCH(QString, target);
        QFETCH(QString, menuName);
        QFETCH(QStringList, entries);
        openPage();
        QVERIFY(waitForRows());
        QWidget *clicked = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (clicked = _page->findChild<QWidget *>(target)) != nullptr; }, 10000));
        if (target.startsWith(u"noteRow_"_s)) {
            QTest::mouseClick(clicked, Qt::RightButton, {}, QPoint(40, 20));
        } else {
            emit clicked->customContextMenuRequested(QPoint(10, 10));
        }
        QMenu *menu = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (menu = _page->findChild<QMenu *>(menuName)) && menu->isVisible(); }, 5000));
        const QColor red = AppTheme::colors().red();
        for (const QString &name : entries) {
            auto *action = menu->findChild<QWidgetAction *>(name);
            QVERIFY2(action, qPrintable(name));
            QWidget *entry = action->defaultWidget();
            auto *text = entry->findChild<QLabel *>(u"menuEntryText"_s);
            QVERIFY(text && !text->text().isEmpty());
            QVERIFY(entry->findChildren<QWidget *>().size() >= 2); // the icon beside the text
            const QColor shown = text->palette().color(QPalette::WindowText);
            if (name.endsWith(u"Delete"_s)) QCOMPARE(shown, red);
            else QCOMPARE(shown, AppTheme::colors().label());
        }
        screenshot(menu, u"note_menu_"_s + QString::fromLatin1(QTest::currentDataTag()));
        // Delete asks first.
        QTest::mouseClick(menu->findChild<QWidgetAction *>(entries.last())->defaultWidget(), Qt::LeftButton);
        auto *question = visibleDialog<ConfirmDialog>(5000);
        QVERIFY(question);
        question->cancelButton()->click();
    }

    // Deleting the open note closes the editor before the deletion; its unsaved mark stays, so the
    // next pick of a note still asks. Deleting another note keeps the open one.
    void deletingTheOpenNoteClosesTheEditor() {
        _container->set(selectedNoteIdProvider, std::optional<QString>(kCurryNote));
        openPage();
        QVERIFY(waitForEditor(u"Curry for eight"_s));
        QVERIFY(waitForRows());
        const auto deleteNote = [&](const QString &id) {
            QWidget *row = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (row = _page->findChild<QWidget *>(u"noteRow_"_s + id)) != nullptr; }, 10000));
            QTest::mouseClick(row, Qt::RightButton, {}, QPoint(40, 20));
            QMenu *menu = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (menu = _page->findChild<QMenu *>(u"noteMenu"_s)) && menu->isVisible(); }, 5000));
            QTest::mouseClick(menu->findChild<QWidgetAction *>(u"noteMenuDelete"_s)->defaultWidget(), Qt::LeftButton);
            auto *question = visibleDialog<ConfirmDialog>(5000);
            QVERIFY(question);
            question->confirmButton()->click();
        };
        deleteNote(kKyotoNote);
        QTRY_COMPARE_WITH_TIMEOUT(_fx->sql(u"select count(*) from public.notes where id = '%1'"_s.arg(kKyotoNote)).trimmed(),
                                  u"0"_s, 10000);
        QCOMPARE(_container->read(selectedNoteIdProvider), std::optional<QString>(kCurryNote));

        _page->editor()->enterEditMode();
        QTest::keyClicks(_page->editor()->titleField(), u"!"_s);
        QTRY_VERIFY(_container->read(hasUnsavedNoteChangesProvider));
        deleteNote(kCurryNote);
        QTRY_VERIFY(!_container->read(selectedNoteIdProvider));
        QTRY_COMPARE_WITH_TIMEOUT(_fx->sql(u"select count(*) from public.notes where id = '%1'"_s.arg(kCurryNote)).trimmed(),
                                  u"0"_s, 10000);
        QTRY_VERIFY(_page->findChild<QWidget *>(u"noteEditorEmpty"_s)->isVisible());
        QVERIFY(_container->read(hasUnsavedNoteChangesProvider));
        QVERIFY(waitForRows());
        _page->selectNote(_page->noteList()->items().first().id);
        auto *question = visibleDialog<ConfirmDialog>(5000);
        QVERIFY(question);
        question->confirmButton()->click();
        QTRY_VERIFY(_container->read(selectedNoteIdProvider).has_value());
        QVERIFY(!_container->read(hasUnsavedNoteChangesProvider));
    }

    // A picture that cannot be had shows the broken-picture mark in its box.
    void aListedPictureThatFailsShowsTheBrokenMark() {
        _fx->sql(u"delete from public.note_images where note_id = '%1';"_s.arg(kCurryNote));
        QString pictureId;
        putPictureInto(kCurryNote, &pictureId);
        openPage();
        QVERIFY(waitForRows());
        auto *row = _page->noteList()->findChild<QWidget *>(u"noteRow_"_s + kCurryNote);
        QVERIFY(row);
        const QPoint middle(16 + 24, row->height() / 2);
        QTRY_COMPARE_WITH_TIMEOUT(row->grab().toImage().pixelColor(middle), kPictureColour, 10000);
        emit NetworkImageCache::instance().imageFailed(u"note-picture:"_s + pictureId);
        // The box in the fill colour (its edge), the mark in the tertiary text colour inside it.
        const QImage failed = row->grab().toImage();
        const QColor edge = failed.pixelColor(16 + 3, row->height() / 2);
        QVERIFY(edge != kPictureColour);
        int marked = 0;
        for (int x = 16 + 12; x < 16 + 36; ++x) {
            for (int y = row->height() / 2 - 12; y < row->height() / 2 + 12; ++y) marked += failed.pixelColor(x, y) != edge;
        }
        QVERIFY2(marked > 40, qPrintable(QString::number(marked)));
    }

    // A title longer than the search dialog's row ends with "…" and keeps the row to the dialog.
    void longTitlesInTheSearchEndWithAnEllipsis() {
        const QString title = u"A very long title "_s.repeated(20).trimmed();
        _fx->sql(u"update public.notes set title = '%1' where id = '%2';"_s.arg(title, kCurryNote));
        openPage();
        QVERIFY(waitForRows());
        _page->openSearch();
        auto *search = visibleDialog<NoteSearchDialog>(5000);
        QVERIFY(search);
        QTest::keyClicks(search->field(), u"very long"_s);
        QWidget *result = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (result = search->findChild<QWidget *>(u"noteSearchResult_"_s + kCurryNote)) != nullptr; }, 10000));
        auto *shown = result->findChild<QLabel *>(u"noteSearchResultTitle"_s);
        QVERIFY(shown);
        QTRY_VERIFY(shown->text().endsWith(u"…"_s));
        QVERIFY(title.startsWith(shown->text().chopped(1).trimmed()));
        QVERIFY(shown->fontMetrics().horizontalAdvance(shown->text()) <= shown->width());
        QVERIFY(result->width() <= 500);
        screenshot(_window.get(), u"note_search_long_title"_s);
    }

    void picturesFillInAfterTheTextAndAreNoEdit() {
        QString pictureId;
        const QString stored = putPictureInto(kCurryNote, &pictureId);
        const Note note = awaitTask(NoteDataSource().fetchNoteWithImages(kCurryNote));
        NoteEditorPanel *editor = openEditor();
        editor->setNote(note, true);
        // The text is there at once; the picture, not fetched yet, keeps a placeholder's room
        // until it arrives.
        QVERIFY(editor->body()->toPlainText().contains(u"After"_s));
        QCOMPARE(pictureIn(editor, pictureId).size(), QSize(160, 100));
        QVERIFY(pictureIn(editor, pictureId).pixelColor(10, 10) != kPictureColour);
        QCOMPARE(editor->storedContent(), stored);

        // Saved while the picture is on its way: stored as it was, the picture by its id.
        editor->save();
        QTRY_COMPARE_WITH_TIMEOUT(pictureIn(editor, pictureId).pixelColor(10, 10), kPictureColour, 10000);
        QCOMPARE(pictureIn(editor, pictureId).size(), QSize(560, 373));
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isBusy(), 10000);
        QCOMPARE(_fx->sql(u"select content from public.notes where id = '%1'"_s.arg(kCurryNote)).trimmed(), stored);
        // The picture's arrival is no edit: nothing unsaved, nothing to undo.
        QCOMPARE(editor->storedContent(), stored);
        QVERIFY(!editor->hasUnsavedChanges());
        QVERIFY(!_container->read(hasUnsavedNoteChangesProvider));
        QVERIFY(!editor->body()->document()->isUndoAvailable());

        // Opened again: the picture the cache keeps in memory is shown at once.
        editor->setNote(awaitTask(NoteDataSource().fetchNoteWithImages(kKyotoNote)), false);
        editor->setNote(note, false);
        QCOMPARE(pictureIn(editor, pictureId).pixelColor(10, 10), kPictureColour);
        // Kept on disk only: read from there, without a download.
        NetworkImageCache &cache = NetworkImageCache::instance();
        cache.clearMemory();
        const int downloads = cache.networkRequestCount();
        editor->setNote(awaitTask(NoteDataSource().fetchNoteWithImages(kKyotoNote)), false);
        editor->setNote(note, false);
        QTRY_COMPARE_WITH_TIMEOUT(pictureIn(editor, pictureId).pixelColor(10, 10), kPictureColour, 10000);
        QCOMPARE(cache.networkRequestCount(), downloads);
        QVERIFY(!editor->body()->document()->isUndoAvailable());
    }

    // A listed note's photo is its row's 48 x 48 cover, decoded at that size: the image cache
    // keeps the small copy only, never the photo.
    void aListedPictureIsKeptAsItsCoverOnly() {
        _fx->sql(u"delete from public.note_images where note_id = '%1';"_s.arg(kCurryNote)); // its own photo first
        QString pictureId;
        putPictureInto(kCurryNote, &pictureId);
        openPage();
        QVERIFY(waitForRows());
        auto *row = _page->noteList()->findChild<QWidget *>(u"noteRow_"_s + kCurryNote);
        QVERIFY(row);
        const QPoint cover(16 + 24, row->height() / 2);
        QTRY_COMPARE_WITH_TIMEOUT(row->grab().toImage().pixelColor(cover), kPictureColour, 10000);
        const NetworkImageCache &cache = NetworkImageCache::instance();
        const QString key = u"note-picture:"_s + pictureId;
        QCOMPARE(cache.cached(key, QSize(48, 48)).size(), QSize(72, 48));
        QVERIFY(cache.cached(key).isNull());
    }

    void aPictureOfANoteLeftNeverLandsInTheNextOne() {
        QString pictureId;
        putPictureInto(kCurryNote, &pictureId);
        const Note curry = awaitTask(NoteDataSource().fetchNoteWithImages(kCurryNote));
        const Note kyoto = awaitTask(NoteDataSource().fetchNoteWithImages(kKyotoNote));
        NoteEditorPanel *editor = openEditor();
        NetworkImageCache &cache = NetworkImageCache::instance();
        QSignalSpy failed(&cache, &NetworkImageCache::imageFailed);
        QSignalSpy ready(&cache, &NetworkImageCache::imageReady);
        // Kyoto opened before Curry's picture arrived.
        editor->setNote(curry, false);
        editor->setNote(kyoto, false);
        const QString shown = editor->storedContent();
        // Curry's picture, asked for before the switch, arrives after it and stays out of Kyoto.
        const QString curryKey = u"note-picture:"_s + pictureId;
        QTRY_VERIFY_WITH_TIMEOUT(failed.contains(QVariantList{curryKey}) ||
                                     std::any_of(ready.cbegin(), ready.cend(),
                                                 [&](const QVariantList &args) { return args.value(0) == curryKey; }),
                                 10000);
        QCOMPARE(editor->note()->id(), kKyotoNote);
        QCOMPARE(editor->storedContent(), shown);
        QVERIFY(pictureIn(editor, pictureId).isNull());
        // And when it arrives once more (another view asked for it), Kyoto stays as it is.
        QImage late(120, 80, QImage::Format_RGB32);
        late.fill(kPictureColour);
        emit cache.imageReady(curryKey, late);
        QCOMPARE(editor->note()->id(), kKyotoNote);
        QCOMPARE(editor->storedContent(), shown);
        QVERIFY(!editor->body()->toPlainText().contains(u"After"_s));
        QVERIFY(!editor->hasUnsavedChanges());
        QVERIFY(!editor->body()->document()->isUndoAvailable());
    }

    void anUploadFinishingAfterASwitchStaysWithItsNote() {
        NoteEditorPanel *editor = openEditor();
        editor->setNote(awaitTask(NoteDataSource().fetchNoteWithImages(kCurryNote)), true);
        const QString rows = u"select count(*) from public.note_images where note_id = '%1'"_s.arg(kCurryNote);
        const QString before = _fx->sql(rows).trimmed();
        editor->insertImage();
        QVERIFY(editor->isBusy());
        editor->setNote(awaitTask(NoteDataSource().fetchNoteWithImages(kKyotoNote)), false);
        const QString shown = editor->storedContent();
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isBusy(), 10000);
        // Recorded for the note it was chosen for, not put into the one on screen now.
        QCOMPARE(_fx->sql(rows).trimmed().toInt(), before.toInt() + 1);
        QCOMPARE(editor->storedContent(), shown);
        QVERIFY(!editor->hasUnsavedChanges());
    }

    void leavingUnsavedChangesAsks() {
        _container->set(selectedNoteIdProvider, std::optional<QString>(kCurryNote));
        openPage();
        QVERIFY(waitForEditor(u"Curry for eight"_s));
        NoteEditorPanel *editor = _page->editor();
        editor->enterEditMode();
        QTest::keyClicks(editor->titleField(), u"!"_s);
        QTRY_VERIFY(_container->read(hasUnsavedNoteChangesProvider));

        // Another folder: asked; Cancel keeps everything.
        _page->selectFolder(kTravelFolder);
        auto *question = visibleDialog<ConfirmDialog>(5000);
        QVERIFY(question);
        question->cancelButton()->click();
        QTest::qWait(50); // nothing may follow the cancel: no switch within this time
        QCOMPARE(_container->read(selectedNoteFolderIdProvider), std::nullopt);
        QCOMPARE(editor->titleField()->text(), u"Curry for eight!"_s);

        // A pick in the search dialog: asked; Cancel keeps the note, its text and the dialog.
        _page->openSearch();
        auto *search = visibleDialog<NoteSearchDialog>(5000);
        QVERIFY(search);
        QTest::keyClicks(search->field(), u"Kyoto"_s);
        QWidget *result = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (result = search->findChild<QWidget *>(u"noteSearchResult_"_s + kKyotoNote)) != nullptr; }, 10000));
        QTest::mouseClick(result, Qt::LeftButton);
        question = visibleDialog<ConfirmDialog>(5000);
        QVERIFY(question);
        question->cancelButton()->click();
        QTest::qWait(50);
        QCOMPARE(_container->read(selectedNoteIdProvider), std::optional<QString>(kCurryNote));
        QCOMPARE(editor->titleField()->text(), u"Curry for eight!"_s);
        QVERIFY(search->isVisible());
        search->reject();

        // Another note: asked; discarding moves on.
        _page->selectNote(u"82000000-0000-4000-8000-000000000002"_s);
        question = visibleDialog<ConfirmDialog>(5000);
        QVERIFY(question);
        question->confirmButton()->click();
        QVERIFY(waitForEditor(u"Kyoto trip"_s));
        QVERIFY(!_container->read(hasUnsavedNoteChangesProvider));
    }

    void fontControlsFormatTheSelectionAndWhatIsTypedNext() {
        _container->set(selectedNoteIdProvider, std::optional<QString>(kCurryNote));
        openPage();
        QVERIFY(waitForEditor(u"Curry for eight"_s));
        NoteEditorPanel *editor = _page->editor();
        editor->enterEditMode();
        auto *family = editor->findChild<QComboBox *>(u"noteFontFamily"_s);
        auto *size = editor->findChild<QComboBox *>(u"noteFontSize"_s);
        QVERIFY(family && size && family->isVisible() && size->isVisible());
        const auto choose = [](QComboBox *box, const QString &value) {
            const int index = box->findData(value);
            QVERIFY(index >= 0);
            box->setCurrentIndex(index);
            emit box->activated(index);
        };

        // A new last line, its first word selected: serif and large.
        QTextCursor cursor(editor->body()->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        const int line = cursor.position();
        cursor.insertText(u"Fancy plain"_s);
        cursor.setPosition(line);
        cursor.setPosition(line + 5, QTextCursor::KeepAnchor);
        editor->body()->setTextCursor(cursor);
        choose(family, u"serif"_s);
        choose(size, u"large"_s);
        // Nothing selected: the next words typed are monospace and huge.
        cursor.setPosition(line + 11);
        editor->body()->setTextCursor(cursor);
        choose(family, u"monospace"_s);
        choose(size, u"huge"_s);
        QTest::keyClicks(editor->body(), u" code"_s);
        QVERIFY2(editor->storedContent().endsWith(
                     uR"({"insert":".\n"},{"insert":"Fancy","attributes":{"font":"serif","size":"large"}},{"insert":" plain"},{"insert":" code","attributes":{"font":"monospace","size":"huge"}},{"insert":"\n"}])"_s),
                 qPrintable(editor->storedContent()));
        QVERIFY(editor->hasUnsavedChanges());

        // The controls show what is under the cursor; the usual entries clear the attributes.
        cursor.setPosition(line + 3);
        editor->body()->setTextCursor(cursor);
        QCOMPARE(family->currentData().toString(), u"serif"_s);
        QCOMPARE(size->currentData().toString(), u"large"_s);
        cursor.setPosition(line);
        cursor.setPosition(line + 5, QTextCursor::KeepAnchor);
        editor->body()->setTextCursor(cursor);
        choose(family, QString());
        choose(size, QString());
        QVERIFY2(editor->storedContent().endsWith(
                     uR"({"insert":".\nFancy plain"},{"insert":" code","attributes":{"font":"monospace","size":"huge"}},{"insert":"\n"}])"_s),
                 qPrintable(editor->storedContent()));
    }

    // The platform's bold, italic and underline keys toggle the format like the toolbar, for what
    // is typed next; a bold word keeps the size of the text around it while editing, as it does
    // after reopening. In view mode the keys change nothing.
    void formatKeysToggleWhatIsTypedNext_data() {
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("attribute");
        QTest::newRow("bold") << int(QKeySequence::Bold) << u"bold"_s;
        QTest::newRow("italic") << int(QKeySequence::Italic) << u"italic"_s;
        QTest::newRow("underline") << int(QKeySequence::Underline) << u"underline"_s;
    }
    void formatKeysToggleWhatIsTypedNext() {
        QFETCH(int, keys);
        QFETCH(QString, attribute);
        const QKeySequence sequence(static_cast<QKeySequence::StandardKey>(keys));
        openPage();
        QVERIFY(waitForRows());
        QTest::mouseClick(_page->findChild<QPushButton *>(u"noteNewButton"_s), Qt::LeftButton);
        QVERIFY(waitForEditor(QString()));
        NoteEditorPanel *editor = _page->editor();
        QTest::keyClicks(editor->titleField(), u"Keys"_s);
        QTest::keyClick(editor->titleField(), Qt::Key_Return);
        QTRY_VERIFY(editor->body()->hasFocus());
        QTest::keyClicks(editor->body(), u"plain "_s);
        QTest::keySequence(editor->body(), sequence);
        QVERIFY(editor->findChild<QPushButton *>(u"noteTool_format_"_s +
                                                 (attribute == u"underline"_s ? u"underlined"_s : attribute))
                    ->isChecked());
        QTest::keyClicks(editor->body(), u"loud"_s);
        QTest::keySequence(editor->body(), sequence);
        QTest::keyClicks(editor->body(), u" quiet"_s);
        QVERIFY2(editor->storedContent().contains(
                     uR"([{"insert":"plain "},{"insert":"loud","attributes":{"%1":true}},{"insert":" quiet\n"}])"_s.arg(
                         attribute)),
                 qPrintable(editor->storedContent()));

        // Every run is drawn at the body's size, formatted or not, and at the size it has when the
        // note is opened again.
        const auto drawnSizes = [](QTextDocument *document) {
            QSet<int> sizes;
            for (QTextBlock::iterator it = document->begin().begin(); !it.atEnd(); ++it) {
                const QFont font = it.fragment().charFormat().font().resolve(document->defaultFont());
                sizes.insert(QFontInfo(font).pixelSize());
            }
            return sizes;
        };
        const QSet<int> whileEditing = drawnSizes(editor->body()->document());
        QCOMPARE(whileEditing.size(), 1);

        QTest::keyClick(editor->body(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->hasUnsavedChanges() && !editor->isBusy(), 10000);
        const QString id = *_container->read(selectedNoteIdProvider);
        const QString saved = editor->storedContent();
        _window.reset();
        _container = std::make_unique<ProviderContainer>();
        _container->set(selectedNoteIdProvider, std::optional<QString>(id));
        openPage();
        QVERIFY(waitForEditor(u"Keys"_s));
        editor = _page->editor();
        QVERIFY(!editor->isEditMode());
        QCOMPARE(editor->storedContent(), saved);
        QCOMPARE(drawnSizes(editor->body()->document()), whileEditing);
        // In view mode the keys change nothing.
        QTextCursor cursor(editor->body()->document());
        cursor.movePosition(QTextCursor::End);
        editor->body()->setTextCursor(cursor);
        editor->body()->setFocus();
        QTest::keySequence(editor->body(), sequence);
        QCOMPARE(editor->storedContent(), saved);
        QVERIFY(!editor->hasUnsavedChanges());
    }

    // A click on any toolbar tool while writing leaves the keyboard with the text: what is typed
    // next lands in the note. By input events alone: the click, the menu's keys, the typing (sent
    // to whichever widget has the focus).
    void typingGoesOnAfterEveryTool_data() {
        QTest::addColumn<QString>("tool");
        for (const char *name : {"noteTool_undo", "noteTool_redo", "noteTool_format_bold", "noteTool_format_italic",
                                 "noteTool_format_underlined", "noteTool_strikethrough_s", "noteTool_code",
                                 "noteTool_format_clear", "noteFontFamily", "noteFontSize", "noteHeading",
                                 "noteTool_format_list_numbered", "noteTool_format_list_bulleted", "noteTool_checklist",
                                 "noteTool_data_object", "noteTool_format_quote", "noteTool_link", "noteInsertImage"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void typingGoesOnAfterEveryTool() {
        QFETCH(QString, tool);
        // Keys sent to no widget in particular go to the one with the keyboard focus.
        QWidget *const kFocused = nullptr;
        openPage();
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        QVERIFY(waitForRows());
        QTest::mouseClick(_page->findChild<QPushButton *>(u"noteNewButton"_s), Qt::LeftButton);
        QVERIFY(waitForEditor(QString()));
        NoteEditorPanel *editor = _page->editor();
        QTRY_VERIFY(editor->titleField()->hasFocus());
        QTest::keyClicks(kFocused, u"Tools"_s);
        QTest::keyClick(kFocused, Qt::Key_Return);
        QTRY_VERIFY(editor->body()->hasFocus());
        QTest::keyClicks(kFocused, u"before "_s);

        auto *widget = editor->findChild<QWidget *>(tool);
        QVERIFY(widget && widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton);
        if (qobject_cast<QComboBox *>(widget)) {
            // The list opens; one entry down and Enter picks it.
            QTRY_VERIFY(QApplication::activePopupWidget());
            QTest::keyClick(kFocused, Qt::Key_Down);
            QTest::keyClick(kFocused, Qt::Key_Return);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
        if (tool == u"noteTool_link"_s) {
            // Its dialog asks for a link; Escape closes it and gives the keyboard back.
            auto *dialog = visibleDialog<NoteLinkDialog>(5000);
            QVERIFY(dialog);
            QTest::keyClick(kFocused, Qt::Key_Escape);
            QTRY_VERIFY(!visibleDialog<NoteLinkDialog>(0));
        }
        // The keys go where the window's keyboard focus is (the headless platform leaves no window
        // active after a menu closes, where a window manager makes the window active again).
        QTRY_COMPARE(_window->focusWidget(), editor->body());
        QTest::keyClicks(_window->focusWidget(), u"after"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isBusy(), 10000);
        QCOMPARE(_window->focusWidget(), editor->body());
        QVERIFY2(editor->body()->toPlainText().contains(u"after"_s), qPrintable(editor->body()->toPlainText()));
        QCOMPARE(editor->titleField()->text(), u"Tools"_s);
    }

    void leavingTheNotePageThroughTheLayoutAsks_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("another page") << u"page"_s;
        QTest::newRow("closing the window") << u"close"_s;
        QTest::newRow("the group switcher (switch or sign out)") << u"group"_s;
    }
    void leavingTheNotePageThroughTheLayoutAsks() {
        QFETCH(QString, way);
        bool switcherOpened = false;
        DesktopLayout::Services services;
        services.loadGroup = []() -> QCoro::Task<std::optional<Group>> { co_return std::nullopt; };
        ProviderContainer *container = _container.get();
        services.buildPage = [container](DesktopPage page, DesktopLayout *) -> QWidget * {
            if (page == DesktopPage::note) return new DesktopNotePage(*container);
            return new QWidget();
        };
        services.showGroupSwitcher = [&switcherOpened](QWidget *, const std::optional<Group> &, std::function<void()>,
                                                       std::function<void()>) { switcherOpened = true; };
        _container->set(selectedNoteIdProvider, std::optional<QString>(kCurryNote));
        auto layout = std::make_unique<DesktopLayout>(*_container, [] {}, [] {}, services);
        layout->resize(1300, 800);
        layout->show();
        QVERIFY(QTest::qWaitForWindowExposed(layout.get()));
        layout->onPageSelected(DesktopPage::note);
        QPointer<DesktopNotePage> page = layout->findChild<DesktopNotePage *>();
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->editor()->titleField()->text(), u"Curry for eight"_s, 10000);
        page->editor()->enterEditMode();
        QTest::keyClicks(page->editor()->titleField(), u"!"_s);
        QTRY_VERIFY(_container->read(hasUnsavedNoteChangesProvider));

        const auto leave = [&] {
            if (way == u"page"_s) layout->onPageSelected(DesktopPage::calendar);
            else if (way == u"close"_s) layout->close();
            else layout->showGroupSwitcher();
        };
        const auto left = [&] {
            if (way == u"page"_s) return layout->currentPage() == DesktopPage::calendar && !page;
            if (way == u"close"_s) return !layout->isVisible();
            return switcherOpened;
        };
        // Cancel: nothing happens and the text stays.
        leave();
        auto *question = visibleDialog<ConfirmDialog>(5000);
        QVERIFY(question);
        question->cancelButton()->click();
        QTest::qWait(50); // nothing may follow the cancel: no way out within this time
        QVERIFY(!left());
        QCOMPARE(layout->currentPage(), DesktopPage::note);
        QCOMPARE(page->editor()->titleField()->text(), u"Curry for eight!"_s);
        QVERIFY(_container->read(hasUnsavedNoteChangesProvider));
        // Discard: the way out goes ahead.
        leave();
        question = visibleDialog<ConfirmDialog>(5000);
        QVERIFY(question);
        question->confirmButton()->click();
        QTRY_VERIFY(left());
        if (way == u"page"_s) {
            // Back on the note page nothing is unsaved, so opening another note does not ask.
            layout->onPageSelected(DesktopPage::note);
            QVERIFY(!_container->read(hasUnsavedNoteChangesProvider));
        }
    }

    void aFailedSaveKeepsTheText() {
        _container->set(selectedNoteIdProvider, std::optional<QString>(kCurryNote));
        openPage();
        QVERIFY(waitForEditor(u"Curry for eight"_s));
        NoteEditorPanel *editor = _page->editor();
        editor->enterEditMode();
        QTest::keyClicks(editor->body(), u"Extra line "_s);
        // The note is deleted elsewhere meanwhile.
        _fx->sql(u"delete from public.notes where id = '%1'"_s.arg(kCurryNote));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isBusy(), 10000);
        QVERIFY(editor->hasUnsavedChanges());
        QVERIFY(editor->body()->toPlainText().contains(u"Extra line"_s));
        QVERIFY(_container->read(hasUnsavedNoteChangesProvider));
    }

    // A note of over half a million characters opens whole: editable at once, and saved whole.
    void aLongNoteOpensWholeAndIsSavedWhole() {
        const QString id = u"82000000-0000-4000-8000-0000000000f1"_s;
        const int length = 512 * 1024 + 1000;
        _fx->sql(u"insert into public.notes (id, title, content, group_id, created_user_id) values ('%1', 'One word', "
                 "'[{\"insert\":\"' || repeat('w', %2) || '\\n\"}]', '%3', '%4');"_s
                     .arg(id)
                     .arg(length)
                     .arg(kSatoFamily, kAlice));
        const QString stored = _fx->sql(u"select md5(content) from public.notes where id = '%1'"_s.arg(id)).trimmed();
        const auto storedNow = [&] {
            return _fx->sql(u"select md5(content) from public.notes where id = '%1'"_s.arg(id)).trimmed();
        };
        _container->set(selectedNoteIdProvider, std::optional<QString>(id));
        openPage();
        QVERIFY(waitForEditor(u"One word"_s));
        NoteEditorPanel *editor = _page->editor();
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoading(), 20000);
        QCOMPARE(storedNow(), stored);
        QVERIFY(editor->body()->isVisible());
        QCOMPARE(editor->body()->document()->firstBlock().length(), length + 1);
        QVERIFY(editor->editButton()->isEnabled());
        editor->enterEditMode();
        QVERIFY(editor->isEditMode());
        QTRY_VERIFY(editor->body()->hasFocus());
        editor->body()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor->body(), u"!"_s);
        QTest::keyClick(editor->body(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(storedNow() != stored && !editor->isBusy(), 20000);
        QCOMPARE(_fx->sql(u"select length(content) from public.notes where id = '%1'"_s.arg(id)).trimmed(),
                 QString::number(length + 18)); // the word, "!" and the line end in one operation
    }

    void aNoteLinkFromAnotherPageOpensTheNote() {
        DesktopLayout::Services services;
        services.loadGroup = []() -> QCoro::Task<std::optional<Group>> { co_return std::nullopt; };
        ProviderContainer *container = _container.get();
        services.buildPage = [container](DesktopPage page, DesktopLayout *) -> QWidget * {
            if (page == DesktopPage::note) return new DesktopNotePage(*container);
            return new QWidget();
        };
        services.selectNote = [container](const QString &id) { openNoteFromLink(*container, id); };
        DesktopLayout layout(*_container, [] {}, [] {}, services);
        layout.resize(1300, 800);
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        layout.onPageSelected(DesktopPage::calendar);
        _container->set(pendingNoteIdProvider, std::optional<QString>(kCurryNote));
        QCOMPARE(layout.currentPage(), DesktopPage::note);
        auto *page = layout.findChild<DesktopNotePage *>();
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->editor()->titleField()->text(), u"Curry for eight"_s, 10000);
        QVERIFY(page->editor()->isVisible());
    }

    void screenshots() {
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            _container = std::make_unique<ProviderContainer>();
            _container->set(selectedNoteIdProvider, std::optional<QString>(u"82000000-0000-4000-8000-000000000002"_s));
            openPage();
            QVERIFY(waitForRows());
            QVERIFY(waitForEditor(u"Kyoto trip"_s));
            screenshot(_window.get(), dark ? u"note_page_dark"_s : u"note_page_light"_s);

            _page->openSearch();
            auto *search = visibleDialog<NoteSearchDialog>(5000);
            QVERIFY(search);
            QTest::keyClicks(search->field(), u"note 1"_s);
            QTRY_VERIFY_WITH_TIMEOUT(search->findChild<QWidget *>(u"noteSearchResult_82000000-0000-4000-8000-000000000101"_s), 10000);
            screenshot(_window.get(), dark ? u"note_search_dark"_s : u"note_search_light"_s);
            search->reject();
            QTRY_COMPARE(_container->read(noteSearchQueryProvider), QString());

            if (!dark) {
                QTest::mouseClick(_page->findChild<QPushButton *>(u"noteAddFolder"_s), Qt::LeftButton);
                auto *folder = visibleDialog<NoteFolderDialog>(5000);
                QVERIFY(folder);
                QCOMPARE(folder->selectedEmoji(), u"📁"_s);
                QTest::mouseClick(folder->emojiButton(), Qt::LeftButton);
                QTRY_VERIFY(folder->picker()->isVisible());
                QTest::mouseClick(folder->findChild<QPushButton *>(u"noteEmojiCategory2"_s), Qt::LeftButton);
                QTest::keyClicks(folder->nameField(), u"Recipes to try"_s);
                screenshot(_window.get(), u"note_folder_dialog_picker"_s);
                QTest::mouseClick(folder->findChild<QPushButton *>(u"noteEmoji_3"_s), Qt::LeftButton);
                QCOMPARE(folder->selectedEmoji(), u"🍌"_s);
                QVERIFY(!folder->picker()->isVisible());
                folder->reject();
            }
            _window.reset();
        }
        AppTheme::instance().setColors(std::nullopt);
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        _container = std::make_unique<ProviderContainer>();
        _container->set(selectedNoteIdProvider, std::optional<QString>(kCurryNote));
        openPage();
        QVERIFY(waitForRows());
        QVERIFY(waitForEditor(u"Curry for eight"_s));
        QCOMPARE(_page->layoutDirection(), Qt::RightToLeft);
        screenshot(_window.get(), u"note_page_arabic"_s);
        // The note's menu and the search dialog, right to left.
        QWidget *row = _page->noteList()->findChild<QWidget *>(u"noteRow_"_s + kCurryNote);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::RightButton, {}, QPoint(40, 20));
        QMenu *menu = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (menu = _page->findChild<QMenu *>(u"noteMenu"_s)) && menu->isVisible(); }, 5000));
        screenshot(menu, u"note_menu_arabic"_s);
        menu->close();
        _page->openSearch();
        auto *search = visibleDialog<NoteSearchDialog>(5000);
        QVERIFY(search);
        QTest::keyClicks(search->field(), u"note 1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(search->findChild<QWidget *>(u"noteSearchResult_82000000-0000-4000-8000-000000000101"_s), 10000);
        screenshot(_window.get(), u"note_search_arabic"_s);
        search->reject();
        _window.reset();
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

QTEST_MAIN(NotePageTest)
#include "note_page_test.moc"
