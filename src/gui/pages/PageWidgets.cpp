/*
 * Makes the controls of the settings pages and keeps them tied to their settings. The Make
 * functions return widgets without a parent, which get one when a layout holding them is put into
 * a page. PageControls adds the tie by recording each control it builds along with the setting it
 * stands for, so the settings must outlive the controls. Edits, word lists and spin boxes pass
 * values only in Exchange. Check boxes, radio pairs and colours write at once, and ShowFlags and
 * RepaintColours bring them up to date after a load.
 */
#include "gui/pages/PageWidgets.h"

#include "gui/DialogLayout.h"
#include "gui/LimitedEdits.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/pages/Swatch.h"

namespace orv::gui {

// Reads the bytes as UTF-8. Invalid bytes become replacement characters and cannot be recovered
// from the result, so converting back does not always give the same string.
QString ToQ(const std::string& text) {
  return QString::fromStdString(text);
}

// A maxLength of zero or less sets no limit on a text edit; a digits edit goes through
// LimitLineEdit either way.
QLineEdit* MakeEdit(int id, EditKind kind, int maxLength) {
  auto* edit = new QLineEdit;
  edit->setObjectName(IdName(id));
  if (kind == EditKind::Digits || maxLength > 0)
    LimitLineEdit(edit, maxLength, kind == EditKind::Digits);
  return edit;
}

LimitedTextEdit* MakeMultiLineEdit(int id, int maxLength) {
  auto* edit = new LimitedTextEdit(maxLength);
  edit->setObjectName(IdName(id));
  edit->setTabChangesFocus(true);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  return edit;
}

QPushButton* MakeButton(int id, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text));
  button->setObjectName(IdName(id));
  // A push button in a dialog is auto-default unless told otherwise, and Return could then press
  // it.
  button->setAutoDefault(false);
  // Some styles give every push button a wide minimum; these pages need their buttons
  // compact so that a row of them fits the tab.
  const QFontMetrics metrics(button->font());
  button->setMinimumWidth(metrics.horizontalAdvance(button->text()) +
                          metrics.averageCharWidth() * 4);
  return button;
}

// Equal minimum and maximum fix the width: a label 20 pixels wide with an average letter of 6
// gives a button of 44.
QPushButton* MakeSmallButton(int id, const char* text) {
  QPushButton* button = MakeButton(id, text);
  button->setMaximumWidth(button->minimumWidth());
  return button;
}

QCheckBox* MakeCheck(int id, const char* text) {
  auto* check = new QCheckBox(QString::fromUtf8(text));
  check->setObjectName(IdName(id));
  return check;
}

QRadioButton* MakeRadio(int id, const char* text) {
  auto* radio = new QRadioButton(QString::fromUtf8(text));
  radio->setObjectName(IdName(id));
  return radio;
}

QLabel* MakeLabel(const char* text) {
  return new QLabel(QString::fromUtf8(text));
}

QGroupBox* MakeGroup(const char* title, QGridLayout*& grid) {
  auto* group = new QGroupBox(QString::fromUtf8(title));
  grid = new QGridLayout(group);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  return group;
}

QLayout* ButtonOverSwatch(QPushButton* button, Swatch* swatch) {
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  column->addWidget(button);
  column->addWidget(swatch);
  return column;
}

// The edit comes from MakeEdit and is not bound to a setting, so Exchange passes over it. The
// caller has to move its text, using the returned pair.
PathRow AddPathRow(QGridLayout* grid, int row, const char* label, int editId, int browseId) {
  const PathRow path{MakeEdit(editId, EditKind::Text), MakeSmallButton(browseId, "...")};
  grid->addWidget(MakeLabel(label), row, 0);
  grid->addWidget(path.edit, row, 1);
  grid->addWidget(path.browse, row, 2);
  grid->setColumnStretch(1, 1);
  return path;
}

