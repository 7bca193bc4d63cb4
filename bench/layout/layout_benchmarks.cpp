// Switching between two pages of the desktop layout: the time from the click on a sidebar item
// to the end of the next frame painted in the window (the new page included). Prints the median,
// the 95th percentile and the worst of many switches.

#include "design_system/app_theme.h"
#include "foundation/preference_store.h"
#include "reactive/provider_container.h"
#include "ui/layout/desktop_layout.h"
#include "ui/layout/sidebar.h"
#include "ui/layout/sidebar_item.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kivelo;

namespace {

// Notes when a widget has finished painting.
class PaintProbe : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values.at(index);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir dir;
  PreferenceStore::setFilePath(dir.filePath(QStringLiteral("prefs.json")));
  AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));

  ProviderContainer container;
  DesktopLayout::Services services;
  services.loadGroup = []() -> QCoro::Task<std::optional<Group>> { co_return std::nullopt; };
  services.reportScreenView = [](const QString&) {};  // measure the shell, not the network
  DesktopLayout layout(
      container, [] {}, [] {}, services);
  layout.resize(1200, 800);
  layout.show();
  if (!QTest::qWaitForWindowExposed(&layout)) return 1;
  QTest::qWait(50);

  PaintProbe probe;
  QObject::connect(&layout, &DesktopLayout::pageChanged, &layout,
                   [&](DesktopPage) { layout.currentPageWidget()->installEventFilter(&probe); });

  constexpr int kWarmUp = 20;
  constexpr int kRuns = 400;
  std::vector<double> times;
  const DesktopPage pages[2] = {DesktopPage::calendar, DesktopPage::todo};
  for (int i = 0; i < kWarmUp + kRuns; ++i) {
    SidebarItem* item = layout.sidebar()->item(pages[i % 2]);
    probe.painted = false;
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    while (!probe.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (i >= kWarmUp) times.push_back(ms);
  }
  std::printf("page switch, click to painted frame (%d switches calendar <-> todo, 1200x800)\n", kRuns);
  std::printf("  median %.3f ms   p95 %.3f ms   max %.3f ms   (aim < 16 ms)\n", percentile(times, 0.5),
              percentile(times, 0.95), percentile(times, 1.0));
  PreferenceStore::setFilePath(QString());
  return 0;
}
