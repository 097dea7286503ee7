/*
 * Runs the main dialog's menu commands and checks their effects: saving and opening configs, the
 * program paths kept by the Options dialog, starting the tools, and the help page. Choosers,
 * messages and the desktop are fakes, so a test queues its answers first, runs the command and
 * then looks at the title, the settings, the page controls and the bytes written. Modal dialogs
 * are answered by the onDialog hook, which must be set before the command that opens them.
 * CreateDialog() stands for a new start of the program, so what is seen after it must have come
 * from a file.
 */
#include <unistd.h>

#include <QAbstractButton>
#include <filesystem>

#include "core/settings/ConfigFile.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsText.h"
#include "gui/pages/ImageLayoutPage.h"
#include "gui/pages/LinksScriptsPage.h"
#include "gui/pages/PageSetupPage.h"
#include "gui/pages/PathsPage.h"
#include "gui/shell/OptionsDialog.h"
#include "gui/support/MainDialogFixture.h"

namespace orv::test {
namespace {

using gui::MainDialog;
using gui::OptionsDialog;
using gui::PathsPage;

// The title without a config; once a config command has run, the file name follows in parentheses.
constexpr const char* kTitle = "ORV (Version 1.0 beta by Brannoc)";

class ConfigCommandsTest : public MainDialogTest {};

TEST_F(ConfigCommandsTest, SaveAsNamesTheWindowAndSaveConfigThenConfirms) {
  const std::string path = dir / "gallery.orv";
  choosers.files = {path};
  Run(MainDialog::kSaveConfigAs);
  EXPECT_TRUE(choosers.fileSpecs.back().save);
  EXPECT_EQ(choosers.fileSpecs.back().filter,
            "ORV Config Files (*.orv);;ORV Settings Text (*.conf)");
  // Pins the size of a saved config, so a change to the layout of the file shows up here.
  EXPECT_EQ(TempDir::Read(path).size(), 4652u);
  EXPECT_EQ(Title(), std::string(kTitle) + " (gallery.orv)");
  // Save As is silent; only Save Config on a file already named confirms with a message.
  EXPECT_TRUE(messages.shown.empty());

  Run(MainDialog::kSaveConfig);
  EXPECT_EQ(choosers.fileSpecs.size(), 1u) << "Save Config asks for no file once one is named";
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, path);
  EXPECT_EQ(messages.shown[0].caption, "Saved Settings");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
}

TEST_F(ConfigCommandsTest, SaveConfigWithoutAFileActsAsSaveAs) {
  const std::string path = dir / "first.orv";
  // This one field serves two settings, the thumbnail directory and the thumbnails file. The check
  // box for the file is off at the start, so the text belongs to the directory.
  Type(dialog->pathsPage(), PathsPage::kThumbDirOrFile, "/typed/thumbs");
  choosers.files = {path};
  Run(MainDialog::kSaveConfig);
  EXPECT_EQ(dialog->settings().paths.thumbDir, "/typed/thumbs") << "the shared field is stored";
  ASSERT_EQ(choosers.fileSpecs.size(), 1u);
  EXPECT_TRUE(choosers.fileSpecs[0].save);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(dialog->configPath(), path);
  // The first save goes the way of Save As and so shows no confirmation either.
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(Title(), std::string(kTitle) + " (first.orv)");
}

TEST_F(ConfigCommandsTest, CancelledChoosersStillRewriteTheTitle) {
  choosers.files = {std::nullopt};
  Run(MainDialog::kOpenConfig);
  EXPECT_FALSE(choosers.fileSpecs.back().save);
  // No file has been named yet, so the parentheses are empty.
  EXPECT_EQ(Title(), std::string(kTitle) + " ()");

  // One answer for each of the three commands below: a save that names the file, a cancelled open
  // and a cancelled save.
  choosers.files = {dir / "kept.orv", std::nullopt, std::nullopt};
  Run(MainDialog::kSaveConfigAs);
  Run(MainDialog::kOpenConfig);
  EXPECT_EQ(Title(), std::string(kTitle) + " (kept.orv)");
  Run(MainDialog::kSaveConfigAs);
  // Cancelling leaves the current file as it was.
  EXPECT_EQ(dialog->configPath(), dir / "kept.orv");
}

TEST_F(ConfigCommandsTest, AFailedSaveShowsNoConfirmation) {
  // The parent directory does not exist, so the file cannot be created.
  choosers.files = {dir / "missing-dir/x.orv"};
  Run(MainDialog::kSaveConfig);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_EQ(Title(), std::string(kTitle) + " (x.orv)");
  messages.shown.clear();
  // The name was kept although the save failed, as the title shows, so this tries the same path
  // again and must report the error again instead of confirming.
  Run(MainDialog::kSaveConfig);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Error");
}

TEST_F(ConfigCommandsTest, OpenShowsTheLoadedPathsAndBothThumbnailValues) {
  // A config saved right after typing into the pages, the thumbnails file shown.
  PathsPage* page = dialog->pathsPage();
  Type(page, PathsPage::kOutputDir, "/srv/www/gallery");
  Type(page, PathsPage::kThumbDirOrFile, "/pics/thumbs");
  // The click switches the shared field from the directory to the file. The text typed before it
  // must be stored as the directory, and the text typed after it as the file.
  Control<QCheckBox>(page, PathsPage::kUseThumbsFile)->click();
  Type(page, PathsPage::kThumbDirOrFile, "/pics/list.txt");
  Type(page, PathsPage::kThumbWebPath, "../thumbs");
  Type(page, PathsPage::kFullSizeWebPath, "../images");
  Type(page, PathsPage::kBgImageWebPath, "bg.gif");
  Type(page, PathsPage::kThumbPrefix, "tn_");
  // These clicks toggle: the jpeg box goes on and the gif box goes off, while the jpg box is left
  // on. The checks after the load expect just that.
  Control<QCheckBox>(page, PathsPage::kTypeJpeg)->click();
  Control<QCheckBox>(page, PathsPage::kTypeGif)->click();
  Control<QCheckBox>(page, PathsPage::kOpenFirstPage)->click();
  const std::string path = dir / "paths.orv";
  choosers.files = {path};
  Run(MainDialog::kSaveConfigAs);
  // A copy, because the dialog holding the settings is replaced next.
  const PathsSettings saved = dialog->settings().paths;

  CreateDialog();
  choosers.files = {path};
  Run(MainDialog::kOpenConfig);
  // The old page went away with the old dialog and has to be fetched again.
  page = dialog->pathsPage();
  EXPECT_EQ(dialog->settings().paths, saved);
  EXPECT_EQ(saved.thumbDir, "/pics/thumbs");
  EXPECT_EQ(saved.thumbsFile, "/pics/list.txt");
  EXPECT_EQ(Text(page, PathsPage::kOutputDir), "/srv/www/gallery");
  // The check box was loaded as on, so the shared field shows the file and not the directory.
  EXPECT_EQ(Text(page, PathsPage::kThumbDirOrFile), "/pics/list.txt");
  EXPECT_EQ(Text(page, PathsPage::kThumbWebPath), "../thumbs");
  EXPECT_EQ(Text(page, PathsPage::kFullSizeWebPath), "../images");
  EXPECT_EQ(Text(page, PathsPage::kBgImageWebPath), "bg.gif");
  EXPECT_EQ(Text(page, PathsPage::kThumbPrefix), "tn_");
  EXPECT_TRUE(Control<QCheckBox>(page, PathsPage::kUseThumbsFile)->isChecked());
  // Editing makes sense only for a thumbnails file, so the button follows the check box; it is
  // disabled again at the end of this test.
  EXPECT_TRUE(Control<QPushButton>(page, PathsPage::kEdit)->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>(page, PathsPage::kTypeJpg)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(page, PathsPage::kTypeJpeg)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(page, PathsPage::kTypeGif)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(page, PathsPage::kOpenFirstPage)->isChecked());
  EXPECT_EQ(Title(), std::string(kTitle) + " (paths.orv)");

  // Switching off after the load shows the stored directory.
  Control<QCheckBox>(page, PathsPage::kUseThumbsFile)->click();
  // Both values were loaded, not just the one on show, so switching needs no second read of the
  // file.
  EXPECT_EQ(Text(page, PathsPage::kThumbDirOrFile), "/pics/thumbs");
  EXPECT_FALSE(Control<QPushButton>(page, PathsPage::kEdit)->isEnabled());
}

TEST_F(ConfigCommandsTest, AnUnreadableConfigChangesNoSetting) {
  // Copied before the command, to compare with the settings afterwards.
  const GallerySettings before = dialog->settings();
  choosers.files = {dir / "nothing-here.orv"};
  Run(MainDialog::kOpenConfig);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_EQ(dialog->settings(), before);
  // The title takes the chosen name even though nothing was loaded from it.
  EXPECT_EQ(Title(), std::string(kTitle) + " (nothing-here.orv)");
}

TEST_F(ConfigCommandsTest, AnEmptyConfigClearsEveryControlButKeepsThePageLinksRule) {
  const std::string path = dir.Write("empty.orv", "");
  // Switched on before the load, to show further down that opening a config leaves this box alone.
  Control<QCheckBox>(dialog->linksScriptsPage(), 1098)->click();
  choosers.files = {path};
  Run(MainDialog::kOpenConfig);
  // An empty file leaves both places for the page links off, which the dialog does not accept.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"You must check where you want the page "
                                                       "links to\nbe located, Above or Below the "
                                                       "images."});

  // Ids are not unique across pages: 1098 is on both the page setup and the links page. The search
  // therefore starts at a given page and not at the dialog.
  auto checked = [this](QWidget* page, int id) {
    return Control<QAbstractButton>(page, id)->isChecked();
  };
  auto enabled = [this](QWidget* page, int id) { return Control<QWidget>(page, id)->isEnabled(); };
  QWidget* paths = dialog->pathsPage();
  for (int id : {1035, 1038, 1037, 1121, 1115})
    EXPECT_FALSE(checked(paths, id)) << id;
  EXPECT_FALSE(enabled(paths, PathsPage::kEdit));
  EXPECT_EQ(Text(paths, PathsPage::kOutputDir), "");

  QWidget* setup = dialog->pageSetupPage();
  // The rule turns this box back on after the message, so one place for the links is still chosen.
  EXPECT_TRUE(checked(setup, 1057));
  for (int id : {1058, 1061, 1083, 1082, 1089, 1088, 1085, 1098})
    EXPECT_FALSE(checked(setup, id)) << id;
  EXPECT_TRUE(enabled(setup, 1083) && enabled(setup, 1082));
  EXPECT_FALSE(enabled(setup, 1089) || enabled(setup, 1088));
  // Number fields show a zero where text fields show nothing.
  EXPECT_EQ(Text(setup, 1033), "0");
  EXPECT_EQ(Text(setup, 1010), "");

  QWidget* layout = dialog->imageLayoutPage();
  // Options that exclude each other cannot all be off, so one of each group stays chosen even
  // after an empty file.
  EXPECT_TRUE(checked(layout, 1090)) << "Frame View";
  EXPECT_TRUE(checked(layout, 1093)) << "Contents Full Length";
  for (int id : {1091, 1092, 1096, 1097, 1059})
    EXPECT_FALSE(checked(layout, id)) << id;
  EXPECT_FALSE(enabled(layout, 1007));
  for (int id : {1092, 1093, 1096, 1097})
    EXPECT_TRUE(enabled(layout, id)) << id;
  EXPECT_EQ(Text(layout, 1006), "0");

  QWidget* links = dialog->linksScriptsPage();
  EXPECT_TRUE(checked(links, 1098)) << "not kept in a config file";
  EXPECT_EQ(Text(links, 1063), "0");
  EXPECT_EQ(Title(), std::string(kTitle) + " (empty.orv)");
}

