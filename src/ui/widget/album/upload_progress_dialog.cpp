/*
 * Builds one card holding both the progress widgets and the hidden result widgets, and switches
 * from one set to the other when the upload ends. The first show event launches the coroutine
 * run(), which hands the repository a callback leading to showProgress(). Once the awaited upload
 * returns or throws, run() calls showResult() and then, if nothing was thrown, the completion
 * callback. _uploading tells which of the two states is shown. The coroutine can outlive the
 * dialog, so it works with a guarded pointer and its own copies of the inputs.
 */
#include "ui/widget/album/upload_progress_dialog.h"

#include "design_system/theme_binding.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "reactive/reactive.h"
#include "state/album/album_state.h"
#include "ui/components/ui_kit.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kivelo {

using namespace Qt::StringLiterals;

UploadProgressDialog::UploadProgressDialog(ProviderContainer &container, QString albumId, QStringList filePaths,
                                           std::function<void()> onComplete, QWidget *parent)
    : DialogFrame(300, parent), _container(container), _albumId(std::move(albumId)),
      _filePaths(std::move(filePaths)), _onComplete(std::move(onComplete)) {
    setObjectName(u"uploadProgressDialog"_s);
    // showResult() lifts this again; an ending that skipped it would leave the dialog barred and
    // its Close button hidden.
    setDismissible(false);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    _title = UiKit::label(t().album().uploading(), 16, QFont::DemiBold, AppColorSlot::label, this);
    layout->addWidget(_title);
    _fileLine = UiKit::label(QString(), 13, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _fileLine->setObjectName(u"uploadFileLine"_s);
    layout->addWidget(_fileLine);
    _bar = new QProgressBar(this);
    // A thousand steps make the bar finer than the label: a fraction of 0.4567 puts it at 457
    // while the label reads 46%.
    _bar->setRange(0, 1000);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    ThemeBinding::bind(_bar, [bar = _bar] {
        const AppColors c = UiKit::colors();
        bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                          "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                               .arg(UiKit::hex(c.fill()), UiKit::hex(c.accent())));
    });
    layout->addWidget(_bar);
    _percent = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    layout->addWidget(_percent, 0, Qt::AlignHCenter);
    // An empty holder: which icon goes in is known only in showResult().
    _resultIcon = new QWidget(this);
    auto *iconLayout = new QVBoxLayout(_resultIcon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    _resultIcon->hide();
    layout->addWidget(_resultIcon, 0, Qt::AlignHCenter);
    _resultText = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::label, this);
    _resultText->setObjectName(u"uploadResultText"_s);
    _resultText->setWordWrap(true);
    _resultText->setAlignment(Qt::AlignCenter);
    _resultText->hide();
    layout->addWidget(_resultText);
    _detail = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _detail->setObjectName(u"uploadResultDetail"_s);
    _detail->setWordWrap(true);
    _detail->setAlignment(Qt::AlignCenter);
    // Room for three lines, so a long list of failures cannot stretch the card: a line spacing of
    // 15 gives 47 pixels.
    _detail->setMaximumHeight(_detail->fontMetrics().lineSpacing() * 3 + 2);
    _detail->hide();
    layout->addWidget(_detail);
    _close = UiKit::textButton(QString(), t().common().close(), AppColorSlot::accent, this);
    _close->setObjectName(u"uploadCloseButton"_s);
    _close->hide();
    layout->addWidget(_close, 0, Qt::AlignRight);
    connect(_close, &QPushButton::clicked, this, &QDialog::accept);
    showProgress(0, int(_filePaths.size()), 0.0);
}

QString UploadProgressDialog::statusText() const {
    return _uploading ? _fileLine->text() : _resultText->text();
}

void UploadProgressDialog::showEvent(QShowEvent *event) {
    DialogFrame::showEvent(event);
    // A dialog that is hidden and shown again gets another show event, which must not upload the
    // same files twice.
    if (_started) return;
    _started = true;
    launch(run(this), u"UploadProgressDialog"_s);
}

void UploadProgressDialog::showProgress(int current, int total, double fraction) {
    _fileLine->setText(t().album().fileProgress({.current = current, .total = total}));
    // The fraction runs from 0 to 1. QProgressBar ignores values outside its range, so a larger
    // one would leave the bar standing still.
    _bar->setValue(int(std::lround(fraction * 1000)));
    _percent->setText(QString::number(std::lround(fraction * 100)) + u"%"_s);
}

void UploadProgressDialog::showResult(int uploaded, const QList<QPair<QString, QString>> &failures,
                                      const QString &error) {
    _uploading = false;
    setDismissible(true);
    _title->setText(t().album().uploadComplete());
    _fileLine->hide();
    _bar->hide();
    _percent->hide();
    // One arrived file is enough for the green icon: two of three uploaded without an exception is
    // a success, with the third listed in the detail.
    auto *icon = UiKit::icon(error.isEmpty() && uploaded > 0 ? u"check_circle"_s : u"error_outline"_s, 48,
                              error.isEmpty() && uploaded > 0 ? AppColorSlot::green : AppColorSlot::red, _resultIcon);
    _resultIcon->layout()->addWidget(icon);
    _resultIcon->show();
    if (!error.isEmpty() || uploaded == 0) {
        // Nothing arrived: the error state, with the reason of the (first) failure.
        _resultText->setText(t().album().uploadError());
        UiKit::setLabelColor(_resultText, UiKit::error());
        // The exception's text goes before the reasons for single files. value(0) gives an empty
        // pair for an empty list, so the detail then stays empty and hidden.
        _detail->setText(!error.isEmpty() ? error : failures.value(0).second);
    } else {
        _resultText->setText(t().album().uploadSuccess(uploaded));
        if (!failures.isEmpty()) {
            QStringList lines;
            for (const auto &failure : failures) {
                lines.append(QFileInfo(failure.first).fileName() + u": "_s + failure.second);
            }
            _detail->setText(lines.join(u'\n'));
        }
    }
    _resultText->show();
    _detail->setVisible(!_detail->text().isEmpty());
    _close->show();
    _close->setFocus();
}

QCoro::Task<void> UploadProgressDialog::run(UploadProgressDialog *dialog) {
    QPointer<UploadProgressDialog> guard(dialog);
    auto repository = dialog->_container.read(albumRepositoryProvider);
    // These copies live in the coroutine frame and stay valid across the co_await even if the
    // dialog is destroyed meanwhile.
    const QString albumId = dialog->_albumId;
    const QStringList paths = dialog->_filePaths;
    // Progress may still be reported after the dialog is gone; the guard turns such calls into
    // nothing.
    AlbumDataSource::BatchProgress progress = [guard](int current, int total, double fraction) {
        if (guard) guard->showProgress(current, total, fraction);
    };
    AlbumDataSource::UploadOutcome outcome;
    QString error;
    try {
        outcome = co_await repository->uploadImagesToAlbum(albumId, paths, progress);
    } catch (const std::exception &e) {
        // Caught here so that a failed upload still reaches showResult() and the dialog can be
        // closed.
        error = Exception::textOf(e);
    }
    // The completion callback is a member of the dialog, so it is gone too and is not run.
    if (!guard) co_return;
    dialog->showResult(int(outcome.imageIds.size()), outcome.failures, error);
    // Only an exception holds the callback back: it also runs when each file failed on its own.
    if (error.isEmpty() && dialog->_onComplete) dialog->_onComplete();
}

} // namespace kivelo
