#include "ui/widget/calendar/calendar_settings_dialog.h"

#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "reactive/launch.h"
#include "state/calendar/calendar_state.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/calendar_page_painters.h"
#include "ui/widget/calendar/holiday_settings_dialog.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <cmath>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// A box filled with a setting's colour; a tap opens the picker.
class ColorSwatch : public QAbstractButton {
public:
    explicit ColorSwatch(QWidget *parent) : QAbstractButton(parent) {
        setFixedSize(100, 40);
        setCursor(Qt::PointingHandCursor);
    }
    void setColor(const QColor &color) {
        _color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppTheme::colors().gray4(), 1));
        // An unreadable code shows as an empty box.
        p.setBrush(_color.isValid() ? QBrush(_color) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    QColor _color;
};

QLabel *sectionTitle(const QString &text, QWidget *parent) {
    return UiKit::label(text, 14, QFont::DemiBold, AppColorSlot::label, parent);
}

QHBoxLayout *optionRow(const QList<CalendarOptionButton *> &buttons) {
    auto *row = new QHBoxLayout();
    row->setSpacing(8);
    for (auto *b : buttons) row->addWidget(b);
    row->addStretch(1);
    return row;
}

// Material palettes: the primary colours (each with its shades) and the accent colours.
const QList<QList<QRgb>> &primaryShades() {
    static const QList<QList<QRgb>> shades = {
        {0xFFFFEBEE, 0xFFEF9A9A, 0xFFE57373, 0xFFF44336, 0xFFD32F2F, 0xFFB71C1C},
        {0xFFFCE4EC, 0xFFF48FB1, 0xFFF06292, 0xFFE91E63, 0xFFC2185B, 0xFF880E4F},
        {0xFFF3E5F5, 0xFFCE93D8, 0xFFBA68C8, 0xFF9C27B0, 0xFF7B1FA2, 0xFF4A148C},
        {0xFFE8EAF6, 0xFF9FA8DA, 0xFF7986CB, 0xFF3F51B5, 0xFF303F9F, 0xFF1A237E},
        {0xFFE3F2FD, 0xFF90CAF9, 0xFF64B5F6, 0xFF2196F3, 0xFF1976D2, 0xFF0D47A1},
        {0xFFE0F7FA, 0xFF80DEEA, 0xFF4DD0E1, 0xFF00BCD4, 0xFF0097A7, 0xFF006064},
        {0xFFE0F2F1, 0xFF80CBC4, 0xFF4DB6AC, 0xFF009688, 0xFF00796B, 0xFF004D40},
        {0xFFE8F5E9, 0xFFA5D6A7, 0xFF81C784, 0xFF4CAF50, 0xFF388E3C, 0xFF1B5E20},
        {0xFFF9FBE7, 0xFFE6EE9C, 0xFFDCE775, 0xFFCDDC39, 0xFFAFB42B, 0xFF827717},
        {0xFFFFFDE7, 0xFFFFF59D, 0xFFFFF176, 0xFFFFEB3B, 0xFFFBC02D, 0xFFF57F17},
        {0xFFFFF3E0, 0xFFFFCC80, 0xFFFFB74D, 0xFFFF9800, 0xFFF57C00, 0xFFE65100},
        {0xFFFBE9E7, 0xFFFFAB91, 0xFFFF8A65, 0xFFFF5722, 0xFFE64A19, 0xFFBF360C},
        {0xFFEFEBE9, 0xFFBCAAA4, 0xFFA1887F, 0xFF795548, 0xFF5D4037, 0xFF3E2723},
        {0xFFFAFAFA, 0xFFEEEEEE, 0xFFBDBDBD, 0xFF9E9E9E, 0xFF616161, 0xFF212121},
    };
    return shades;
}
const QList<QRgb> &accentColors() {
    static const QList<QRgb> accents = {0xFFFF5252, 0xFFFF4081, 0xFFE040FB, 0xFF7C4DFF, 0xFF536DFE,
                                        0xFF448AFF, 0xFF40C4FF, 0xFF18FFFF, 0xFF64FFDA, 0xFF69F0AE,
                                        0xFFB2FF59, 0xFFEEFF41, 0xFFFFFF00, 0xFFFFD740, 0xFFFFAB40, 0xFFFF6E40};
    return accents;
}

