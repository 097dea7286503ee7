// How the program starts: its command line, a config file named on it, and where Help looks.
#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "core/settings/ConfigFile.h"
#include "core/settings/SettingsFile.h"
#include "gui/CommandLine.h"
#include "gui/GalleryApp.h"
#include "gui/pages/PathsPage.h"
#include "gui/support/MainDialogFixture.h"

namespace orv::test {
namespace {

using gui::MainDialog;
using gui::ParseCommandLine;
using gui::PathsPage;
using gui::StartOptions;

// The window title while no config is open; an open one adds its file name in brackets.
constexpr const char* kTitle = "ORV (Version 1.0 beta by Brannoc)";

TEST(CommandLine, TakesOneConfigFileOrAnswersHelpAndVersion) {
  struct Case {
    std::vector<std::string> arguments;
    StartOptions::Action action;
    std::string configFile;
  };
  // Help wins over the rest: --version -h and --bogus --help both answer with help. Version wins
  // over a file, and configFile then stays empty. A second file or an unknown option fails. A
  // toolkit option that takes a value must use up the next argument, otherwise "offscreen" in
  // -platform offscreen a.orv would count as a first file and a.orv as one too many. Recognising
  // -display does not excuse the -bogus after it.
  const Case cases[] = {
      {{"orv"}, StartOptions::Action::Start, ""},
      {{"orv", "gallery.orv"}, StartOptions::Action::Start, "gallery.orv"},
      {{"orv", "/home/me/My Gallery.orv"}, StartOptions::Action::Start, "/home/me/My Gallery.orv"},
      // Whatever the file is called, it is a file: after "--" even one that looks like an option.
      {{"orv", "--", "--version"}, StartOptions::Action::Start, "--version"},
      // A name that is not valid UTF-8 reaches the file system as it was typed.
      {{"orv", "caf\xe9.orv"}, StartOptions::Action::Start, "caf\xe9.orv"},
      {{"orv", "--version"}, StartOptions::Action::ShowVersion, ""},
      {{"orv", "-v", "gallery.orv"}, StartOptions::Action::ShowVersion, ""},
      {{"orv", "--help"}, StartOptions::Action::ShowHelp, ""},
      {{"orv", "--version", "-h"}, StartOptions::Action::ShowHelp, ""},
      {{"orv", "--bogus", "--help"}, StartOptions::Action::ShowHelp, ""},
      {{"orv", "--bogus"}, StartOptions::Action::Fail, ""},
      {{"orv", "a.orv", "b.orv"}, StartOptions::Action::Fail, ""},
      // The toolkit's own options are its business, with or without a value.
      {{"orv", "-platform", "offscreen", "a.orv"}, StartOptions::Action::Start, "a.orv"},
      {{"orv", "-style=Fusion", "-reverse", "a.orv"}, StartOptions::Action::Start, "a.orv"},
      {{"orv", "-display", ":1", "-bogus"}, StartOptions::Action::Fail, ""},
  };
  for (const Case& c : cases) {
    const StartOptions options = ParseCommandLine(c.arguments);
    // Labels a failure with the first argument after the program's name, which the first case does
    // not have.
    const std::string line = c.arguments.size() > 1 ? c.arguments[1] : "(none)";
    EXPECT_EQ(options.action, c.action) << line;
    EXPECT_EQ(options.configFile, c.configFile) << line;
    // Text is what the program prints instead of starting, so it must be empty for Start and
    // filled for the other actions.
    EXPECT_EQ(options.action == StartOptions::Action::Start, options.text.empty()) << line;
  }

  EXPECT_EQ(ParseCommandLine({"orv", "--version"}).text, "orv 1.0.0\n");
  const std::string help = ParseCommandLine({"orv", "--help"}).text;
  EXPECT_NE(help.find("Usage: orv [options] [FILE.orv]"), std::string::npos) << help;
  EXPECT_NE(help.find("--version"), std::string::npos) << help;
  EXPECT_NE(ParseCommandLine({"orv", "--bogus"}).text.find("bogus"), std::string::npos);
}

class StartupTest : public MainDialogTest {};

TEST_F(StartupTest, AConfigFileOnTheCommandLineOpensAsOpenConfigOpensIt) {
  GallerySettings saved;
  saved.paths.outputDir = "/srv/www/holiday";
  saved.pageSetup.pageTitle = "Holiday";
  saved.pageSetup.pageLinksBelow = true;
  ASSERT_TRUE(SaveConfigFile(saved, dir / "holiday.orv", messages));

  // The config is named without a folder, so it is found through the working directory, which has
  // to be set before the open runs.
  const WorkingDirectory cwd(dir.path());
  const StartOptions options = ParseCommandLine({"orv", "holiday.orv"});
  ASSERT_EQ(options.action, StartOptions::Action::Start);
  gui::OpenConfigAtStart(*dialog, options.configFile);
  EXPECT_EQ(Title(), kTitle) << "nothing happens before the window is up";
  // The open was put off to the event loop, so this call is what runs it. Without it the title
  // would still be the plain one.
  QCoreApplication::processEvents();

  EXPECT_EQ(Title(), std::string(kTitle) + " (holiday.orv)");
  // The relative name has been made absolute, so the stored path no longer depends on the working
  // directory.
  EXPECT_EQ(std::filesystem::path(dialog->configPath()),
            std::filesystem::current_path() / "holiday.orv");
  EXPECT_EQ(Text(dialog->pathsPage(), PathsPage::kOutputDir), "/srv/www/holiday");
  EXPECT_EQ(dialog->settings().pageSetup.pageTitle, "Holiday");
  EXPECT_TRUE(messages.shown.empty());

  // Save Config then writes that file, as after Open Config.
  Type(dialog->pathsPage(), PathsPage::kOutputDir, "/srv/www/other");
  Run(MainDialog::kSaveConfig);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Saved Settings");
  // Read into fresh settings, so the new folder can come from nowhere but the saved file.
  GallerySettings reread;
  ASSERT_TRUE(LoadConfigFile(reread, dir / "holiday.orv", messages));
  EXPECT_EQ(reread.paths.outputDir, "/srv/www/other");
}

TEST_F(StartupTest, AMissingConfigFileIsReportedAndChangesNoSetting) {
  // A copy taken before the attempt, to compare the whole set of settings with afterwards.
  const GallerySettings before = dialog->settings();
  gui::OpenConfigAtStart(*dialog, dir / "gone.orv");
  QCoreApplication::processEvents();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_EQ(dialog->settings(), before);
  // The title takes the missing file's name although nothing was loaded from it.
  EXPECT_EQ(Title(), std::string(kTitle) + " (gone.orv)");
}

TEST_F(StartupTest, HelpFallsBackToTheInstalledPage) {
  TempDir install;
  TempDir work;
  // The new working directory is empty, so no local help page can be found before the installed
  // ones.
  const WorkingDirectory cwd(work.path());
  const std::string installed = install.Write("share/doc/orv/help/contents.htm", "<html>");
  // The pages are tried in the order given: the first does not exist, so the second is opened.
  dialog->SetInstalledHelpPages({install / "missing/help/contents.htm", installed});
  Run(MainDialog::kHelp);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(desktop.opened, std::vector<std::string>{installed});

  // A page in the working directory still comes first.
  const std::string local = work.Write("help/contents.htm", "<html>");
  Run(MainDialog::kHelp);
  ASSERT_EQ(desktop.opened.size(), 2u);
  // canonical() resolves relative parts and links, so two spellings of one file compare equal. It
  // throws if a file is missing; this one was written above.
  EXPECT_EQ(std::filesystem::canonical(desktop.opened[1]), std::filesystem::canonical(local));
}

// Drags and drops as a file manager makes them: one local file or folder.
bool Drop(QWidget* target, const std::string& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent() returns once the event has been handled, so the data on the stack outlives both
  // events.
  QApplication::sendEvent(target, &enter);
  // As in a real drag, a target that refuses the drag gets no drop, and that counts as refused.
  if (!enter.isAccepted())
    return false;
  QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

TEST_F(StartupTest, ASettingsFileDroppedAnywhereOpensAsOpenConfigOpensIt) {
  GallerySettings saved;
  saved.paths.outputDir = "/srv/www/holiday";
  ASSERT_TRUE(SaveConfigFile(saved, dir / "holiday.orv", messages));
  // The second file gets another folder, so the Paths tab shows which of the two was loaded last.
  saved.paths.outputDir = "/srv/www/as-text";
  ASSERT_TRUE(WriteSettingsFile(saved, dir / "text.conf"));
  const std::string photo = dir.Write("photo.jpg", "x");

  EXPECT_TRUE(Drop(dialog.get(), dir / "holiday.orv"));
  // The main window's drop opens the file within the call: no processEvents() is needed, unlike
  // for a config named at the start.
  EXPECT_EQ(Title(), std::string(kTitle) + " (holiday.orv)");
  EXPECT_EQ(Text(dialog->pathsPage(), PathsPage::kOutputDir), "/srv/www/holiday");
  // Over a field, too: the field does not take the file's name as text.
  QLineEdit* field = Control<QLineEdit>(dialog->pathsPage(), PathsPage::kThumbPrefix);
  EXPECT_TRUE(Drop(field, dir / "text.conf"));
  EXPECT_EQ(dialog->configPath(), dir / "text.conf");
  EXPECT_EQ(Text(dialog->pathsPage(), PathsPage::kOutputDir), "/srv/www/as-text");
  EXPECT_EQ(field->text(), QString());
  // Opening a file sets many fields, but must not leave the dialog marked as changed.
  EXPECT_FALSE(dialog->IsModified());

  // Nothing else opens: another file, a folder.
  EXPECT_FALSE(Drop(dialog.get(), photo));
  EXPECT_FALSE(Drop(dialog.get(), dir.path()));
  // The refused drops leave the config opened before them in place.
  EXPECT_EQ(dialog->configPath(), dir / "text.conf");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartupTest, AFolderDroppedOnAFolderFieldFillsIt) {
  // The space in the name shows that the dragged URL is turned back into a plain path, not pasted
  // with %20.
  const std::string site = dir.MakeDir("my site");
  QWidget* page = dialog->pathsPage();
  for (int id : {PathsPage::kOutputDir, PathsPage::kThumbWebPath, PathsPage::kFullSizeWebPath,
                 PathsPage::kPhotosDir}) {
    EXPECT_TRUE(Drop(Control<QLineEdit>(page, id), site)) << id;
    // The two web path fields show the path unchanged as well: it has no drive to drop and no
    // backslashes to turn.
    EXPECT_EQ(Text(page, id), site) << id;
  }
  // A file is no folder.
  EXPECT_FALSE(Drop(Control<QLineEdit>(page, PathsPage::kOutputDir), dir.Write("a.txt", "a")));
  // The refused file leaves the folder from the loop above in the field.
  EXPECT_EQ(Text(page, PathsPage::kOutputDir), site);
}

}  // namespace
}  // namespace orv::test
