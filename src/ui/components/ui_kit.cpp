/*
 * Makes the widgets and texts that screens are put together from. Widget factories come in two
 * forms: one takes a fixed QColor and sets it once, the other takes a theme slot, calls the first
 * form with the slot's present colour and then registers an update with ThemeBinding. Button looks
 * all come from buttonStyle(), which writes colours through hex(). Date texts pass through a cache
 * of ICU formats held per thread, so formatDate() needs no lock.
 */
#include "ui/components/ui_kit.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/material_icon_view.h"
#include "design_system/theme_binding.h"
#include "foundation/core/timestamp.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"

#include <QHBoxLayout>
#include <QHash>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Keeps the colour it was given, so a theme change does not alter it.
class Dot : public QWidget {
public:
    Dot(const QColor &color, int diameter, QWidget *parent) : QWidget(parent), _color(color) {
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(rect());
    }

private:
    QColor _color;
};

// The sheet is a snapshot: the disabled colour is read from the theme now, so a button that
// follows the theme needs a new sheet, not just new colours. A fill with alpha 0 counts as flat
// and gets a translucent grey under the pointer. Other fills are darkened by darker(110), which
// divides the brightness by 1.1, so 220 becomes 200.
QString buttonStyle(const QColor &text, const QColor &fill, int radius) {
    return QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px; "
                          "padding: 6px 12px; } QPushButton:disabled { color: %4; }"
                          "QPushButton:hover { background: %5; }")
        .arg(UiKit::hex(text), fill.alpha() == 0 ? u"transparent"_s : UiKit::hex(fill))
        .arg(radius)
        .arg(UiKit::hex(UiKit::colors().tertiaryLabel()),
             fill.alpha() == 0 ? u"rgba(120,120,128,0.12)"_s : UiKit::hex(fill.darker(110)));
}

} // namespace

AppColors UiKit::colors() { return AppTheme::colors(); }
QColor UiKit::success() { return colors().green(); }
QColor UiKit::error() { return colors().red(); }

