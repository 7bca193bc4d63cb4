#pragma once

#include <QEasingCurve>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QVariantAnimation;

namespace kivelo {

// Short state changes of painted widgets (a hover, a selection, a switch): one value per key that
// moves from 0 to 1 (or back) over a fixed time instead of jumping. The widget names the target
// of each key as its state changes and reads the current values while it paints; every step
// calls `onStep` (usually the widget's update()). A new target midway turns round from where
// the value is.
class TransitionSet : public QObject {
    Q_OBJECT

public:
    // A hover's change (a fill, a border, a shadow under the pointer): 150 ms, easing out.
    static constexpr int kHoverMs = 150;
    static QEasingCurve hoverCurve() { return QEasingCurve::OutCubic; }

    TransitionSet(int durationMs, QEasingCurve curve, std::function<void()> onStep, QObject *parent);
    // The set for hover changes.
    static TransitionSet *forHover(std::function<void()> onStep, QObject *parent);

    // Moves the key's value towards 1 (on) or 0 (off); a key seen for the first time starts
    // there without moving, so what is first shown does not animate.
    void setTarget(const QString &key, bool on);
    // The value now, from 0 to 1 (0 for an unknown key).
    double value(const QString &key) const;
    bool isRunning(const QString &key) const;
    // Forgets the keys not in `keys` (rows that went away).
    void keepOnly(const QList<QString> &keys);
    int duration() const { return _durationMs; }
    const QEasingCurve &curve() const { return _curve; }
    // The value of `key` carried between two numbers (a width, an alpha, a blur).
    double between(const QString &key, double off, double on) const { return off + (on - off) * value(key); }

private:
    struct Entry {
        QVariantAnimation *animation = nullptr;
        double value = 0;
        bool target = false;
    };

    int _durationMs;
    QEasingCurve _curve;
    std::function<void()> _onStep;
    QHash<QString, Entry> _entries;
};

} // namespace kivelo
