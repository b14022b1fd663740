// Program entry. The window and its start-up come in with the main window.
#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Bidwarden"));
  return 0;
}
