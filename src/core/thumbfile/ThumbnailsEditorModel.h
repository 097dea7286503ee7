// Everything the Thumbnails File Editor knows and does, without a window: the directory's files,
// the entries of the thumbnails file, the description being edited, the selections of both
// lists and the file commands. The dialog renders this model row for row.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/generator/ImageList.h"
#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"

namespace orv {

// The choosers the editor needs; the desktop application implements them with its shell tools.
class EditorChoosers {
 public:
  virtual ~EditorChoosers() = default;
  // The text-file chooser in open or save mode (save asks before replacing a file).
  virtual std::optional<std::string> ChooseTextFile(bool open) = 0;
  // The folder browser with `title` as its instruction; the folder's plain path.
  virtual std::optional<std::string> BrowseForFolder(const std::string& title) = 0;
};

enum class MoveKind { Top, Up, Down, Bottom };

class ThumbnailsEditorModel {
 public:
  static constexpr size_t kDescriptionLimit = 1024;  // characters the description box holds

  ThumbnailsEditorModel(Messages& messages, Desktop& desktop, EditorChoosers& choosers)
      : messages_(messages), desktop_(desktop), choosers_(choosers) {}

  const ImageEntries& directoryList() const { return directoryList_; }
  const ImageEntries& thumbnailsList() const { return thumbnailsList_; }
  const std::string& thumbnailsDirectory() const { return thumbnailsDirectory_; }
  const std::string& thumbnailsFileName() const { return thumbnailsFileName_; }
  int shownIndex() const { return shownIndex_; }
  const std::string& description() const { return description_; }
  // The selected row of "Files in Thumbnails File:", -1 for none.
  int thumbnailsSelection() const { return thumbnailsSelection_; }
  // The selected rows of "Files from Directory:", ascending.
  const std::vector<int>& directorySelection() const { return directorySelection_; }

  // The user's edits. The description is cut to kDescriptionLimit characters.
  void SetDescription(const std::string& text);
  // A selection change in the thumbnails list: selects `row` (-1 for none), then commits.
  void SelectThumbnail(int row);
  void SetDirectorySelection(std::vector<int> rows);
  // Names the file to load when the editor opens from the Paths page.
  void SetThumbnailsFileName(std::string path) { thumbnailsFileName_ = std::move(path); }

  // The directory's files (subdirectories left out) into directoryList; false after
  // "No files found!", with the directory emptied.
  bool FillDirectoryList();
  void SortDirectoryList();
  // Takes every file the thumbnails file names out of directoryList; reports the missing ones.
  void ReconcileLists();
  // Stores the box into the shown entry, then shows the selected one.
  void CommitDescription();
  void MoveThumbnailEntry(MoveKind kind);
  // "<<": the selected directory files go to the end of the thumbnails list.
  void MoveToThumbnails();
  // ">>": the selected entry goes back to the end of the directory list.
  void MoveToDirectory();
  void CopyToAll();
  void CopyToBlank();

  void LoadThumbnailsFile(bool withChooser);
  void New();
  void Save();
  void SaveAs();
  // True when the dialog is to end; false when the user cancelled. A named editor asks
  // whether to save only when its list differs from the file as last opened or saved.
  bool Close();
  // Whether the directory or the entries, with the text in the description box, differ from
  // the file as last opened, started or saved.
  bool HasUnsavedChanges() const;

 private:
  void ClearLists();
  void SaveStep();
  // What the file holds now, as far as the editor knows: the lists as they stand.
  void MarkSaved();
  void CopyDescription(bool blankOnly);

  Messages& messages_;
  Desktop& desktop_;
  EditorChoosers& choosers_;

  ImageEntries directoryList_;
  ImageEntries thumbnailsList_;
  std::string thumbnailsDirectory_;
  std::string thumbnailsFileName_;
  int shownIndex_ = -1;
  std::string description_;
  int thumbnailsSelection_ = -1;
  std::vector<int> directorySelection_;
  // The directory line and the entries of the file as last opened or saved.
  std::string savedDirectory_;
  ImageEntries savedList_;
};

}  // namespace orv
