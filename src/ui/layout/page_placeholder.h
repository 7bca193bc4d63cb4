#pragma once

#include "state/navigation_state.h"

#include <QWidget>

namespace kivelo {

// Stands in for a page whose feature has not been built yet: the page's name, centred.
class PagePlaceholder : public QWidget {
  Q_OBJECT

 public:
  explicit PagePlaceholder(DesktopPage page, QWidget* parent = nullptr);

  DesktopPage page() const { return _page; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DesktopPage _page;
};

}  // namespace kivelo
