#pragma once

// A feature page in a top-level window of its own, as the page tests and the page benchmarks show
// it: the page fills the window, margins off. Header-only.
//
//   std::unique_ptr<QWidget> window = pageWindow(QSize(1200, 800));
//   auto *page = showPage<DesktopTodoPage>(*window, container);
//
// The window is made first, so a benchmark can start its clock between the two calls and time the
// page alone. A benchmark makes it with shownPageWindow: the client's window is up and painted long
// before the member switches to a page, so a page switch builds into a window that exists.

#include "reactive/provider_container.h"

#include <QSize>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace kivelo::test {

// An empty window of `size` with a margin-less layout for the page; not shown yet.
inline std::unique_ptr<QWidget> pageWindow(QSize size) {
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    return window;
}

// A pageWindow shown, with its first frame painted and no page in it yet: what a page switch in
// the client builds into (its window was shown at start-up, and its backing store painted then).
inline std::unique_ptr<QWidget> shownPageWindow(QSize size) {
    std::unique_ptr<QWidget> window = pageWindow(size);
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
    window->repaint();
    return window;
}

// Builds the page over `container` inside `window` (from pageWindow) and shows the window.
template <typename Page>
Page *showPage(QWidget &window, ProviderContainer &container) {
    auto *page = new Page(container, &window);
    window.layout()->addWidget(page);
    window.show();
    return page;
}

// Builds the page over `container` inside a window already shown (from shownPageWindow) and shows
// it at once, as the client's layout shows the page it switches to.
template <typename Page>
Page *switchToPage(QWidget &shownWindow, ProviderContainer &container) {
    auto *page = new Page(container, &shownWindow);
    shownWindow.layout()->addWidget(page);
    page->show();
    return page;
}

} // namespace kivelo::test
