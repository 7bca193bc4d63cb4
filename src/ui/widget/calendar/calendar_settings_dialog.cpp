/*
 * Builds the calendar's display settings as one scrolling dialog, together with the option button,
 * the colour swatch and the text helpers it uses. A click on a control launches a setter on the
 * notifier of desktopCalendarPageProvider. The watch set up at the end of the constructor runs
 * render(), which copies the provider's state back into the controls. render() reaches buttons by
 * position, so the constructor has to create them all first, in the order render() expects.
 * Closing through the close button resets the appointment data source, while leaving through the
 * holiday link skips that reset.
 */
#include "ui/widget/calendar/calendar_settings_dialog.h"
#include "ui/widget/calendar/calendar_dialogs.h"

#include "ui/widget/calendar/calendar_dialog_parts.h"
#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "reactive/launch.h"
#include "state/calendar/calendar_state.h"
#include "ui/components/color_picker_dialog.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/calendar_page_painters.h"
#include "ui/widget/calendar/holiday_settings_dialog.h"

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
    // Repaints even when the colour is unchanged; render() calls this on every state change.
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
        // The half-pixel inset keeps the 1-pixel outline inside the widget: at 100 by 40 the path
        // runs from 0.5 to 99.5 and from 0.5 to 39.5, so no edge is cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    // Invalid until the first render(), so a new swatch starts as an empty box.
    QColor _color;
};

QLabel *sectionTitle(const QString &text, QWidget *parent) {
    return UiKit::label(text, 14, QFont::DemiBold, AppColorSlot::label, parent);
}

// The returned layout has no parent yet; the caller's addLayout() takes ownership of it. The
// buttons keep the parent they were created with. The trailing stretch packs them at the leading
// side instead of spreading them over the row.
QHBoxLayout *optionRow(const QList<CalendarOptionButton *> &buttons) {
    auto *row = new QHBoxLayout();
    row->setSpacing(8);
    for (auto *b : buttons) row->addWidget(b);
    row->addStretch(1);
    return row;
}

} // namespace

// --- small controls ------------------------------------------------------------------------------

CalendarOptionButton::CalendarOptionButton(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// render() sets each option on every state change, so the early return limits repaints to the
// buttons whose choice really changed.
void CalendarOptionButton::setChosen(bool chosen) {
    if (_chosen == chosen) return;
    _chosen = chosen;
    update();
}

// Measures with the heavier weight that paintEvent() uses for a chosen button, so choosing one
// neither changes its width nor shifts its neighbours. A text 40 pixels wide gives a hint of 68,
// and painting elides only beyond 60.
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
    // A chosen button is a filled accent box without an outline; the others have the background
    // colour and a separator line.
    p.setPen(_chosen ? QPen(Qt::NoPen) : QPen(colors.separator(), 1));
    p.setBrush(_chosen ? colors.accent() : colors.background());
    p.drawRoundedRect(box, 8, 8);
    // The focus ring runs 1 pixel inside the box, so its radius drops from 8 to 7 to stay parallel
    // to the corners. It resets pen and brush, which is why the text sets its own pen afterwards.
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
    // Eliding matters when the layout makes the button narrower than its size hint; 4 pixels stay
    // free on each side of the text.
    p.drawText(rect(), Qt::AlignCenter, QFontMetrics(f).elidedText(text(), Qt::ElideRight, width() - 8));
}

// --- texts ---------------------------------------------------------------------------------------

QString holidayCountryName(HolidayLanguageType country) {
    // The texts are fetched on every call, so the name follows the language in use at that moment.
    // The switch has no default, which lets a compiler warn when an enum value is added without a
    // name here.
    const auto texts = t().holidayLanguageType();
    switch (country) {
    case HolidayLanguageType::japan: return texts.japan();
    case HolidayLanguageType::unitedStates: return texts.unitedStates();
    case HolidayLanguageType::unitedKingdom: return texts.unitedKingdom();
    case HolidayLanguageType::italy: return texts.italy();
    case HolidayLanguageType::indonesia: return texts.indonesia();
    case HolidayLanguageType::australia: return texts.australia();
    case HolidayLanguageType::austria: return texts.austria();
    case HolidayLanguageType::netherlands: return texts.netherlands();
    case HolidayLanguageType::canada: return texts.canada();
    case HolidayLanguageType::singapore: return texts.singapore();
    case HolidayLanguageType::switzerland: return texts.switzerland();
    case HolidayLanguageType::sweden: return texts.sweden();
    case HolidayLanguageType::thailand: return texts.thailand();
    case HolidayLanguageType::denmark: return texts.denmark();
    case HolidayLanguageType::germany: return texts.germany();
    case HolidayLanguageType::norway: return texts.norway();
    case HolidayLanguageType::brazil: return texts.brazil();
    case HolidayLanguageType::france: return texts.france();
    case HolidayLanguageType::belgium: return texts.belgium();
    case HolidayLanguageType::malaysia: return texts.malaysia();
    case HolidayLanguageType::southKorea: return texts.southKorea();
    case HolidayLanguageType::hongKong: return texts.hongKong();
    case HolidayLanguageType::taiwan: return texts.taiwan();
    case HolidayLanguageType::china: return texts.china();
    }
    // Reached only by a value outside the cases above; it gives an empty name.
    return {};
}

