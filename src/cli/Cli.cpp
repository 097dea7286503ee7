#include "cli/Cli.h"

#include <malloc.h>
#include <sys/mman.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>

#include "core/Version.h"

namespace orv::cli {

namespace {

// Edits (insert, delete, replace, swap of neighbours) that turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i)
    d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j)
    d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

const char* ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::File:
      return "file";
    case ValueKind::Directory:
      return "dir";
    case ValueKind::FileOfDir:
      return "fileindir";
    case ValueKind::Setting:
      return "setting";
    case ValueKind::Command:
      return "command";
    case ValueKind::Text:
      break;
  }
  return "text";
}

CLI::Validator Completes(ValueKind kind) {
  // No description, so the help shows nothing of it.
  return CLI::Validator([](std::string&) { return std::string(); }, "",
                        std::string("completes:") + ValueKindName(kind));
}

bool IsCommand(const CLI::App& app, const std::string& name) {
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == name)
      return true;
  }
  return false;
}

int UnknownCommand(const CLI::App& app, const std::string& name, std::ostream& err) {
  std::string closest;
  size_t best = 3;  // further than two edits away is no longer a slip of the fingers
  for (const CLI::App* sub : app.get_subcommands({})) {
    const std::string& command = sub->get_name();
    const size_t distance =
        command.starts_with(name) && !name.empty() ? 1 : EditDistance(name, command);
    if (distance < best) {
      best = distance;
      closest = command;
    }
  }
  err << "orv-cli: unknown command '" << name << "'";
  if (!closest.empty()) {
    err << " (did you mean '" << closest << "'?)\n";
  } else {
    err << " (orv-cli help lists the commands)\n";
  }
  return kExitUsage;
}

std::string Overview(const CLI::App& app) {
  // App::help would describe a selected subcommand (help itself) instead of the program.
  return app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
}

namespace {

// Output that did not reach its file is a failure, however the work went.
int CheckOutput(int code, std::ostream& out, std::ostream& err) {
  errno = 0;
  out.flush();
  if (!out) {
    const int reason = errno;
    err << "orv-cli: error writing the output";
    if (reason != 0)
      err << ": " << std::strerror(reason);
    err << "\n";
    if (code == kExitOk)
      code = kExitFailed;
  }
  err.flush();
  if (!err && code == kExitOk)
    code = kExitFailed;
  return code;
}

}  // namespace

void DescribeCommands(CLI::App& app, CliContext& context) {
  app.name("orv-cli");
  app.description("ORV turns a folder of thumbnails into static HTML gallery pages.");
  app.require_subcommand(1);
  app.set_version_flag("-V,--version", std::string("orv-cli ") + kVersion,
                       "Print the version and exit");
  AddBuildCommand(app, context);
  AddSettingsCommand(app, context);
  AddSaveCommand(app, context);
  AddRenameCommand(app, context);
  AddThumbsCommand(app, context);
  AddAlbumCommand(app, context);
  // Set last: a subcommand takes its parent's footer when it is created.
  app.footer(
      "Settings are named as \"orv-cli settings\" prints them; --set NAME=VALUE\n"
      "may be given many times and is applied in order, after --config.\n"
      "\"-\" as the --config file reads standard input; as the file of save, it\n"
      "writes standard output.\n\n"
      "Exit status: 0 done, 1 the work stopped (the reason on stderr) or the\n"
      "output could not be written, 2 usage error.\n\n"
      "Examples:\n"
      "  orv-cli thumbs ~/photos/holiday --out site/thumbs --prefix tn_\n"
      "  orv-cli build --config holiday.orv --set outputDir=site --open\n"
      "  orv-cli settings --set imageRows=3 --set imageCols=5\n"
      "  orv-cli save holiday.orv --set headerText=Holiday --set imageRows=3\n"
      "  orv-cli rename ~/photos/holiday --new-name holiday --sort date --dry-run\n"
      "  orv-cli album ~/photos/holiday ~/www/holiday --title Holiday\n"
      "  orv-cli help build");
}