// Takes widgets and layouts mixed, as both are QObjects, and tells them apart by qobject_cast. A
// nullptr stands for a stretch, and an object that is neither kind is left out.
QLayout* Row(std::initializer_list<QObject*> items) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  for (QObject* item : items) {
    if (item == nullptr) {
      row->addStretch(1);
    } else if (auto* widget = qobject_cast<QWidget*>(item)) {
      row->addWidget(widget);
    } else if (auto* layout = qobject_cast<QLayout*>(item)) {
      row->addLayout(layout);
    }
  }
  return row;
}

QSize SettingsPageDialog::sizeHint() const {
  return DialogUnits(font()).Size(widthUnits_, heightUnits_).expandedTo(minimumSizeHint());
}

// QDialog would take Escape as a rejection and hide the page, and Return as a press of the default
// button. Accepting the event here stops both. A focused multi-line edit handles Return before
// this, so line breaks can still be typed.
void SettingsPageDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// Stores the setting's address and leaves the edit empty. Exchange(false) must run before
// Exchange(true): shown and given both start empty, so an edit not yet filled would write an empty
// string over its setting.
QLineEdit* PageControls::Edit(int id, EditKind kind, std::string& setting, int maxLength) {
  QLineEdit* edit = MakeEdit(id, kind, maxLength);
  edits_.push_back(EditBinding{edit, nullptr, &setting, {}, {}});
  return edit;
}

QPlainTextEdit* PageControls::MultiLineEdit(int id, int maxLength, std::string& setting) {
  LimitedTextEdit* edit = MakeMultiLineEdit(id, maxLength);
  edits_.push_back(EditBinding{nullptr, edit, &setting, {}, {}});
  return edit;
}

QCheckBox* PageControls::Flag(int id, const char* text, bool& flag) {
  QCheckBox* check = MakeCheck(id, text);
  // Set before the handler is connected, so showing the starting state does not write the flag.
  check->setChecked(flag);
  QObject::connect(check, &QCheckBox::toggled, page_, [&flag](bool on) { flag = on; });
  flags_.push_back(FlagBinding{check, nullptr, &flag});
  return check;
}

// True stands for first. Watching first alone is enough: choosing second unchecks it through the
// exclusive group, and its handler then stores false.
void PageControls::RadioPair(QRadioButton* first, QRadioButton* second, bool& flag) {
  auto* group = new QButtonGroup(page_);
  group->addButton(first);
  group->addButton(second);
  (flag ? first : second)->setChecked(true);
  QObject::connect(first, &QRadioButton::toggled, page_, [&flag](bool on) { flag = on; });
  flags_.push_back(FlagBinding{first, second, &flag});
}

// The button stores a chosen colour, and a click on the swatch clears it. Both handlers capture
// this object, so it must stay at the same address while the page's controls can be clicked.
QLayout* PageControls::Colour(int buttonId, const char* text, int swatchId,
                              ColourSetting& setting) {
  QPushButton* button = MakeButton(buttonId, text);
  auto* swatch = new Swatch(swatchId, setting);
  swatches_.push_back(swatch);
  QObject::connect(button, &QPushButton::clicked, page_, [this, &setting] {
    // The chooser starts at black whatever the setting holds.
    const std::optional<Rgb> colour = choosers_.ChooseColour();
    if (!colour)
      return;
    setting.SetColour(*colour);
    RepaintColours();
  });
  QObject::connect(swatch, &Swatch::clicked, page_, [this, &setting] {
    setting.Clear();
    RepaintColours();
  });
  return ButtonOverSwatch(button, swatch);
}

