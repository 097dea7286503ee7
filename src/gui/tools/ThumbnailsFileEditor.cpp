/*
 * Shows one ThumbnailsEditorModel and passes the user's actions on to it. Menu commands, most
 * buttons and double-clicks go through Run, which calls the model and then redraws the whole
 * dialog from it. Selection changes and typing write straight to the model instead and refresh at
 * most the description. Refilling a widget from the model happens with that widget's signals
 * blocked, so that a redraw is not mistaken for user input. The model asks for files and folders
 * through ShellChoosers, which in turn reads the model to know where to start.
 */
#include "gui/tools/ThumbnailsFileEditor.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "gui/DialogLayout.h"
#include "gui/LimitedEdits.h"
#include "gui/ScreenFit.h"

namespace orv::gui {

namespace {

// Each number doubles as the widget's object name, in decimal, which is how BuildLayout finds the
// controls it keeps no member for. Two widgets of the dialog must not share one, since findChild
// returns a single match.
enum Id {
  kDialog = 136,
  kMenu = 138,
  kClose = 2,
  kDirectoryField = 1064,
  kFileNameField = 1065,
  kUp = 1104,
  kDown = 1105,
  kBottom = 1107,
  kTop = 1108,
  kDirectoryBox = 1117,
  kDescriptionBox = 1118,
  kMoveIn = 1120,
  kMoveOut = 1121,
  kThumbnailsBox = 1122,
  kExplorer = 1124,
  kCopyToAll = 1126,
  kCopyToBlank = 1127,
  kNew = 32783,
  kOpen = 32771,
  kSaveAs = 32775,
  kSave = 32772,
};

// The description box's limit in bytes.
constexpr int kDescriptionBytes = 1024;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
QString IdName(Id id) {
  return QString::number(static_cast<int>(id));
}

// Hands back the same pointer with its own type, so a widget can be created, named and stored in
// one expression.
template <typename W>
W* Named(W* widget, Id id) {
  widget->setObjectName(IdName(id));
  return widget;
}

// Row n of the box is entry n of the list. The selection handlers and Render rely on this when
// they pass row numbers to and from the model.
void Fill(QListWidget* box, const ImageEntries& entries) {
  QStringList rows;
  rows.reserve(static_cast<qsizetype>(entries.size()));
  for (const ImageEntry& e : entries)
    rows.push_back(Q(e.fileName));
  box->clear();
  box->addItems(rows);
}

}  // namespace

// Gives nullopt when the chooser reports that nothing was chosen. SetModel must have been called
// first, as model_ is used without a check.
std::optional<std::string> ThumbnailsFileEditor::ShellChoosers::ChooseTextFile(bool open) {
  // The chooser opens at the file being edited, else in its thumbnails folder.
  std::string path = model_->thumbnailsFileName().empty() ? model_->thumbnailsDirectory()
                                                          : model_->thumbnailsFileName();
  // The path goes in as the starting place and comes back as the choice.
  if (!tools_.ChooseTextFile(open, nullptr, path))
    return std::nullopt;
  return path;
}

std::optional<std::string> ThumbnailsFileEditor::ShellChoosers::BrowseForFolder(
    const std::string& title) {
  // The shell tool works on a line edit, so one that is never shown carries the starting folder in
  // and the chosen one out.
  QLineEdit target(QString::fromStdString(model_->thumbnailsDirectory()));
  if (!tools_.BrowseForFolder(title, &target, false))
    return std::nullopt;
  return target.text().toStdString();
}

// The members are built in the order the class declares them: the shell tools, the choosers that
// use them, then the model that uses the choosers. Changing that order in the header would hand
// out references to objects not yet built.
ThumbnailsFileEditor::ThumbnailsFileEditor(Messages& messages, Desktop& desktop, Choosers& choosers,
                                           std::string thumbnailsFileName, QWidget* parent)
    : QDialog(parent),
      shell_(messages, desktop, choosers),
      shellChoosers_(shell_),
      model_(messages, desktop, shellChoosers_) {
  // The model and its choosers need each other. The model got the choosers in its constructor, so
  // they can learn of the model only now, before a command can open one.
  shellChoosers_.SetModel(model_);
  setObjectName(IdName(kDialog));
  setWindowTitle(QStringLiteral("Create Thumbnails File"));
  // Only the name is set here; showEvent has the file read later.
  model_.SetThumbnailsFileName(std::move(thumbnailsFileName));
  BuildLayout();
  Render();
}

// Runs once, from the constructor and before the first Render, which uses the widget pointers set
// here.
void ThumbnailsFileEditor::BuildLayout() {
  auto* menuBar = Named(new QMenuBar(this), kMenu);
  QMenu* file = menuBar->addMenu(QStringLiteral("File"));
  // The command is a generic parameter because each lambda has a type of its own. It receives the
  // model from Run and so needs no capture.
  auto addCommand = [this, file](const char* text, Id id, auto command) {
    QAction* action = file->addAction(QString::fromUtf8(text));
    action->setObjectName(IdName(id));
    connect(action, &QAction::triggered, this, [this, command] { Run(command); });
  };
  addCommand("New", kNew, [](ThumbnailsEditorModel& m) { m.New(); });
  file->addSeparator();
  addCommand("Open", kOpen, [](ThumbnailsEditorModel& m) { m.LoadThumbnailsFile(true); });
  file->addSeparator();
  addCommand("Save As", kSaveAs, [](ThumbnailsEditorModel& m) { m.SaveAs(); });
  file->addSeparator();
  addCommand("Save", kSave, [](ThumbnailsEditorModel& m) { m.Save(); });

  auto button = [this](const char* text, Id id, auto command) {
    auto* b = Named(new QPushButton(QString::fromUtf8(text), this), id);
    // Enter does nothing in this dialog, so no button is a default one.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, command] { Run(command); });
    return b;
  };

  // Top: the two paths and the file-manager button.
  auto* paths = new QGridLayout;
  directoryField_ = Named(new QLineEdit(this), kDirectoryField);
  fileNameField_ = Named(new QLineEdit(this), kFileNameField);
  MakeReadOnly(directoryField_);
  MakeReadOnly(fileNameField_);
  paths->addWidget(new QLabel(QStringLiteral("Thumbnails Directory:"), this), 0, 0);
  paths->addWidget(directoryField_, 0, 1);
  paths->addWidget(new QLabel(QStringLiteral("Thumbnails File Name:"), this), 1, 0);
  paths->addWidget(fileNameField_, 1, 1);
  auto* explorer = Named(
      new QPushButton(QStringLiteral("Open This Directory in File Manager"), this), kExplorer);
  explorer->setAutoDefault(false);
  // Does not go through Run: opening the folder leaves the model as it was, so there is nothing to
  // redraw.
  connect(explorer, &QPushButton::clicked, this,
          [this] { shell_.OpenInExplorer(model_.thumbnailsDirectory()); });
  paths->addWidget(explorer, 0, 2, Qt::AlignTop);
  paths->setColumnStretch(1, 1);

  // Middle: ordering buttons, the thumbnails file's list, the two move buttons, the directory.
  auto* order = new QVBoxLayout;
  order->addStretch();
  order->addWidget(
      button("top", kTop, [](ThumbnailsEditorModel& m) { m.MoveThumbnailEntry(MoveKind::Top); }));
  order->addWidget(
      button("up", kUp, [](ThumbnailsEditorModel& m) { m.MoveThumbnailEntry(MoveKind::Up); }));
  order->addWidget(
      button("dn", kDown, [](ThumbnailsEditorModel& m) { m.MoveThumbnailEntry(MoveKind::Down); }));
  order->addWidget(button(
      "bot", kBottom, [](ThumbnailsEditorModel& m) { m.MoveThumbnailEntry(MoveKind::Bottom); }));
  order->addStretch();

  thumbnailsBox_ = Named(new QListWidget(this), kThumbnailsBox);
  // The model keeps a single row for this list but a set of rows for the directory, and the two
  // selection modes match that.
  thumbnailsBox_->setSelectionMode(QAbstractItemView::SingleSelection);
  directoryBox_ = Named(new QListWidget(this), kDirectoryBox);
  directoryBox_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (QListWidget* box : {thumbnailsBox_, directoryBox_}) {
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setMinimumWidth(220);
  }
  // The model takes -1 for no selection. Only the description is redrawn, as it belongs to the
  // selected row; a full Render would refill the list while it is still reporting the click.
  connect(thumbnailsBox_, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> selected = thumbnailsBox_->selectedItems();
    model_.SelectThumbnail(selected.isEmpty() ? -1 : thumbnailsBox_->row(selected.first()));
    RenderDescription();
  });
  // Nothing is redrawn. The rows are stored so that a later "<<" can use them and the next Render
  // can select them again.
  connect(directoryBox_, &QListWidget::itemSelectionChanged, this, [this] {
    std::vector<int> rows;
    for (QListWidgetItem* item : directoryBox_->selectedItems()) {
      rows.push_back(directoryBox_->row(item));
    }
    model_.SetDirectorySelection(std::move(rows));
  });
  connect(directoryBox_, &QListWidget::itemDoubleClicked, this,
          [this] { Run([](ThumbnailsEditorModel& m) { m.MoveToThumbnails(); }); });
  connect(thumbnailsBox_, &QListWidget::itemDoubleClicked, this,
          [this] { Run([](ThumbnailsEditorModel& m) { m.MoveToDirectory(); }); });

