// The floor of the desktop program's start: a bare Qt dialog, started as orv is started, shown
// and left to run until it is ended.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Floor"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("A bare dialog"), &dialog));
  dialog.show();
  return app.exec();
}
