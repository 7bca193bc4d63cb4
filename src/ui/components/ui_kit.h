#pragma once

#include "design_system/app_colors.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QHBoxLayout;
class QLabel;
class QWidget;
class QAbstractButton;
class QPushButton;

class QScrollArea;

class QLineEdit;

namespace kivelo {

class Timestamp;

// Small building blocks every screen shares: plain-text labels, icons, separators, buttons in
// the screens' colours, category colours and date texts.
class UiKit {
public:
    static AppColors colors();
    static QColor success();
    static QColor error();

    // A label that never reads its text as markup (titles and names are user text).
    static QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color,
                         QWidget *parent = nullptr);
    static void setLabelColor(QLabel *label, const QColor &color);
    // Shows the title of a completed item: struck through, in the secondary colour at half strength.
    static void showAsDone(QLabel *label);
    static QWidget *icon(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);
    // A 1-pixel line in the separator colour (horizontal unless vertical).
    static QWidget *separator(QWidget *parent = nullptr, bool vertical = false);
    // The frame of a page with a side panel: `page` on the theme's background, filled by a row (no
    // margins, no spacing) of `sidePanel` and a vertical separator; the page adds its content to
    // the row returned.
    static QHBoxLayout *sidePanelPage(QWidget *page, QWidget *sidePanel);
    // A flat button showing an icon and/or text in one colour.
    static QPushButton *textButton(const QString &iconName, const QString &text, const QColor &color,
                                   QWidget *parent = nullptr);
    // A raised button filled with `fill` and white text.
    static QPushButton *filledButton(const QString &iconName, const QString &text, const QColor &fill,
                                     QWidget *parent = nullptr);
    static QPushButton *iconButton(const QString &iconName, int size, const QColor &color, QWidget *parent = nullptr);
    static QString hex(const QColor &color);

    // The same pieces in a theme colour slot: they take the slot's colour again on every theme
    // change (ThemeBinding), so screens and dialogs built once follow the theme.
    static QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, AppColorSlot slot,
                         QWidget *parent = nullptr);
    static QWidget *icon(const QString &name, int size, AppColorSlot slot, QWidget *parent = nullptr);
    static QPushButton *textButton(const QString &iconName, const QString &text, AppColorSlot slot,
                                   QWidget *parent = nullptr);
    static QPushButton *filledButton(const QString &iconName, const QString &text, AppColorSlot fill,
                                     QWidget *parent = nullptr);
    static QPushButton *iconButton(const QString &iconName, int size, AppColorSlot slot, QWidget *parent = nullptr);

    // A category colour text: "#RRGGBB" opaque, "#AARRGGBB" with alpha; none gives none; anything
    // else the light pattern's primary colour.
    static std::optional<QColor> categoryColor(const std::optional<QString> &text);

    // The date (and time) in an ICU skeleton ("yMMMd", "yMMMEd", "Hm") for the current locale.
    static QString formatDate(const Timestamp &value, const QString &skeleton);
    // The same in the locale of a language tag ("en", "zh-TW").
    static QString formatDate(const Timestamp &value, const QString &skeleton, const QString &languageTag);
    // A filled circle of the diameter in the colour.
    static QWidget *dot(const QColor &color, int diameter, QWidget *parent = nullptr);
    // A frameless, vertically scrolling area that lets its parent's background show through.
    static QScrollArea *transparentScroll(QWidget *parent);
    // A one-line search field: a magnifier in front, a clear button at the end once it holds text,
    // filled with `fill`, a border in the separator colour (the accent while it has the focus) and
    // corners of `radius`; its colours follow the theme.
    static QLineEdit *searchField(AppColorSlot fill, int radius, QWidget *parent);
};

} // namespace kivelo