class SwatchButton : public QAbstractButton {
public:
    SwatchButton(const QColor &color, QWidget *parent) : QAbstractButton(parent), _color(color) {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(colorToHex(color));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppTheme::colors().gray4(), 1));
        p.setBrush(_color);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor _color;
};

} // namespace

// --- small controls ------------------------------------------------------------------------------

CalendarOptionButton::CalendarOptionButton(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void CalendarOptionButton::setChosen(bool chosen) {
    if (_chosen == chosen) return;
    _chosen = chosen;
    update();
}

QSize CalendarOptionButton::sizeHint() const {
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return {QFontMetrics(f).horizontalAdvance(text()) + 28, 34};
}

void CalendarOptionButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors colors = AppTheme::colors();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(_chosen ? QPen(Qt::NoPen) : QPen(colors.separator(), 1));
    p.setBrush(_chosen ? colors.accent() : colors.background());
    p.drawRoundedRect(box, 8, 8);
    if (hasFocus()) {
        p.setPen(QPen(colors.accent(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 7, 7);
    }
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(_chosen ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(_chosen ? QColor(Qt::white) : colors.label());
    p.drawText(rect(), Qt::AlignCenter, QFontMetrics(f).elidedText(text(), Qt::ElideRight, width() - 8));
}

CalendarSettingsSwitch::CalendarSettingsSwitch(QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFixedSize(40, 22);
    setCursor(Qt::PointingHandCursor);
}

void CalendarSettingsSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = AppTheme::colors();
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? c.accent() : c.gray4());
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    p.setBrush(Qt::white);
    const int d = height() - 4;
    const bool right = isChecked() != (layoutDirection() == Qt::RightToLeft);
    p.drawEllipse(QRect(right ? width() - d - 2 : 2, 2, d, d));
}

// --- texts ---------------------------------------------------------------------------------------

QString holidayCountryName(HolidayLanguageType country) {
    // "HolidayLanguageType.japan" names the text "holidayLanguageType.japan".
    const QString name = toString(country).section(QLatin1Char('.'), 1);
    return t()[u"holidayLanguageType."_s + name].text();
}

QString holidaySummary(const std::optional<QList<HolidayLanguageType>> &countries) {
    const QList<HolidayLanguageType> chosen = countries.value_or(QList<HolidayLanguageType>{});
    if (chosen.isEmpty()) return t().common().hidden();
    if (chosen.size() >= 4) return t().calendar().settings().countriesSelected(int(chosen.size()));
    QStringList names;
    for (HolidayLanguageType c : chosen) names.append(holidayCountryName(c));
    return names.join(u", "_s);
}

QString colorToHex(const QColor &color) {
    auto channel = [](double fraction) {
        const int value = int(std::floor(fraction * 255.0 + 0.5));
        return QString::number(std::clamp(value, 0, 255), 16).rightJustified(2, QLatin1Char('0'));
    };
    return (channel(color.redF()) + channel(color.greenF()) + channel(color.blueF())).toUpper();
}

// --- colour picker -------------------------------------------------------------------------------

CalendarColorPickerDialog::CalendarColorPickerDialog(const QColor &initial, QWidget *parent)
    : DialogFrame(460, parent), _pending(initial.isValid() ? initial : QColor(Qt::white)) {
    setObjectName(u"calendarColorPickerDialog"_s);
    setWindowTitle(t().calendar().label().selectColor());
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(10);
    auto *titleRow = new QHBoxLayout();
    titleRow->addWidget(UiKit::label(t().calendar().label().selectColor(), 17, QFont::Bold, AppColorSlot::label, this), 1);
    _preview = new QWidget(this);
    _preview->setFixedSize(28, 28);
    _preview->setObjectName(u"calendarColorPreview"_s);
    titleRow->addWidget(_preview);
    layout->addLayout(titleRow);

    auto *grid = new QGridLayout();
    grid->setSpacing(4);
    const auto &shades = primaryShades();
    for (int column = 0; column < shades.size(); ++column) {
        for (int row = 0; row < shades[column].size(); ++row) {
            auto *swatch = new SwatchButton(QColor::fromRgba(shades[column][row]), this);
            const QColor c = QColor::fromRgba(shades[column][row]);
            connect(swatch, &QAbstractButton::clicked, this, [this, c] { setPendingColor(c); });
            grid->addWidget(swatch, row, column);
        }
    }
    layout->addLayout(grid);
    auto *accents = new QHBoxLayout();
    accents->setSpacing(4);
    for (QRgb rgb : accentColors()) {
        auto *swatch = new SwatchButton(QColor::fromRgba(rgb), this);
        connect(swatch, &QAbstractButton::clicked, this, [this, rgb] { setPendingColor(QColor::fromRgba(rgb)); });
        accents->addWidget(swatch);
    }
    accents->addStretch(1);
    layout->addLayout(accents);

    // The wheel and spectrum of Qt's own picker, as a part of this dialog.
    auto *wheel = new QColorDialog(_pending, this);
    wheel->setWindowFlags(Qt::Widget);
    wheel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    wheel->setObjectName(u"calendarColorWheel"_s);
    connect(wheel, &QColorDialog::currentColorChanged, this, [this](const QColor &c) {
        if (c.isValid() && c != _pending) setPendingColor(c);
    });
    connect(this, &CalendarColorPickerDialog::pendingColorChanged, wheel, [wheel](const QColor &c) {
        if (wheel->currentColor() != c) wheel->setCurrentColor(c);
    });
    layout->addWidget(wheel);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::label, this);
    cancel->setObjectName(u"calendarColorCancel"_s);
    auto *confirm = UiKit::textButton(QString(), t().common().confirm(), AppColorSlot::accent, this);
    confirm->setObjectName(u"calendarColorConfirm"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    setPendingColor(_pending);
}

void CalendarColorPickerDialog::setPendingColor(const QColor &color) {
    _pending = color;
    _preview->setStyleSheet(u"background:%1; border-radius:14px; border:1px solid rgba(128,128,128,0.4);"_s.arg(
        color.name(QColor::HexRgb)));
    emit pendingColorChanged(color);
}

QCoro::Task<std::optional<QColor>> CalendarColorPickerDialog::pick(QWidget *parent, QColor initial) {
    auto *dialog = new CalendarColorPickerDialog(initial, parent);
    dialog->open();
    return answer(dialog);
}

QCoro::Task<std::optional<QColor>> CalendarColorPickerDialog::answer(CalendarColorPickerDialog *opened) {
    QPointer<CalendarColorPickerDialog> dialog(opened);
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<QColor> picked;
    if (dialog) {
        if (result == QDialog::Accepted) picked = dialog->pendingColor();
        dialog->deleteLater();
    }
    co_return picked;
}

// --- settings dialog -----------------------------------------------------------------------------

CalendarSettingsDialog::CalendarSettingsDialog(ProviderContainer &container, QWidget *parent)
    : DialogFrame(448, parent), _ref(container, this), _opener(parent) {
    setObjectName(u"calendarSettingsDialog"_s);
    const auto tr = t().calendar().settings();
    setWindowTitle(tr.title());
    setCardMaximumHeight(720);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 18, 0, 12);
    layout->setSpacing(8);
    auto *title = UiKit::label(tr.title(), 18, QFont::Bold, AppColorSlot::label, this);
    title->setContentsMargins(24, 0, 24, 0);
    layout->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent without a style sheet, which would also restyle the scroll bar.
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setFixedWidth(400 + 48 - 8);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 8);
    column->setSpacing(10);
    auto &notifier = _ref.notifier(desktopCalendarPageProvider);

    // Week start.
    column->addWidget(sectionTitle(tr.weekStartDay(), content));
    _weekStart = {new CalendarOptionButton(tr.sunday(), content), new CalendarOptionButton(tr.monday(), content)};
    _weekStart[0]->setObjectName(u"calendarWeekStartSunday"_s);
    _weekStart[1]->setObjectName(u"calendarWeekStartMonday"_s);
    for (int i = 0; i < 2; ++i) {
        connect(_weekStart[i], &QAbstractButton::clicked, this,
                [&notifier, i] { launch(notifier.setCalendarStartMonday(i == 1), u"CalendarSettings"_s); });
    }
    column->addLayout(optionRow(_weekStart));

    // Day colours.
    column->addSpacing(6);
    column->addWidget(sectionTitle(tr.dayColors(), content));
    auto switchRow = [&](const QString &text, CalendarSettingsSwitch *&sw, const QString &name) {
        auto *row = new QHBoxLayout();
        auto *label = UiKit::label(text, 13, QFont::Normal, AppColorSlot::label, content);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        sw = new CalendarSettingsSwitch(content);
        sw->setObjectName(name);
        sw->setAccessibleName(text);
        row->addWidget(sw);
        column->addLayout(row);
    };
    switchRow(tr.saturdayBlue(), _saturdayBlue, u"calendarSaturdayBlue"_s);
    switchRow(tr.sundayRed(), _sundayRed, u"calendarSundayRed"_s);
    connect(_saturdayBlue, &QAbstractButton::clicked, this,
            [&notifier](bool on) { launch(notifier.setSaturdayBlue(on), u"CalendarSettings"_s); });
    connect(_sundayRed, &QAbstractButton::clicked, this,
            [&notifier](bool on) { launch(notifier.setSundayRed(on), u"CalendarSettings"_s); });

    // Label styles.
    column->addSpacing(6);
    column->addWidget(sectionTitle(tr.labelStyle(), content));
    const QList<EventLabelStyle> styles = {EventLabelStyle::normal, EventLabelStyle::light, EventLabelStyle::outline,
                                           EventLabelStyle::textOnly};
    auto styleName = [](EventLabelStyle s) {
        switch (s) {
        case EventLabelStyle::normal: return t().eventLabelStyle().normal();
        case EventLabelStyle::light: return t().eventLabelStyle().light();
        case EventLabelStyle::outline: return t().eventLabelStyle().outline();
        case EventLabelStyle::textOnly: return t().eventLabelStyle().textOnly();
        }
        return QString();
    };
    for (int group = 0; group < 2; ++group) {
        column->addWidget(UiKit::label(group == 0 ? tr.allDayEvent() : tr.timedEvent(), 12, QFont::Normal,
                                       AppColorSlot::secondaryLabel, content));
        QList<CalendarOptionButton *> &buttons = group == 0 ? _allDayStyles : _timedStyles;
        for (EventLabelStyle style : styles) {
            auto *b = new CalendarOptionButton(styleName(style), content);
            b->setObjectName((group == 0 ? u"calendarAllDayStyle_"_s : u"calendarTimedStyle_"_s) + toWire(style));
            connect(b, &QAbstractButton::clicked, this, [&notifier, style, group] {
                launch(group == 0 ? notifier.setAllDayLabelStyle(style) : notifier.setTimeLabelStyle(style),
                       u"CalendarSettings"_s);
            });
            buttons.append(b);
        }
        column->addLayout(optionRow(buttons));
    }

    // Holidays: a link to their own dialog.
    column->addSpacing(6);
    column->addWidget(sectionTitle(tr.holiday(), content));
    auto *link = new QPushButton(content);
    link->setObjectName(u"calendarHolidayLink"_s);
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    link->setMinimumHeight(44);
    auto *linkLayout = new QHBoxLayout(link);
    linkLayout->setContentsMargins(12, 6, 8, 6);
    _holidaySummary = UiKit::label(QString(), 13, QFont::Normal, AppColorSlot::label, link);
    _holidaySummary->setObjectName(u"calendarHolidaySummary"_s);
    _holidaySummary->setAttribute(Qt::WA_TransparentForMouseEvents);
    linkLayout->addWidget(_holidaySummary, 1);
    auto *chevron = UiKit::icon(layoutDirection() == Qt::RightToLeft ? u"chevron_left"_s : u"chevron_right"_s, 20,
                                AppColorSlot::secondaryLabel, link);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    linkLayout->addWidget(chevron);
    ThemeBinding::bind(link, [link] {
        link->setStyleSheet(u"QPushButton { border: 1px solid %1; border-radius: 8px; background: transparent; }"_s.arg(
            AppTheme::colors().separator().name(QColor::HexArgb)));
    });
    _holidayLink = link;
    connect(link, &QPushButton::clicked, this, [this] {
        // This dialog goes without reloading; the holiday dialog reloads when it closes.
        _reloadOnFinish = false;
        QWidget *opener = _opener ? _opener.data() : parentWidget();
        ProviderContainer &c = _ref.container();
        close();
        auto *holiday = HolidaySettingsDialog::showOver(c, opener);
        emit holidaySettingsOpened(holiday);
    });
    column->addWidget(link);

    // Holiday colours.
    auto swatchSection = [&](const QString &text, QWidget *&swatch, const QString &name, bool textColor) {
        column->addSpacing(6);
        column->addWidget(sectionTitle(text, content));
        auto *s = new ColorSwatch(content);
        s->setObjectName(name);
        s->setAccessibleName(text);
        connect(s, &QAbstractButton::clicked, this,
                [this, textColor] { launch(pickColor(this, textColor), u"CalendarSettings"_s); });
        swatch = s;
        column->addWidget(s);
    };
    swatchSection(tr.holidayBackgroundColor(), _holidayColor, u"calendarHolidayColor"_s, false);
    swatchSection(tr.holidayTextColor(), _holidayTextColor, u"calendarHolidayTextColor"_s, true);

    // Event text colour.
    column->addSpacing(6);
    column->addWidget(sectionTitle(tr.eventTextColor(), content));
    _eventTextColor = {new CalendarOptionButton(tr.black(), content), new CalendarOptionButton(tr.white(), content)};
    _eventTextColor[0]->setObjectName(u"calendarEventTextBlack"_s);
    _eventTextColor[1]->setObjectName(u"calendarEventTextWhite"_s);
    for (int i = 0; i < 2; ++i) {
        connect(_eventTextColor[i], &QAbstractButton::clicked, this,
                [&notifier, i] { launch(notifier.setIsEventColorWhite(i == 1), u"CalendarSettings"_s); });
    }
    column->addLayout(optionRow(_eventTextColor));

    // Font size.
    column->addSpacing(6);
    column->addWidget(sectionTitle(tr.fontSize(), content));
    const QList<std::pair<QString, double>> sizes = {{tr.small(), 8.0}, {tr.standard(), 9.0}, {tr.large(), 10.0}};
    for (const auto &[text, size] : sizes) {
        auto *b = new CalendarOptionButton(text, content);
        b->setObjectName(u"calendarFontSize_"_s + QString::number(int(size)));
        connect(b, &QAbstractButton::clicked, this,
                [&notifier, size = size] { launch(notifier.setEventFontSize(size), u"CalendarSettings"_s); });
        _fontSizes.append(b);
    }
    column->addLayout(optionRow(_fontSizes));

    // More indicator.
    column->addSpacing(6);
    column->addWidget(sectionTitle(tr.showMoreIndicator(), content));
    switchRow(tr.showMoreIndicator(), _showMore, u"calendarShowMoreIndicator"_s);
    connect(_showMore, &QAbstractButton::clicked, this,
            [&notifier](bool on) { launch(notifier.setShowMoreIndicator(on), u"CalendarSettings"_s); });
    column->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turns it on
    layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(24, 0, 16, 0);
    buttons->addStretch(1);
    _close = UiKit::textButton(QString(), t().common().close(), AppColorSlot::accent, this);
    _close->setObjectName(u"calendarSettingsClose"_s);
    buttons->addWidget(_close);
    layout->addLayout(buttons);
    connect(_close, &QPushButton::clicked, this, [this] { launch(closeAfterReload(this), u"CalendarSettings"_s); });

    // Closed another way (Escape, a click outside): the settings are already applied; reload the
    // range in the background so the holidays follow them too.
    connect(this, &QDialog::finished, this, [this] {
        if (!_reloadOnFinish) return;
        _reloadOnFinish = false;
        launch(_ref.read(appointmentDataSourceProvider)->reset(), u"CalendarSettings"_s);
    });

    _ref.watch(desktopCalendarPageProvider, [this] { render(); });
    render();
}

