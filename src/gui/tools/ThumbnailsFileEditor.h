// Placeholder for the Thumbnails File Editor dialog until it lands.
#pragma once

#include <QDialog>
#include <string>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "gui/Choosers.h"

namespace orv::gui {

class ThumbnailsFileEditor : public QDialog {
  Q_OBJECT

 public:
  // With a file name the editor loads that thumbnails file as soon as it opens.
  ThumbnailsFileEditor(Messages& messages, Desktop& desktop, Choosers& choosers,
                       std::string thumbnailsFileName = {}, QWidget* parent = nullptr);
};

}  // namespace orv::gui
