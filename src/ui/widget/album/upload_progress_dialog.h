#pragma once

#include "widgets/dialog_frame.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kivelo {

class ProviderContainer;

// Uploads the picked files into the album one after another as soon as it is shown, telling which
// file is on its way and how far it has got, then how many arrived (and why the others did not).
// It cannot be dismissed while uploading; `onComplete` runs once after the upload finished.
class UploadProgressDialog : public DialogFrame {
    Q_OBJECT

public:
    UploadProgressDialog(ProviderContainer &container, QString albumId, QStringList filePaths,
                         std::function<void()> onComplete, QWidget *parent);

    bool isUploading() const { return _uploading; }
    QString statusText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<void> run(UploadProgressDialog *dialog);
    void showProgress(int current, int total, double fraction);
    void showResult(int uploaded, const QList<QPair<QString, QString>> &failures, const QString &error);

    ProviderContainer &_container;
    QString _albumId;
    QStringList _filePaths;
    std::function<void()> _onComplete;
    bool _started = false;
    bool _uploading = true;
    QLabel *_title;
    QLabel *_fileLine;
    QProgressBar *_bar;
    QLabel *_percent;
    QWidget *_resultIcon;
    QLabel *_resultText;
    QLabel *_detail;
    QPushButton *_close;
};

} // namespace kivelo
