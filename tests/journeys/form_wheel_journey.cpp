// Scrolling a form with the mouse wheel while the pointer passes over its drop-downs, spin boxes,
// switches and choice rows: the form scrolls, no choice moves, and what is saved is what the
// member chose (a wheel used to turn the recipe form's Role from "Not set" to "Soup", and save it).

#include "journeys/journey.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

namespace {

struct Form {
    const char *name;
    DesktopPage page;
    QStringList opening;  // clicks that open the form
    QString titleField;
    QString save;
    // Fills what the form needs besides its title (with mouse and keys), before the wheel passes.
    std::function<bool(Journey &)> fill;
    // What the stand-in holds for the saved row, and what it should be given the form as the
    // member left it (read from the form just before saving).
    std::function<QString(const QString &title)> stored;
    std::function<QString(QWidget *form)> expected;
};

QString dataOf(QWidget *form, const QString &comboName) {
    auto *box = form->findChild<QComboBox *>(comboName);
    if (box == nullptr) return u"(no %1)"_s.arg(comboName);
    const QString id = box->currentData().toString();
    return id.isEmpty() ? u"-"_s : id;
}

QList<Form> forms() {
    const auto count = [](const char *table, const char *column) {
        return [table, column](const QString &title) {
            return u"select count(*) from public.%1 where %2 = '%3'"_s.arg(QLatin1String(table), QLatin1String(column),
                                                                          title);
        };
    };
    const auto one = [](QWidget *) { return u"1"_s; };
    const auto nothing = [](Journey &) { return true; };
    return {
        {"recipe", DesktopPage::meal, {u"createRecipe"_s}, u"titleInput"_s, u"saveButton"_s, nothing,
         [](const QString &title) {
             return u"select coalesce(role_id::text, '-') || '/' || coalesce(cuisine_id::text, '-') from public.recipes "
                    "where title = '%1'"_s.arg(title);
         },
         [](QWidget *form) { return dataOf(form, u"roleInput"_s) + u'/' + dataOf(form, u"cuisineInput"_s); }},
        {"event", DesktopPage::calendar, {u"calendarAddButton"_s}, u"eventTitleField"_s, u"eventFormSave"_s, nothing,
         count("events", "title"), one},
        {"todo", DesktopPage::todo, {u"todoAddButton"_s}, u"todoTitleField"_s, u"todoFormSave"_s, nothing,
         count("todos", "title"), one},
        {"chore", DesktopPage::chore, {u"choreAddButton"_s, u"choreAdd_addToday"_s}, u"choreTitleField"_s,
         u"choreFormSubmit"_s, nothing, count("chores", "title"), one},
        {"expense", DesktopPage::household, {u"householdRegisterExpense"_s}, u"householdEntryName"_s,
         u"householdEntrySave"_s,
         [](Journey &journey) {
             // A category chosen in its list with the keys, then the keyboard back in the name.
             if (!journey.typeInto(u"householdEntryAmount"_s, u"1280"_s)) return false;
             if (!journey.waitFind(u"householdEntryCategory"_s) || !journey.click(u"householdEntryCategory"_s)) return false;
             if (!journey.waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, u"the category list"_s))
                 return false;
             if (!journey.press(Qt::Key_Down) || !journey.press(Qt::Key_Return)) return false;
             if (!journey.waitUntil([&] { return journey.find<QComboBox>(u"householdEntryCategory"_s)->currentIndex() >= 0; },
                                    u"a chosen category"_s))
                 return false;
             return journey.click(u"householdEntryName"_s);
         },
         [](const QString &title) {
             return u"select expense_category_id from public.expenses where name = '%1'"_s.arg(title);
         },
         [](QWidget *form) { return dataOf(form, u"householdEntryCategory"_s); }},
    };
}

// What the member set in a control, as far as a wheel could change it.
QString stateOf(QWidget *control) {
    if (auto *box = qobject_cast<QComboBox *>(control)) return u"%1:%2"_s.arg(box->currentIndex()).arg(box->currentText());
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(control)) return spin->text();
    if (auto *slider = qobject_cast<QAbstractSlider *>(control)) return QString::number(slider->value());
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return u"%1:%2"_s.arg(button->isChecked()).arg(button->text());
    return {};
}

