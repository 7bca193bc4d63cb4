#pragma once

#include "reactive/state_provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivelo {

// The pages of the desktop layout. Declaration order is the default sidebar order; each value's
// name is what a stored page order holds and the screen name reported to analytics.
enum class DesktopPage { dashboard, calendar, todo, shopping, note, mood, household, chore, meal, album };

// All pages in declaration order.
QList<DesktopPage> allDesktopPages();
// "dashboard", "calendar", ...
QString desktopPageName(DesktopPage page);
// The page whose name equals `name` exactly, if any.
std::optional<DesktopPage> desktopPageFromName(const QString& name);
// "DesktopPage.dashboard", ...
QString desktopPageToString(DesktopPage page);
QStringList desktopPageNames(const QList<DesktopPage>& pages);

// A note that another screen asks the layout to open (the layout shows the note page, selects the
// note and empties this again).
inline const StateProvider<std::optional<QString>> pendingNoteIdProvider{
    std::nullopt, {.keepAlive = true, .name = "pendingNoteId"}};
// A page any part of the client may ask the layout to show; emptied once shown.
inline const StateProvider<std::optional<DesktopPage>> navigationRequestProvider{
    std::nullopt, {.keepAlive = true, .name = "navigationRequest"}};

}  // namespace kivelo
