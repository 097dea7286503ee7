#include "gui/shell/QtChoosers.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>

#include "gui/shell/HeaderFontDialog.h"
#include "gui/shell/QtMessages.h"

namespace orv::gui {

std::optional<std::string> QtChoosers::ChooseFolder(const std::string& title) {
  const QString folder =
      QFileDialog::getExistingDirectory(OwnerWindow(owner_), QString::fromStdString(title),
                                        QDir::homePath(), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty())
    return std::nullopt;
  return folder.toStdString();
}

std::optional<std::string> QtChoosers::ChooseFile(const FileDialogSpec& request) {
  QFileDialog dialog(OwnerWindow(owner_));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.filter.empty())
    dialog.setNameFilter(QString::fromStdString(request.filter));
  if (!request.defaultSuffix.empty())
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty())
    return std::nullopt;
  return files.first().toStdString();
}

std::optional<Rgb> QtChoosers::ChooseColour() {
  const QColor colour = QColorDialog::getColor(Qt::black, OwnerWindow(owner_));
  if (!colour.isValid())
    return std::nullopt;
  return Rgb{static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
             static_cast<uint8_t>(colour.blue())};
}

std::optional<FontChoice> QtChoosers::ChooseFont(const FontPreset& preset) {
  return RunHeaderFontDialog(preset, OwnerWindow(owner_));
}

}  // namespace orv::gui
