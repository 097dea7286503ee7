/*
 * Checks how settings travel between config files, --set options and the printed text. Settings
 * are saved in one form, read back through --config, and compared either as fields or as the text
 * that the settings command prints. The tests cover both kinds of file, the fixed-size record and
 * the NAME=VALUE text, along with what each loses, refuses or warns about. Later --set options
 * override what the file holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/CliRun.h"
#include "cli/SettingsOptions.h"
#include "core/settings/ConfigFile.h"
#include "support/JournalFolder.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::TempDir;

TEST(ConfigOption, LoadsTheFileBeforeTheSets) {
  TempDir dir;
  // Each value is picked to show where it came from. One page-link row stays on, because a file
  // with both off would add a message and spoil the empty error stream expected below.
  GallerySettings saved;
  saved.paths.thumbDir = "/thumbs";
  saved.pageSetup.pageLinksAbove = false;
  saved.pageSetup.pageLinksBelow = true;
  saved.linksScripts.linksWidth = "80";
  test::RecordingMessages messages;
  const std::string config = dir / "g.orv";
  ASSERT_TRUE(SaveConfigFile(saved, config, messages));

  std::ostringstream out, err;
  test::FakeDesktop desktop;
  cli::CliContext context{out, err, desktop};
  GallerySettings settings;
  // The braces give the config path, the sets and the command name, which appears in messages as
  // "orv-cli: build:".
  ASSERT_TRUE(cli::ResolveSettings({config, {"linksWidth=90"}, "build"}, settings, context));
  EXPECT_EQ(settings.paths.thumbDir, "/thumbs");
  EXPECT_FALSE(settings.pageSetup.pageLinksAbove);
  // The file says 80 and the --set says 90, so 90 shows that the sets are applied after the file.
  EXPECT_EQ(settings.linksScripts.linksWidth, "90");
  EXPECT_EQ(err.str(), "");

  // A file that leaves both page-link rows off gets the page-links message on stderr; one that
  // is not a whole record is read as one, with a warning.
  const std::string empty = dir.Write("empty.orv", "");
  // The same settings object is used again. The first load left pageLinksAbove false, so finding
  // it true below is the work of this call.
  ASSERT_TRUE(cli::ResolveSettings({empty, {}, "build"}, settings, context));
  EXPECT_TRUE(settings.pageSetup.pageLinksAbove);
  // Nothing was written to err before this load, so it holds these two warnings only, the
  // page-links one first.
  EXPECT_EQ(err.str(),
            "orv-cli: build: warning: You must check where you want the page links to be "
            "located, Above or Below the images.\n"
            "orv-cli: build: warning: " +
                empty + ": not a 4652-byte config record; read as one\n");
}

// Returns standard output and checks the status on the way, showing the error text if it differs.
std::string RunCapturingOut(const std::vector<std::string>& args, int expectedCode = 0) {
  std::ostringstream out, err;
  test::FakeDesktop desktop;
  EXPECT_EQ(cli::RunCli(args, out, err, desktop, test::TestJournalDir()), expectedCode)
      << err.str();
  return out.str();
}

TEST(ConfigOption, SettingsPrintsWhatASavedFileHolds) {
  TempDir dir;
  const std::string config = dir / "g.orv";
  const std::vector<std::string> sets{
      "--set", "outputDir=/srv/gallery",   "--set", "extraText=two\\nlines",
      "--set", "headerPadding=300",        "--set", "galleryView=off",
      "--set", "imageCellBgColour=a0b0c0", "--set", "headerFontSize=3"};
  std::vector<std::string> save{"save", config};
  save.insert(save.end(), sets.begin(), sets.end());
  RunCapturingOut(save);

  // Printing the same sets without a file in between gives the text to compare with, apart from
  // what the record cannot hold.
  std::vector<std::string> direct{"settings"};
  direct.insert(direct.end(), sets.begin(), sets.end());
  std::string expected = RunCapturingOut(direct);
  // The stored byte of 300 is 44.
  const std::string padding = "\nheaderPadding=300\n";
  // The record keeps this setting in one byte, so 300 comes back as 300 - 256 = 44, while the
  // direct print never passes through that byte. The position is checked first because replace
  // would throw if the line were not found.
  const size_t at = expected.find(padding);
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, padding.size(), "\nheaderPadding=44\n");

  EXPECT_EQ(RunCapturingOut({"settings", "--config", config}), expected);
  EXPECT_EQ(RunCapturingOut({"settings", "--config", dir / "missing.orv"}, cli::kExitFailed), "");
}

// What orv-cli settings prints is a settings file: --config reads it back, and save writes it.
TEST(ConfigOption, ASettingsTextGoesRoundAsPrinted) {
  TempDir dir;
  // These values strain the text form: an equals sign inside a value, an escaped backslash, a line
  // break and a carriage return, a negative number and a colour in mixed case.
  const std::vector<std::string> sets{"--set", "outputDir=/srv/my gallery",
                                      "--set", "extraText=a=b\\\\c\\nd\\r",
                                      "--set", "typeJpeg=on",
                                      "--set", "headerFontSize=-3",
                                      "--set", "linksUseHeaderFont=1",
                                      "--set", "hrColour=A0b1C2"};
  std::vector<std::string> print{"settings"};
  print.insert(print.end(), sets.begin(), sets.end());
  const test::CliRun printed = test::RunCliCaptured(print);
  ASSERT_EQ(printed.code, 0) << printed.err;
  const std::string text = dir.Write("printed.conf", printed.out);

  std::vector<std::string> save{"save", dir / "saved.conf"};
  save.insert(save.end(), sets.begin(), sets.end());
  ASSERT_EQ(test::RunCliCaptured(save).code, 0);
  // Saving under a .conf name writes the same text that settings prints, not a binary record.
  EXPECT_EQ(TempDir::Read(dir / "saved.conf"), printed.out);

  // Read once from the file and once from standard input. The text is supplied as input both
  // times, but only "-" refers to it.
  for (const std::string& config : {text, std::string("-")}) {
    const test::CliRun again = test::RunCliCaptured({"settings", "--config", config}, printed.out);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, printed.out) << config;
  }
  // Through a .orv, the one setting a config file does not hold falls back to its default.
  ASSERT_EQ(test::RunCliCaptured({"save", dir / "g.orv", "--config", text}).code, 0);
  const test::CliRun viaRecord = test::RunCliCaptured({"settings", "--config", dir / "g.orv"});
  std::string expected = printed.out;
  // The 20 is the length of "linksUseHeaderFont=1", so the whole assignment is replaced and the
  // rest must match exactly.
  expected.replace(expected.find("linksUseHeaderFont=1"), 20, "linksUseHeaderFont=0");
  EXPECT_EQ(viaRecord.out, expected);
}

TEST(ConfigOption, AFileThatIsNotSettingsIsRefusedNamingItsLine) {
  TempDir dir;
  const std::string passwd =
      dir.Write("passwd", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/:/bin/sh\n");
  const std::string typo = dir.Write("typo.conf", "# mine\nimageRows=3\nimageRow=4\n");
  // Repeating a name is an error inside a settings text, unlike on the command line, where a later
  // --set replaces an earlier one. Input from "-" is called "standard input" in messages.
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } cases[] = {
      {{"settings", "--config", passwd},
       "",
       "orv-cli: settings: " + passwd + ":1: expected NAME=VALUE\n"},
      {{"build", "--config", typo},
       "",
       "orv-cli: build: " + typo + ":3: unknown setting \"imageRow\"\n"},
      {{"save", dir / "out.orv", "--config", "-"},
       "imageRows=3\nimageRows=4\n",
       "orv-cli: save: standard input:2: imageRows is set on line 1 too\n"},
      {{"settings", "--config", dir / "none.conf"},
       "",
       "orv-cli: settings: couldn't read " + dir / "none.conf" + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const test::CliRun run = test::RunCliCaptured(c.args, c.input);
    EXPECT_EQ(run.code, cli::kExitFailed);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  // The save was refused while its config was being read, so the output file must not have been
  // created.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.orv"));
}

TEST(ConfigOption, AConfigFileThatIsNotAWholeRecordIsReadAsOneWithAWarning) {
  TempDir dir;
  GallerySettings s;
  s.paths.outputDir = "/kept";
  // One valid record is the source for all three inputs: complete, with text added, and cut short.
  const std::string record = ConfigFileBytes(s).value();
  const std::string longer = dir.Write("longer.orv", record + "trailing notes");
  const std::string whole = dir.Write("whole.orv", record);
  const test::CliRun run = test::RunCliCaptured({"settings", "--config", longer});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "orv-cli: settings: warning: " + longer +
                         ": not a 4652-byte config record; read as one\n");
  // The extra text changes nothing but the warning: the settings printed are those of the whole
  // record.
  EXPECT_EQ(run.out, test::RunCliCaptured({"settings", "--config", whole}).out);
  EXPECT_EQ(test::RunCliCaptured({"settings", "--config", whole}).err, "");
  // A record 52 bytes short, 4600 of 4652, is accepted with the same warning as one that is too
  // long.
  EXPECT_EQ(test::RunCliCaptured({"settings", "--config", "-"}, record.substr(0, 4600)).err,
            "orv-cli: settings: warning: standard input: not a 4652-byte config record; read as "
            "one\n");
}

}  // namespace
}  // namespace orv