TEST_F(ConfigCommandsTest, ThePageLinksMessageComesAfterThePathsAndPageSetupFieldsShow) {
  GallerySettings stored;
  stored.paths.outputDir = "/srv/www/album";
  stored.pageSetup.startFileName = "holiday";
  stored.pageSetup.pageLinksAbove = false;
  stored.pageSetup.pageLinksBelow = false;
  const std::string path = dir / "nolinks.orv";
  // Written without going through the dialog, so that the file really holds both link flags as
  // off.
  ASSERT_TRUE(SaveConfigFile(stored, path, messages));

  std::vector<std::string> shownFields;
  // Copies the two fields at the moment the message appears. Had it come before the pages were
  // filled, they would still show the old values.
  messages.onShow = [&](const Message&) {
    shownFields = {Text(dialog->pathsPage(), PathsPage::kOutputDir),
                   Text(dialog->pageSetupPage(), 1010)};
  };
  choosers.files = {path};
  Run(MainDialog::kOpenConfig);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(shownFields, (std::vector<std::string>{"/srv/www/album", "holiday"}));
  EXPECT_TRUE(Control<QCheckBox>(dialog->pageSetupPage(), 1057)->isChecked());
}

TEST_F(ConfigCommandsTest, AConfigOpenedAndSavedKeepsItsBytes) {
  GallerySettings stored;
  stored.paths.outputDir = "/srv/www";
  // Mixes all three kinds of line end. If loading, showing or saving converted any of them, the
  // two files would differ.
  stored.pageSetup.extraText = "two\r\nlines\rand a lone CR\n";
  const std::string first = dir / "first.orv";
  ASSERT_TRUE(SaveConfigFile(stored, first, messages));
  choosers.files = {first, dir / "second.orv"};
  Run(MainDialog::kOpenConfig);
  // Takes the second queued answer, so the settings just opened are written to another file and
  // can be compared.
  Run(MainDialog::kSaveConfigAs);
  EXPECT_EQ(TempDir::Read(dir / "second.orv"), TempDir::Read(first));
}

