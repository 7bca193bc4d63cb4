// The note page with 2,000 notes of one household in the stand-in (every tenth with a picture) and
// one long note of 5,000 words with 20 pictures:
// - opening the long note from the list to the first paint of its text, in three fresh runs, with
//   the share of the backend read (the note in working form, every picture looked up and signed)
//   and of the screen (from the note's arrival to the painted editor), and the time until all 20
//   pictures are shown (fetched and scaled after the first paint; the first run finds none of them
//   in the image cache);
// - typing into the middle of the long note: key press to the repainted editor;
// - scrolling the whole list at 60 px a frame: the time of each frame (scroll and repaint), once
//   while the thumbnails arrive and once with them in memory;
// - paging the whole list in: the load of the next page at the first and at the last page, and the
//   resident memory of the process before the page, with all notes listed, and after scrolling;
// - opening a note as long as the backend takes (a word of 400 KB; 60,000 list lines): click to
//   first paint, and the longest the event loop went without turning meanwhile; then the rest of
//   the 60,000-line note laid out (the longest block meanwhile), and typing at its end: key to the
//   text painted.

#include "../common/bench_support.h"
#include "data/note_data_source.h"
#include "foundation/constants.h"
#include "notes/note_backend_fixture.h"
#include "state/note/note_state.h"
#include "ui/page/desktop_note_page.h"
#include "ui/widget/note/note_editor_panel.h"
#include "widgets/network_image_cache.h"
#include "widgets/rich_text/delta_document.h"
#include "widgets/virtual_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace kivelo;
using namespace kivelo::bench;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

namespace {

const int kNotes = scaled(2000); // times KIVELO_BENCH_SCALE
constexpr int kWords = 5000;
constexpr int kPictures = 20;
const QString kLongNote = u"82900000-0000-4000-8000-000000000001"_s;
const QString kLongTitle = u"Long note"_s;
const QString kWordNote = u"82900000-0000-4000-8000-000000000002"_s;
const QString kLinesNote = u"82900000-0000-4000-8000-000000000003"_s;

struct Page {
    std::unique_ptr<QWidget> window;
    DesktopNotePage *page = nullptr;
};

void openPage(ProviderContainer &container, Page &out) {
    out.window = std::make_unique<QWidget>();
    out.window->resize(1200, 800);
    auto *layout = new QVBoxLayout(out.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    out.page = new DesktopNotePage(container, out.window.get());
    layout->addWidget(out.page);
    out.window->show();
}

bool waitForList(Page &page) {
    return QTest::qWaitFor([&] { return page.page->noteList() && !page.page->noteList()->rows().isEmpty(); }, 60000);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    if (values.isEmpty()) return 0;
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(values.size() * p)));
}

// The names of the pictures in a document, each once, in document order.
QStringList pictureNames(const QTextDocument *document) {
    QStringList names;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QString name = format.toImageFormat().name();
            if (!names.contains(name)) names.append(name);
        }
    }
    return names;
}

// A photo-sized picture (1600 x 1200) that is not one flat colour.
QString writePicture(const QTemporaryDir &dir, int n) {
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 1600, 1200);
    gradient.setColorAt(0, QColor::fromHsv((n * 37) % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((n * 37 + 120) % 360, 200, 120));
    p.fillRect(image.rect(), gradient);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(300);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(n + 1));
    p.end();
    const QString path = dir.filePath(u"picture-%1.png"_s.arg(n));
    image.save(path);
    return path;
}

