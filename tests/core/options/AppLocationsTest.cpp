#include "core/options/AppLocations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/Installation.h"
#include "core/options/IniFile.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::TempDir;

// Where the files go follows from what start-up read of the environment alone: each case
// gives its own home and XDG values.
TEST(AppLocations, FilesGoToTheWorkingDirectoryElseTheUsersDirectories) {
  TempDir home;
  TempDir work;
  const std::string config = home.MakeDir("xdg");
  struct Case {
    UserEnvironment user;
    std::string ini;
    std::string journals;
  };
  const Case cases[] = {
      {{home.path(), config, "/st"}, config + "/orv/orv.ini", "/st/orv/renames"},
      {{home.path(), "", ""}, home / ".config/orv/orv.ini", home / ".local/state/orv/renames"},
      // Relative XDG directories are ignored, as the XDG rules say.
      {{home.path(), "relative/xdg", "relative/state"},
       home / ".config/orv/orv.ini",
       home / ".local/state/orv/renames"},
      // With no home at all, orv.ini stays in the working directory and no journal is kept.
      {{"", "", ""}, work / "orv.ini", ""},
      {{"", config, "/st"}, config + "/orv/orv.ini", "/st/orv/renames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user.home + " " + c.user.configHome + " " + c.user.stateHome);
    const AppLocations found = FindAppLocations(work.path(), c.user);
    EXPECT_EQ(found.iniPath, c.ini);
    EXPECT_EQ(found.journalDir, c.journals);
  }

  // A copy in the working directory wins, whatever the environment says.
  const std::string local = work.Write("orv.ini", "[Options]\n");
  EXPECT_EQ(FindAppLocations(work.path(), {home.path(), config, ""}).iniPath, local);
}

TEST(AppLocations, TheFirstWriteMakesTheConfigDirectory) {
  TempDir home;
  TempDir work;
  const UserEnvironment user{home.path(), home / "fresh/config", ""};
  const std::string ini = IniFileLocation(work.path(), user);
  ASSERT_EQ(ini, home / "fresh/config/orv/orv.ini");
  EXPECT_EQ(ReadOptions(ini), IniOptions{});

  IniOptions options;
  options.imageEditorPath = "/usr/bin/gimp";
  ASSERT_TRUE(WriteOptions(ini, options));
  EXPECT_EQ(TempDir::Read(ini), "[Options]\r\neditor=/usr/bin/gimp\r\ncreator=\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((home / "fresh/config/orv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "the user's settings are the user's own";
  // The next start, from any other folder, finds the same file.
  TempDir other;
  EXPECT_EQ(IniFileLocation(other.path(), user), ini);
  EXPECT_EQ(ReadOptions(IniFileLocation(other.path(), user)).imageEditorPath, "/usr/bin/gimp");
}

TEST(AppLocations, HelpPageOfTheWorkingDirectoryElseTheInstalledOne) {
  // An install moved to another prefix: the page lies where the documentation directory is
  // from the program's directory.
  TempDir prefix;
  const std::string bin = prefix.MakeDir("bin");
  const std::string installed =
      prefix.Write("bin/" + std::string(kDocDirFromProgramDir) + "/help/contents.htm", "<html>");
  const std::vector<std::string> pages = InstalledHelpPages(bin);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1], std::string(kInstalledDocDir) + "/help/contents.htm");

  TempDir work;
  EXPECT_EQ(std::filesystem::canonical(HelpPageLocation(work.path(), pages)),
            std::filesystem::canonical(installed));
  const std::string local = work.Write("help/contents.htm", "<html>");
  EXPECT_EQ(HelpPageLocation(work.path(), pages), local);

  TempDir empty;
  EXPECT_EQ(HelpPageLocation(empty.path(), {empty / "bin/../share/doc/orv/help/contents.htm"}), "");
  EXPECT_EQ(HelpPageLocation(empty.path(), {}), "");
}

}  // namespace
}  // namespace orv
