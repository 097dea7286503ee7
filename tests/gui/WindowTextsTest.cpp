// The texts every window shows: its caption, the text of each button, check box and radio
// button by its id, and its labels and group boxes, character for character.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <map>
#include <set>

#include "gui/pages/ImageLayoutPage.h"
#include "gui/pages/LinksScriptsPage.h"
#include "gui/pages/PageSetupPage.h"
#include "gui/pages/PathsPage.h"
#include "gui/pages/Swatch.h"
#include "gui/shell/OptionsDialog.h"
#include "gui/shell/ShellTools.h"
#include "gui/support/MainDialogFixture.h"
#include "gui/tools/BatchRenameDialog.h"
#include "gui/tools/ThumbnailsFileEditor.h"
#include "support/JournalFolder.h"

namespace orv::test {
namespace {

// What one window must show. Ids are unique only within a window, so each page and dialog gets its
// own set.
struct WindowTexts {
  std::map<int, std::string> buttons;  // id -> text
  // A multiset, because a text such as "Width" may stand more than once in a window.
  std::multiset<std::string> labels;   // static texts and group-box titles
  // These are only checked to exist; their contents are not compared.
  std::vector<int> fields = {};        // ids of the edits, lists and swatches
};

// Compares a built window with the expected texts in three steps: buttons by id, fields by id,
// then the texts that have no id. A failed ASSERT leaves this function only, so the calling test
// goes on to its next window.
void ExpectTexts(QWidget* window, const WindowTexts& expected) {
  for (const auto& [id, text] : expected.buttons) {
    // Gets every match instead of the first, so that an id used twice in the window fails the size
    // check. The base class covers push buttons, check boxes and radio buttons alike.
    const QList<QAbstractButton*> found =
        window->findChildren<QAbstractButton*>(gui::IdName(id), Qt::FindChildrenRecursively);
    ASSERT_EQ(found.size(), 1) << "button " << id;
    EXPECT_EQ(found.first()->text().toStdString(), text) << "button " << id;
  }
  for (int id : expected.fields) {
    const QList<QWidget*> found = window->findChildren<QWidget*>(gui::IdName(id));
    ASSERT_EQ(found.size(), 1) << "field " << id;
    // A field id that turns out to name a button means the two lists are mixed up: buttons belong
    // in the map, with their text.
    EXPECT_EQ(qobject_cast<QAbstractButton*>(found.first()), nullptr) << "field " << id;
  }
  std::multiset<std::string> labels;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    // Labels with an object name are left out, so an expected text found only in a named label
    // counts as missing. Group boxes are taken with or without a name.
    if (label->objectName().isEmpty())
      labels.insert(label->text().toStdString());
  }
  for (QGroupBox* group : window->findChildren<QGroupBox*>())
    labels.insert(group->title().toStdString());
  for (const std::string& text : expected.labels) {
    // At least as many, not exactly as many: with "Width" expected twice, one such label fails,
    // while two or three pass. Texts the window shows beyond the expected ones are not reported.
    EXPECT_GE(labels.count(text), expected.labels.count(text)) << "label \"" << text << "\"";
  }
}

// The four pages live in the fixture's dialog and reuse ids, so each search starts from the page
// and not from the dialog: 1089 is a field on Paths and a button on Page Setup.
TEST_F(MainDialogTest, EveryPageShowsItsOwnTexts) {
  SCOPED_TRACE("Paths");
  ExpectTexts(
      dialog->pathsPage(),
      {{{1001, "..."},
        {1003, "..."},
        {1127, "Edit"},
        {1121, "Use Thumbnails File (Created with the Thumbnails File Editor in the Tools Menu)"},
        {1035, "jpg"},
        {1038, "jpeg"},
        {1037, "gif"},
        {1014, "..."},
        {1015, "..."},
        {1013, "..."},
        {1115, "Open First Page When Done."}},
       {"Directory paths: (Example /var/www/html)", "HTM OutPut Directory:",
        "Thumbnails Directory or File:", "Web Paths (Example: ../images)", "Thumbnails Web Path:",
        "Full Size Images Web Path:", "Background Image Web Path:", "Thumbnail\nprefix:"},
       {1000, 1002, 1004, 1005, 1012, 1089}});

  // Traces last to the end of the test, so a failure from here on lists the earlier pages too. The
  // newest trace, printed first, names the page being checked.
  SCOPED_TRACE("Page Setup");
  ExpectTexts(dialog->pageSetupPage(),
              {{{1061, "Open image in new window."},
                {1021, "P- Bk"},
                {1016, "Font"},
                {1041, "Light"},
                {1042, "Dark"},
                {1045, "T - Bk"},
                {1047, "C - Bk"},
                {1098, "Use Same Font as Header"},
                {1083, "Above Top Links"},
                {1082, "Below Top Links"},
                {1089, "Above Bottom Links"},
                {1088, "Below Bottom Links"},
                {1056, "Color"},
                {1085, "Shade"},
                {1057, "Above Images"},
                {1058, "Below Images"}},
               {"Page Properties", "Starting HTM Filename (no ext):", "Start #",
                "Title: (Shows in browser title)", "Header Properties", "Header Text:", "Padding",
                "Border", "Spacing", "Width", "Width", "%", "%", "Extra text below the header:",
                "Horizontal Line/Break", "Size", "Page Links Placement"},
               {1009, 1010, 1011, 1033, 1038, 1039, 1040, 1062, 1060, 1084, 1086, 1025, 1022, 1043,
                1044, 1046, 1048, 1092}});

  // 1035 and 1037, the "jpg" and "gif" buttons on Paths, are fields here.
  SCOPED_TRACE("Image Layout");
  ExpectTexts(dialog->imageLayoutPage(),
              {{{1091, "Gallery View"},
                {1090, "Frame View"},
                {1036, "T- Bk"},
                {1023, "C - Bk"},
                {1029, "Light"},
                {1031, "Dark"},
                {1092, "Banner Full Length"},
                {1093, "Contents Full Length"},
                {1096, "Banner Resizable"},
                {1097, "Contents Resizable"},
                {1059, "Use Filename as Description."}},
               {"Images Layout Setup", "Table/Cell Properties", "Frame Properties", "Rows", "Cols",
                "Width", "Height", "Padding", "Spacing", "Border"},
               {1006, 1007, 1034, 1035, 1026, 1027, 1028, 1037, 1024, 1030, 1032}});

  // Some ids change places with Page Setup: there 1045 and 1047 are the "T - Bk" and "C - Bk"
  // buttons and 1046 and 1048 are fields, while here it is the other way round.
  SCOPED_TRACE("Links/Scripts");
  ExpectTexts(dialog->linksScriptsPage(),
              {{{1079, "Edit"},
                {1076, "..."},
                {1046, "T - Bk"},
                {1048, "C - Bk"},
                {1055, "Dark"},
                {1054, "Light"},
                {1098, "Use Same Font as Header"},
                {1080, "Edit"},
                {1077, "..."},
                {1081, "Edit"},
                {1078, "..."},
                {1091, "Edit"},
                {1090, "..."}},
               {"Links Information", "Links File: (goes below the header)", "Padding", "Spacing",
                "Border", "Width", "%", "Scripts/CSS/Href/Misc Files",
                "Goes in Head Section:", "Goes in Body Section:", "Images Href Section:"},
               {1045, 1049, 1050, 1051, 1063, 1074, 1075, 1087, 1047, 1056, 1053, 1052}});
}

// The tool windows are built directly and never shown or run, which is enough because the texts
// are read from the widgets made with the window.
TEST_F(MainDialogTest, EveryToolWindowShowsItsOwnTexts) {
  // Declared before the dialog that is built on it, so it is destroyed after it.
  gui::ShellTools shell(messages, desktop, choosers);
  gui::OptionsDialog options(shell, "", "");
  EXPECT_EQ(options.objectName().toStdString(), "135");
  EXPECT_EQ(options.windowTitle().toStdString(), "Options");
  ExpectTexts(&options, {{{1087, "..."}, {1089, "..."}, {1, "OK"}, {2, "Cancel"}},
                         {"Thumbnail Creator Program:", "Image Editor Program:"},
                         {1086, 1088}});
  // Enter presses OK in this dialog, unlike in the editor, where the menu test below checks that
  // no button is a default one.
  EXPECT_TRUE(options.findChild<QPushButton*>(QStringLiteral("1"))->isDefault());

  gui::ThumbnailsFileEditor editor(messages, desktop, choosers, {});
  EXPECT_EQ(editor.objectName().toStdString(), "136");
  EXPECT_EQ(editor.windowTitle().toStdString(), "Create Thumbnails File");
  ExpectTexts(&editor,
              {{{1124, "Open This Directory in File Manager"},
                {1108, "top"},
                {1104, "up"},
                {1105, "dn"},
                {1107, "bot"},
                {1120, "<<"},
                {1121, ">>"},
                {1127, "Copy to Blank"},
                {1126, "Copy to All"},
                {2, "Close"}},
               {"Thumbnails Directory:", "Thumbnails File Name:", "Files in Thumbnails File:",
                "Files from Directory:", "Description or Script For Thumbnail:"},
               {1064, 1065, 1117, 1122, 1118}});

  // Ids do not carry over between tool windows either: "bot" is 1107 in the editor and 1111 here,
  // where 1107 is a renaming option.
  gui::BatchRenameDialog rename(messages, desktop, choosers, test::TestJournalDir());
  ExpectTexts(&rename, {{{1065, "..."},
                         {1124, "Open This Directory in File Manager"},
                         {1106, "Keep Existing File Name."},
                         {1107, "Rename Using New File Name."},
                         {1109, "Begining of File Name."},
                         {1110, "End of File Name."},
                         {1068, "Name"},
                         {1069, "Date"},
                         {1070, "Size"},
                         {1114, "Resort"},
                         {1108, "top"},
                         {1104, "up"},
                         {1105, "dn"},
                         {1111, "bot"},
                         {1112, "Select All"},
                         {1113, "Clear All"},
                         {1125, "Undo Last Run"},
                         {1, "Rename"},
                         {1072, "Close"},
                         {2, "Cancel"}},
                        {"Directory:", "Renaming Options:", "Starting #:", "Sort by",
                         "Current File Being Renamed:", "Select Files to Rename:"},
                        {1064, 1066, 1067, 1073, 1074, 1103}});
}

TEST_F(MainDialogTest, TheEditorsMenuHoldsItsFileCommandsBetweenSeparators) {
  gui::ThumbnailsFileEditor editor(messages, desktop, choosers, {});
  auto* bar = editor.findChild<QMenuBar*>(QStringLiteral("138"));
  ASSERT_NE(bar, nullptr);
  // Checked with ASSERT, since the lines below take the first action and its menu.
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text().toStdString(), "File");
  std::vector<std::string> items;
  // Turns each menu entry into one string, "-" for a separator and otherwise the name and text, as
  // in "32783 New", so that one comparison covers ids, texts, order and separators.
  for (QAction* a : bar->actions()[0]->menu()->actions()) {
    items.push_back(
        a->isSeparator() ? "-" : a->objectName().toStdString() + " " + a->text().toStdString());
  }
  EXPECT_EQ(items, (std::vector<std::string>{"32783 New", "-", "32771 Open", "-", "32775 Save As",
                                             "-", "32772 Save"}));
  // Enter does nothing in the editor: none of its buttons is a default one.
  for (QPushButton* b : editor.findChildren<QPushButton*>())
    EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->text().toStdString();
}