CalendarSettingsDialog *CalendarSettingsDialog::showOver(ProviderContainer &container, QWidget *parent) {
    auto *dialog = new CalendarSettingsDialog(container, parent);
    dialog->open();
    return dialog;
}

QString CalendarSettingsDialog::holidayLinkText() const { return _holidaySummary->text(); }

void CalendarSettingsDialog::render() {
    const DesktopCalendarPageState &s = _ref.read(desktopCalendarPageProvider);
    _weekStart[0]->setChosen(!s.isCalendarStartMonday);
    _weekStart[1]->setChosen(s.isCalendarStartMonday);
    _saturdayBlue->setChecked(s.isSaturdayBlue);
    _sundayRed->setChecked(s.isSundayRed);
    const QList<EventLabelStyle> styles = {EventLabelStyle::normal, EventLabelStyle::light, EventLabelStyle::outline,
                                           EventLabelStyle::textOnly};
    for (int i = 0; i < styles.size(); ++i) {
        _allDayStyles[i]->setChosen(s.allDayLabelStyle == styles[i]);
        _timedStyles[i]->setChosen(s.timeLabelStyle == styles[i]);
    }
    _holidaySummary->setText(holidaySummary(s.holidayLanguages));
    static_cast<ColorSwatch *>(_holidayColor)->setColor(calendar_page_paint::colorFromHex(s.holidayColor));
    static_cast<ColorSwatch *>(_holidayTextColor)->setColor(calendar_page_paint::colorFromHex(s.holidayTextColor));
    _eventTextColor[0]->setChosen(!s.isEventColorWhite);
    _eventTextColor[1]->setChosen(s.isEventColorWhite);
    const double sizes[] = {8.0, 9.0, 10.0};
    for (int i = 0; i < 3; ++i) _fontSizes[i]->setChosen(s.eventFontSize == sizes[i]);
    _showMore->setChecked(s.showMoreIndicator);
}

