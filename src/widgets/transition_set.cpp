/*
 * Keeps one eased value per key in a hash, each with its own animation created on the first change
 * of target. Animation steps write the value back into the entry and then call the callback, so a
 * repaint it triggers already reads the new value.
 */
#include "widgets/transition_set.h"

#include <QVariantAnimation>

#include <cmath>

namespace kivelo {

TransitionSet::TransitionSet(int durationMs, QEasingCurve curve, std::function<void()> onStep, QObject *parent)
    : QObject(parent), _durationMs(durationMs), _curve(std::move(curve)), _onStep(std::move(onStep)) {}

TransitionSet *TransitionSet::forHover(std::function<void()> onStep, QObject *parent) {
    return new TransitionSet(kHoverMs, hoverCurve(), std::move(onStep), parent);
}

void TransitionSet::setTarget(const QString &key, bool on) {
    auto it = _entries.find(key);
    if (it == _entries.end()) {
        _entries.insert(key, Entry{nullptr, on ? 1.0 : 0.0, on});
        return;
    }
    // Repeating the current target leaves a running animation undisturbed.
    if (it->target == on) return;
    it->target = on;
    const double from = it->value;
    const double to = on ? 1.0 : 0.0;
    if (!it->animation) {
        it->animation = new QVariantAnimation(this);
        // Looks the entry up by key at each step, since a QHash may move its entries when it
        // grows.
        connect(it->animation, &QVariantAnimation::valueChanged, this, [this, key](const QVariant &v) {
            auto entry = _entries.find(key);
            if (entry == _entries.end()) return;
            entry->value = v.toDouble();
            if (_onStep) _onStep();
        });
    }
    QVariantAnimation *animation = it->animation;
    // start() does nothing on a running animation, so it is stopped first.
    animation->stop();
    animation->setEasingCurve(_curve);
    // Turning round midway takes the part of the time that is left to cover.
    animation->setDuration(std::max(1, int(std::lround(_durationMs * std::abs(to - from)))));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

double TransitionSet::value(const QString &key) const {
    const auto it = _entries.constFind(key);
    return it == _entries.cend() ? 0.0 : it->value;
}

bool TransitionSet::isRunning(const QString &key) const {
    const auto it = _entries.constFind(key);
    return it != _entries.cend() && it->animation && it->animation->state() == QAbstractAnimation::Running;
}

void TransitionSet::keepOnly(const QList<QString> &keys) {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (keys.contains(it.key())) {
            ++it;
        } else {
            // Null for a key whose target never changed.
            delete it->animation;
            it = _entries.erase(it);
        }
    }
}

} // namespace kivelo
