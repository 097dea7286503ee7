#include "gui/shell/QtChoosers.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include "gui/shell/HeaderFontDialog.h"
#include "gui/shell/QtMessages.h"

namespace orv::gui {

std::optional<std::string> QtChoosers::ChooseFolder(const std::string& title,
                                                    const std::string& start) {
  QString startFolder = QDir::homePath();
  if (!start.empty()) {
    const QFileInfo info(QString::fromStdString(start));
    startFolder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  }
  const QString folder = QFileDialog::getExistingDirectory(
      OwnerWindow(owner_), QString::fromStdString(title), startFolder, QFileDialog::ShowDirsOnly);
  if (folder.isEmpty())
    return std::nullopt;
  return folder.toStdString();
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogSpec& request) {
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // An open dialog takes a name that does not exist yet too: a snippet to create with "Edit",
  // or a config file whose load then says it cannot be read. The desktop's own open dialogs
  // refuse such a name, so open dialogs are the toolkit's.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, !request.save);
  if (!request.filter.empty())
    dialog.setNameFilter(QString::fromStdString(request.filter));
  if (!request.defaultSuffix.empty())
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
  // Where a chooser offers several kinds of file, a typed name without an extension gets the
  // extension of the kind chosen.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& kind) {
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^ )]+)"));
    const QRegularExpressionMatch match = pattern.match(kind);
    if (match.hasMatch())
      dialog.setDefaultSuffix(match.captured(1));
  });
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  if (!request.start.empty()) {
    const QFileInfo start(QString::fromStdString(request.start));
    if (start.isDir()) {
      dialog.setDirectory(start.absoluteFilePath());
    } else {
      // The file's kind first, so that the file shows among the others of its kind.
      for (const QString& kind : dialog.nameFilters()) {
        if (kind.contains(QLatin1String("*.") + start.suffix() + QLatin1Char(')')))
          dialog.selectNameFilter(kind);
      }
      dialog.selectFile(start.absoluteFilePath());
    }
  }
}

std::optional<std::string> QtChoosers::ChooseFile(const FileDialogSpec& request) {
  QFileDialog dialog(OwnerWindow(owner_));
  ConfigureFileDialog(dialog, request);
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