// The controls a wheel passes over while the form scrolls: every drop-down, spin box and slider,
// and every button in its scrolling part (choice rows, switches, pickers' boxes).
QList<QWidget *> wheelTargets(QWidget *form) {
    QList<QWidget *> targets;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (!widget->isVisible() || qobject_cast<QScrollBar *>(widget)) continue;
        const bool valued = qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget) ||
                            qobject_cast<QAbstractSlider *>(widget);
        bool scrolled = false;
        for (QWidget *up = widget->parentWidget(); up && up != form; up = up->parentWidget())
            scrolled = scrolled || qobject_cast<QScrollArea *>(up) != nullptr;
        if (valued || (scrolled && qobject_cast<QAbstractButton *>(widget))) targets.append(widget);
    }
    return targets;
}

// One notch over the middle of `widget`, as the application hands it on: to the widget under the
// pointer, then to each parent in turn while none has taken it.
void wheelOver(QWidget *widget, int delta) {
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QWidget *under = window->childAt(at);
    for (QWidget *target = under ? under : window; target; target = target->parentWidget()) {
        QWheelEvent wheel(target->mapFrom(window, QPointF(at)), window->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        if (wheel.isAccepted() || target->isWindow()) break;
    }
    QApplication::processEvents();
}

QScrollBar *scrollingBar(QWidget *widget) {
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(up)) return area->verticalScrollBar();
    return nullptr;
}

}  // namespace

class FormWheelJourney : public QObject {
    Q_OBJECT

private slots:
    void wheelOverControlsChangesNothingStored_data() {
        QTest::addColumn<int>("form");
        const QList<Form> all = forms();
        for (int i = 0; i < all.size(); ++i) QTest::newRow(all[i].name) << i;
    }
    void wheelOverControlsChangesNothingStored() {
        QFETCH(int, form);
        const Form shown = forms().at(form);
        Journey journey;
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString title = journey.prefix() + u"wheel "_s + QLatin1String(shown.name);
        const QString like = journey.prefix() + u'%';
        journey.atEnd(u"delete from public.recipes where title like '%1'; delete from public.events where title like '%1';"
                      "delete from public.todos where title like '%1'; delete from public.chores where title like '%1';"
                      "delete from public.expenses where name like '%1';"_s.arg(like));
        QVERIFY(journey.openPage(shown.page));
        for (const QString &name : shown.opening) QVERIFY(journey.click(name));
        QVERIFY(journey.waitFind(shown.save));
        QVERIFY(journey.typeInto(shown.titleField, title));
        QVERIFY(shown.fill(journey));
        QWidget *scope = journey.userScope();
        QWidget *typing = QApplication::focusWidget();
        QVERIFY(typing != nullptr);

        const QList<QWidget *> targets = wheelTargets(scope);
        QVERIFY(!targets.isEmpty());
        bool couldScroll = false;
        bool scrolled = false;
        for (QWidget *target : targets) {
            const QString name = target->objectName().isEmpty() ? QString::fromLatin1(target->metaObject()->className())
                                                                : target->objectName();
            QVERIFY2(journey.scrollIntoView(target), qPrintable(name));
            const QString before = stateOf(target);
            QScrollBar *bar = scrollingBar(target);
            const int at = bar ? bar->value() : 0;
            wheelOver(target, -120);
            if (bar && at < bar->maximum()) {
                couldScroll = true;
                scrolled = scrolled || bar->value() > at;
            }
            QVERIFY(journey.scrollIntoView(target));
            wheelOver(target, 120);
            QVERIFY(journey.scrollIntoView(target));
            wheelOver(target, -120);
            QVERIFY2(stateOf(target) == before, qPrintable(u"%1: %2 became %3"_s.arg(name, before, stateOf(target))));
            QVERIFY2(QApplication::focusWidget() == typing, qPrintable(u"the wheel over %1 took the keyboard"_s.arg(name)));
        }
        // The form under the pointer scrolls instead.
        if (couldScroll) QVERIFY(scrolled);
        journey.screenshot(u"after-wheel-"_s + QLatin1String(shown.name));

        const QString expected = shown.expected(scope);
        QVERIFY(journey.click(shown.save));
        QVERIFY(journey.waitStored(shown.stored(title), expected));
    }
};

QTEST_MAIN(FormWheelJourney)
#include "form_wheel_journey.moc"
