// A file's content in and out: whole files and prefixes read (regular files only), and files
// written in place, with gather writes for content that comes in pieces. Saves that must never
// destroy the old file go through SaveFileSafely (SafeSave.h) instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Result.h"

namespace orv {

// The whole content of a regular file.
Result<std::string> ReadWholeFile(const std::string& path);
// At most `limit` bytes from the start of a regular file.
Result<std::string> ReadFilePrefix(const std::string& path, size_t limit);
// The first `size` bytes of the open file `fd` (fewer when it ends sooner), read in one go for
// a caller that learnt the file's size from its fstat.
Result<std::string> ReadOpenFile(int fd, size_t size);
// Passes the content of a regular file to `piece` in blocks, for files too large to hold twice;
// `size` (when given) first learns how large the file is. Fails when the file cannot be opened
// or reading fails part way (some pieces may have been passed then).
Status ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& piece,
                        const std::function<void(uint64_t)>& size = nullptr);

// Writes every byte to `fd`, going on after short writes and interruptions.
Status WriteAll(int fd, std::string_view bytes);

// Creates or empties `path` and writes `bytes` (or the consecutive `pieces`, with gather
// writes) in one go.
Status WriteWholeFile(const std::string& path, std::string_view bytes);
Status WriteWholeFile(const std::string& path, const std::vector<std::string_view>& pieces);

// WriteWholeFile in two steps, for a writer that tells a file that cannot be opened from one
// that cannot be written: CreateOrEmptyFile opens `path` for writing, creating it when missing
// and emptying it; WritePiecesAndClose writes the pieces and closes the file.
Result<int> CreateOrEmptyFile(const std::string& path);
Status WritePiecesAndClose(int fd, const std::vector<std::string_view>& pieces);

// The same for a writer that must open its files in one order but may fill them in another:
// OpenFileForWriting opens `path` for writing, creating it when missing and leaving its
// content; ReplaceContentAndClose then writes the pieces over that content, drops what is left
// of it and closes the file.
Result<int> OpenFileForWriting(const std::string& path);
Status ReplaceContentAndClose(int fd, const std::vector<std::string_view>& pieces);

}  // namespace orv
