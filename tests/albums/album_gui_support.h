#pragma once

// Helpers of the album's GUI tests: screenshots, waiting for dialogs inside the window, and a
// video player that plays without a media backend.

#include "common/screenshot.h"
#include "ui/widget/album/video_player.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace kivelo::test::album {

using kivelo::test::screenshot;

template<typename T>
T *waitForWidget(const char *objectName = nullptr, int timeoutMs = 10000) {
    T *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::allWidgets()) {
                if (auto *t = qobject_cast<T *>(w);
                    t && t->isVisible() && (objectName == nullptr || t->objectName() == QLatin1String(objectName))) {
                    found = t;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// Plays by the clock of the test: ready right after load(), 90 s long, a 16:9 picture drawn as a
// grey box; seek() and the play state are recorded.
class FakeVideoPlayer : public VideoPlayer {
public:
    explicit FakeVideoPlayer(QUrl url) : url(std::move(url)) { ++instances; }
    ~FakeVideoPlayer() override { --instances; }

    void load() override {
        QTimer::singleShot(0, this, [this] {
            if (failWith.isEmpty()) {
                emit ready();
            } else {
                emit failed(failWith);
            }
        });
    }
    void play() override {
        playing = true;
        emit changed();
    }
    void pause() override {
        playing = false;
        emit changed();
    }
    void seek(qint64 ms) override {
        at = ms;
        emit changed();
    }
    QWidget *takeView(QWidget *parent) override {
        auto *view = new QLabel(parent);
        view->setStyleSheet(QStringLiteral("background: #556677;"));
        return view;
    }
    qint64 position() const override { return at; }
    qint64 duration() const override { return 90'000; }
    bool isPlaying() const override { return playing; }
    double aspectRatio() const override { return 16.0 / 9.0; }

    QUrl url;
    bool playing = false;
    qint64 at = 0;
    static inline int instances = 0;
    static inline QString failWith;
};

inline void installFakeVideoPlayer() {
    VideoPlayer::setFactory([](const QUrl &url) { return std::make_unique<FakeVideoPlayer>(url); });
}

} // namespace kivelo::test::album
