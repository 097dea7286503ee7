#include "gui/tools/ThumbnailsFileEditor.h"

namespace orv::gui {

ThumbnailsFileEditor::ThumbnailsFileEditor(Messages&, Desktop&, Choosers&, std::string,
                                           QWidget* parent)
    : QDialog(parent) {}

}  // namespace orv::gui
