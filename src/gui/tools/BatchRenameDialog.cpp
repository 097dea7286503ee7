#include "gui/tools/BatchRenameDialog.h"

namespace orv::gui {

BatchRenameDialog::BatchRenameDialog(Messages&, Desktop&, Choosers&, QWidget* parent)
    : QDialog(parent) {}

}  // namespace orv::gui