  auto listColumn = [this](const char* label, QListWidget* box) {
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(QString::fromUtf8(label), this));
    column->addWidget(box, 1);
    return column;
  };
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  moves->addWidget(button("<<", kMoveIn, [](ThumbnailsEditorModel& m) { m.MoveToThumbnails(); }));
  moves->addWidget(button(">>", kMoveOut, [](ThumbnailsEditorModel& m) { m.MoveToDirectory(); }));
  moves->addStretch();

  auto* lists = new QHBoxLayout;
  lists->addLayout(order);
  lists->addLayout(listColumn("Files in Thumbnails File:", thumbnailsBox_), 1);
  lists->addLayout(moves);
  lists->addLayout(listColumn("Files from Directory:", directoryBox_), 1);

  // Bottom: the copy commands, the description box and "Close".
  auto* copies = new QHBoxLayout;
  copies->addWidget(
      button("Copy to Blank", kCopyToBlank, [](ThumbnailsEditorModel& m) { m.CopyToBlank(); }));
  copies->addWidget(
      button("Copy to All", kCopyToAll, [](ThumbnailsEditorModel& m) { m.CopyToAll(); }));
  copies->addStretch();

  descriptionBox_ = Named(new LimitedTextEdit(kDescriptionBytes, this), kDescriptionBox);
  descriptionBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Tab moves on to the next control instead of putting a tab character into the description.
  descriptionBox_->setTabChangesFocus(true);
  // Four lines of text plus 12 pixels for the frame and margins: a line spacing of 17 gives 4 * 17
  // + 12 = 80.
  descriptionBox_->setFixedHeight(descriptionBox_->fontMetrics().lineSpacing() * 4 + 12);
  connect(descriptionBox_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = descriptionBox_->toPlainText();
    model_.SetDescription(text.toStdString());
    // The box holds no more than the model keeps (typing never gets that far: the box
    // refuses it).
    if (Q(model_.description()) != text) {
      // Showing the model's shorter text moves the cursor, so its position is noted first and put
      // back afterwards.
      const int position = descriptionBox_->textCursor().position();
      RenderDescription();
      QTextCursor cursor = descriptionBox_->textCursor();
      // characterCount includes the closing paragraph mark, so the last valid position is one
      // less. With the cursor at 15 and the text cut to 10 characters, the count is 11 and the
      // cursor goes to min(15, 10) = 10.
      cursor.setPosition(
          std::min(position, static_cast<int>(cursor.document()->characterCount() - 1)));
      descriptionBox_->setTextCursor(cursor);
    }
  });

  auto* close = Named(new QPushButton(QStringLiteral("Close"), this), kClose);
  close->setAutoDefault(false);
  // Goes through reject, as Escape does, so that the model is asked before the dialog closes.
  connect(close, &QPushButton::clicked, this, &ThumbnailsFileEditor::reject);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch();
  closeRow->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addLayout(paths);
  layout->addLayout(lists, 1);
  layout->addLayout(copies);
  layout->addWidget(new QLabel(QStringLiteral("Description or Script For Thumbnail:"), this));
  layout->addWidget(descriptionBox_);
  layout->addLayout(closeRow);
  resize(760, 600);
  FitToScreen(this);

  SetToolTips(
      this,
      {{kDirectoryField, "The folder whose files the thumbnails file lists"},
       {kFileNameField, "The thumbnails file being edited"},
       {kExplorer, "Open the thumbnails folder in the file manager"},
       {kTop, "Move the selected file to the top of the thumbnails file"},
       {kUp, "Move the selected file up one row"},
       {kDown, "Move the selected file down one row"},
       {kBottom, "Move the selected file to the bottom of the thumbnails file"},
       {kMoveIn, "Add the selected files of the folder at the end of the thumbnails file"},
       {kMoveOut, "Take the selected file out of the thumbnails file"},
       {kCopyToBlank, "Give every file without a description the description below"},
       {kCopyToAll, "Give every file the description below"},
       {kDescriptionBox, "The selected file's description, or HTML, shown under its thumbnail"}});

  // Tab follows the window row by row: the paths and their button, then the lists from left
  // to right with the buttons between them.
  const auto control = [this](Id id) { return findChild<QWidget*>(IdName(id)); };
  // Has to come after every control is created and named, because control() looks them up among
  // the dialog's children.
  SetTabOrder({directoryField_, control(kExplorer), fileNameField_, control(kTop), control(kUp),
               control(kDown), control(kBottom), thumbnailsBox_, control(kMoveIn),
               control(kMoveOut), directoryBox_, control(kCopyToBlank), control(kCopyToAll),
               descriptionBox_, close});
}