// Gives a style sheet rgba() text, not hex digits. Alpha is written as a fraction with three
// decimals: red at alpha 128 gives rgba(255,0,0,0.502). QString::number() ignores the user's
// locale, so the decimal sign stays a point.
QString UiKit::hex(const QColor &color) {
    return u"rgba(%1,%2,%3,%4)"_s
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

QLabel *UiKit::label(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    setLabelColor(label, color);
    return label;
}

// Starts from the label's own palette so that only the text role changes.
void UiKit::setLabelColor(QLabel *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The faded colour comes from the theme and not from the label, so a second call does not fade it
// further. It is set once here, without a theme binding.
void UiKit::showAsDone(QLabel *label) {
    QColor faded = colors().secondaryLabel();
    faded.setAlphaF(faded.alphaF() * 0.5);
    setLabelColor(label, faded);
    QFont font = label->font();
    font.setStrikeOut(true);
    label->setFont(font);
}

QWidget *UiKit::icon(const QString &name, int size, const QColor &color, QWidget *parent) {
    return new MaterialIconView(name, size, color, parent);
}

QWidget *UiKit::separator(QWidget *parent, bool vertical) {
    auto *line = new QWidget(parent);
    if (vertical) {
        line->setFixedWidth(1);
    } else {
        line->setFixedHeight(1);
    }
    line->setAutoFillBackground(true);
    // The window role is what autoFillBackground paints, so this one colour fills the whole line.
    ThemeBinding::bindColor(line, QPalette::Window, AppColorSlot::separator);
    return line;
}

// Installs a layout on `page`, so the page must not have one yet. Adding `sidePanel` to the row
// makes it a child of the page.
QHBoxLayout *UiKit::sidePanelPage(QWidget *page, QWidget *sidePanel) {
    page->setAutoFillBackground(true);
    ThemeBinding::bindColor(page, QPalette::Window, AppColorSlot::background);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidePanel);
    row->addWidget(separator(page, true));
    return row;
}

QPushButton *UiKit::textButton(const QString &iconName, const QString &text, const QColor &color, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    // An empty icon name means text only; no pixmap is asked for.
    if (!iconName.isEmpty()) {
        button->setIcon(QIcon(MaterialIcon::pixmap(iconName, 18, color, 2.0)));
    }
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(buttonStyle(color, Qt::transparent, 8));
    return button;
}

QPushButton *UiKit::filledButton(const QString &iconName, const QString &text, const QColor &fill, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    if (!iconName.isEmpty()) {
        button->setIcon(QIcon(MaterialIcon::pixmap(iconName, 18, Qt::white, 2.0)));
    }
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(buttonStyle(Qt::white, fill, 8));
    button->setMinimumHeight(36);
    return button;
}

QPushButton *UiKit::iconButton(const QString &iconName, int size, const QColor &color, QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setIcon(QIcon(MaterialIcon::pixmap(iconName, size, color, 2.0)));
    button->setIconSize(QSize(size, size));
    // The square leaves 12 pixels around the icon but is never under 32: an icon of 18 would need
    // 30 and gets 32, one of 24 gets 36. At 32 the corner radius of 16 used below makes it a
    // circle.
    button->setFixedSize(std::max(32, size + 12), std::max(32, size + 12));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(buttonStyle(color, Qt::transparent, 16));
    return button;
}

// The slot is resolved once for the colour overload; the binding then works on the same palette
// role that setLabelColor() writes.
QLabel *UiKit::label(const QString &text, int pixelSize, QFont::Weight weight, AppColorSlot slot, QWidget *parent) {
    QLabel *made = label(text, pixelSize, weight, colors().color(slot), parent);
    ThemeBinding::bindColor(made, QPalette::WindowText, slot);
    return made;
}

QWidget *UiKit::icon(const QString &name, int size, AppColorSlot slot, QWidget *parent) {
    auto *view = new MaterialIconView(name, size, colors().color(slot), parent);
    ThemeBinding::bind(view, [view, slot] { view->setColor(colors().color(slot)); });
    return view;
}

QPushButton *UiKit::textButton(const QString &iconName, const QString &text, AppColorSlot slot, QWidget *parent) {
    // The icon name is held back from this call because the bound function sets the icon together
    // with the style sheet. An icon is a finished pixmap, so a new colour needs a new pixmap.
    QPushButton *button = textButton(QString(), text, colors().color(slot), parent);
    ThemeBinding::bind(button, [button, iconName, slot] {
        const QColor color = colors().color(slot);
        if (!iconName.isEmpty()) button->setIcon(QIcon(MaterialIcon::pixmap(iconName, 18, color, 2.0)));
        button->setStyleSheet(buttonStyle(color, Qt::transparent, 8));
    });
    return button;
}

QPushButton *UiKit::filledButton(const QString &iconName, const QString &text, AppColorSlot fill, QWidget *parent) {
    QPushButton *button = filledButton(iconName, text, colors().color(fill), parent);
    // Icon and text are white in every theme, so only the sheet has to be made again.
    ThemeBinding::bind(button, [button, fill] {
        button->setStyleSheet(buttonStyle(Qt::white, colors().color(fill), 8));
    });
    return button;
}

QPushButton *UiKit::iconButton(const QString &iconName, int size, AppColorSlot slot, QWidget *parent) {
    QPushButton *button = iconButton(iconName, size, colors().color(slot), parent);
    // The lambda copies the name, size and slot, since it can run long after this call has
    // returned.
    ThemeBinding::bind(button, [button, iconName, size, slot] {
        const QColor color = colors().color(slot);
        button->setIcon(QIcon(MaterialIcon::pixmap(iconName, size, color, 2.0)));
        button->setStyleSheet(buttonStyle(color, Qt::transparent, 16));
    });
    return button;
}

QWidget *UiKit::dot(const QColor &color, int diameter, QWidget *parent) { return new Dot(color, diameter, parent); }

QScrollArea *UiKit::transparentScroll(QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    // The content is resized to the viewport but not below its minimum size. As there is no
    // horizontal bar, content with a wider minimum is cut off at the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area, its viewport and the content only: "QScrollArea > QWidget > QWidget" also reached
    // the scroll bars (children of the area's bar containers), which, styled by a sheet, were drawn
    // as a few stray ticks at the area's edge instead of the client's bar.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QWidget#qt_scrollarea_viewport, "
                                         "QWidget#qt_scrollarea_viewport > QWidget { background: transparent; }"));
    return scroll;
}

QLineEdit *UiKit::searchField(AppColorSlot fill, int radius, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setClearButtonEnabled(true);
    // The action starts with an empty icon; the bound function below draws it in the theme's
    // colour and at the field's own pixel ratio.
    auto *magnifier = field->addAction(QIcon(), QLineEdit::LeadingPosition);
    magnifier->setObjectName(u"searchFieldIcon"_s);
    ThemeBinding::bind(field, [field, magnifier, fill, radius] {
        const AppColors c = AppTheme::colors();
        magnifier->setIcon(QIcon(MaterialIcon::pixmap(u"search"_s, 18, c.secondaryLabel(), field->devicePixelRatioF())));
        // The three-string arg() fills %1 to %3, then the radius takes %4 and the focus colour %5,
        // so the order of the calls matters. Both borders are 1 pixel wide, which keeps the text
        // from shifting when the focus comes or goes.
        field->setStyleSheet(u"QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:%4px;"
                             "padding:6px 8px;font-size:14px;}QLineEdit:focus{border:1px solid %5;}"_s
                                 .arg(hex(c.color(fill)), hex(c.label()), hex(c.separator()))
                                 .arg(radius)
                                 .arg(hex(c.primary())));
        // The sheet sets no placeholder colour, so it goes in through the palette.
        QPalette palette = field->palette();
        palette.setColor(QPalette::PlaceholderText, c.tertiaryLabel());
        field->setPalette(palette);
    });
    return field;
}

