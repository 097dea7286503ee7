// Message boxes of the desktop application: a QMessageBox with the caption, icon and buttons
// asked for, over the window that asked (the tool dialog running at the moment, else the owner).
#pragma once

#include "core/platform/Messages.h"

class QWidget;

namespace orv::gui {

// The window a message box or chooser belongs to: the modal dialog now running (a tool dialog
// over the main window), or `owner` when none runs.
QWidget* OwnerWindow(QWidget* owner);

class QtMessages : public Messages {
 public:
  explicit QtMessages(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }

  MessageAnswer Show(const Message& message) override;

 private:
  QWidget* owner_;
};

}  // namespace orv::gui