// Redraws everything, whatever the command touched, so a command need not report what it changed.
// The template can be defined here because it is private and only this file calls it.
template <typename Command>
void ThumbnailsFileEditor::Run(Command command) {
  command(model_);
  Render();
}

void ThumbnailsFileEditor::Render() {
  directoryField_->setText(Q(model_.thumbnailsDirectory()));
  fileNameField_->setText(Q(model_.thumbnailsFileName()));
  {
    // Clearing and refilling emit selection changes. Unblocked, the handlers would overwrite the
    // model's selections with those of half-filled lists before they are restored below.
    const QSignalBlocker blockThumbnails(thumbnailsBox_);
    const QSignalBlocker blockDirectory(directoryBox_);
    Fill(thumbnailsBox_, model_.thumbnailsList());
    Fill(directoryBox_, model_.directoryList());
    // A negative row means no selection, and the freshly filled list already has none.
    if (model_.thumbnailsSelection() >= 0) {
      thumbnailsBox_->setCurrentRow(model_.thumbnailsSelection());
    }
    // The model's rows must lie inside the list just filled, since item() returns null for a row
    // that does not exist.
    for (int row : model_.directorySelection())
      directoryBox_->item(row)->setSelected(true);
  }
  RenderDescription();
}

void ThumbnailsFileEditor::RenderDescription() {
  const QString text = Q(model_.description());
  // Setting the text again would move the cursor to the start and drop the undo history, so equal
  // text is left alone. While the user types, this is the usual case.
  if (descriptionBox_->toPlainText() == text)
    return;
  // Without this the textChanged handler would send the model's own text back to it and call this
  // method again.
  const QSignalBlocker block(descriptionBox_);
  descriptionBox_->SetText(text);
}

// The window's own close button ends here too, through QDialog's close event. When the model's
// Close returns false the dialog stays visible, and that event is then ignored.
void ThumbnailsFileEditor::reject() {
  if (model_.Close()) {
    Render();
    QDialog::reject();
  }
}

// Gets the keys that the focused widget leaves unhandled. Enter is swallowed, since QDialog would
// look for a default button to press; the others, Escape among them, keep their usual meaning.
void ThumbnailsFileEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ThumbnailsFileEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, for instance after being hidden. Loading again would
  // replace the user's edits, so it happens the first time only.
  if (opened_)
    return;
  opened_ = true;
  // A file named by the caller is read once the window is up, so that its messages show
  // over the editor.
  if (!model_.thumbnailsFileName().empty()) {
    // The queued call runs from the event loop after this event is done. With the dialog as its
    // context it is dropped if the dialog is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { Run([](ThumbnailsEditorModel& m) { m.LoadThumbnailsFile(false); }); },
        Qt::QueuedConnection);
  }
}

}  // namespace orv::gui
