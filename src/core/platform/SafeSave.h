// Saves that never destroy the old file: the new content is written beside it and takes its
// place only when complete. Every file ORV writes whole and replaces (config files, thumbnails
// files, the options, thumbnails) is saved this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/platform/Result.h"

namespace orv {

struct SaveOptions {
  // The new content reaches the disk before it takes the old file's place, so that after a
  // power cut `path` holds the old or the new file whole and never a short one. A file that
  // is cheap to make again may leave that to the system's own write-back.
  bool sync = true;
};

// Writes `bytes` to a new file beside `path` and puts it in the place of `path` only when every
// byte was written, so that `path` always names either the old or the new file. The new file
// has no name while it is written, and is linked in only when complete; the temporary name
// the replacement of an existing file needs is short whatever the length of `path`'s own name.
// A new file gets the mode any new file gets (0666 less the umask); a replaced one keeps the
// old file's mode.
// A symbolic link at `path` is written through, as every writer of ORV treats one: the file it
// leads to (through a chain of links) gets the bytes and the link stays. A dangling link
// creates the file it names; a loop fails with ELOOP. A directory fails with EISDIR.
// On failure the old file is untouched.
Status SaveFileSafely(const std::string& path, std::string_view bytes,
                      const SaveOptions& options = {});

// Removes from `dir` the temporary files that saves killed part-way left there (a save that is
// not killed removes its own): ".orv-PID-xxxxxxxx", and ".orv-xxxxxxxx" as earlier versions
// named them, and ".NAME.XXXXXX" for each NAME that `savedName` accepts (how thumbnails were
// once written). One that names its process is removed when that process is gone, or when
// the file is older than the process now running under that number; one that names none, when
// it was last changed before `startedNs` (nanoseconds since the Unix epoch: the start of the
// run that cleans up). Only regular files are removed. Returns how many were; fails only when
// `dir` cannot be listed.
Result<size_t> RemoveStaleTemporaries(
    const std::string& dir, int64_t startedNs,
    const std::function<bool(std::string_view)>& savedName = nullptr);

}  // namespace orv
