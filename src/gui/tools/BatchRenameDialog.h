// Placeholder for the Batch Rename dialog until it lands.
#pragma once

#include <QDialog>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "gui/Choosers.h"

namespace orv::gui {

class BatchRenameDialog : public QDialog {
  Q_OBJECT

 public:
  BatchRenameDialog(Messages& messages, Desktop& desktop, Choosers& choosers,
                    QWidget* parent = nullptr);
};

}  // namespace orv::gui
