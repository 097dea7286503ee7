/*
 * Shows the application's messages as modal QMessageBox windows and turns the button pressed back
 * into a MessageAnswer. Show() translates the icon and the button set through two mapping
 * functions, takes its parent from OwnerWindow(), and blocks until the box is answered. The owner
 * is borrowed and may be null; a box then has no parent unless a modal dialog is running.
 */
#include "gui/shell/QtMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace orv::gui {

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::SaveDiscardCancel:
      return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    case MessageButtons::Ok:
      break;
  }
  return QMessageBox::Ok;
}

}  // namespace

// A box parented to the main window while a tool dialog is modal could end up behind that dialog,
// so the running one wins.
QWidget* OwnerWindow(QWidget* owner) {
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr ? modal : owner;
}

MessageAnswer QtMessages::Show(const Message& message) {
  QMessageBox box(BoxIcon(message.icon), QString::fromStdString(message.caption),
                  QString::fromStdString(message.text), BoxButtons(message.buttons),
                  OwnerWindow(owner_));
  // File names are shown as they stand, never read as markup.
  if (!message.details.empty())
    box.setInformativeText(QString::fromStdString(message.details));
  box.setTextFormat(Qt::PlainText);
  if (message.defaultNo)
    box.setDefaultButton(QMessageBox::No);
  // Comes after the No default, so Save would win if both applied; QMessageBox ignores a default
  // button that the box does not have.
  if (message.buttons == MessageButtons::SaveDiscardCancel)
    box.setDefaultButton(QMessageBox::Save);
  // A box shown during a long command (a build under its wait cursor) waits for the user.
  const bool busy = QApplication::overrideCursor() != nullptr;
  // Override cursors form a stack: the arrow goes on top of the wait cursor, and
  // restoreOverrideCursor() below takes off just that one, so the two calls must stay paired.
  if (busy)
    QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int pressed = box.exec();
  if (busy)
    QApplication::restoreOverrideCursor();
  // Ok has no case here; it takes the default, passes through the second switch and comes out at
  // the last return.
  switch (pressed) {
    case QMessageBox::Yes:
      return MessageAnswer::Yes;
    case QMessageBox::No:
      return MessageAnswer::No;
    case QMessageBox::Cancel:
      return MessageAnswer::Cancel;
    case QMessageBox::Save:
      return MessageAnswer::Save;
    case QMessageBox::Discard:
      return MessageAnswer::Discard;
    default:
      break;
  }
  // A box closed without a button press takes its most cautious answer.
  switch (message.buttons) {
    case MessageButtons::YesNo:
      return MessageAnswer::No;
    case MessageButtons::YesNoCancel:
    case MessageButtons::SaveDiscardCancel:
      return MessageAnswer::Cancel;
    case MessageButtons::Ok:
      break;
  }
  return MessageAnswer::Ok;
}

}  // namespace orv::gui
