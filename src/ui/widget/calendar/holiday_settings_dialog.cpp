/*
 * Lets the user choose which countries' holidays the calendar shows. The list held by
 * desktopCalendarPageProvider is the single source: a click sends a new list through the notifier,
 * a change of the provider runs render(), and render() sets the Show and Hide buttons and the
 * country boxes from that list. The dialog keeps no copy of the choice, so there is no separate
 * save step. Show and Hide are not stored either; they follow from the list having entries or
 * being empty.
 */
#include "ui/widget/calendar/holiday_settings_dialog.h"

#include "ui/widget/calendar/calendar_dialog_parts.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "reactive/launch.h"
#include "state/calendar/calendar_state.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/calendar_settings_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

HolidaySettingsDialog::HolidaySettingsDialog(ProviderContainer &container, QWidget *parent)
    : DialogFrame(448, parent), _ref(container, this) {
    setObjectName(u"holidaySettingsDialog"_s);
    const auto tr = t().calendar().settings();
    setWindowTitle(tr.holidaySettings());
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 18, 24, 12);
    layout->setSpacing(10);
    layout->addWidget(UiKit::label(tr.holidaySettings(), 18, QFont::Bold, AppColorSlot::label, this));

    auto *content = new QWidget(this);
    content->setFixedSize(400, 500);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *row = new QHBoxLayout();
    row->addWidget(UiKit::label(tr.holiday(), 14, QFont::DemiBold, AppColorSlot::label, content), 1);
    _show = new CalendarOptionButton(t().common().show(), content);
    _show->setObjectName(u"holidayShow"_s);
    _hide = new CalendarOptionButton(t().common().hide(), content);
    _hide->setObjectName(u"holidayHide"_s);
    row->setSpacing(4);
    row->addWidget(_show);
    row->addWidget(_hide);
    column->addLayout(row);
    column->addWidget(UiKit::separator(content));
    column->addWidget(UiKit::label(tr.selectHolidays(), 13, QFont::Normal, AppColorSlot::secondaryLabel, content));

    auto &notifier = _ref.notifier(desktopCalendarPageProvider);
    connect(_show, &QAbstractButton::clicked, this, [this, &notifier] {
        // Without this check, pressing Show while it is already chosen would replace a list of
        // several countries with Japan alone. Coming from Hide, Japan is the starting choice.
        if (_show->isChosen()) return;
        launch(notifier.setHolidayLanguages({HolidayLanguageType::japan}), u"HolidaySettings"_s);
    });
    connect(_hide, &QAbstractButton::clicked, this, [this, &notifier] {
        if (_hide->isChosen()) return;
        // Hiding stores an empty list, so the countries ticked before are not remembered for a
        // later Show.
        launch(notifier.setHolidayLanguages({}), u"HolidaySettings"_s);
    });

    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Transparent without a style sheet, which would also restyle the scroll bar.
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(scroll);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    for (HolidayLanguageType country : allHolidayLanguageTypes()) {
        auto *box = new QCheckBox(holidayCountryName(country), list);
        box->setObjectName(u"holidayCountry_"_s + countryCode(country));
        box->setMinimumHeight(32);
        ThemeBinding::bindColor(box, QPalette::WindowText, AppColorSlot::label);
        // clicked comes from the user and not from the setChecked() calls in render(), so drawing
        // the state cannot start another write. The new list is worked out from the provider's
        // value at the moment of the click, not from the ticks on screen.
        connect(box, &QCheckBox::clicked, this, [this, &notifier, country] {
            launch(notifier.setHolidayLanguages(toggled(_ref.read(desktopCalendarPageProvider).holidayLanguages, country)),
                   u"HolidaySettings"_s);
        });
        listLayout->addWidget(box);
        // The boxes follow the order of allHolidayLanguageTypes(); render() finds the country of a
        // box by its index in that listing.
        _boxes.append(box);
    }
    listLayout->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false); // setWidget() turns it on
    column->addWidget(scroll, 1);
    layout->addWidget(content);

    _close = new SettingsCloseButton(this, u"holidaySettingsClose"_s, u"HolidaySettings"_s,
                                     [this] { return _ref.read(appointmentDataSourceProvider)->reset(); });
    QHBoxLayout *buttons = _close->bar();
    layout->addLayout(buttons);

    // Registered once the widgets exist, since render() writes to them. The direct call that
    // follows draws the state as it is now.
    _ref.watch(desktopCalendarPageProvider, [this] { render(); });
    render();
}

HolidaySettingsDialog *HolidaySettingsDialog::showOver(ProviderContainer &container, QWidget *parent) {
    auto *dialog = new HolidaySettingsDialog(container, parent);
    dialog->open();
    return dialog;
}

QPushButton *HolidaySettingsDialog::closeButton() const { return _close->button(); }

// No stored list counts as an empty one: none toggled with Japan gives {japan}, and {japan}
// toggled with Japan gives {}, which render() shows as Hide.
QList<HolidayLanguageType> HolidaySettingsDialog::toggled(const std::optional<QList<HolidayLanguageType>> &chosen,
                                                          HolidayLanguageType country) {
    QList<HolidayLanguageType> copy = chosen.value_or(QList<HolidayLanguageType>{});
    if (copy.contains(country)) {
        copy.removeAll(country);
    } else {
        copy.append(country);
    }
    return copy;
}

// A missing list and an empty one look the same here: Hide is chosen and no country is ticked.
// From one country on, Show is chosen.
void HolidaySettingsDialog::render() {
    const QList<HolidayLanguageType> chosen =
        _ref.read(desktopCalendarPageProvider).holidayLanguages.value_or(QList<HolidayLanguageType>{});
    _show->setChosen(!chosen.isEmpty());
    _hide->setChosen(chosen.isEmpty());
    const QList<HolidayLanguageType> &all = allHolidayLanguageTypes();
    for (int i = 0; i < _boxes.size(); ++i) _boxes[i]->setChecked(chosen.contains(all[i]));
}

} // namespace kivelo