// A settings text opens as a config file does and saves what orv-cli settings prints.
TEST_F(ConfigCommandsTest, ASettingsTextOpensAndSavesAsTheCommandLineWritesIt) {
  GallerySettings stored;
  stored.paths.outputDir = "/srv/www/album";
  stored.pageSetup.extraText = "two\nlines";
  stored.imageLayout.galleryView = false;
  stored.linksScripts.linksUseHeaderFont = true;
  stored.linksScripts.linksBorderDark.SetText("102030");
  const std::string path = dir / "album.conf";
  ASSERT_TRUE(WriteSettingsFile(stored, path).ok());

  // The file extension is what differs from the config tests: .conf stands for the text form, both
  // when opening and when saving.
  choosers.files = {path, dir / "copy.conf"};
  Run(MainDialog::kOpenConfig);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(Title(), std::string(kTitle) + " (album.conf)");
  EXPECT_EQ(dialog->settings(), stored);
  EXPECT_EQ(Text(dialog->pathsPage(), PathsPage::kOutputDir), "/srv/www/album");
  // Unlike an .orv config, the settings text does carry this option, so opening it sets the box.
  EXPECT_TRUE(Control<QCheckBox>(dialog->linksScriptsPage(), 1098)->isChecked());

  Run(MainDialog::kSaveConfigAs);
  EXPECT_EQ(Title(), std::string(kTitle) + " (copy.conf)");
  // The copy must match the generated text byte for byte, not merely hold the same settings.
  EXPECT_EQ(TempDir::Read(dir / "copy.conf"), SettingsText(stored));
}

