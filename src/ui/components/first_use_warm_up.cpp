#include "ui/components/first_use_warm_up.h"

#include "foundation/core/timestamp.h"
#include "ui/components/ui_kit.h"

#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <array>

namespace kivelo {

namespace {

// The weights the pages draw in, one step each.
constexpr std::array<QFont::Weight, 4> kWarmWeights{QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold};
// The pages' most used text sizes (px).
constexpr std::array<int, 3> kWarmPixelSizes{12, 14, 16};

// Latin, digits, the yen sign, kana and a few common kanji: the scripts of the household's own text.
QString warmSample()
{
    return QStringLiteral("Ag 0123456789 ¥,.% あいうアイウ 今日月年円食費");
}

void drawWeight(QFont::Weight weight)
{
    // Drawn, not only measured: drawing also renders the glyphs into the engine's cache, as a
    // page's first paint would.
    QImage scratch(240, 24, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    QFont font = QApplication::font();
    font.setWeight(weight);
    for (const int size : kWarmPixelSizes) {
        font.setPixelSize(size);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, scratch.width(), scratch.height()), Qt::AlignLeft | Qt::AlignVCenter, warmSample());
    }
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

void runStepNow(int index)
{
    if (index < int(kWarmWeights.size())) {
        drawWeight(kWarmWeights.at(std::size_t(index)));
        return;
    }
    if (index == int(kWarmWeights.size())) {
        readFirstImage();
        return;
    }
    // The member's language's date patterns (the first generator in a process reads them).
    (void)UiKit::formatDate(Timestamp::now(), QStringLiteral("yMMMd"));
}

constexpr int kWarmSteps = int(kWarmWeights.size()) + 2;

void runFrom(QPointer<QObject> context, int index)
{
    if (!context || index >= kWarmSteps)
        return;
    runStepNow(index);
    QTimer::singleShot(0, context, [context, index] { runFrom(context, index + 1); });
}

}  // namespace

void FirstUseWarmUp::runAll()
{
    for (int index = 0; index < kWarmSteps; ++index)
        runStepNow(index);
}

void FirstUseWarmUp::runInTurns(QObject* context)
{
    QPointer<QObject> guard(context);
    QTimer::singleShot(0, context, [guard] { runFrom(guard, 0); });
}

}  // namespace kivelo
