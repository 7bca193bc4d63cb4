/*
 * Runs an update check as one chain of coroutines: fetch the feed, pick the item for the
 * configured system, compare versions, ask the member where needed, download, verify, save and
 * hand over to the installer. A timer and direct calls enter through the same public check, where
 * a flag lets one run at a time. Refusals travel up the chain as exceptions and are shown through
 * the prompt or only logged, depending on who asked. The feed address must be set before a check.
 * Versions already declined or handed over are remembered in memory, so a restart forgets them.
 */
#include "data/signed_feed_updater.h"

#include "data/release_feed_reader.h"
#include "data/update_prompt.h"
#include "data/version_check_manager.h"
#include "foundation/core/exception.h"
#include "platform/platform_exception.h"
#include "platform/update_installer.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>

#include <qcoro/qcoronetworkreply.h>

#include <sodium.h>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcUpdater, "kivelo.updater")

constexpr qint64 kMaxFeedBytes = 2 * 1024 * 1024;

// Logs the reason and throws it with the same text, which check() may pass on to the prompt. It
// never returns, so the code after a guard can rely on the guarded condition.
[[noreturn]] void refuse(const QString& message)
{
    qCWarning(lcUpdater).noquote() << "Update refused:" << message;
    throw PlatformException(message);
}

// Downloads go over https; plain http is accepted only from this machine (the local stand-in).
bool isAcceptableDownload(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http")
        return false;
    const QHostAddress host(url.host());
    return url.host() == u"localhost" || (!host.isNull() && host.isLoopback());
}

// The sentence for the member: our exceptions' own message, without the "Exception: " form.
QString messageOf(const std::exception& error)
{
    if (const auto* ours = dynamic_cast<const Exception*>(&error))
        return ours->message();
    return QString::fromUtf8(error.what());
}

// Turns the last part of the URL path into a file name of ASCII letters, digits, dots, hyphens and
// underscores, so it cannot leave the download directory. For example "/files/App 2.exe" gives
// "App_2.exe".
QString safeFileName(const QUrl& url)
{
    QString name = QFileInfo(url.path()).fileName();
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_')
            c = u'_';
    }
    // An empty name becomes "update"; a leading dot would make a hidden file or a directory
    // reference, so ".exe" becomes "update.exe" and ".." becomes "update..".
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("update"));
    return name;
}

}  // namespace

SignedFeedUpdater::SignedFeedUpdater(Settings settings, std::shared_ptr<UpdateInstaller> installer)
    : _settings(std::move(settings))
    , _installer(std::move(installer))
{
    // The timer is only connected here; it starts with setScheduledCheckInterval(). As _schedule
    // is a member, the connection ends with this object.
    QObject::connect(&_schedule, &QTimer::timeout, [this] { scheduledCheck(); });
}

SignedFeedUpdater::~SignedFeedUpdater()
{
    // The manager is created without a parent, so it is deleted here; it is still null when no
    // check got as far as the feed.
    delete _network;
}

bool SignedFeedUpdater::signatureMatches(const QByteArray& content, const QString& signatureBase64,
                                         const QByteArray& publicKeyBase64)
{
    // sodium_init() returns 1 when the library is already initialised, so only a negative result
    // is a failure.
    if (sodium_init() < 0)
        return false;
    const auto signature = QByteArray::fromBase64Encoding(signatureBase64.trimmed().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // The verify call takes no lengths for signature and key and reads 64 and 32 bytes; shorter
    // buffers would be read past their end.
    if (!signature || !key || signature.decoded.size() != crypto_sign_BYTES
        || key.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.decoded.constData()),
                                       reinterpret_cast<const unsigned char*>(content.constData()),
                                       static_cast<unsigned long long>(content.size()),
                                       reinterpret_cast<const unsigned char*>(key.decoded.constData()))
        == 0;
}

// The timer awaits no result, so failures are caught and logged here instead of being thrown on.
QCoro::Task<void> SignedFeedUpdater::scheduledCheck()
{
    try {
        co_await checkForUpdates(true);
    } catch (const std::exception& error) {
        qCWarning(lcUpdater).noquote() << "Scheduled update check failed:" << Exception::textOf(error);
    }
}

QCoro::Task<void> SignedFeedUpdater::setFeedUrl(QString url)
{
    // A refused address throws before the assignment, so the former feed address stays in use.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != u"https" && parsed.scheme() != u"http"))
        throw PlatformException(QStringLiteral("The release feed address is not a web address."));
    _feedUrl = parsed;
    co_return;
}

