#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/ProcessDesktop.h"
#include "core/options/AppLocations.h"
#include "core/platform/FileSystem.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  orv::cli::ProcessDesktop desktop;
  // The one place the command line looks at the environment for where ORV keeps its files.
  const orv::AppLocations locations =
      orv::FindAppLocations(orv::CurrentDirectory(), orv::ReadUserEnvironment());
  return orv::cli::RunCli(args, std::cout, std::cerr, desktop, locations.journalDir);
}
