// The toolkit's choosers behind the Choosers seam: QFileDialog, the folder browser, QColorDialog
// and the header-font dialog.
#pragma once

#include "gui/Choosers.h"

class QFileDialog;
class QWidget;

namespace orv::gui {

// Sets up a file dialog for a request: mode, filter, default suffix, overwrite prompt.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSpec& request);

class QtChoosers : public Choosers {
 public:
  explicit QtChoosers(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }

  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& start) override;
  std::optional<std::string> ChooseFile(const FileDialogSpec& request) override;
  std::optional<Rgb> ChooseColour() override;
  std::optional<FontChoice> ChooseFont(const FontPreset& preset) override;

 private:
  QWidget* owner_;
};

}  // namespace orv::gui