// No list and an empty list both read as hidden. One to three countries are named in list order,
// joined by commas; from four on only the number is shown, so four countries give
// countriesSelected(4) and the link's text stays short.
QString holidaySummary(const std::optional<QList<HolidayLanguageType>> &countries) {
    const QList<HolidayLanguageType> chosen = countries.value_or(QList<HolidayLanguageType>{});
    if (chosen.isEmpty()) return t().common().hidden();
    if (chosen.size() >= 4) return t().calendar().settings().countriesSelected(int(chosen.size()));
    QStringList names;
    for (HolidayLanguageType c : chosen) names.append(holidayCountryName(c));
    return names.join(u", "_s);
}

// Gives six upper-case digits in the order red, green, blue, without a leading # and without
// alpha. Red 255, green 128 and blue 10 become FF800A.
QString colorToHex(const QColor &color) {
    auto channel = [](double fraction) {
        // Adding 0.5 before floor rounds to the nearest step: a fraction of 0.5 is 127.5, which
        // becomes 128.
        const int value = int(std::floor(fraction * 255.0 + 0.5));
        // The padding keeps two digits for each channel: 10 is "a" in base 16 and must become
        // "0a", or the digits after it would shift.
        return QString::number(std::clamp(value, 0, 255), 16).rightJustified(2, QLatin1Char('0'));
    };
    return (channel(color.redF()) + channel(color.greenF()) + channel(color.blueF())).toUpper();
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
    // This is 440, 8 less than the 448 given to DialogFrame. The 24-pixel margins on both sides
    // leave 392 for the controls. The horizontal scroll bar is off, so content wider than the view
    // could not be scrolled to.
    content->setFixedWidth(400 + 48 - 8);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 8);
    column->setSpacing(10);
    // The click handlers below capture this reference, so the notifier has to live as long as
    // their connections, which end with the dialog.
    auto &notifier = _ref.notifier(desktopCalendarPageProvider);

    // Week start.
    column->addWidget(sectionTitle(tr.weekStartDay(), content));
    // Position 0 is Sunday and 1 is Monday. The handler turns the position into the setter's flag
    // with i == 1, and render() relies on the same order.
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
    // Stores the new switch in the member passed as `sw`, so render() can reach it later. The
    // lambda captures locals by reference and may only be used inside this constructor.
    auto switchRow = [&](const QString &text, ToggleSwitch *&sw, const QString &name) {
        auto *row = new QHBoxLayout();
        auto *label = UiKit::label(text, 13, QFont::Normal, AppColorSlot::label, content);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        sw = new ToggleSwitch(QSize(40, 22), AppColorSlot::accent, content);
        sw->setObjectName(name);
        sw->setAccessibleName(text);
        row->addWidget(sw);
        column->addLayout(row);
    };
    switchRow(tr.saturdayBlue(), _saturdayBlue, u"calendarSaturdayBlue"_s);
    switchRow(tr.sundayRed(), _sundayRed, u"calendarSundayRed"_s);
    // Uses clicked rather than toggled: setChecked() in render() does not emit clicked, so showing
    // the stored state never saves it again.
    connect(_saturdayBlue, &QAbstractButton::clicked, this,
            [&notifier](bool on) { launch(notifier.setSaturdayBlue(on), u"CalendarSettings"_s); });
    connect(_sundayRed, &QAbstractButton::clicked, this,
            [&notifier](bool on) { launch(notifier.setSundayRed(on), u"CalendarSettings"_s); });

    // Label styles.
    column->addSpacing(6);
    column->addWidget(sectionTitle(tr.labelStyle(), content));
    // render() repeats this list and pairs it with the buttons by position, so both lists must
    // keep the same order and length.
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
    // Group 0 fills the all-day buttons and group 1 the timed ones. The handlers copy `style` and
    // `group`, because both change with each pass of the loops.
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
    // Empty here; render() writes the summary of the chosen countries.
    _holidaySummary = UiKit::label(QString(), 13, QFont::Normal, AppColorSlot::label, link);
    _holidaySummary->setObjectName(u"calendarHolidaySummary"_s);
    // Mouse events pass through the label, and likewise through the chevron, to the button
    // underneath, so the whole row acts as one link.
    _holidaySummary->setAttribute(Qt::WA_TransparentForMouseEvents);
    linkLayout->addWidget(_holidaySummary, 1);
    // Points towards the reading direction; the icon is picked once, when the dialog is built.
    auto *chevron = UiKit::icon(layoutDirection() == Qt::RightToLeft ? u"chevron_left"_s : u"chevron_right"_s, 20,
                                AppColorSlot::secondaryLabel, link);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    linkLayout->addWidget(chevron);
    // The separator colour is written into the style sheet as text, including its alpha, so a
    // change of theme needs the whole string to be set again.
    ThemeBinding::bind(link, [link] {
        link->setStyleSheet(u"QPushButton { border: 1px solid %1; border-radius: 8px; background: transparent; }"_s.arg(
            AppTheme::colors().separator().name(QColor::HexArgb)));
    });
    _holidayLink = link;
    connect(link, &QPushButton::clicked, this, [this] {
        // This dialog goes without reloading; the holiday dialog reloads when it closes.
        _close->skipReload();
        // Opener and container are fetched before close(), and the next dialog is opened over the
        // opener rather than over this closing one. The signal is emitted after close(), so
        // closing must not delete this object at once.
        QWidget *opener = _opener ? _opener.data() : parentWidget();
        ProviderContainer &c = _ref.container();
        close();
        auto *holiday = showHolidaySettingsDialog(opener, c);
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
    // Position 0 is black and 1 is white, as render() expects.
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
    // render() compares the stored size with the same three numbers in the same order. The object
    // names use the whole number, such as calendarFontSize_8.
    const QList<std::pair<QString, double>> sizes = {{tr.small(), 8.0}, {tr.standard(), 9.0}, {tr.large(), 10.0}};
    for (const auto &[text, size] : sizes) {
        auto *b = new CalendarOptionButton(text, content);
        b->setObjectName(u"calendarFontSize_"_s + QString::number(int(size)));
        // `size = size` makes a copy of its own for the handler, since a structured binding cannot
        // be captured directly in every language version.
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
    // With stretch 1 the scroll area takes the height left over, so the title above and the button
    // bar below stay in place while the settings scroll.
    layout->addWidget(scroll, 1);

    // The last argument is the reload work: resetting the appointment data source. The holiday
    // link's handler calls skipReload() on this same object.
    _close = new SettingsCloseButton(this, u"calendarSettingsClose"_s, u"CalendarSettings"_s,
                                     [this] { return _ref.read(appointmentDataSourceProvider)->reset(); });
    QHBoxLayout *buttons = _close->bar();
    buttons->setContentsMargins(24, 0, 16, 0);
    layout->addLayout(buttons);

    // The direct render() call fills the controls for the first showing without waiting for a
    // change. Both lines must come last, since render() uses every control created above without
    // checking for null.
    _ref.watch(desktopCalendarPageProvider, [this] { render(); });
    render();
}

// open() returns at once, so the caller gets the dialog while it is still showing and must not
// expect the settings to be final.
CalendarSettingsDialog *CalendarSettingsDialog::showOver(ProviderContainer &container, QWidget *parent) {
    auto *dialog = new CalendarSettingsDialog(container, parent);
    dialog->open();
    return dialog;
}

QPushButton *CalendarSettingsDialog::closeButton() const { return _close->button(); }

bool CalendarSettingsDialog::isReloading() const { return _close->isReloading(); }

QString CalendarSettingsDialog::holidayLinkText() const { return _holidaySummary->text(); }

// Sets every control from the state, whichever field changed, so the controls need no tracking of
// their own. It only uses setters that do not emit clicked, so it cannot start another save.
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
    // The cast holds because swatchSection() stores nothing but a ColorSwatch in these two
    // members.
    static_cast<ColorSwatch *>(_holidayColor)->setColor(calendar_page_paint::colorFromHex(s.holidayColor));
    static_cast<ColorSwatch *>(_holidayTextColor)->setColor(calendar_page_paint::colorFromHex(s.holidayTextColor));
    _eventTextColor[0]->setChosen(!s.isEventColorWhite);
    _eventTextColor[1]->setChosen(s.isEventColorWhite);
    // Exact comparison works because 8, 9 and 10 are stored exactly as doubles. A size in between,
    // such as 8.5, leaves all three buttons unchosen.
    const double sizes[] = {8.0, 9.0, 10.0};
    for (int i = 0; i < 3; ++i) _fontSizes[i]->setChosen(s.eventFontSize == sizes[i]);
    _showMore->setChecked(s.showMoreIndicator);
}

// Static with an explicit `self`, because the dialog can be destroyed while the picker is waiting.
// After the first co_await only the guarded pointer `dialog` may be used, not `self`.
QCoro::Task<void> CalendarSettingsDialog::pickColor(CalendarSettingsDialog *self, bool textColor) {
    QPointer<CalendarSettingsDialog> dialog(self);
    const DesktopCalendarPageState state = self->_ref.read(desktopCalendarPageProvider);
    const QColor current = calendar_page_paint::colorFromHex(textColor ? state.holidayTextColor : state.holidayColor);
    ColorPickerDialog::Options options;
    options.title = [] { return t().calendar().label().selectColor(); };
    const std::optional<QColor> picked = co_await ColorPickerDialog::ask(self, current, std::move(options));
    // Stops without saving when the dialog has gone or no colour was picked. The check must come
    // before the notifier is fetched, which goes through the dialog.
    if (!dialog || !picked) co_return;
    auto &notifier = dialog->_ref.notifier(desktopCalendarPageProvider);
    const QString hex = colorToHex(*picked);
    // Only the chosen setter is called. Nothing touches the dialog after this wait, so it may
    // close while the colour is being saved; the swatch is updated through render(), not here.
    co_await (textColor ? notifier.setHolidayTextColor(hex) : notifier.setHolidayColor(hex));
}

} // namespace kivelo