// Picks the control by the setting's kind. Only check boxes and colours use label; the other kinds
// need a label from the caller. A colour's swatch takes id + 1, so that number must be left free.
QWidget* PageControls::Setting(int id, const SettingInfo& info, GallerySettings& settings,
                               const char* label) {
  const SettingRange& range = info.range;
  switch (info.kind) {
    case SettingKind::Text:
      if (!range.words.empty()) {
        auto* list = new QComboBox;
        list->setObjectName(IdName(id));
        list->addItems(ToQ(std::string(range.words)).split(QLatin1Char('|')));
        words_.push_back(WordBinding{list, info.text(settings)});
        return list;
      }
      return Edit(id, EditKind::Text, *info.text(settings), static_cast<int>(range.maxBytes));
    case SettingKind::Number: {
      // Digits only where a number cannot be below zero; its limit the digits of the greatest.
      const bool digits = range.bounded() && range.min >= 0;
      // A range of 0 to 100 gives a digits edit of three characters; -5 to 5 gives a text edit
      // without a limit, as a minus sign must be possible.
      return Edit(id, digits ? EditKind::Digits : EditKind::Text, *info.text(settings),
                  digits ? static_cast<int>(std::to_string(range.max).size()) : 0);
    }
    case SettingKind::Flag:
    case SettingKind::Choice:
      return Flag(id, label, *info.flag(settings));
    case SettingKind::Colour: {
      auto* holder = new QWidget;
      QLayout* layout = Colour(id, label, id + 1, *info.colour(settings));
      layout->setContentsMargins(0, 0, 0, 0);
      holder->setLayout(layout);
      return holder;
    }
    case SettingKind::FontSize: {
      auto* box = new QSpinBox;
      box->setObjectName(IdName(id));
      // The range is held in 64 bits and the spin box takes int, so both ends are clamped before
      // the cast.
      box->setRange(static_cast<int>(std::max<int64_t>(range.min, INT32_MIN)),
                    static_cast<int>(std::min<int64_t>(range.max, INT32_MAX)));
      numbers_.push_back(NumberBinding{box, info.integer(settings)});
      return box;
    }
  }
  return nullptr;
}

// True copies from the controls to the settings, false the other way. Flags and colours are not
// included.
void PageControls::Exchange(bool fromControls) {
  for (WordBinding& b : words_) {
    if (fromControls) {
      *b.setting = b.list->currentText().toStdString();
    } else {
      b.list->setCurrentIndex(b.list->findText(ToQ(*b.setting)));
    }
  }
  for (NumberBinding& b : numbers_) {
    if (fromControls) {
      *b.setting = b.box->value();
    } else {
      b.box->setValue(*b.setting);
    }
  }
  for (EditBinding& b : edits_) {
    if (fromControls) {
      const QString text = b.line != nullptr ? b.line->text() : b.multi->toPlainText();
      // An edit that still shows what it was given gives back those bytes: a multi-line edit
      // shows a CR LF or a lone CR as a line break, yet the text holds them as they were.
      *b.setting = text == b.shown ? b.given : text.toStdString();
      continue;
    }
    b.given = *b.setting;
    if (b.line != nullptr) {
      SetLimitedText(b.line, ToQ(b.given));
      // Read back from the edit and not taken from the setting, since the edit may alter the text
      // on its way in. Otherwise an untouched edit would look changed.
      b.shown = b.line->text();
    } else {
      b.multi->SetText(ToQ(b.given));
      b.shown = b.multi->toPlainText();
    }
  }
}

// Signals are blocked so that neither the flag handlers nor a page's own slots run while values
// are being shown. In a radio pair the button that should be on is checked, because unchecking the
// current one has no effect in an exclusive group.
void PageControls::ShowFlags() const {
  for (const FlagBinding& b : flags_) {
    const QSignalBlocker blockOn(b.on);
    if (b.off == nullptr) {
      b.on->setChecked(*b.flag);
    } else {
      const QSignalBlocker blockOff(b.off);
      (*b.flag ? b.on : b.off)->setChecked(true);
    }
  }
}

void PageControls::RepaintColours() const {
  for (Swatch* swatch : swatches_)
    swatch->update();
  page_->update();
}

}  // namespace orv::gui