QCoro::Task<void> SignedFeedUpdater::setScheduledCheckInterval(int seconds)
{
    if (seconds <= 0)
        throw PlatformException(QStringLiteral("The update check interval must be positive."));
    // Starting a running timer restarts it: the first check comes one full interval from now, not
    // at once.
    _schedule.start(std::chrono::seconds(seconds));
    co_return;
}

QCoro::Task<void> SignedFeedUpdater::checkForUpdates(bool inBackground)
{
    if (_feedUrl.isEmpty())
        throw PlatformException(QStringLiteral("No release feed has been set."));
    // One check at a time: a scheduled check that meets a running one has nothing to add.
    if (_checking)
        co_return;
    // Set before the first suspension, so no other call on this thread can slip in between test
    // and set. Both exits clear it; left set after a failure, it would turn every later check into
    // a silent return.
    _checking = true;
    try {
        co_await check(inBackground);
    } catch (...) {
        _checking = false;
        throw;
    }
    _checking = false;
}

QCoro::Task<void> SignedFeedUpdater::check(bool inBackground)
{
    // The prompt at the start of the check answers for all of it.
    const std::shared_ptr<UpdatePrompt> prompt = _prompt;
    // Found by the member's own check or agreed to: from there a failure is shown, not only
    // logged (a background check that cannot reach the feed stays quiet: it comes back hourly).
    bool shown = !inBackground;
    try {
        // The flag lives in this coroutine's frame, which stays alive while the call is awaited.
        // The callee raises it once the member agrees, so the catch below sees the change even
        // when the download throws.
        co_await readFeedAndUpdate(inBackground, prompt, &shown);
    } catch (const std::exception& error) {
        if (prompt && shown)
            prompt->updateFailed(messageOf(error));
        throw;
    }
}

QCoro::Task<void> SignedFeedUpdater::readFeedAndUpdate(bool inBackground, std::shared_ptr<UpdatePrompt> prompt,
                                                       bool* shown)
{
    // Created on the first check and kept; downloadAndInstall() uses the same manager and relies
    // on this having run.
    if (_network == nullptr)
        _network = new QNetworkAccessManager();
    QNetworkRequest request(_feedUrl);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = _network->get(request);
    co_await reply;
    // Deletion waits for the event loop, so the reply stays readable up to the next suspension;
    // status and body are taken before that.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status is 0 when no HTTP answer arrived, for example without a connection; the network error
    // text then replaces the number.
    if (status != 200)
        refuse(QStringLiteral("The release feed could not be read (%1).")
                   .arg(status == 0 ? reply->errorString() : QString::number(status)));
    // Asking for one byte more than the limit tells a feed of exactly 2097152 bytes, which passes,
    // from a longer one.
    const QByteArray body = reply->read(kMaxFeedBytes + 1);
    if (body.size() > kMaxFeedBytes)
        refuse(QStringLiteral("The release feed is too large."));
    const auto item = ReleaseFeedReader::latestItem(body, _settings.os);
    if (!item) {
        qCInfo(lcUpdater).noquote() << (inBackground ? "Background" : "Interactive")
                                    << "update check: no release for" << _settings.os << "in the feed";
        co_return;
    }
    // The second test matters after a handover: the running version is unchanged then, so the
    // feed's item would still count as newer and be installed again.
    if (!VersionCheckManager::isVersionLower(_settings.runningVersion, item->version)
        || item->version == _installedVersion) {
        qCInfo(lcUpdater).noquote() << "Up to date:" << _settings.runningVersion << "(feed:" << item->version << ")";
        co_return;
    }
    // A build without the release key could never accept the download: it offers none.
    if (_settings.publicKeyBase64.trimmed().isEmpty()) {
        if (inBackground) {
            qCInfo(lcUpdater).noquote() << "Version" << item->version
                                        << "is available; this build has no update key and offers no download";
            co_return;
        }
        refuse(QStringLiteral("This build has no update key, so it accepts no updates."));
    }
    if (inBackground) {
        if (!prompt) {
            qCInfo(lcUpdater).noquote() << "Version" << item->version
                                        << "is available; a background check downloads nothing unasked";
            co_return;
        }
        // Only background checks look at this. A different version in the feed no longer matches
        // and is offered again.
        if (item->version == _declinedVersion)
            co_return;
        if (!co_await prompt->offerUpdate(item->version)) {
            qCInfo(lcUpdater).noquote() << "Update" << item->version << "declined for now";
            _declinedVersion = item->version;
            co_return;
        }
        *shown = true;
    }
    co_await downloadAndInstall(*item, prompt);
}

