// How a window runs a tool dialog modally. The program runs it with exec(); tests pass their own
// runner so that no real modal loop waits for a person.
#pragma once

#include <QDialog>
#include <functional>

namespace orv::gui {

// Returns the dialog's result (QDialog::Accepted or QDialog::Rejected).
using DialogRunner = std::function<int(QDialog&)>;

inline int ExecDialog(QDialog& dialog) {
  return dialog.exec();
}

}  // namespace orv::gui
