#pragma once

// A feature page in a top-level window of its own, as the page tests and the page benchmarks show
// it: the page fills the window, margins off. Header-only.
//
//   std::unique_ptr<QWidget> window = pageWindow(QSize(1200, 800));
//   auto *page = showPage<DesktopTodoPage>(*window, container);
//
// The window is made first, so a benchmark can start its clock between the two calls and time the
// page alone.

#include "reactive/provider_container.h"

#include <QSize>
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

// Builds the page over `container` inside `window` (from pageWindow) and shows the window.
template <typename Page>
Page *showPage(QWidget &window, ProviderContainer &container) {
    auto *page = new Page(container, &window);
    window.layout()->addWidget(page);
    window.show();
    return page;
}

} // namespace kivelo::test
