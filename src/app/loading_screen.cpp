/*
 * Centres a LoadingView through a layout and fills the widget with the palette's Window colour,
 * read again at each paint so a palette change is followed.
 */
#include "app/loading_screen.h"

#include "ui/components/loading_view.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kivelo {

LoadingScreen::LoadingScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoadingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new LoadingView(this), 0, Qt::AlignCenter);
}

void LoadingScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

}  // namespace kivelo
