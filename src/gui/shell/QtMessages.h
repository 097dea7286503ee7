// Message boxes of the desktop application: a QMessageBox with the caption, icon and buttons
// asked for, over the owner window.
#pragma once

#include "core/platform/Messages.h"

class QWidget;

namespace orv::gui {

class QtMessages : public Messages {
 public:
  explicit QtMessages(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }

  using Messages::Show;
  MessageAnswer Show(const Message& message) override;

 private:
  QWidget* owner_;
};

}  // namespace orv::gui
