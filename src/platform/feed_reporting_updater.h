#pragma once

#include "platform/native_updater.h"

#include <QByteArray>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace kivelo {

// The updater on systems without a native one: it reads the release feed when asked (and on its
// schedule) and writes what it found to the log. It never downloads or runs anything.
class FeedReportingUpdater : public NativeUpdater
{
public:
    // Turns a feed document into a line for the log (e.g. the newest version it names).
    using Describe = std::function<QString(const QByteArray&)>;

    explicit FeedReportingUpdater(Describe describe = {});
    ~FeedReportingUpdater() override;

    QCoro::Task<void> setFeedUrl(QString url) override;
    QCoro::Task<void> setScheduledCheckInterval(int seconds) override;
    QCoro::Task<void> checkForUpdates(bool inBackground) override;

private:
    QCoro::Task<void> scheduledCheck();

    Describe _describe;
    QUrl _feedUrl;
    QTimer _schedule;
    QNetworkAccessManager* _network = nullptr;
};

}  // namespace kivelo
