#pragma once

// Which texts of a window are drawn cut: the window is painted once into a recording device, and
// every run of text it draws is laid out again in its own font, fallback faces included (an Arabic
// word below a Japanese face takes its lower strokes from the Arabic face), and compared with what
// the painter lets through there: its clip (a text drawn into a box too small for it is clipped to
// that box) and the widget's own rectangle. A run whose ink reaches more than a pixel past either
// lost part of its strokes, and is reported with the widget that drew it.
//
//   const QStringList cuts = test::paintedTextCuts(window);
//   QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
//
// `paintedElisions` names the texts drawn shortened with an ellipsis instead.
//
// Text an editor draws (fields and text areas scroll what they hold, and their placeholders, on
// purpose) is left out, and so
// is text without characters (glyph runs of rich text, icons drawn from an icon font as pictures).

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPlainTextEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QTextItem>
#include <QWidget>

#include <memory>

namespace kivelo::test {

namespace painted_text_detail {

inline QString widgetName(const QWidget *widget) {
    QStringList path;
    for (const QWidget *w = widget; w != nullptr && path.size() < 3; w = w->parentWidget()) {
        path.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return path.join(QLatin1Char('/'));
}

inline bool isEditor(const QWidget *widget) {
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
            qobject_cast<const QPlainTextEdit *>(w))
            return true;
        if (w->isWindow()) break;
    }
    return false;
}

class Engine : public QPaintEngine {
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF &at, const QTextItem &item) override {
        const QString text = item.text();
        if (text.trimmed().isEmpty()) return;
        QPainter *p = painter();
        auto *widget = p != nullptr ? dynamic_cast<QWidget *>(p->device()) : nullptr;
        if (widget == nullptr || isEditor(widget)) return;
        runs.append({widgetName(widget), text});
        QPainterPath glyphs;
        glyphs.addText(at, item.font(), text);
        const QTransform world = p->transform();
        const QRectF ink = world.mapRect(glyphs.boundingRect());
        if (ink.isEmpty()) return;
        QRectF allowed = QRectF(widget->rect());
        if (p->hasClipping()) allowed = allowed.intersected(world.mapRect(p->clipBoundingRect()));
        // A view that scrolls its own content sideways shows a column cut at its edge on purpose.
        if (scrollsSideways.contains(widget->objectName())) allowed.adjust(-1e6, 0, 1e6, 0);
        const QRectF slack = allowed.adjusted(-1.0, -1.0, 1.0, 1.0);
        if (slack.contains(ink)) return;
        const QString problem = QStringLiteral("%1 \"%2\": ink %3..%4 x %5..%6 drawn where %7..%8 x %9..%10 shows")
                                    .arg(widgetName(widget), text)
                                    .arg(ink.left(), 0, 'f', 1)
                                    .arg(ink.right(), 0, 'f', 1)
                                    .arg(ink.top(), 0, 'f', 1)
                                    .arg(ink.bottom(), 0, 'f', 1)
                                    .arg(allowed.left(), 0, 'f', 1)
                                    .arg(allowed.right(), 0, 'f', 1)
                                    .arg(allowed.top(), 0, 'f', 1)
                                    .arg(allowed.bottom(), 0, 'f', 1);
        if (!seen.contains(problem)) {
            seen.insert(problem);
            problems.append(problem);
        }
    }

    QStringList problems;
    QList<QPair<QString, QString>> runs; // (widget, text) of every run drawn, in order
    QSet<QString> seen;
    QStringList scrollsSideways;
};

class Device : public QPaintDevice {
public:
    explicit Device(QSize size) : _size(size) {}
    QPaintEngine *paintEngine() const override { return &_engine; }
    Engine &engine() const { return _engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return _size.width();
        case PdmHeight: return _size.height();
        case PdmWidthMM: return _size.width() * 254 / 960;
        case PdmHeightMM: return _size.height() * 254 / 960;
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize _size;
    mutable Engine _engine;
};

} // namespace painted_text_detail

// Every text `root` and the visible widgets inside it draw with part of its ink cut off. The widgets
// named in `scrollsSideways` paint content scrolled sideways themselves: for them only a cut at the
// top or bottom counts.
inline QStringList paintedTextCuts(QWidget *root, const QStringList &scrollsSideways = {}) {
    painted_text_detail::Device device(root->size());
    device.engine().scrollsSideways = scrollsSideways;
    root->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.engine().problems;
}

// Every run of text `root` and the visible widgets inside it draw (editors left out, as above), in
// drawing order, each with the widget that drew it named as the cuts name it. A text drawn elided
// shows as a run holding "…" (or as the run before a run of "…" alone, where the ellipsis comes
// from another face).
inline QList<QPair<QString, QString>> paintedTextRuns(QWidget *root) {
    painted_text_detail::Device device(root->size());
    root->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.engine().runs;
}

// Every text `root` and the visible widgets inside it draw shortened with an ellipsis (…), with
// the widget that drew it, each once: for places where every text must show whole at the size given.
inline QStringList paintedElisions(QWidget *root) {
    QStringList elided;
    for (const auto &[widget, text] : paintedTextRuns(root)) {
        if (!text.contains(QChar(0x2026))) continue;
        const QString shortened = QStringLiteral("%1 \"%2\"").arg(widget, text);
        if (!elided.contains(shortened)) elided.append(shortened);
    }
    return elided;
}

} // namespace kivelo::test
