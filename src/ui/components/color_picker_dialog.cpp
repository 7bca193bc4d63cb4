/*
 * Lets the user choose one colour from fixed swatches or an embedded Qt colour wheel and hands the
 * outcome to a coroutine. Swatches and wheel both call pick(), which stores the pending colour and
 * emits pendingColorChanged; one handler then brings the preview, the rings and the wheel in line.
 * On closing, the finished handler writes the result to _answer, which awaitAnswer() reads without
 * touching the dialog again. ask() is the way in: it builds and opens the dialog and returns the
 * task without blocking.
 */
#include "ui/components/color_picker_dialog.h"

#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "ui/components/ui_kit.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// One round swatch of the picker; the pending colour's swatch wears a ring.
class PickerSwatch : public QAbstractButton {
public:
    PickerSwatch(const QColor &color, QWidget *parent) : QAbstractButton(parent), _color(color) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(color.name(QColor::HexRgb).toUpper());
    }
    QColor color() const { return _color; }
    void setMarked(bool marked) {
        // An unchanged mark returns early, so a new pending colour repaints only the swatches
        // whose ring comes or goes.
        if (_marked == marked) return;
        _marked = marked;
        update();
    }
    bool isMarked() const { return _marked; }

protected:
    // In the 24 pixel square the disc is inset by 3, so 18 across, and the ring by 1, so 22
    // across; the ring's 2 pixel pen then reaches exactly to the edge. Theme colours are read at
    // each paint, so none is kept from an earlier theme.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors colors = AppTheme::colors();
        p.setPen(QPen(colors.gray4(), 1));
        p.setBrush(_color);
        p.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
        if (_marked) {
            p.setPen(QPen(colors.label(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QColor _color;
    bool _marked = false;
};

QLabel *pickerHeading(const std::function<QString()> &text, QWidget *parent) {
    auto *heading = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, parent);
    TextBinding::bind(heading, [heading, text] { heading->setText(text()); });
    return heading;
}

} // namespace

// Each inner list is one grid column from top to bottom, as opaque 0xAARRGGBB values. The table is
// built on the first call and lives until the program ends, so the reference may be kept.
const QList<QList<QRgb>> &ColorPickerDialog::primaryShades() {
    static const QList<QList<QRgb>> shades = {
        {0xFFFFEBEE, 0xFFEF9A9A, 0xFFE57373, 0xFFF44336, 0xFFD32F2F, 0xFFB71C1C},
        {0xFFFCE4EC, 0xFFF48FB1, 0xFFF06292, 0xFFE91E63, 0xFFC2185B, 0xFF880E4F},
        {0xFFF3E5F5, 0xFFCE93D8, 0xFFBA68C8, 0xFF9C27B0, 0xFF7B1FA2, 0xFF4A148C},
        {0xFFEDE7F6, 0xFFB39DDB, 0xFF9575CD, 0xFF673AB7, 0xFF512DA8, 0xFF311B92},
        {0xFFE8EAF6, 0xFF9FA8DA, 0xFF7986CB, 0xFF3F51B5, 0xFF303F9F, 0xFF1A237E},
        {0xFFE3F2FD, 0xFF90CAF9, 0xFF64B5F6, 0xFF2196F3, 0xFF1976D2, 0xFF0D47A1},
        {0xFFE1F5FE, 0xFF81D4FA, 0xFF4FC3F7, 0xFF03A9F4, 0xFF0288D1, 0xFF01579B},
        {0xFFE0F7FA, 0xFF80DEEA, 0xFF4DD0E1, 0xFF00BCD4, 0xFF0097A7, 0xFF006064},
        {0xFFE0F2F1, 0xFF80CBC4, 0xFF4DB6AC, 0xFF009688, 0xFF00796B, 0xFF004D40},
        {0xFFE8F5E9, 0xFFA5D6A7, 0xFF81C784, 0xFF4CAF50, 0xFF388E3C, 0xFF1B5E20},
        {0xFFF1F8E9, 0xFFC5E1A5, 0xFFAED581, 0xFF8BC34A, 0xFF689F38, 0xFF33691E},
        {0xFFF9FBE7, 0xFFE6EE9C, 0xFFDCE775, 0xFFCDDC39, 0xFFAFB42B, 0xFF827717},
        {0xFFFFFDE7, 0xFFFFF59D, 0xFFFFF176, 0xFFFFEB3B, 0xFFFBC02D, 0xFFF57F17},
        {0xFFFFF8E1, 0xFFFFE082, 0xFFFFD54F, 0xFFFFC107, 0xFFFFA000, 0xFFFF6F00},
        {0xFFFFF3E0, 0xFFFFCC80, 0xFFFFB74D, 0xFFFF9800, 0xFFF57C00, 0xFFE65100},
        {0xFFFBE9E7, 0xFFFFAB91, 0xFFFF8A65, 0xFFFF5722, 0xFFE64A19, 0xFFBF360C},
        {0xFFEFEBE9, 0xFFBCAAA4, 0xFFA1887F, 0xFF795548, 0xFF5D4037, 0xFF3E2723},
        {0xFFFAFAFA, 0xFFEEEEEE, 0xFFBDBDBD, 0xFF9E9E9E, 0xFF616161, 0xFF212121},
        {0xFFECEFF1, 0xFFB0BEC5, 0xFF90A4AE, 0xFF607D8B, 0xFF455A64, 0xFF263238},
    };
    return shades;
}

const QList<QRgb> &ColorPickerDialog::accentColors() {
    static const QList<QRgb> accents = {0xFFFF5252, 0xFFFF4081, 0xFFE040FB, 0xFF7C4DFF, 0xFF536DFE,
                                        0xFF448AFF, 0xFF40C4FF, 0xFF18FFFF, 0xFF64FFDA, 0xFF69F0AE,
                                        0xFFB2FF59, 0xFFEEFF41, 0xFFFFFF00, 0xFFFFD740, 0xFFFFAB40, 0xFFFF6E40};
    return accents;
}

// An invalid initial colour becomes white. The signal wiring comes last because its handler
// reaches the preview, the swatches and the wheel, which must all exist by then.
ColorPickerDialog::ColorPickerDialog(const QColor &initial, Options options, QWidget *parent)
    : DialogFrame(500, parent), _pending(initial.isValid() ? initial : QColor(Qt::white)),
      _requirePick(options.requirePick) {
    setObjectName(u"colorPickerDialog"_s);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(10);

    auto *titleRow = new QHBoxLayout();
    auto *title = UiKit::label(QString(), 17, QFont::Bold, AppColorSlot::label, this);
    TextBinding::bind(title, [this, title, text = options.title] {
        title->setText(text());
        setWindowTitle(text());
    });
    titleRow->addWidget(title, 1);
    _preview = new QWidget(this);
    _preview->setFixedSize(28, 28);
    _preview->setObjectName(u"colorPickerPreview"_s);
    titleRow->addWidget(_preview);
    layout->addLayout(titleRow);

    const bool headed = bool(options.heading);
    QList<PickerSwatch *> swatches;
    const auto addSwatch = [&](QRgb rgb, QWidget *owner) {
        auto *swatch = new PickerSwatch(QColor::fromRgba(rgb), owner);
        connect(swatch, &QAbstractButton::clicked, this, [this, rgb] { pick(QColor::fromRgba(rgb)); });
        swatches.append(swatch);
        return swatch;
    };

    if (headed) layout->addWidget(pickerHeading(options.heading, this));
    auto *grid = new QGridLayout();
    grid->setSpacing(2);
    const auto &shades = primaryShades();
    // The first index is the column: shades[0][3], 0xFFF44336, lands at row 3, column 0.
    for (int column = 0; column < shades.size(); ++column) {
        for (int row = 0; row < shades[column].size(); ++row) grid->addWidget(addSwatch(shades[column][row], this), row, column);
    }
    layout->addLayout(grid);

    if (headed) layout->addWidget(pickerHeading(options.heading, this));
    auto *accents = new QHBoxLayout();
    accents->setSpacing(2);
    for (QRgb rgb : accentColors()) accents->addWidget(addSwatch(rgb, this));
    accents->addStretch(1);
    layout->addLayout(accents);

    // The wheel and value square of Qt's own picker, embedded as a part of this dialog.
    if (headed) layout->addWidget(pickerHeading(options.heading, this));
    auto *wheel = new QColorDialog(_pending, this);
    // A QColorDialog is a window of its own by default; the Widget flag makes it a child that a
    // layout can hold. A native dialog could not be embedded, and the picker's own buttons would
    // stand beside the two made below.
    wheel->setWindowFlags(Qt::Widget);
    wheel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    wheel->setObjectName(u"colorPickerWheel"_s);
    // This also fires when the handler below sets the wheel to a colour picked elsewhere. _pending
    // already holds that colour, so the comparison ends the loop. It uses rgba() because QColor's
    // own == also tells colour models apart: the same red as HSV and as RGB would count as
    // different.
    connect(wheel, &QColorDialog::currentColorChanged, this, [this](const QColor &c) {
        if (c.isValid() && c.rgba() != _pending.rgba()) pick(c);
    });
    layout->addWidget(wheel);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = UiKit::textButton(QString(), QString(), AppColorSlot::label, this);
    _cancel->setObjectName(u"colorPickerCancel"_s);
    _confirm = UiKit::textButton(QString(), QString(), AppColorSlot::accent, this);
    _confirm->setObjectName(u"colorPickerConfirm"_s);
    TextBinding::bind(_confirm, [this] {
        _cancel->setText(t().common().cancel());
        _confirm->setText(t().common().confirm());
    });
    buttons->addWidget(_cancel);
    buttons->addWidget(_confirm);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);

    // One place shows the pending colour: the preview, the marked swatch and the wheel.
    connect(this, &ColorPickerDialog::pendingColorChanged, this, [this, wheel, swatches](const QColor &c) {
        _preview->setStyleSheet(u"background:%1; border-radius:14px; border:1px solid rgba(128,128,128,0.4);"_s.arg(
            c.name(QColor::HexRgb)));
        // `swatches` was copied when this handler was connected, so a swatch added later would
        // never be marked. Alpha is ignored, and a wheel colour that matches no swatch leaves all
        // rings off.
        for (PickerSwatch *swatch : swatches) swatch->setMarked(swatch->color().rgb() == c.rgb());
        if (wheel->currentColor() != c) wheel->setCurrentColor(c);
    });
    // Sent directly, not through pick(), so the starting colour is shown but does not count as
    // picked.
    emit pendingColorChanged(_pending);
    // The answer is fixed when the dialog closes, before it deletes itself.
    connect(this, &QDialog::finished, this, [this](int result) {
        *_answer = result == QDialog::Accepted ? answer() : std::nullopt;
    });
}

