#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/ProcessDesktop.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  orv::cli::ProcessDesktop desktop;
  return orv::cli::RunCli(args, std::cout, std::cerr, desktop);
}
