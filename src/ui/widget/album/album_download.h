#pragma once

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QWidget;

namespace kivelo {

class AlbumDataSource;

// Downloads the full-size file of an album row to where the user chooses. The save dialog
// proposes a safe file name and asks before replacing a file; the bytes are streamed to a
// temporary file beside the target, which takes the target's place only when the download is
// complete, so a failure leaves no partial file and never touches an existing one.
class AlbumDownload {
public:
    // Asks for the target path (empty: cancelled). Tests replace it.
    using PathChooser = std::function<QString(QWidget *parent, const QString &title, const QString &suggestedName)>;
    static void setPathChooser(PathChooser chooser);

    // Runs the whole download for `row` and reports the outcome in a snack bar over `anchor`
    // while it exists. `fallbackName` names a row without key or path.
    static QCoro::Task<void> run(QWidget *anchor, std::shared_ptr<AlbumDataSource> source, QJsonObject row,
                                 QString fallbackName);

    // The download of `url` to `path`; fails with "HTTP <status>" for any answer but 200.
    static QCoro::Task<void> fetchTo(QString url, QString path);
};

} // namespace kivelo
