#include "core/options/AppLocations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/Installation.h"
#include "core/options/IniFile.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::TempDir;

// Sets an environment variable (or removes it) for one test and puts it back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name))
      previous_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (previous_)
      ::setenv(name_, previous_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(AppLocations, IniFileOfTheWorkingDirectoryElseOfTheUsersConfigDirectory) {
  TempDir home;
  TempDir work;
  const std::string config = home.MakeDir("xdg");
  struct Case {
    std::optional<std::string> xdgConfigHome;
    std::string expected;
  };
  const Case cases[] = {
      {config, config + "/orv/orv.ini"},
      {std::nullopt, home / ".config/orv/orv.ini"},
      {"", home / ".config/orv/orv.ini"},
      // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
      {"relative/xdg", home / ".config/orv/orv.ini"},
  };
  const ScopedEnvironment homeVariable("HOME", home.path());
  for (const Case& c : cases) {
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
    EXPECT_EQ(IniFileLocation(work.path()), c.expected) << c.xdgConfigHome.value_or("(unset)");
  }

  // A copy in the working directory wins, whatever the environment says.
  const std::string local = work.Write("orv.ini", "[Options]\n");
  const ScopedEnvironment xdg("XDG_CONFIG_HOME", config);
  EXPECT_EQ(IniFileLocation(work.path()), local);
}

TEST(AppLocations, TheFirstWriteMakesTheConfigDirectory) {
  TempDir home;
  TempDir work;
  const ScopedEnvironment xdg("XDG_CONFIG_HOME", home / "fresh/config");
  const std::string ini = IniFileLocation(work.path());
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
  EXPECT_EQ(IniFileLocation(other.path()), ini);
  EXPECT_EQ(ReadOptions(IniFileLocation(other.path())).imageEditorPath, "/usr/bin/gimp");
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
