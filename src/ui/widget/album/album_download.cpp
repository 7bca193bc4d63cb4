/*
 * Asks for a target path, gets the image's URL from the data source, then streams the URL's
 * content into a file and reports the outcome. Control runs from `run` through `choosePath` to
 * `fetchTo`, which signals failure by throwing; `run` turns the exception into snack bar text. The
 * path chooser and the network manager are shared by all downloads.
 */
#include "ui/widget/album/album_download.h"

#include "data/album_data_source.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "model/core/album/album_media_row.h"
#include "ui/components/ui_kit.h"
#include "widgets/snack_bar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <qcoro/qcoronetworkreply.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

AlbumDownload::PathChooser &chooser() {
    static AlbumDownload::PathChooser instance;
    return instance;
}

QString choosePath(QWidget *parent, const QString &title, const QString &name) {
    if (chooser()) return chooser()(parent, title, name);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    // The dialog asks before it replaces an existing file.
    return QFileDialog::getSaveFileName(parent, title, QDir(folder).filePath(name));
}

// The manager belongs to the application object and dies with it; the QPointer then reads null, so
// a later call creates a new one.
QNetworkAccessManager *network() {
    static QPointer<QNetworkAccessManager> shared;
    if (shared.isNull()) shared = new QNetworkAccessManager(QCoreApplication::instance());
    return shared.data();
}

} // namespace

void AlbumDownload::setPathChooser(PathChooser c) { chooser() = std::move(c); }

QCoro::Task<void> AlbumDownload::fetchTo(QString url, QString path) {
    QNetworkRequest request{QUrl(url)};
    // Redirects are followed except from https to http, so the status read below is that of the
    // last answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QSaveFile file(path);
    // Opening the file before the request makes an unwritable path fail without network traffic.
    if (!file.open(QIODevice::WriteOnly)) throw Exception(u"Cannot write "_s + path + u": "_s + file.errorString());
    QNetworkReply *reply = network()->get(request);
    int status = 0;
    bool writeFailed = false;
    // Bytes go to the temporary file as they come, so a large video never sits in memory.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &file, &status, &writeFailed] {
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray chunk = reply->readAll();
        // After one short write the remaining chunks are still read but dropped; the body of a 404
        // is dropped too.
        if (status == 200 && !writeFailed && file.write(chunk) != chunk.size()) writeFailed = true;
    });
    co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    // An answer without a body may never emit readyRead, which would leave the status at 0.
    status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray rest = reply->readAll();
    const QString networkError = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
    // The lambda refers to locals of this coroutine, so it must be disconnected before they go,
    // while the reply itself lives until deleteLater runs.
    reply->disconnect();
    reply->deleteLater();
    if (status != 200) {
        file.cancelWriting();
        // Status 0 means that no HTTP answer came, as when the host is not found.
        throw Exception(status == 0 ? networkError : u"HTTP %1"_s.arg(status));
    }
    if (!writeFailed && file.write(rest) != rest.size()) writeFailed = true;
    // A connection that breaks midway can still have status 200, so the network error is checked
    // as well.
    if (writeFailed || !networkError.isEmpty()) {
        file.cancelWriting();
        throw Exception(writeFailed ? u"Cannot write "_s + path : networkError);
    }
    if (!file.commit()) throw Exception(u"Cannot write "_s + path + u": "_s + file.errorString());
}

QCoro::Task<void> AlbumDownload::run(QWidget *anchor, std::shared_ptr<AlbumDataSource> source, QJsonObject row,
                                     QString fallbackName) {
    // Destroying the anchor during the download does not cancel it; only the report is dropped.
    QPointer<QWidget> guard(anchor);
    const QString imageId = AlbumMediaRow::imageId(row);
    if (imageId.isEmpty()) co_return;
    const QString path = choosePath(anchor, t().album().saveFile(), AlbumMediaRow::downloadFileName(row, fallbackName));
    if (path.isEmpty()) co_return;
    QString failure;
    try {
        const QString url = co_await source->getAlbumImageUrl(imageId);
        co_await fetchTo(url, path);
    } catch (const std::exception &e) {
        failure = Exception::textOf(e);
    }
    if (!guard) co_return;
    if (failure.isEmpty()) {
        SnackBar::show(guard, t().album().saved(QDir::toNativeSeparators(path)), UiKit::success());
    } else {
        SnackBar::show(guard, t().album().downloadFailed(failure), UiKit::error());
    }
}

} // namespace kivelo