QCoro::Task<void> CalendarSettingsDialog::closeAfterReload(CalendarSettingsDialog *self) {
    if (self->_reloading) co_return;
    QPointer<CalendarSettingsDialog> dialog(self);
    self->_reloading = true;
    self->_reloadOnFinish = false;
    self->_close->setEnabled(false);
    // The reload goes on if the dialog goes meanwhile (the data source belongs to the container).
    co_await self->_ref.read(appointmentDataSourceProvider)->reset();
    if (!dialog) co_return;
    dialog->_reloading = false;
    if (dialog->isVisible()) dialog->accept();
}

QCoro::Task<void> CalendarSettingsDialog::pickColor(CalendarSettingsDialog *self, bool textColor) {
    QPointer<CalendarSettingsDialog> dialog(self);
    const DesktopCalendarPageState state = self->_ref.read(desktopCalendarPageProvider);
    const QColor current = calendar_page_paint::colorFromHex(textColor ? state.holidayTextColor : state.holidayColor);
    const std::optional<QColor> picked = co_await CalendarColorPickerDialog::pick(self, current);
    if (!dialog || !picked) co_return;
    auto &notifier = dialog->_ref.notifier(desktopCalendarPageProvider);
    const QString hex = colorToHex(*picked);
    co_await (textColor ? notifier.setHolidayTextColor(hex) : notifier.setHolidayColor(hex));
}

} // namespace kivelo