// 250 paragraphs of 20 words (a few bold), a heading every 25 paragraphs, a picture on its own line
// after every 12th paragraph.
QString longNoteContent(const QStringList &pictures) {
    static const QStringList words{u"kitchen"_s, u"garden"_s, u"Monday"_s, u"remember"_s, u"school"_s,
                                   u"groceries"_s, u"ticket"_s, u"weekend"_s, u"recipe"_s, u"laundry"_s,
                                   u"birthday"_s, u"train"_s, u"doctor"_s, u"library"_s, u"holiday"_s};
    QJsonArray ops;
    int written = 0;
    int picture = 0;
    for (int p = 0; written < kWords; ++p) {
        if (p % 25 == 0) {
            ops.append(QJsonObject{{u"insert"_s, u"Section %1"_s.arg(p / 25 + 1)}});
            ops.append(QJsonObject{{u"insert"_s, u"\n"_s}, {u"attributes"_s, QJsonObject{{u"header"_s, 2}}}});
        }
        QStringList line;
        for (int w = 0; w < 20; ++w) line.append(words.at((p * 20 + w) % words.size()));
        written += 20;
        ops.append(QJsonObject{{u"insert"_s, line.mid(0, 8).join(u' ') + u' '}});
        ops.append(QJsonObject{{u"insert"_s, line.mid(8, 3).join(u' ')}, {u"attributes"_s, QJsonObject{{u"bold"_s, true}}}});
        ops.append(QJsonObject{{u"insert"_s, u' ' + line.mid(11).join(u' ') + u".\n"_s}});
        if (p % 12 == 5 && picture < pictures.size()) {
            ops.append(QJsonObject{{u"insert"_s, QJsonObject{{u"image"_s, pictures.at(picture++)}}}});
            ops.append(QJsonObject{{u"insert"_s, u"\n"_s}});
        }
    }
    return QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
}

struct Frames {
    QList<double> ms;
    int over = 0; // frames longer than 1/60 s
};

// Scrolls the list from the top to the end at `step` pixels a frame; each frame is the scroll and
// the repaint of the list, with the events that came meanwhile (thumbnails) handled between frames.
Frames scrollThrough(VirtualList *list, int step) {
    Frames frames;
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    for (int value = step; value <= bar->maximum() + step; value += step) {
        clock.start();
        bar->setValue(std::min(value, bar->maximum()));
        list->viewport()->repaint();
        const double ms = clock.nsecsElapsed() / 1e6;
        frames.ms.append(ms);
        if (ms > 1000.0 / 60) ++frames.over;
        QCoreApplication::processEvents();
    }
    return frames;
}

// The longest the event loop went without turning while it is watched: a timer due every
// millisecond notes the gaps between its turns.
struct LoopWatch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    LoopWatch() {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        timer.start();
    }
};

void printFrames(const char *pass, const Frames &f) {
    std::printf("| %s | %lld | %.2f ms | %.2f ms | %.2f ms | %d |\n", pass, static_cast<long long>(f.ms.size()),
                median(f.ms), percentile(f.ms, 0.95), *std::max_element(f.ms.begin(), f.ms.end()), f.over);
}

} // namespace

// Loads every further page of the list (at most five minutes' worth), each as the user's scroll
// to the end would: the read, the thumbnails and the list taking it. Gives each page's time.
QList<double> pageAllIn(ProviderContainer &container) {
    auto &notifier = container.notifier(paginatedNotesProvider(std::nullopt));
    QList<double> loads;
    QElapsedTimer timer;
    timer.start();
    while (container.read(paginatedNotesProvider(std::nullopt)).hasMore && timer.elapsed() < 300000) {
        if (container.read(paginatedNotesProvider(std::nullopt)).isLoading) {
            QTest::qWait(5);
            continue;
        }
        QElapsedTimer one;
        one.start();
        awaitTask(notifier.loadMore());
        QCoreApplication::processEvents();
        loads.append(one.nsecsElapsed() / 1e6);
    }
    return loads;
}