TEST_F(ConfigCommandsTest, ASettingsTextWithAMistakeChangesNothingAndSaysWhere) {
  // The first line is valid and the second is not, which shows whether a file is applied in part.
  const std::string path = dir.Write("typo.conf", "outputDir=/srv\nimageRow=3\n");
  choosers.files = {path};
  Run(MainDialog::kOpenConfig);
  ASSERT_EQ(messages.shown.size(), 1u);
  // The message gives the path, the line number counted from 1 and the name that was not
  // understood.
  EXPECT_EQ(messages.shown[0].text, path + ":2: unknown setting \"imageRow\"");
  EXPECT_EQ(messages.shown[0].caption, "Error");
  // Not even the valid first line took effect: the settings are still the defaults.
  EXPECT_EQ(dialog->settings(), GallerySettings());
  EXPECT_EQ(Title(), std::string(kTitle) + " (typo.conf)");
}

class OptionsCommandTest : public MainDialogTest {
 protected:
  // The next Options dialog gets these texts typed and is closed with `button`.
  void AnswerOptions(std::string creator, std::string editor, int button) {
    // The strings are captured by value because the hook runs long after this function has
    // returned. It stays in place for later dialogs until a test replaces it.
    onDialog = [this, creator, editor, button](QDialog& d) {
      Type(&d, OptionsDialog::kCreator, creator);
      Type(&d, OptionsDialog::kEditor, editor);
      Click(&d, button);
    };
  }
  std::string Ini() { return TempDir::Read(dir / "orv.ini"); }
};

