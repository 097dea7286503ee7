#include "cli/ShellQuote.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace orv {
namespace {

// Name, and the form ls --quoting-style=shell-escape prints in a UTF-8 locale.
const std::vector<std::pair<std::string, std::string>>& Cases() {
  static const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.jpg", "a.jpg"},
      {"-x,y:z@%+_]{}", "-x,y:z@%+_]{}"},
      {"", "''"},
      {"a b", "'a b'"},
      {"a -> b.jpg", "'a -> b.jpg'"},
      {"a=b", "'a=b'"},
      {"a\\b", "'a\\b'"},
      {"$x*?!", "'$x*?!'"},
      {"#b", "'#b'"},
      {"a#b~", "a#b~"},
      {"~b", "'~b'"},
      {"it's", "\"it's\""},
      {"#it's a", "\"#it's a\""},
      {"it's#", "'it'\\''s#'"},
      {"q\"'", "'q\"'\\'''"},
      {"nl\nx", "'nl'$'\\n''x'"},
      {"tab\there", "'tab'$'\\t''here'"},
      {"\x01"
       "b",
       "''$'\\001''b'"},
      {"a\x7f", "'a'$'\\177'"},
      {"bad\xe9", "'bad'$'\\351'"},
      {"caf\xc3\xa9 ", "'caf\xc3\xa9 '"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xe3\x81\x82\xf0\x9f\x98\x80", "\xe3\x81\x82\xf0\x9f\x98\x80"},
      {"a\xc2\x85"
       "b",
       "'a'$'\\302\\205''b'"},
      {"\xe2\x80\xa8ls", "''$'\\342\\200\\250''ls'"},
      {"\xc0\xaf", "''$'\\300\\257'"},
      {"\xed\xa0\x80", "''$'\\355\\240\\200'"},
      {"'a\n", "''\\''a'$'\\n'"},
      {"it's\n", "'''it'\\''s'$'\\n'"},
      {"nl\n'", "'nl'$'\\n'\\'''"},
      // ls writes this one as '\001'\'''$'\001', which a shell reads as a backslash and digits.
      {"\x01'\x01", "''$'\\001'\\'''$'\\001'"},
  };
  return cases;
}

TEST(ShellQuote, QuotesAsLsShellEscapeDoes) {
  for (const auto& [name, quoted] : Cases())
    EXPECT_EQ(cli::ShellQuote(name), quoted) << name;
}

// A path under a plain folder quotes as a whole, whether the folder was checked apart or not.
TEST(ShellQuote, AppendsUnderAPlainFolderAsTheWholePathQuotes) {
  for (const std::string folder : {"/p/", "/"}) {
    ASSERT_TRUE(cli::IsPlainName(folder));
    for (const auto& [name, quoted] : Cases()) {
      const std::string path = folder + name;
      std::string out = "[";
      cli::AppendShellQuoted(out, path, folder.size());
      EXPECT_EQ(out, "[" + cli::ShellQuote(path)) << path;
    }
  }
  EXPECT_FALSE(cli::IsPlainName(""));
  EXPECT_FALSE(cli::IsPlainName("a b/"));
}

// Whatever ls does, a shell must read every quoted form back as the name itself.
TEST(ShellQuote, BashReadsEveryFormBackAsTheName) {
  test::TempDir dir;
  std::string script = "printf '%s\\0'";
  std::string expected;
  for (const auto& [name, quoted] : Cases()) {
    script += ' ' + cli::ShellQuote(name);
    expected += name + '\0';
  }
  dir.Write("quoted.sh", script);
  const std::string command = "LC_ALL=C bash " + dir / "quoted.sh";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string got;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    got.append(buffer, n);
  EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 0);
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace orv
