/*
 * Finds the builder for a page in a fixed table and calls it with the state container, giving a
 * new widget on every call. Pages that need only the container share one template builder; the
 * calendar and chore pages have their own, which also switch on their handling of dialog requests.
 * A page without a row gets a placeholder instead of failing.
 */
#include "app/desktop_pages.h"

#include "ui/layout/page_placeholder.h"
#include "ui/page/desktop_album_page.h"
#include "ui/page/desktop_calendar_page.h"
#include "ui/page/desktop_chore_page.h"
#include "ui/page/desktop_dashboard_page.h"
#include "ui/page/desktop_household_page.h"
#include "ui/page/desktop_meal_page.h"
#include "ui/page/desktop_mood_page.h"
#include "ui/page/desktop_note_page.h"
#include "ui/page/desktop_shopping_page.h"
#include "ui/page/desktop_todo_page.h"

#include <algorithm>

namespace kivelo {

namespace {

// Each instantiation is an ordinary function, so its address fits the table's builder pointer.
// Page must be constructible from the container alone.
template <typename Page>
QWidget* plainPage(ProviderContainer& container)
{
    return new Page(container);
}

QWidget* calendarPage(ProviderContainer& container)
{
    auto* calendar = new DesktopCalendarPage(container);
    // Other pages (the dashboard's card) ask for the event form or detail through the state.
    calendar->openEventDialogsOnRequest();
    return calendar;
}

QWidget* chorePage(ProviderContainer& container)
{
    auto* chores = new DesktopChorePage(container);
    // A plainPage row would skip this call, so this page needs its own builder.
    chores->openAddDialogOnRequest();
    return chores;
}

}  // namespace

const QList<DesktopPageEntry>& desktopPageTable()
{
    // Built once, on the first call. The rows hold no container, so one table serves several.
    static const QList<DesktopPageEntry> table{
        {DesktopPage::dashboard, &plainPage<DesktopDashboardPage>},
        {DesktopPage::calendar, &calendarPage},
        {DesktopPage::todo, &plainPage<DesktopTodoPage>},
        {DesktopPage::shopping, &plainPage<DesktopShoppingPage>},
        {DesktopPage::note, &plainPage<DesktopNotePage>},
        {DesktopPage::mood, &plainPage<DesktopMoodPage>},
        {DesktopPage::household, &plainPage<DesktopHouseholdPage>},
        {DesktopPage::chore, &chorePage},
        {DesktopPage::meal, &plainPage<DesktopMealPage>},
        {DesktopPage::album, &plainPage<DesktopAlbumPage>},
    };
    return table;
}

QWidget* buildDesktopPage(ProviderContainer& container, DesktopPage page)
{
    const auto& table = desktopPageTable();
    const auto row = std::find_if(table.begin(), table.end(),
                                  [page](const DesktopPageEntry& entry) { return entry.page == page; });
    // DesktopPage::chore stops at the eighth row and reaches chorePage; if a page were listed
    // twice, the first row would win.
    if (row == table.end())
        return new PagePlaceholder(page);
    return row->build(container);
}

}  // namespace kivelo