static int measure(int argc, char **argv) {
    QApplication app(argc, argv);
    // Dressed as the client's start-up dresses its window: its scroll bars (a thin thumb, where
    // Qt's own style draws gradients that cost tens of milliseconds a paint) and its font.
    bench::payFirstFont();
    // The pictures come from the stand-in on a loopback address, which only the dev flavour fetches
    // (a Release build starts in prod).
    Constants::setFlavor(Flavor::dev);
    QLoggingCategory::setFilterRules(u"kivelo.*.debug=false\nkivelo.*.info=false"_s);
    QString error;
    NoteBackendFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.signIn(u"alice@kivelo.test"_s, kSatoFamily, kAlice);
    fx.fillSatoNotes(kNotes);

    // The pictures: uploaded as a member would, so the stand-in serves and signs real files.
    QTemporaryDir files;
    QStringList pictureIds;
    {
        NoteDataSource source;
        for (int n = 0; n < kPictures; ++n) pictureIds.append(awaitTask(source.uploadNoteImage(writePicture(files, n))).id());
    }
    QStringList rows;
    for (const QString &id : pictureIds) rows.append(u"('%1', '%2', '%3')"_s.arg(kLongNote, id, kSatoFamily));
    fx.sql(u"insert into public.notes (id, title, content, group_id, created_user_id, updated_at) values "
           "('%1', '%2', $note$%3$note$, '%4', '%5', now() + interval '1 minute');"
           "insert into public.note_images (note_id, image_id, group_id) values %6;"
           // Every tenth listed note has a thumbnail.
           "insert into public.note_images (note_id, image_id, group_id) select id, ('{%7}'::uuid[])[(row_number() "
           "over (order by title) % %8) + 1], group_id from public.notes where group_id = '%4' and title ~ '^Paged [0-9]*0$';"
           "analyze;"_s.arg(kLongNote, kLongTitle, longNoteContent(pictureIds), kSatoFamily, kAlice, rows.join(u", "_s),
                           pictureIds.join(u','))
               .arg(kPictures));

    // --- paging the whole list in, and what the page holds ---------------------------------------
    QList<double> pageLoads;
    double pagingAll = 0;
    const long memoryBefore = memoryKiB().first;
    long memoryListed = 0;
    std::pair<long, long> memoryScrolled;
    {
        ProviderContainer container;
        Page page;
        openPage(container, page);
        if (!waitForList(page)) return 1;
        QElapsedTimer timer;
        timer.start();
        pageLoads = pageAllIn(container);
        pagingAll = timer.nsecsElapsed() / 1e6;
        memoryListed = memoryKiB().first;
        (void)scrollThrough(page.page->noteList(), 60);
        QTest::qWait(1000); // the last thumbnails settle
        memoryScrolled = memoryKiB();
    }

    // --- opening the long note ------------------------------------------------------------------
    QList<double> reads;
    for (int run = 0; run < 3; ++run) {
        NoteDataSource source;
        QElapsedTimer timer;
        timer.start();
        const Note note = awaitTask(source.fetchNoteWithImages(kLongNote));
        reads.append(timer.nsecsElapsed() / 1e6);
        if (note.noteImages().size() != kPictures) {
            std::fprintf(stderr, "read %lld pictures\n", static_cast<long long>(note.noteImages().size()));
            return 1;
        }
    }
    // The screen's own parts: building the document alone, and the editor taking the note.
    QList<double> builds;
    QList<double> takes;
    {
        NoteDataSource source;
        const Note note = awaitTask(source.fetchNoteWithImages(kLongNote));
        for (int run = 0; run < 3; ++run) {
            QTextDocument document;
            QElapsedTimer timer;
            timer.start();
            DeltaDocument::read(*note.content(), &document);
            builds.append(timer.nsecsElapsed() / 1e6);
        }
        for (int run = 0; run < 3; ++run) {
            ProviderContainer container;
            QWidget window;
            window.resize(900, 800);
            auto *layout = new QVBoxLayout(&window);
            auto *editor = new NoteEditorPanel(container, &window);
            layout->addWidget(editor);
            window.show();
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            editor->setNote(note, false);
            // A long note is read on a worker: taken when its document is in place.
            if (!waitWithoutNaps([&] { return !editor->isLoading(); }, 60000)) {
                std::fprintf(stderr, "the editor did not take the note\n");
                return 1;
            }
            takes.append(timer.nsecsElapsed() / 1e6);
        }
    }
    answerErrorsIfAsked();
    UserWaits waits("notes");
    QList<double> opens;
    QList<double> screens;
    QList<double> allPictures;
    for (int run = 0; run < 3; ++run) {
        ProviderContainer container;
        Page page;
        {
            UserWait wait;
            openPage(container, page);
            if (!waits.add(QStringLiteral("page open (built to list painted)"),
                           settleOrFail(wait, page.page,
                                        [&] { return page.page->noteList() && !page.page->noteList()->rows().isEmpty(); },
                                        60000))) {
                return 1;
            }
        }
        QTest::qWait(200);
        NoteEditorPanel *editor = page.page->editor();
        PaintProbe probe;
        QElapsedTimer clock;
        probe.clock = &clock;
        editor->body()->viewport()->installEventFilter(&probe);
        qint64 arrivedAt = -1;
        auto subscription = container.listen(selectedNoteProvider, [&] {
            const auto &value = container.read(selectedNoteProvider);
            if (value.hasValue() && !value.isLoading()) arrivedAt = clock.nsecsElapsed();
        });
        UserWait wait(editor);
        clock.start();
        page.page->selectNote(kLongNote);
        if (!waits.add(QStringLiteral("open the long note (click to its text painted)"),
                       wait.until([&] {
                               return editor->titleField()->text() == kLongTitle && !editor->isLoading() &&
                                      !probe.paints.isEmpty();
                           },
                                  60000))) {
            return 1;
        }
        const qint64 paintedAt = probe.paints.first();
        editor->body()->viewport()->removeEventFilter(&probe);
        opens.append(paintedAt / 1e6);
        screens.append((paintedAt - arrivedAt) / 1e6);
        // Every picture in place: opaque, where its placeholder is see-through.
        // The editor names each picture by the address it was read with (a signed address, not
        // the stored id), so the names are taken from the document itself.
        const auto allShown = [&] {
            const QStringList names = pictureNames(editor->body()->document());
            if (names.size() != pictureIds.size()) return false;
            for (const QString &name : names) {
                const QImage shown =
                    editor->body()->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
                if (shown.isNull() || shown.pixelColor(5, 5).alpha() != 255) return false;
            }
            return true;
        };
        if (!waitWithoutNaps(allShown, 60000)) {
            std::fprintf(stderr, "the pictures were not all shown\n");
            return 1;
        }
        allPictures.append(clock.nsecsElapsed() / 1e6);
    }

    // --- typing into the long note ----------------------------------------------------------------
    QList<double> keys;
    QList<double> encodes;
    {
        ProviderContainer container;
        container.set(selectedNoteIdProvider, std::optional<QString>(kLongNote));
        Page page;
        openPage(container, page);
        NoteEditorPanel *editor = page.page->editor();
        if (!QTest::qWaitFor([&] { return editor->isVisible() && editor->titleField()->text() == kLongTitle && !editor->isLoading(); },
                             60000)) {
            std::fprintf(stderr, "the note did not open\n");
            return 1;
        }
        editor->enterEditMode();
        QTest::qWait(300); // the pictures come in
        QTextEdit *body = editor->body();
        body->setFocus();
        QTextCursor cursor = body->textCursor();
        cursor.setPosition(body->document()->characterCount() / 2);
        body->setTextCursor(cursor);
        body->ensureCursorVisible();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        for (int n = 0; n < 120; ++n) {
            clock.start();
            QTest::keyClick(body, n % 10 == 9 ? Qt::Key_Space : Qt::Key_A);
            QCoreApplication::sendPostedEvents();
            body->viewport()->repaint();
            if (n >= 20) keys.append(clock.nsecsElapsed() / 1e6); // the first keys warm the caches
            QCoreApplication::processEvents();
        }
        // The same keys as the member sees them: the key to the next paint of the text, the event
        // loop's own way.
        for (int n = 0; n < 20; ++n) {
            UserWait wait(body);
            QTest::keyClick(body, Qt::Key_B);
            waits.add(QStringLiteral("a keystroke in the long note (key to the text painted)"), wait.until([] { return true; }));
        }
        for (int n = 0; n < 20; ++n) {
            clock.start();
            const QString text = DeltaDocument::writeText(body->document());
            encodes.append(clock.nsecsElapsed() / 1e6);
        }
    }

    // --- scrolling the list ------------------------------------------------------------------------
    Frames cold;
    Frames warm;
    qsizetype listed = 0;
    {
        ProviderContainer container;
        Page page;
        openPage(container, page);
        if (!waitForList(page)) return 1;
        (void)pageAllIn(container);
        VirtualList *list = page.page->noteList();
        (void)QTest::qWaitFor([&] { return list->items().size() >= kNotes; }, 30000);
        listed = list->items().size();
        NetworkImageCache::instance().clearMemory();
        cold = scrollThrough(list, 60);
        QTest::qWait(1000); // the last thumbnails settle
        warm = scrollThrough(list, 60);
    }

    // --- notes as long as the backend takes -----------------------------------------------------
    fx.sql(u"insert into public.notes (id, title, content, group_id, created_user_id) values "
           "('%1', 'One word', '[{\"insert\":\"' || repeat('w', 400000) || '\\n\"}]', '%3', '%4'), "
           "('%2', 'Many lines', (select '[' || string_agg('{\"insert\":\"item ' || n || '\"},{\"insert\":\"\\n\","
           "\"attributes\":{\"list\":\"bullet\"}}', ',' order by n) || ']' from generate_series(1, 60000) n), "
           "'%3', '%4');"_s.arg(kWordNote, kLinesNote, kSatoFamily, kAlice));
    QList<std::pair<double, double>> hugeOpens; // click to first paint, longest block
    for (const QString &id : {kWordNote, kLinesNote}) {
        ProviderContainer container;
        Page page;
        openPage(container, page);
        if (!waitForList(page)) return 1;
        QTest::qWait(200);
        NoteEditorPanel *editor = page.page->editor();
        PaintProbe probe;
        QElapsedTimer clock;
        probe.clock = &clock;
        editor->body()->viewport()->installEventFilter(&probe);
        const QString title = id == kWordNote ? u"One word"_s : u"Many lines"_s;
        LoopWatch watch;
        clock.start();
        page.page->selectNote(id);
        if (!waitWithoutNaps([&] { return editor->titleField()->text() == title && !editor->isLoading() && !probe.paints.isEmpty(); },
                             300000)) {
            std::fprintf(stderr, "the long note was not painted\n");
            return 1;
        }
        editor->body()->viewport()->removeEventFilter(&probe);
        hugeOpens.append({probe.paints.first() / 1e6, watch.longest / 1e6});
        waits.add(id == kWordNote ? QStringLiteral("open a note of one 400 KB word (click to first paint)")
                                  : QStringLiteral("open the 60,000-line note (click to first paint)"),
                  {probe.paints.first() / 1e6, watch.longest / 1e6});
        if (id != kLinesNote) continue;
        // The whole note is laid out in steps after its first paint: typing waits for none of it.
        QTextEdit *body = editor->body();
        // (Its height, the scroll range, grows as it is laid out; asking the layout for its size
        // would lay out the rest at once.)
        int range = -1;
        LoopWatch layoutWatch;
        if (!waitWithoutNaps([&] {
                QTest::qWait(200);
                const int now = body->verticalScrollBar()->maximum();
                return std::exchange(range, now) == now && now > 0;
            }, 300000)) {
            std::fprintf(stderr, "the long note was not laid out\n");
            return 1;
        }
        // From the first paint until the note is laid out to its end (less the last check's wait).
        waits.add(QStringLiteral("lay out the rest of the 60,000-line note (first paint to all laid out)"),
                  {(clock.nsecsElapsed() - probe.paints.first()) / 1e6 - 200, layoutWatch.longest / 1e6});
        editor->enterEditMode();
        QTest::qWait(100);
        body->setFocus();
        QTest::keyClick(body, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        for (int n = 0; n < 20; ++n) {
            UserWait wait(body);
            QTest::keyClick(body, n % 5 == 4 ? Qt::Key_Space : Qt::Key_A);
            waits.add(QStringLiteral("a keystroke at the end of the 60,000-line note (key to the text painted)"),
                      wait.until([] { return true; }));
        }
        if (!body->document()->lastBlock().text().endsWith(u"aaaa aaaa aaaa aaaa "_s)) {
            std::fprintf(stderr, "the typing did not land at the end of the long note\n");
            return 1;
        }
    }

    std::printf("| open the long note: click to first paint (each of 3 runs; median) | backend read (median) | "
                "screen: note arrived to painted (median) | all 20 pictures shown (run 1, nothing cached / runs 2, 3) |\n");
    std::printf("|---|---|---|---|\n");
    std::printf("| %.1f / %.1f / %.1f ms (%.1f) | %.1f ms | %.1f ms | %.1f / %.1f, %.1f ms |\n\n", opens.at(0),
                opens.at(1), opens.at(2), median(opens), median(reads), median(screens), allPictures.at(0),
                allPictures.at(1), allPictures.at(2));
    std::printf("| the document built from the stored text (median) | the editor taking the note (median) |\n");
    std::printf("|---|---|\n");
    std::printf("| %.1f ms | %.1f ms |\n\n", median(builds), median(takes));
    std::printf("| typing in the middle of the long note: key to repaint (median / 95th / slowest) | whole-document "
                "encoding for the unsaved mark (median) |\n");
    std::printf("|---|---|\n");
    std::printf("| %.2f / %.2f / %.2f ms | %.2f ms |\n\n", median(keys), percentile(keys, 0.95),
                *std::max_element(keys.begin(), keys.end()), median(encodes));
    std::printf("| scrolling %lld notes at 60 px a frame | frames | median | 95th percentile | slowest | over 16.7 ms |\n",
                static_cast<long long>(listed));
    std::printf("|---|---|---|---|---|---|\n");
    printFrames("thumbnails arriving", cold);
    printFrames("thumbnails in memory", warm);
    std::printf("\n| paging in %lld notes: all pages | next page at the first / at the last page | resident before the "
                "page / all notes listed / after scrolling (peak of the process so far) |\n",
                static_cast<long long>(listed));
    std::printf("|---|---|---|\n");
    std::printf("| %.0f ms | %.1f / %.1f ms | %.0f / %.0f / %.0f MiB (%.0f) |\n\n", pagingAll,
                pageLoads.isEmpty() ? 0 : pageLoads.first(), pageLoads.isEmpty() ? 0 : pageLoads.last(),
                memoryBefore / 1024.0, memoryListed / 1024.0, memoryScrolled.first / 1024.0,
                memoryScrolled.second / 1024.0);
    std::printf("| opening a note of one 400 KB word: click to first paint / longest event-loop block | 60,000 list "
                "lines: the same |\n");
    std::printf("|---|---|\n");
    std::printf("| %.0f / %.0f ms | %.0f / %.0f ms |\n", hugeOpens.at(0).first, hugeOpens.at(0).second,
                hugeOpens.at(1).first, hugeOpens.at(1).second);
    waits.print();
    reportFigure("notes", "open one note", median(opens), "ms");
    reportFigure("notes", "edit: key to repaint", median(keys), "ms");
    reportFigure("notes", "scroll step", median(warm.ms), "ms");
    if (!pageLoads.isEmpty()) {
        reportFigure("notes", "next page at the first page", pageLoads.first(), "ms");
        reportFigure("notes", "next page at the last page", pageLoads.last(), "ms");
    }
    reportFigure("notes", "resident with all notes listed", memoryListed / 1024.0, "MiB");
    fx.restoreNotes();
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
