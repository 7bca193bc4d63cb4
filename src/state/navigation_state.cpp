/*
 * Converts desktop pages to and from their names through one table indexed by the enum's value.
 */
#include "state/navigation_state.h"

#include <array>

namespace kivelo {

namespace {

// Must follow the order of DesktopPage, since positions are cast to pages: index 5 is "mood" and
// DesktopPage::mood. A new page needs its name here and a larger size.
constexpr std::array<const char*, 10> kNames = {"dashboard", "calendar",  "todo",  "shopping", "note",
                                                "mood",      "household", "chore", "meal",     "album"};

}  // namespace

QList<DesktopPage> allDesktopPages() {
  QList<DesktopPage> pages;
  for (std::size_t i = 0; i < kNames.size(); ++i) pages.append(static_cast<DesktopPage>(i));
  return pages;
}

QString desktopPageName(DesktopPage page) {
  // at() throws std::out_of_range for a value beyond the table.
  return QString::fromLatin1(kNames.at(static_cast<std::size_t>(page)));
}

std::optional<DesktopPage> desktopPageFromName(const QString& name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // Case counts: "Mood" finds no page.
    if (name == QLatin1String(kNames[i])) return static_cast<DesktopPage>(i);
  }
  return std::nullopt;
}

QString desktopPageToString(DesktopPage page) {
  return QStringLiteral("DesktopPage.") + desktopPageName(page);
}

QStringList desktopPageNames(const QList<DesktopPage>& pages) {
  QStringList names;
  for (DesktopPage page : pages) names.append(desktopPageName(page));
  return names;
}

}  // namespace kivelo
