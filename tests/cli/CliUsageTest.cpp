#include <gtest/gtest.h>

#include <sstream>

#include "cli/Cli.h"
#include "support/RecordingMessages.h"

namespace orv {
namespace {

TEST(CliUsage, UnknownSubcommandIsAUsageError) {
  std::ostringstream out, err;
  test::FakeDesktop desktop;
  EXPECT_EQ(cli::RunCli({"frobnicate"}, out, err, desktop), cli::kExitUsage);
  EXPECT_FALSE(err.str().empty());
}

}  // namespace
}  // namespace orv