TEST_F(OptionsCommandTest, OkWritesTheIniFileAndANewStartReadsIt) {
  AnswerOptions("/usr/bin/thumbnailer", "/usr/bin/gimp", OptionsDialog::kOk);
  Run(MainDialog::kOptions);
  // The editor comes before the creator, and lines end in CR LF whatever the platform.
  EXPECT_EQ(Ini(), "[Options]\r\neditor=/usr/bin/gimp\r\ncreator=/usr/bin/thumbnailer\r\n");
  EXPECT_EQ(dialog->imageEditorPath(), "/usr/bin/gimp");
  EXPECT_EQ(dialog->thumbnailCreatorPath(), "/usr/bin/thumbnailer");

  // Drops the hook, so the paths checked below can come only from the ini file.
  onDialog = nullptr;
  CreateDialog();
  EXPECT_EQ(dialog->imageEditorPath(), "/usr/bin/gimp");
  EXPECT_EQ(dialog->thumbnailCreatorPath(), "/usr/bin/thumbnailer");

  AnswerOptions("", "", OptionsDialog::kOk);
  Run(MainDialog::kOptions);
  // Cleared paths are written as empty entries; the keys are not left out.
  EXPECT_EQ(Ini(), "[Options]\r\neditor=\r\ncreator=\r\n");
}

TEST_F(OptionsCommandTest, OptionsDialogShowsThePathsAndChoosesPrograms) {
  AnswerOptions("/opt/creator", "/opt/editor", OptionsDialog::kOk);
  Run(MainDialog::kOptions);
  onDialog = [this](QDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Options");
    EXPECT_EQ(Text(&d, OptionsDialog::kCreator), "/opt/creator");
    EXPECT_EQ(Text(&d, OptionsDialog::kEditor), "/opt/editor");
    // Typed before browsing for the other program, to show that a choice fills its own field and
    // leaves unsaved text in the other.
    Type(&d, OptionsDialog::kEditor, "/typed/editor");
    choosers.files = {"/usr/local/bin/my creator"};
    Click(&d, OptionsDialog::kCreatorBrowse);
    EXPECT_EQ(choosers.fileSpecs.back().filter, "") << "every file is a possible program";
    // The path contains a space and is shown as it is, without quotes.
    EXPECT_EQ(Text(&d, OptionsDialog::kCreator), "/usr/local/bin/my creator");
    EXPECT_EQ(Text(&d, OptionsDialog::kEditor), "/typed/editor");
    Click(&d, OptionsDialog::kOk);
  };
  Run(MainDialog::kOptions);
  EXPECT_EQ(dialog->thumbnailCreatorPath(), "/usr/local/bin/my creator");
  EXPECT_EQ(dialog->imageEditorPath(), "/typed/editor");
}

TEST_F(OptionsCommandTest, CancelWritesNothingEvenAfterChoosing) {
  onDialog = [this](QDialog& d) {
    choosers.files = {"/usr/bin/gimp"};
    Click(&d, OptionsDialog::kEditorBrowse);
    Click(&d, OptionsDialog::kCancel);
  };
  Run(MainDialog::kOptions);
  // The file is not created at all, since this test starts without one and Cancel must not write.
  EXPECT_FALSE(std::filesystem::exists(dir / "orv.ini"));
  EXPECT_EQ(dialog->imageEditorPath(), "");
}

TEST_F(OptionsCommandTest, AFailedIniWriteIsReportedAndThePathsHoldForThisRun) {
  std::filesystem::create_directory(dir / "orv.ini");  // a directory cannot be written as a file
  AnswerOptions("/c", "/e", OptionsDialog::kOk);
  Run(MainDialog::kOptions);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Error");
  // The new path is in use although it could not be stored; the user loses it only at the next
  // start.
  EXPECT_EQ(dialog->imageEditorPath(), "/e");
}

