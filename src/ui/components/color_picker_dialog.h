#pragma once

#include "widgets/dialog_frame.h"

#include <QColor>
#include <QList>
#include <QRgb>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace kivelo {

// The one colour picker of the client: the material primary colours with their shades, the
// accent colours and a colour wheel, all editing one pending colour. Confirm hands over the
// pending colour; Cancel, Escape or a click outside hand over none.
class ColorPickerDialog : public DialogFrame {
    Q_OBJECT

public:
    struct Options {
        // The title; read again when the language changes.
        std::function<QString()> title;
        // The heading above the palettes and the wheel; none when empty.
        std::function<QString()> heading = {};
        // Confirm hands over none until the user has picked a colour (the initial one is only
        // marked, not chosen).
        bool requirePick = false;
    };

    ColorPickerDialog(const QColor &initial, Options options, QWidget *parent);

    QColor pendingColor() const { return _pending; }
    // What Confirm hands over now.
    std::optional<QColor> answer() const;
    // A choice of the user (a swatch or the wheel).
    void pick(const QColor &color);

    QPushButton *confirmButton() const { return _confirm; }
    QPushButton *cancelButton() const { return _cancel; }

    // Each primary colour with its shades, lightest first; then the accent colours.
    static const QList<QList<QRgb>> &primaryShades();
    static const QList<QRgb> &accentColors();

    // Opens the picker over `parent` and completes with the answer once it closes.
    static QCoro::Task<std::optional<QColor>> ask(QWidget *parent, QColor initial, Options options);

signals:
    void pendingColorChanged(const QColor &color);

private:
    using Answer = std::shared_ptr<std::optional<QColor>>;
    static QCoro::Task<std::optional<QColor>> awaitAnswer(ColorPickerDialog *opened);

    QColor _pending;
    bool _picked = false;
    bool _requirePick = false;
    QWidget *_preview = nullptr;
    QPushButton *_confirm = nullptr;
    QPushButton *_cancel = nullptr;
    // Written when the dialog closes; shared with the waiting caller, as the dialog may be gone.
    Answer _answer = std::make_shared<std::optional<QColor>>();
};

} // namespace kivelo
