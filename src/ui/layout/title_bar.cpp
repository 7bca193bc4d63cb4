/*
 * Builds the window's own title bar and turns mouse input on it into window actions. A press on
 * the bare bar starts a system move and a double click toggles maximised, while the child buttons
 * accept those events themselves so that they do not reach the bar. The group button creates the
 * label but the bar keeps a pointer to it, through which setGroup() and groupText() work. Theme
 * changes recolour the group button through its own connection and repaint the bar through
 * another.
 */
#include "ui/layout/title_bar.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon_view.h"
#include "platform/main_window_controller.h"
#include "ui/layout/window_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace kivelo {

namespace {

// The group's name and a chevron; a click runs the tap callback.
class GroupNameButton : public QWidget {
 public:
  // `label` is an output: the constructor stores the new QLabel in the caller's pointer. The label
  // stays a child of this button, which deletes it.
  GroupNameButton(std::function<void()> onTap, QLabel*& label, QWidget* parent)
      : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("groupNameButton"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("groupName"));
    // Without this, QLabel guesses the format, and a group name containing tags could be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    label->setFont(font);
    _label = label;
    _chevron = new MaterialIconView(QStringLiteral("keyboard_arrow_down"), 16,
                                    AppTheme::colors().tertiaryLabel(), this);
    row->addWidget(label);
    row->addWidget(_chevron);
    // Needs _label and _chevron to be set. The label gets its theme colour here for the first
    // time.
    applyColors();
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] { applyColors(); });
  }

 protected:
  // Accepted here, or the press would pass to the title bar and start moving the window; likewise
  // a double click would toggle maximised.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Letting go outside the button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  }

 private:
  void applyColors() {
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::colors().label());
    _label->setPalette(palette);
    _chevron->setColor(AppTheme::colors().tertiaryLabel());
  }

  std::function<void()> _onTap;
  QLabel* _label = nullptr;
  MaterialIconView* _chevron = nullptr;
};

}  // namespace

TitleBar::TitleBar(std::function<void()> onGroupTap, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("titleBar"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(0);
  row->addSpacing(68);
  // Fills _groupLabel as well, so it has to come before setGroup() below, which writes to that
  // label.
  _groupButton = new GroupNameButton(std::move(onGroupTap), _groupLabel, this);
  row->addWidget(_groupButton);
  // Takes up the free width, which pushes the window buttons to the far end and leaves a bare
  // stretch for dragging.
  row->addStretch(1);

  auto* minimise = new WindowButton(
      QStringLiteral("remove"), [this] { window()->showMinimized(); }, false, this);
  minimise->setObjectName(QStringLiteral("minimiseButton"));
  auto* maximise = new WindowButton(
      QStringLiteral("crop_square"), [this] { toggleMaximised(window()); }, false, this);
  maximise->setObjectName(QStringLiteral("maximiseButton"));
  auto* close = new WindowButton(
      QStringLiteral("close"), [this] { window()->close(); }, true, this);
  close->setObjectName(QStringLiteral("closeButton"));
  for (WindowButton* button : {minimise, maximise, close}) row->addWidget(button);

  setGroup(std::nullopt);
  connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

void TitleBar::setGroup(const std::optional<Group>& group) {
  _groupLabel->setText(group ? group->name() : QStringLiteral("kivelo"));
}

QString TitleBar::groupText() const {
  return _groupLabel->text();
}

void TitleBar::toggleMaximised(QWidget* window) {
  MainWindowController::toggleMaximized(window);
}

void TitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const AppColors colors = AppTheme::colors();
  painter.fillRect(rect(), colors.background());
  // The border is the bar's last pixel row, y = 51 at the fixed height of 52, drawn over the
  // background.
  painter.fillRect(QRect(0, height() - 1, width(), 1), colors.border());
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The window system carries out the move, so no mouse-move handling is needed here. The handle
  // is null until the native window exists, and then the press does nothing.
  if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) toggleMaximised(window());
}

}  // namespace kivelo
