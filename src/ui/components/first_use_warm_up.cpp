#include "ui/components/first_use_warm_up.h"

#include "design_system/material_icon.h"
#include "foundation/core/timestamp.h"
#include "foundation/core/worker_threads.h"
#include "supabase/answer_reader.h"
#include "ui/components/ui_kit.h"

#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <memory>

namespace kivelo {

namespace {

// The weights the pages draw in.
constexpr std::array<QFont::Weight, 4> kWarmWeights{QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold};
// The pages' most used text sizes (px), in two steps per weight: every size of a weight is an
// engine of its own (a fontconfig match and its glyph cache), about a millisecond each before the
// first glyph is drawn.
constexpr std::array<std::array<int, 3>, 2> kWarmPixelSizes{{{11, 12, 13}, {14, 16, 18}}};
// The sizes the pages draw their icons in (px): the icon font is an engine of its own per size too.
constexpr std::array<int, 7> kWarmIconSizes{12, 14, 16, 18, 20, 22, 24};
constexpr int kWeightSteps = int(kWarmWeights.size() * kWarmPixelSizes.size());

// Latin, digits, the yen sign, kana and a few common kanji: the scripts of the household's own text.
QString warmSample()
{
    return QStringLiteral("Ag 0123456789 ¥,.% あいうアイウ 今日月年円食費");
}

QImage scratchImage()
{
    QImage scratch(240, 24, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    return scratch;
}

void drawWeight(QFont::Weight weight, const std::array<int, 3>& sizes)
{
    // Drawn, not only measured: drawing also renders the glyphs into the engine's cache, as a
    // page's first paint would.
    QImage scratch = scratchImage();
    QPainter painter(&scratch);
    QFont font = QApplication::font();
    font.setWeight(weight);
    for (const int size : sizes) {
        font.setPixelSize(size);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, scratch.width(), scratch.height()), Qt::AlignLeft | Qt::AlignVCenter, warmSample());
    }
}

void drawIcons()
{
    QImage scratch = scratchImage();
    QPainter painter(&scratch);
    for (const int size : kWarmIconSizes)
        MaterialIcon::paint(painter, QRectF(0, 0, size, size), QStringLiteral("add"), Qt::black);
}

// The first image a process reads without naming its format loads every image format plugin to ask
// whether it can (tens of dlopen calls, 10-15 ms on a loaded machine), whatever the image.
void readFirstImage()
{
    QByteArray png;
    {
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.fill(Qt::transparent);
        pixel.save(&out, "PNG");
    }
    QBuffer in(&png);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    (void)reader.read();
}

// The raster paint engine splits a large fill (a page's background, a picture scaled) across the
// threads of Qt's global pool and waits for them on the window's thread. The pool starts a thread
// when a task finds none idle, on the thread that hands the task in, and lets it go after 30 s
// without work: the first page painted in a process, and any page after a quiet half minute, paid
// for starting them inside its paint (a thread's stack and memory arena, slow to set up on a
// virtual machine). Every thread the pool may use is started here by a worker, not the window's
// thread, and kept.
QFuture<void> startPaintThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    return onEachThreadOf(pool, [] {});
}

// Runs the step; what it started on other threads finishes with the returned future.
QFuture<void> runStepNow(int index)
{
    if (index < kWeightSteps) {
        const auto half = std::size_t(index) % kWarmPixelSizes.size();
        drawWeight(kWarmWeights.at(std::size_t(index) / kWarmPixelSizes.size()), kWarmPixelSizes.at(half));
        return QtFuture::makeReadyFuture();
    }
    if (index == kWeightSteps) {
        drawIcons();
        return QtFuture::makeReadyFuture();
    }
    if (index == kWeightSteps + 1) {
        readFirstImage();
        return QtFuture::makeReadyFuture();
    }
    if (index == kWeightSteps + 2)
        return startPaintThreads();
    if (index == kWeightSteps + 3)
        return AnswerReader::warmUp();
    // The threads that build a page's rows (a month's appointments, a long note's document), started
    // and their heaps grown as the readers' are: the first busy month of a process otherwise
    // started them and built its appointments in fresh memory (four to six times as long as later).
    if (index == kWeightSteps + 4)
        return onEachThreadOf(workerThreads(), &AnswerReader::readSample);
    // The member's language's date patterns (the first generator in a process reads them).
    (void)UiKit::formatDate(Timestamp::now(), QStringLiteral("yMMMd"));
    return QtFuture::makeReadyFuture();
}

constexpr int kWarmSteps = kWeightSteps + 6;

void runFrom(QPointer<QObject> context, int index)
{
    if (!context || index >= kWarmSteps)
        return;
    (void)runStepNow(index);
    QTimer::singleShot(0, context, [context, index] { runFrom(context, index + 1); });
}

}  // namespace

void FirstUseWarmUp::runAll()
{
    for (int index = 0; index < kWarmSteps; ++index)
        runStepNow(index).waitForFinished();
}

void FirstUseWarmUp::runInTurns(QObject* context)
{
    QPointer<QObject> guard(context);
    QTimer::singleShot(0, context, [guard] { runFrom(guard, 0); });
}

}  // namespace kivelo
