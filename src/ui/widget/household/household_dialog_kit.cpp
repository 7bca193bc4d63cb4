#include "ui/widget/household/household_dialog_kit.h"

#include "design_system/app_text.h"
#include "design_system/app_theme.h"
#include "foundation/color_util.h"
#include "design_system/app_text_button.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "ui/layout/sidebar_item.h"
#include "ui/components/ui_kit.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <cmath>

namespace kivelo::HouseholdDialogKit {

using namespace Qt::StringLiterals;

void styleFields(QWidget *body) {
    ThemeBinding::bind(body, [body] {
        const AppColors c = UiKit::colors();
        body->setStyleSheet(u"QLineEdit, QPlainTextEdit, QComboBox { background: %1; color: %2; border: 1px solid %3; "
                            "border-radius: 8px; padding: 8px; font-size: 14px; }"
                            "QComboBox::drop-down { border: none; width: 28px; }"
                            "QComboBox::down-arrow { image: url(:/layout/icons/chevron-down.svg); width: 14px; "
                            "height: 14px; }"
                                                        "QComboBox QAbstractItemView { background: %1; color: %2; }"
                            "QPushButton#householdEntryDate { background: %1; color: %2; border: 1px solid %3; "
                            "border-radius: 8px; padding: 8px; font-size: 14px; text-align: left; }"_s
                                .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()),
                                     UiKit::hex(c.separator())));
    });
}

QHBoxLayout *titleRow(QWidget *parent, const QString &title, QWidget *closeButton, int pixelSize) {
    auto *row = new QHBoxLayout();
    auto *label = UiKit::label(title, pixelSize, QFont::DemiBold, AppColorSlot::label, parent);
    label->setObjectName(u"householdDialogTitle"_s);
    row->addWidget(label, 1);
    if (closeButton) row->addWidget(closeButton);
    return row;
}

QLabel *addCaptioned(QBoxLayout *column, const QString &caption, QWidget *field) {
    auto *label = UiKit::label(caption, 12, QFont::Medium, AppColorSlot::secondaryLabel, field->parentWidget());
    column->addWidget(label);
    column->addSpacing(4);
    column->addWidget(field);
    column->addSpacing(12);
    return label;
}

QLineEdit *amountField(QWidget *parent, const QString &hint, const QString &prefix) {
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(hint);
    // Nothing typed is dropped: dropping what is not a digit turned "1e308" into 1308 and "-5" into
    // 5 without a word. The field keeps what was typed or pasted, and readAmount() decides at save.
    // Only its length is bounded, and a paste beyond it is refused whole rather than cut short
    // (a cut could leave another number).
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(u".{0,%1}"_s.arg(kAmountTextLimit)), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *yen = UiKit::label(prefix.trimmed(), 14, QFont::Normal, AppColorSlot::secondaryLabel, field);
    yen->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The prefix sits inside the field, before the digits (mirrored for right-to-left).
    if (parent && parent->layoutDirection() == Qt::RightToLeft) {
        field->setTextMargins(0, 0, 18, 0);
    } else {
        field->setTextMargins(18, 0, 0, 0);
    }
    auto *layout = new QHBoxLayout(field);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(yen, 0, Qt::AlignVCenter | Qt::AlignLeading);
    layout->addStretch();
    return field;
}

std::optional<double> readAmount(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Decimal digits of any script (full-width ones from a Japanese input method, Arabic-Indic
    // ones) read as their value; a group separator counts only between groups of three digits, so
    // "1,234" is 1234 while "1,5" (a decimal comma) is refused rather than read as 15.
    QString digits;
    qsizetype sinceSeparator = -1; // digits since the last separator; -1 before the first one
    qsizetype leading = 0;         // digits before the first separator
    for (const QChar c : trimmed) {
        if (c.isDigit()) {
            const int value = c.digitValue();
            if (value < 0 || value > 9) return std::nullopt;
            digits.append(QChar(u'0' + value));
            if (sinceSeparator >= 0) {
                if (++sinceSeparator > 3) return std::nullopt;
            } else {
                ++leading;
            }
        } else if (c == u',' || c == u'\uFF0C' || c == u'\u066C') {
            if (sinceSeparator == -1 ? (leading == 0 || leading > 3) : sinceSeparator != 3) return std::nullopt;
            sinceSeparator = 0;
        } else {
            // A sign, a fraction, an exponent, a blank or a letter: not a plain amount.
            return std::nullopt;
        }
    }
    if (sinceSeparator >= 0 && sinceSeparator != 3) return std::nullopt;
    // Leading zeros say nothing; more significant digits than the bound has are too much.
    while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
    if (digits.size() > 10) return std::nullopt;
    const qint64 value = digits.toLongLong();
    if (value > kMaxAmount) return std::nullopt;
    return double(value);
}

QString amountText(double amount) {
    if (!std::isfinite(amount)) return {};
    // std::llround is undefined beyond the 64-bit range (it gave -9223372036854775808).
    if (std::abs(amount) < 9.0e18) return QString::number(std::llround(amount));
    return QString::number(std::round(amount), 'f', 0);
}

QPushButton *busyButton(const QString &text, AppColorSlot fill, QWidget *parent) {
    auto *button = UiKit::filledButton(QString(), text, fill, parent);
    button->setMinimumWidth(96);
    button->setAutoDefault(false);
    auto *ring = new ProgressRing(20, 2, Qt::white, button);
    ring->hide();
    auto *ringLayout = new QHBoxLayout(button);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    return button;
}

void setBusy(QPushButton *button, bool busy, const QString &text) {
    button->setEnabled(!busy);
    button->setText(busy ? QString() : text);
    if (auto *ring = button->findChild<ProgressRing *>()) ring->setVisible(busy);
}

AppTextButton *textButton(std::function<QString()> text, AppColorSlot fill, int height, std::function<void()> action,
                          QWidget *parent, const QString &picture) {
    auto *content = new QWidget();
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (!picture.isEmpty()) {
        auto *icon = new QLabel(content);
        icon->setObjectName(u"appTextButtonIcon"_s);
        icon->setFixedSize(18, 18);
        icon->setPixmap(QPixmap::fromImage(SidebarItem::tintedSvg(picture, 18, Qt::white, 2.0)));
        row->addWidget(icon);
    }
    auto *label = new AppText(QString(), 14, QFont::DemiBold, Qt::white, content);
    TextBinding::bind(label, [label, text = std::move(text)] { label->setText(text()); });
    row->addWidget(label);
    auto *ring = new ProgressRing(18, 2, Qt::white, content);
    ring->hide();
    row->addWidget(ring);
    return new AppTextButton(fill, std::move(action), content, height, parent);
}

void setBusy(AppTextButton *button, bool busy) {
    button->setEnabled(!busy);
    QWidget *content = button->child();
    for (QWidget *part : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        part->setVisible(busy == bool(qobject_cast<ProgressRing *>(part)));
    }
    button->update();
}

void fitScroll(QWidget *scroll, QWidget *body, int cap) {
    body->adjustSize();
    scroll->setMinimumHeight(qMin(body->sizeHint().height() + 8, cap));
}

void showError(QWidget *anchor, const QString &text) { SnackBar::show(anchor, text, UiKit::error()); }
void showSuccess(QWidget *anchor, const QString &text) { SnackBar::show(anchor, text, UiKit::success()); }

} // namespace kivelo::HouseholdDialogKit
