// File-system services with the behaviour ORV relies on: existence tests, a rename that never
// replaces a file, folders made and synced, file times, and the user's XDG folders. Listings
// are in DirectoryListing.h, reading and writing a file's content in FileContent.h, saves that
// never destroy the old file in SafeSave.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/platform/Result.h"

struct timespec;
struct statx_timestamp;

namespace orv {

// A path holding a NUL byte names nothing: the system would see only the part before it.
bool HoldsNul(const std::string& path);

// "Exists": the path names an existing file or directory.
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);

// Closes the descriptor it holds (none when negative) when it goes out of scope.
struct FdCloser {
  explicit FdCloser(int descriptor) : fd(descriptor) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser() { Reset(-1); }
  // Closes the descriptor held and holds `descriptor` instead.
  void Reset(int descriptor);
  int fd;
};

// Renames without ever replacing an existing file.
Status RenameNoReplace(const std::string& from, const std::string& to);
// The same for two names in the directory open on `dirFd` (a descriptor, O_PATH will do): the
// system looks up one name each, not every folder of a path.
Status RenameNoReplaceAt(int dirFd, const char* from, const char* to);

// Makes a directory and every missing directory above it, each new one with `mode` (less the
// umask) and synced into its parent, so that a file made in it next survives a power cut. Ok
// when `path` is a directory afterwards, also when it already was one; ENOTDIR when something
// else stands at `path`.
Status MakeDirectories(const std::string& path, unsigned mode = 0700);

// Syncs the folder `path`, so that the names made or removed in it survive a power cut.
Status SyncFolder(const std::string& path);

// A time of the file system in nanoseconds since the Unix epoch.
int64_t NanosecondsOf(const struct timespec& time);
int64_t NanosecondsOf(const struct statx_timestamp& time);
// The time now, as the file system gives times.
int64_t NowNs();

std::string CurrentDirectory();

// The system's reason for error number `err` (strerror).
std::string SystemReason(int err);
// A message for a failed system call: the designed text first and unchanged, then the path
// and the system's reason on a line of their own ("Couldn't open config file for writing.\n
// /home/u/a.orv: No space left on device"). An empty reason leaves the text as it is.
std::string WithSystemReason(const std::string& text, const std::string& path,
                             const std::string& reason);

}  // namespace orv
