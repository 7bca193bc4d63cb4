#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kivelo"));
  QWidget window;
  window.setWindowTitle(QStringLiteral("kivelo Desktop"));
  window.setWindowFlag(Qt::FramelessWindowHint);
  window.resize(1200, 800);
  window.setMinimumSize(900, 600);
  window.show();
  return QApplication::exec();
}
