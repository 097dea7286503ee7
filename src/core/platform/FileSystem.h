// File-system services with the behaviour ORV relies on: sorted listings, existence tests,
// creation times, a rename that never replaces a file, and saves that never destroy the old file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Result.h"

namespace orv {

struct DirectoryEntry {
  std::string name;
  uint64_t inode = 0;  // as the listing gives it
  bool isDirectory = false;
  uint64_t size = 0;
  // Birth time where the file system records it, else the modification time; nanoseconds
  // since the Unix epoch.
  int64_t createdTime = 0;
};

// "Exists": the path names an existing file or directory. A path holding a NUL byte names
// nothing (the system would see only the part before it).
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);

// The names of a directory ("." and ".." left out), sorted as Windows lists them
// (WindowsNameLess). nullopt when the directory cannot be read (also when reading fails part
// way, or the path holds a NUL byte). With `withDetails` the type, size and creation time of
// each entry are filled in; otherwise only name and isDirectory.
// `error` (when given) receives the system's reason for a nullopt.
std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& path,
                                                         bool withDetails = false,
                                                         std::string* error = nullptr);
// The names alone, in the same order, for callers that judge entries by name; with `keep` only
// the names it accepts.
std::optional<std::vector<std::string>> ListDirectoryNames(
    const std::string& path, const std::function<bool(const std::string&)>& keep = nullptr);
// The same, for callers that keep many names: `names` views them in order where they stand in
// `blocks`. The views stay valid when the whole is moved.
struct DirectoryNames {
  std::vector<std::unique_ptr<char[]>> blocks;
  std::vector<std::string_view> names;
};
std::optional<DirectoryNames> ListDirectoryNameViews(
    const std::string& path, const std::function<bool(std::string_view)>& keep = nullptr);

// The same entries for callers that keep many of them (the rename scan): each name views the
// block the system read it into, and the views stay valid when the whole is moved.
struct DirectoryEntryView {
  std::string_view name;
  uint64_t inode = 0;
  bool isDirectory = false;
  uint64_t size = 0;
  int64_t createdTime = 0;
};
struct DirectoryListing {
  std::vector<std::unique_ptr<char[]>> blocks;
  std::vector<DirectoryEntryView> entries;
};
std::optional<DirectoryListing> ListDirectoryEntries(const std::string& path,
                                                     bool withDetails = false,
                                                     std::string* error = nullptr);

// Closes the descriptor it holds (none when negative) when it goes out of scope.
struct FdCloser {
  explicit FdCloser(int descriptor) : fd(descriptor) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser();
  const int fd;
};

// Renames without ever replacing an existing file. On failure `error` (when given) receives
// the system's reason.
bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error = nullptr);
// The same for two names in the directory open on `dirFd` (a descriptor, O_PATH will do): the
// system looks up one name each, not every folder of a path.
bool RenameNoReplaceAt(int dirFd, const char* from, const char* to, std::string* error = nullptr);

// Writes `bytes` to a new file beside `path` and puts it in the place of `path` only when every
// byte was written and flushed, so that `path` always names either the old or the new file.
// The new file has no name while it is written, and is linked in only when complete; the
// temporary name the replacement of an existing file needs is short whatever the length of
// `path`'s own name.
// A symbolic link at `path` is written through, as every writer of ORV treats one: the file it
// leads to (through a chain of links) gets the bytes and the link stays. A dangling link
// creates the file it names; a loop fails with ELOOP. A directory fails with EISDIR.
// On failure the old file is untouched and `error` receives the system's reason.
bool SaveFileSafely(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Writes every byte to `fd`, going on after short writes and interruptions; false (errno
// set) when the system refuses.
bool WriteAll(int fd, std::string_view bytes);

// Creates or empties `path` and writes `bytes` in one go; false when the file cannot be opened.
// `writeFailed` is set when it opened but not every byte could be written. `error` receives
// the system's reason for either failure.
bool WriteWholeFile(const std::string& path, std::string_view bytes, bool* writeFailed = nullptr,
                    std::string* error = nullptr);

// The same for bytes given in consecutive pieces, written together with gather writes.
bool WriteWholeFile(const std::string& path, const std::vector<std::string_view>& pieces,
                    bool* writeFailed = nullptr, std::string* error = nullptr);

// WriteWholeFile in two steps, for a writer that must open its files in one order but may fill
// them in another. OpenFileForWriting opens `path` for writing, creating it when missing and
// leaving its content: the open file. ReplaceContentAndClose then writes the pieces over that
// content with gather writes, drops what is left of it and closes the file, failing when not
// every byte reached it.
Result<int> OpenFileForWriting(const std::string& path);
Status ReplaceContentAndClose(int fd, const std::vector<std::string_view>& pieces);

// The whole content of a regular file, or nullopt when it cannot be opened or read (`error`
// then receives the system's reason).
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error = nullptr);
// At most `limit` bytes from the start of a regular file.
std::optional<std::string> ReadFilePrefix(const std::string& path, size_t limit,
                                          std::string* error = nullptr);
// Passes the content of a regular file to `piece` in blocks, for files too large to hold twice;
// `size` (when given) first learns how large the file is. False when it cannot be opened or
// reading fails part way (some pieces may have been passed).
bool ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& piece,
                      const std::function<void(uint64_t)>& size = nullptr);

// The system's reason for error number `err` (strerror).
std::string SystemReason(int err);
// A message for a failed system call: the designed text first and unchanged, then the path
// and the system's reason on a line of their own ("Couldn't open config file for writing.\n
// /home/u/a.orv: No space left on device"). An empty reason leaves the text as it is.
std::string WithSystemReason(const std::string& text, const std::string& path,
                             const std::string& reason);

std::string CurrentDirectory();

// Makes a directory and every missing directory above it, each new one with `mode` (less the
// umask) and synced into its parent, so that a file made in it next survives a power cut. True
// when `path` is a directory afterwards, also when it already was one; otherwise errno says why
// (ENOTDIR when something else stands at `path`).
bool MakeDirectories(const std::string& path, unsigned mode = 0700);

// The user's directory that the XDG variable `variable` names when it holds an absolute path
// (a relative one is to be ignored), else `underHome` inside the home directory ($HOME, else the
// password database). Empty when no home is known.
std::string UserDirectory(const char* variable, const std::string& underHome);

}  // namespace orv
