#pragma once

#include "design_system/app_colors.h"

#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kivelo {

class AppTextButton;

// The pieces the household budget's dialogs share: the title row, captioned fields, digits-only
// amount fields with the yen prefix, the busy-able action button and the message bar.
namespace HouseholdDialogKit {

// Field colours of the dialogs (reapplied on every theme change).
void styleFields(QWidget *body);
// A title in the primary text colour and, at the end, a close button running `close`.
QHBoxLayout *titleRow(QWidget *parent, const QString &title, QWidget *closeButton, int pixelSize = 18);
// A caption over the field, added to `column`.
QLabel *addCaptioned(QBoxLayout *column, const QString &caption, QWidget *field);
// An amount field: the yen sign as prefix, `hint` as placeholder. It keeps the text as typed or
// pasted; readAmount() refuses what is not a plain amount.
QLineEdit *amountField(QWidget *parent, const QString &hint, const QString &prefix = QStringLiteral("¥ "));
// The largest amount a form accepts: far above any household's entry, and small enough that the
// amount, and the sums of a month or a year of them, stay exact in the backend's floating-point
// column (a 23-digit entry would be stored as another number).
inline constexpr qint64 kMaxAmount = 9'999'999'999;
// The longest text an amount field takes (far more than kMaxAmount written with separators).
inline constexpr int kAmountTextLimit = 40;
// The text of an amount field read as a whole number: decimal digits of any script, optionally
// grouped by threes with commas, blanks around ignored. None for an empty text, anything else
// (a sign, a fraction, an exponent, letters) and an amount above kMaxAmount: the forms then show
// their "valid amount" message instead of storing another number.
std::optional<double> readAmount(const QString &text);
// An amount written for a field: rounded, no separators; a stored amount beyond what a whole
// 64-bit number holds is written out in full rather than wrapped.
QString amountText(double amount);
// A filled button that can show a white progress ring in place of its text.
QPushButton *busyButton(const QString &text, AppColorSlot fill, QWidget *parent);
void setBusy(QPushButton *button, bool busy, const QString &text);
// The design system's raised button of the book (`height` high, filled with `fill`): its label an
// AppText bound to the language, led by the 18 x 18 white `picture` (an SVG path) when one is given.
// The label can give way to a small white progress ring (setBusy below).
AppTextButton *textButton(std::function<QString()> text, AppColorSlot fill, int height, std::function<void()> action,
                          QWidget *parent, const QString &picture = QString());
// While busy the button is disabled and shows the ring in place of its label.
void setBusy(AppTextButton *button, bool busy);
// Lets the scroll area ask for its content's height up to `cap`, so the card shows the whole form
// when the window allows and scrolls beyond that.
void fitScroll(QWidget *scroll, QWidget *body, int cap);
// A red message bar over the dialog's window ("Error: …" and validation texts).
void showError(QWidget *anchor, const QString &text);
void showSuccess(QWidget *anchor, const QString &text);

} // namespace HouseholdDialogKit

} // namespace kivelo
