// Files and folders dragged onto ORV's windows from a file manager.
#pragma once

#include <functional>
#include <string>

class QLineEdit;
class QMimeData;
class QWidget;

namespace orv::gui {

// The one local file or folder a drag carries; empty when it carries anything else (several
// files, a web address, text).
std::string DroppedPath(const QMimeData* data);

// A field that takes a folder dragged onto it: its text becomes the folder, in web-path form
// when asked, as the field's folder chooser would write it.
void AcceptFolderDrops(QLineEdit* field, bool webPath = false);

// A window that opens the files of the kinds `accepts` takes when one is dragged onto it,
// anywhere, also over its fields: `open` gets the file's path.
void AcceptFileDrops(QWidget* window, std::function<bool(const std::string&)> accepts,
                     std::function<void(const std::string&)> open);

}  // namespace orv::gui
