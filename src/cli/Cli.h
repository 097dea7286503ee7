// orv-cli: the work of the desktop application without a window. RunCli parses and delegates
// to the core; tests call it in-process with their own streams.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "core/platform/Desktop.h"

namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace orv::cli {

// Exit status: 0 done, 1 the work stopped (a message explains why) or the output could not be
// written, 2 usage error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CliContext {
  std::ostream& out;
  std::ostream& err;
  Desktop& desktop;
  int exitCode = kExitOk;
  // Read only where "-" names a file.
  std::istream* in = &std::cin;
  // Where rename keeps its undo journals (AppLocations::journalDir, found at start-up).
  std::string journalDir = {};
};

// `args` excludes the program name. `in` is read only for "-" as a file name; the overload
// without it reads the process's standard input. `journalDir` is where rename keeps its undo
// journals.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, Desktop& desktop, const std::string& journalDir);
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           Desktop& desktop, const std::string& journalDir);

// Sets up `app` as the whole command line: its options, every subcommand and the help texts.
// The man page and the shell completion are made from the same description.
void DescribeCommands(CLI::App& app, CliContext& context);

// The program's help: what it does and its subcommands.
std::string Overview(const CLI::App& app);
bool IsCommand(const CLI::App& app, const std::string& name);
// "orv-cli: unknown command 'NAME'" with the closest command when one is close; the usage
// exit status.
int UnknownCommand(const CLI::App& app, const std::string& name, std::ostream& err);

// What the value of an option or operand is, for the shell completion made from this
// description: a file or folder, a file of the command's DIR, a setting's NAME=, a command, or
// text of the user's own (nothing is offered). An option or operand that says nothing is
// completed by its name or type name (...DIR a folder, ...FILE and OUT a file, NAME=VALUE a
// setting, {a,b} one of those words), else as the shell completes any word.
enum class ValueKind { File, Directory, FileOfDir, Setting, Command, Text };
inline constexpr ValueKind kValueKinds[] = {ValueKind::File,      ValueKind::Directory,
                                            ValueKind::FileOfDir, ValueKind::Setting,
                                            ValueKind::Command,   ValueKind::Text};
// "file", "dir", "fileindir", "setting", "command", "text": the completion's own words.
const char* ValueKindName(ValueKind kind);
// A check that passes every value and says `kind` to the completion: option->check(Completes(...)).
CLI::Validator Completes(ValueKind kind);

// For a command whose work is many small blocks that live until it ends (a scan of a large
// folder, a photo plan with its manifest): they are taken from the heap, not mapped one by one,
// freed memory serves the next ones, and the end returns nothing to the system page by page.
// The first part of the heap is also marked for huge pages, where the system gives them only to
// memory that asks: 10,000 planned photos or 100,000 scanned names then take a few faults of
// 2 MB instead of thousands of 4 KB, each costing more than the stat of a file. The block is
// taken and given back at once; the heap keeps it for the work.
void PrepareHeapForManyBlocks();

// Each subcommand registers itself; its callback sets context.exitCode.
void AddBuildCommand(CLI::App& app, CliContext& context);
void AddSettingsCommand(CLI::App& app, CliContext& context);
void AddSaveCommand(CLI::App& app, CliContext& context);
void AddRenameCommand(CLI::App& app, CliContext& context);
void AddThumbsCommand(CLI::App& app, CliContext& context);
void AddAlbumCommand(CLI::App& app, CliContext& context);

}  // namespace orv::cli