std::optional<QColor> UiKit::categoryColor(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    // Taken from the fixed light pattern and not from the current theme, so a text that cannot be
    // read gives the same colour in both.
    const QColor fallback = AppColors::fromPattern(ColorPattern::light).primary();
    static const QRegularExpression hexDigits(u"^[0-9A-Fa-f]+$"_s);
    if (!text->startsWith(QLatin1Char('#'))) {
        return fallback;
    }
    const QString digits = text->mid(1);
    // The digits are checked first because toUInt() returns 0 for text it cannot read, which would
    // pass for black, and in base 16 it also takes a leading 0x. A short form such as "#FFF" has
    // three digits and gives the fallback.
    if ((digits.size() != 6 && digits.size() != 8) || !hexDigits.match(digits).hasMatch()) {
        return fallback;
    }
    // Eight hex digits just fit in 32 bits. "#80FF0000" gives the value 0x80FF0000: the low 24
    // bits are red and the top byte, 0x80, is an alpha of 128.
    const quint32 value = digits.toUInt(nullptr, 16);
    QColor color = QColor::fromRgb(value & 0xFFFFFF);
    color.setAlpha(digits.size() == 8 ? int(value >> 24) : 255);
    return color;
}

QString UiKit::formatDate(const Timestamp &value, const QString &skeleton) {
    return formatDate(value, skeleton, languageTag(LocaleSettings::instance().currentLocale()));
}

namespace {

// A date format made for one language and skeleton, kept for the next call, and ICU's pattern
// generator kept per language for the next skeleton: building a generator reads the language's
// data and costs milliseconds (about 10 ms for the first in a process), and a busy day's list
// formats two times per card on every paint. Formats are not shared between threads, so each thread
// keeps its own; the cache is small because a client uses a handful of skeletons in one or two
// languages.
struct UiKitDateFormats {
    static constexpr qsizetype kMostKept = 64;
    QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> byKey;
    QHash<QString, std::shared_ptr<icu::DateTimePatternGenerator>> generators; // by language tag

    // None when ICU cannot make the format.
    std::shared_ptr<icu::SimpleDateFormat> get(const QString &skeleton, const QString &tag) {
        // The control character keeps the two parts apart, so a different split of the same
        // letters into tag and skeleton cannot give the same key.
        const QString key = tag + QChar(0x1F) + skeleton;
        if (const auto found = byKey.constFind(key); found != byKey.cend()) return *found;
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
        const std::shared_ptr<icu::DateTimePatternGenerator> generator = generatorFor(tag, locale);
        std::shared_ptr<icu::SimpleDateFormat> format;
        if (generator) {
            // ICU functions do nothing when handed a status that already holds a failure, so it is
            // reset before the next group of calls.
            status = U_ZERO_ERROR;
            // QString and ICU both hold UTF-16, so the units are passed on without conversion;
            // this constructor copies them.
            const icu::UnicodeString icuSkeleton(reinterpret_cast<const char16_t *>(skeleton.utf16()),
                                                 int32_t(skeleton.size()));
            const icu::UnicodeString pattern = generator->getBestPattern(icuSkeleton, status);
            // The status from getBestPattern() goes straight into the constructor, so the one
            // check below covers both steps.
            auto made = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
            if (U_SUCCESS(status)) {
                // Wall-clock values are shown as written: format them as UTC fields in a UTC calendar.
                made->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
                format = std::move(made);
            }
        }
        // A full cache is emptied as a whole: with 64 formats kept, the next new key drops them
        // all. Pointers already handed out stay valid because they are shared. A failure is stored
        // too, as null, so the same key gives null again until the cache is emptied.
        if (byKey.size() >= kMostKept) byKey.clear();
        byKey.insert(key, format);
        return format;
    }

    // None when ICU cannot make one for the language (asked again next time).
    std::shared_ptr<icu::DateTimePatternGenerator> generatorFor(const QString &tag, const icu::Locale &locale) {
        if (const auto found = generators.constFind(tag); found != generators.cend()) return *found;
        UErrorCode status = U_ZERO_ERROR;
        std::shared_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        // Returns before the insert, so no null generator is kept; a later call with another
        // skeleton tries the language again.
        if (U_FAILURE(status) || !generator) return nullptr;
        if (generators.size() >= kMostKept) generators.clear();
        generators.insert(tag, generator);
        return generator;
    }
};

} // namespace

// Falls back to ISO text when no format can be made, so a date is still shown.
QString UiKit::formatDate(const Timestamp &value, const QString &skeleton, const QString &tag) {
    thread_local UiKitDateFormats formats;
    const std::shared_ptr<icu::SimpleDateFormat> format = formats.get(skeleton, tag);
    if (!format) {
        return value.toDateTime().toString(Qt::ISODate);
    }
    QDateTime wall = value.toDateTime();
    // Puts the same date and time on the UTC clock, to match the format's UTC zone. A value
    // reading 14:30 in a zone eight hours ahead becomes 14:30 UTC and prints as 14:30; its real
    // instant would print as 06:30.
    wall = QDateTime(wall.date(), wall.time(), Qt::UTC);
    icu::UnicodeString out;
    format->format(static_cast<UDate>(wall.toMSecsSinceEpoch()), out);
    // Copies the characters, so the result does not depend on `out`, which ends with this call.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace kivelo
