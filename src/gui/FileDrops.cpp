#include "gui/FileDrops.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <utility>

#include "core/platform/ShellChecks.h"

namespace orv::gui {

namespace {

// Drag events carry their data the same way whatever their type.
const QMimeData* DragData(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return static_cast<QDropEvent*>(event)->mimeData();
    default:
      return nullptr;
  }
}

// Takes the drag (or the drop) of `event` when `wanted` holds for its path; runs `take` on a
// drop.
bool TakeDrag(QEvent* event, const std::function<bool(const std::string&)>& wanted,
              const std::function<void(const std::string&)>& take) {
  const QMimeData* data = DragData(event);
  if (data == nullptr)
    return false;
  const std::string path = DroppedPath(data);
  if (path.empty() || !wanted(path))
    return false;
  auto* drop = static_cast<QDropEvent*>(event);
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (event->type() == QEvent::Drop)
    take(path);
  return true;
}

class DropFilter : public QObject {
 public:
  DropFilter(QObject* parent, std::function<bool(const std::string&)> wanted,
             std::function<void(const std::string&)> take)
      : QObject(parent), wanted_(std::move(wanted)), take_(std::move(take)) {}

  bool eventFilter(QObject*, QEvent* event) override { return TakeDrag(event, wanted_, take_); }

 private:
  std::function<bool(const std::string&)> wanted_;
  std::function<void(const std::string&)> take_;
};

}  // namespace

std::string DroppedPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls())
    return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile())
    return {};
  return urls.first().toLocalFile().toStdString();
}

void AcceptFolderDrops(QLineEdit* field, bool webPath) {
  field->installEventFilter(new DropFilter(
      field,
      [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isDir(); },
      [field, webPath](const std::string& folder) {
        field->setText(QString::fromStdString(webPath ? MakeWebPath(folder) : folder));
      }));
}

void AcceptFileDrops(QWidget* window, std::function<bool(const std::string&)> accepts,
                     std::function<void(const std::string&)> open) {
  window->setAcceptDrops(true);
  // Fields and text boxes take drops themselves (as text): they let this kind of file through
  // to the window.
  auto* filter = new DropFilter(window, std::move(accepts), std::move(open));
  window->installEventFilter(filter);
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (child->acceptDrops())
      child->installEventFilter(filter);
  }
}

}  // namespace orv::gui