namespace {

// Whether `option` takes the word after it as its value: always, never (a flag), or only a
// word that is no option itself (an optional value).
enum class TakesWord { Always, Never, UnlessOption };

TakesWord WordTaken(const CLI::Option& option) {
  if (option.get_type_size_max() == 0 || option.get_items_expected_max() == 0)
    return TakesWord::Never;
  return option.get_items_expected_min() == 0 ? TakesWord::UnlessOption : TakesWord::Always;
}

// The first option of the command line that its command does not know, named as a usage error
// ("orv-cli: thumbs: unknown option '--x'"), before the parser's own checks, which would name a
// missing operand instead. `command` receives the command the line names.
std::optional<std::string> UnknownOption(CLI::App& app, const std::vector<std::string>& args,
                                         std::string& command) {
  CLI::App* scope = &app;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--")
      return std::nullopt;  // operands only from here on
    if (arg.size() < 2 || arg[0] != '-') {
      if (command.empty() && IsCommand(app, arg)) {
        command = arg;
        scope = app.get_subcommand(arg);
      }
      continue;
    }
    const std::string name = arg.substr(0, arg.find('='));
    // "-0q": short flags written together, the last of them may take a value.
    std::vector<std::string> names = {name};
    if (name[1] != '-' && name.size() > 2) {
      names.clear();
      for (size_t k = 1; k < name.size(); ++k)
        names.push_back(std::string("-") + name[k]);
    }
    for (const std::string& one : names) {
      const CLI::Option* option = scope->get_option_no_throw(one);
      if (option == nullptr) {
        return "orv-cli: " + (command.empty() ? std::string() : command + ": ") +
               "unknown option '" + one + "'";
      }
      if (&one != &names.back() || arg.find('=') != std::string::npos)
        continue;
      const TakesWord taken = WordTaken(*option);
      if (taken == TakesWord::Always || (taken == TakesWord::UnlessOption && i + 1 < args.size() &&
                                         !args[i + 1].starts_with("-")))
        ++i;
    }
  }
  return std::nullopt;
}

int Run(const std::vector<std::string>& args, CliContext& context) {
  CLI::App app;
  DescribeCommands(app, context);
  if (args.empty()) {
    // An empty command line is a mistake (a script's empty variable): it is told so.
    context.err << Overview(app);
    return kExitUsage;
  }
  if (!args[0].starts_with("-") && !IsCommand(app, args[0]))
    return UnknownCommand(app, args[0], context.err);
  std::string command;
  if (const std::optional<std::string> unknown = UnknownOption(app, args, command)) {
    context.err << *unknown << " (orv-cli help" << (command.empty() ? "" : " " + command)
                << " lists the options)\n";
    return kExitUsage;
  }

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    context.out << app.help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    context.out << app.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::CallForVersion& e) {
    context.out << e.what() << "\n";
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    // A value the command cannot use is the work refused; anything else is the command line.
    const bool badValue = dynamic_cast<const CLI::ValidationError*>(&e) != nullptr ||
                          dynamic_cast<const CLI::ConversionError*>(&e) != nullptr;
    context.err << "orv-cli: " << (command.empty() ? std::string() : command + ": ") << e.what()
                << "\n";
    return badValue ? kExitFailed : kExitUsage;
  }
  return context.exitCode;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, Desktop& desktop, const std::string& journalDir) {
  CliContext context{out, err, desktop, kExitOk, &in, journalDir};
  return CheckOutput(Run(args, context), out, err);
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           Desktop& desktop, const std::string& journalDir) {
  return RunCli(args, std::cin, out, err, desktop, journalDir);
}

void PrepareHeapForManyBlocks() {
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  constexpr size_t kMarked = size_t{32} << 20;
  void* block = std::malloc(kMarked);
  if (block == nullptr)
    return;
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  // Only whole huge pages inside the block, so that its header's page is left as it is.
  const uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = (start + kMarked) & ~(kHugePage - 1);
  if (to > from)
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  std::free(block);
}

}  // namespace orv::cli