// With requirePick set, confirming without a pick gives none, just like cancelling; without it the
// starting colour is a full answer.
std::optional<QColor> ColorPickerDialog::answer() const {
    if (_requirePick && !_picked) return std::nullopt;
    return _pending;
}

void ColorPickerDialog::pick(const QColor &color) {
    if (!color.isValid()) return;
    // Set before the equality check: with requirePick, clicking the swatch of the starting colour
    // is a choice although nothing on show changes. _pending in turn is set before the signal,
    // since the wheel's handler compares against it.
    _picked = true;
    if (color == _pending) return;
    _pending = color;
    emit pendingColorChanged(color);
}

QCoro::Task<std::optional<QColor>> ColorPickerDialog::ask(QWidget *parent, QColor initial, Options options) {
    // Made here, awaited in a coroutine that takes only a pointer: the compiler destroys a
    // coroutine argument made inside a co_await expression twice.
    auto *dialog = new ColorPickerDialog(initial, std::move(options), parent);
    dialog->open();
    return awaitAnswer(dialog);
}

QCoro::Task<std::optional<QColor>> ColorPickerDialog::awaitAnswer(ColorPickerDialog *opened) {
    // Copied before the wait, as `opened` may be deleted afterwards and is not used after the
    // co_await. The constructor connected its own finished handler earlier, and Qt calls handlers
    // in order of connection, so the answer is filled in when the wait ends.
    const Answer answer = opened->_answer;
    co_await qCoro(opened, &QDialog::finished);
    co_return *answer;
}

} // namespace kivelo
