/*
 * Fetches a release feed over HTTP and writes one log line about what it holds. An address has to
 * be set first, since a check without one throws. Setting an interval starts a repeating timer
 * whose ticks run the same check a direct caller can await. Failures reach a direct caller as
 * exceptions, while the timer path catches them and logs a warning.
 */
#include "platform/feed_reporting_updater.h"

#include "platform/platform_exception.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcUpdater, "kivelo.updater")
}

FeedReportingUpdater::FeedReportingUpdater(Describe describe) : _describe(std::move(describe))
{
    // The returned task is dropped here. QCoro tasks start at once and run on without being
    // awaited, so scheduledCheck() has to handle its own exceptions.
    QObject::connect(&_schedule, &QTimer::timeout, [this] { scheduledCheck(); });
}

FeedReportingUpdater::~FeedReportingUpdater()
{
    delete _network;
}

QCoro::Task<void> FeedReportingUpdater::scheduledCheck()
{
    // A scheduled check has nobody to report to but the log.
    try {
        co_await checkForUpdates(true);
    } catch (const std::exception& error) {
        qCWarning(lcUpdater).noquote() << "Scheduled update check failed:" << Exception::textOf(error);
    }
}

QCoro::Task<void> FeedReportingUpdater::setFeedUrl(QString url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != u"https" && parsed.scheme() != u"http"))
        throw PlatformException(QStringLiteral("The release feed address is not a web address."));
    _feedUrl = parsed;
    co_return;
}

QCoro::Task<void> FeedReportingUpdater::setScheduledCheckInterval(int seconds)
{
    if (seconds <= 0)
        throw PlatformException(QStringLiteral("The update check interval must be positive."));
    // Starting a running timer restarts it with the new interval; the first check comes after one
    // full interval, not at once.
    _schedule.start(std::chrono::seconds(seconds));
    co_return;
}

QCoro::Task<void> FeedReportingUpdater::checkForUpdates(bool inBackground)
{
    if (_feedUrl.isEmpty())
        throw PlatformException(QStringLiteral("No release feed has been set."));
    if (_network == nullptr)
        _network = new QNetworkAccessManager();
    QNetworkRequest request(_feedUrl);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = _network->get(request);
    co_await reply;
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // HTTP errors also set error(), but with a status: a 404 goes on to the log line, and only a
    // request without any HTTP answer (status 0) throws.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw PlatformException(QStringLiteral("The release feed could not be reached: ") + reply->errorString());
    // Reads at most 2 MiB (2097152 bytes), which bounds what the describing callback is given.
    const QByteArray body = reply->read(2 * 1024 * 1024);
    const QString found = status == 200 && _describe ? _describe(body) : QString();
    qCInfo(lcUpdater).noquote() << (inBackground ? "Background" : "Interactive") << "update check: feed status"
                                << status << (found.isEmpty() ? QString() : QStringLiteral("; ") + found)
                                << "(this build installs no updates itself)";
}

}  // namespace kivelo