// The short and old labels say what they stand for when the pointer rests on them.
TEST_F(MainDialogTest, CrypticControlsExplainThemselvesInTheirToolTips) {
  gui::ThumbnailsFileEditor editor(messages, desktop, choosers, {});
  gui::BatchRenameDialog rename(messages, desktop, choosers, test::TestJournalDir());
  // The window pointers own nothing: the pages belong to the fixture's dialog, and the two tool
  // windows are the locals above, which outlive this table.
  const struct {
    QWidget* window;
    std::vector<int> ids;
  } windows[] = {
      // The three web paths, the legacy directory label, the prefix.
      {dialog->pathsPage(), {1005, 1004, 1012, 1000, 1089}},
      // "P- Bk", "T - Bk", "C - Bk", "Light", "Dark", the font description, "Start #".
      {dialog->pageSetupPage(), {1021, 1045, 1047, 1041, 1042, 1025, 1033, 1085}},
      {dialog->imageLayoutPage(), {1036, 1023, 1029, 1031, 1090, 1092, 1093}},
      {dialog->linksScriptsPage(), {1046, 1048, 1054, 1055, 1045, 1074, 1075, 1087}},
      // "top", "up", "dn", "bot", "<<", ">>".
      {&editor, {1108, 1104, 1105, 1107, 1120, 1121, 1126, 1127}},
      // "top", "up", "dn", "bot", "Begining of File Name.", "Starting #:".
      {&rename, {1108, 1104, 1105, 1111, 1109, 1110, 1067, 1114}},
  };
  for (const auto& w : windows) {
    for (int id : w.ids) {
      // Looked up as a plain QWidget because the ids name edits as well as buttons.
      const QWidget* control = w.window->findChild<QWidget*>(gui::IdName(id));
      // This ASSERT stands in the test itself, so a missing control ends the test, whereas an
      // empty tool tip is reported and the loop carries on.
      ASSERT_NE(control, nullptr) << id;
      EXPECT_FALSE(control->toolTip().isEmpty())
          << w.window->objectName().toStdString() << " " << id;
    }
  }
  // Every swatch says a click empties it.
  for (gui::Swatch* swatch : dialog->findChildren<gui::Swatch*>())
    EXPECT_TRUE(swatch->toolTip().contains(QStringLiteral("no colour")))
        << swatch->objectName().toStdString();
}

}  // namespace
}  // namespace orv::test
