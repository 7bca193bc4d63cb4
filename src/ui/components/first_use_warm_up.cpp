#include "ui/components/first_use_warm_up.h"

#include "foundation/core/timestamp.h"
#include "ui/components/ui_kit.h"

#include <QApplication>
#include <QFont>
#include <QImage>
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

void runStepNow(int index)
{
    if (index < int(kWarmWeights.size())) {
        drawWeight(kWarmWeights.at(std::size_t(index)));
        return;
    }
    // The member's language's date patterns (the first generator in a process reads them).
    (void)UiKit::formatDate(Timestamp::now(), QStringLiteral("yMMMd"));
}

constexpr int kWarmSteps = int(kWarmWeights.size()) + 1;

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
