// Small building blocks shared by the settings pages: controls named by their ids, group
// boxes, the button-over-swatch pairs, the exchange of the bound edits, and the keys a page
// swallows.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "core/settings/Colour.h"
#include "core/settings/SettingsTable.h"
#include "gui/Choosers.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLayout;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace orv::gui {

class LimitedTextEdit;
class Swatch;

enum class EditKind { Text, Digits };

QLineEdit* MakeEdit(int id, EditKind kind, int maxLength = 0);
// A multi-line edit whose text never grows beyond maxLength bytes.
LimitedTextEdit* MakeMultiLineEdit(int id, int maxLength);
QPushButton* MakeButton(int id, const char* text);
// A button as narrow as its text, such as the "..." beside a field.
QPushButton* MakeSmallButton(int id, const char* text);
QCheckBox* MakeCheck(int id, const char* text);
QRadioButton* MakeRadio(int id, const char* text);
QLabel* MakeLabel(const char* text);
// A group box holding a grid, returned through `grid`.
QGroupBox* MakeGroup(const char* title, QGridLayout*& grid);
// A colour button with its swatch right below it.
QLayout* ButtonOverSwatch(QPushButton* button, Swatch* swatch);
// A row of a grid: the label, the field that takes the room, and its "..." button beside it.
struct PathRow {
  QLineEdit* edit;
  QPushButton* browse;
};
PathRow AddPathRow(QGridLayout* grid, int row, const char* label, int editId, int browseId);
// A row of widgets and layouts packed to the left.
QLayout* Row(std::initializer_list<QObject*> items);

// A settings page inside the main window's tab control: it has its size in dialog units, and
// Enter and Escape pressed inside it do nothing (a page never closes itself).
class SettingsPageDialog : public QDialog {
 public:
  SettingsPageDialog(int widthUnits, int heightUnits, QWidget* parent)
      : QDialog(parent), widthUnits_(widthUnits), heightUnits_(heightUnits) {}
  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int widthUnits_;
  int heightUnits_;
};

QString ToQ(const std::string& text);

// The controls of one page that stand for its settings: the bound edits and the texts they
// show, the check boxes and radio pairs that write their flags as they toggle, and the colour
// buttons with their swatches.
class PageControls {
 public:
  PageControls(QWidget* page, Choosers& choosers) : page_(page), choosers_(choosers) {}

  QLineEdit* Edit(int id, EditKind kind, std::string& setting, int maxLength = 0);
  QPlainTextEdit* MultiLineEdit(int id, int maxLength, std::string& setting);
  QCheckBox* Flag(int id, const char* text, bool& flag);
  // Two radio buttons of one group, held as one flag that is on for the first.
  void RadioPair(QRadioButton* first, QRadioButton* second, bool& flag);
  // A colour button (the colour chooser sets the setting) with its swatch below it (a click
  // empties the setting).
  QLayout* Colour(int buttonId, const char* text, int swatchId, ColourSetting& setting);
  // The control of a row of the settings table, made from the row alone, so that a setting of
  // ORV's own has its control without code of its own: a line edit for a text or a number
  // (limited to the text's bytes, or digits only up to the number's greatest), a drop-down list
  // for a text of a few words, a spin box for a whole number held as an int, a check box
  // labelled `label` for a flag or a choice, and a colour button labelled `label` over its
  // swatch (id `id` + 1). The control is bound as the page's own are.
  QWidget* Setting(int id, const SettingInfo& info, GallerySettings& settings,
                   const char* label = "");

  // The edits' texts into their settings, or back.
  void Exchange(bool fromControls);
  // Every check box and radio button shows its flag, without running the toggle handlers.
  void ShowFlags() const;
  void RepaintColours() const;

 private:
  struct EditBinding {
    QLineEdit* line = nullptr;
    LimitedTextEdit* multi = nullptr;
    std::string* setting = nullptr;
    std::string given;  // the setting as last put into the edit
    QString shown;      // what the edit showed of it
  };
  struct FlagBinding {
    QAbstractButton* on = nullptr;
    QAbstractButton* off = nullptr;  // the second radio button of a pair
    bool* flag = nullptr;
  };
  struct WordBinding {
    QComboBox* list = nullptr;
    std::string* setting = nullptr;
  };
  struct NumberBinding {
    QSpinBox* box = nullptr;
    int* setting = nullptr;
  };

  QWidget* page_;
  Choosers& choosers_;
  std::vector<EditBinding> edits_;
  std::vector<FlagBinding> flags_;
  std::vector<WordBinding> words_;
  std::vector<NumberBinding> numbers_;
  std::vector<Swatch*> swatches_;
};

}  // namespace orv::gui