// Pairs a menu command with the message shown while its program path is empty.
struct ToolCase {
  int command;
  const char* message;
};

TEST_F(OptionsCommandTest, ToolsWithoutAProgramAskForOneInTheOptions) {
  const ToolCase cases[] = {
      {MainDialog::kThumbnailCreator, "You must select a thumbnail creator in the options menu."},
      {MainDialog::kImageEditor, "You must select an image editor in the options menu."},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.message);
    messages.shown.clear();
    // Both records are cleared for each case, so the counts below start at 1 again.
    ranDialogs.clear();
    for (int round = 0; round < 2; ++round) {  // Cancel leaves the path empty: it asks again
      Run(c.command);
      ASSERT_EQ(messages.shown.size(), round + 1u);
      EXPECT_EQ(messages.shown.back().text, c.message);
      EXPECT_EQ(messages.shown.back().caption, "ORV");
      EXPECT_EQ(messages.shown.back().icon, MessageIcon::None);
      // The Options dialog opens once for each message.
      EXPECT_EQ(ranDialogs.size(), round + 1u);
      EXPECT_EQ(ranDialogs.back(), "orv::gui::OptionsDialog");
    }
  }
  // No program may be started while its path is empty.
  EXPECT_TRUE(desktop.started.empty());
}

TEST_F(OptionsCommandTest, ToolsStartTheirProgramsWithoutArguments) {
  // The space in this path must not split it into a program and an argument; the checks below
  // expect it whole, with an empty argument list.
  AnswerOptions("/opt/thumbs maker", "/opt/editor", OptionsDialog::kOk);
  Run(MainDialog::kOptions);
  Run(MainDialog::kThumbnailCreator);
  Run(MainDialog::kImageEditor);
  EXPECT_EQ(desktop.started, (std::vector<std::string>{"/opt/thumbs maker", "/opt/editor"}));
  EXPECT_EQ(desktop.startedArgs, (std::vector<std::vector<std::string>>{{}, {}}));
  EXPECT_TRUE(messages.shown.empty());

  // A program that does not start says so, and why.
  desktop.succeed = false;
  Run(MainDialog::kThumbnailCreator);
  Run(MainDialog::kImageEditor);
  // Each message names the tool, then the path and the system's reason, so the user can see which
  // entry to correct.
  EXPECT_EQ(
      messages.Texts(),
      (std::vector<std::string>{
          "Couldn't start the thumbnail creator.\n/opt/thumbs maker: No such file or directory",
          "Couldn't start the image editor.\n/opt/editor: No such file or directory"}));
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
}

TEST_F(MainDialogTest, ToolDialogsRunFromTheToolsMenu) {
  Run(MainDialog::kBatchRename);
  Run(MainDialog::kThumbnailsFileEditor);
  // The dialogs are recorded by class name in the order they were opened.
  EXPECT_EQ(ranDialogs, (std::vector<std::string>{"orv::gui::BatchRenameDialog",
                                                  "orv::gui::ThumbnailsFileEditor"}));
}

TEST_F(MainDialogTest, HelpOpensThePageOfTheCurrentWorkingDirectory) {
  TempDir elsewhere;
  // Declared after the temporary directory and so destroyed before it, while that directory still
  // exists.
  const WorkingDirectory cwd(elsewhere.path());
  Run(MainDialog::kHelp);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Error opening help file!");
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  EXPECT_TRUE(desktop.opened.empty());

  const std::string page = elsewhere.Write("help/contents.htm", "<html></html>");
  // The page exists from here on, so the same command that failed above must now succeed.
  messages.shown.clear();
  Run(MainDialog::kHelp);
  EXPECT_TRUE(messages.shown.empty());
  ASSERT_EQ(desktop.opened.size(), 1u);
  // Both paths are resolved first, because the temporary directory may be reached through a
  // symbolic link and the two spellings could then differ.
  EXPECT_EQ(std::filesystem::canonical(desktop.opened[0]), std::filesystem::canonical(page));

  // Now the page is there but the desktop fails to open it, which gives the same message as a
  // missing page.
  desktop.succeed = false;
  Run(MainDialog::kHelp);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Error opening help file!");
}

}  // namespace
}  // namespace orv::test