QCoro::Task<void> SignedFeedUpdater::downloadAndInstall(ReleaseFeedItem item, std::shared_ptr<UpdatePrompt> prompt)
{
    const QUrl url(item.url, QUrl::StrictMode);
    if (!isAcceptableDownload(url))
        refuse(QStringLiteral("The update's address is not a secure web address: ") + item.url);
    bool lengthOk = false;
    // The announced length must be positive: it is the divisor for the percentage below and the
    // exact size the download has to reach.
    const qint64 length = item.length.trimmed().toLongLong(&lengthOk);
    if (!lengthOk || length <= 0 || length > kMaxDownloadBytes)
        refuse(QStringLiteral("The update does not state a valid size."));
    if (item.signature.trimmed().isEmpty())
        refuse(QStringLiteral("The update is not signed."));
    if (_settings.publicKeyBase64.trimmed().isEmpty())
        refuse(QStringLiteral("This build has no update key, so it accepts no updates."));

    qCInfo(lcUpdater).noquote() << "Downloading update" << item.version << "from" << url.toString();
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = _network->get(request);
    // Held in memory until it checks out, so a refused or broken download never reaches the disk.
    QByteArray content;
    int lastPercent = -1;
    if (prompt)
        prompt->downloadStarted(item.version, length);
    // Connected before the first suspension, so no data signal is missed. The lambda writes to
    // content and lastPercent in this coroutine's frame; an abort ends the reply and so resumes
    // the wait below.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &content, length, &lastPercent, prompt] {
        content += reply->readAll();
        if (content.size() > length || (prompt && prompt->downloadCancelled())) {
            reply->abort();
            return;
        }
        if (prompt)
            prompt->downloadProgress(content.size(), length);
        const int percent = int(content.size() * 100 / length);
        // Logs when the tens digit changes: 25% is logged, 29% is not, 30% is. As -1 / 10 is 0,
        // nothing is logged below 10%.
        if (percent / 10 != lastPercent / 10) {
            lastPercent = percent;
            qCInfo(lcUpdater) << "Update download" << percent << "%";
        }
    });
    co_await reply;
    reply->deleteLater();
    // Tested before the errors, because the abort also leaves an error on the reply and a
    // cancellation would be reported as a failed download.
    if (prompt && prompt->downloadCancelled()) {
        qCInfo(lcUpdater).noquote() << "Download of update" << item.version << "cancelled";
        prompt->updateEnded();
        co_return;
    }
    // Collects bytes that arrived after the last readyRead.
    if (reply->isOpen())
        content += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Comes before the error test: an oversized download was aborted above, and the member should
    // read about the size rather than the abort.
    if (content.size() > length)
        refuse(QStringLiteral("The downloaded update is larger than announced."));
    if (reply->error() != QNetworkReply::NoError || status != 200)
        refuse(QStringLiteral("The update could not be downloaded: ") + reply->errorString());
    if (content.size() != length)
        refuse(QStringLiteral("The downloaded update does not have the announced size."));
    if (!signatureMatches(content, item.signature, _settings.publicKeyBase64))
        refuse(QStringLiteral("The update's signature does not match; it was not installed."));

    if (!QDir().mkpath(_settings.downloadDirectory))
        refuse(QStringLiteral("The update could not be saved."));
    const QString path = QDir(_settings.downloadDirectory).filePath(safeFileName(url));
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial file under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        refuse(QStringLiteral("The update could not be saved: ") + file.errorString());
    qCInfo(lcUpdater).noquote() << "Update" << item.version << "verified and saved to" << path;
    // An installer that replaces the client ends it: what the member has open is asked about
    // first; a "no" keeps the file and the running client, and the next check offers it again.
    if (_installer->endsClient() && prompt && !co_await prompt->mayEndClient(item.version)) {
        qCInfo(lcUpdater).noquote() << "Installing update" << item.version << "postponed";
        prompt->updateEnded();
        co_return;
    }
    // Recorded before install() runs, so this version is not handed over twice in one run, even if
    // the installer fails. The prompt is closed first as well, since the installer may end the
    // client.
    _installedVersion = item.version;
    if (prompt)
        prompt->updateEnded();
    _installer->install(path, item.version);
}

}  // namespace kivelo
