// Directory listings in the order Windows file systems list names (WindowsNameLess): every
// scan of ORV lists through these. Each reads the whole listing in large blocks straight from
// the system first, so that the system walks the directory once, and gives no listing at all
// when reading fails part way: a short listing is never passed off as the whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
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

// The entries of a directory ("." and ".." left out). With `withDetails` the type, size and
// creation time of each entry are filled in; otherwise only name and isDirectory. Fails when
// the directory cannot be read (also when reading fails part way, or the path holds a NUL
// byte). An empty path lists the current directory.
Result<std::vector<DirectoryEntry>> ListDirectory(const std::string& path,
                                                  bool withDetails = false);
// The names alone, in the same order, for callers that judge entries by name; with `keep` only
// the names it accepts.
Result<std::vector<std::string>> ListDirectoryNames(
    const std::string& path, const std::function<bool(const std::string&)>& keep = nullptr);

// The same, for callers that keep many names: `names` views them in order where they stand in
// `blocks`. The views stay valid when the whole is moved.
struct DirectoryNames {
  std::vector<std::unique_ptr<char[]>> blocks;
  std::vector<std::string_view> names;
};
Result<DirectoryNames> ListDirectoryNameViews(
    const std::string& path, const std::function<bool(std::string_view)>& keep = nullptr);
// The same names in the order the system gives them, for callers that only look names up.
Result<DirectoryNames> ListDirectoryNameViewsUnsorted(const std::string& path);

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
Result<DirectoryListing> ListDirectoryEntries(const std::string& path, bool withDetails = false);

// The same listing for callers that copy each entry into a list of their own (the rename
// scan), without a list of the listing's own: `reserve(most)` is told how many entries there
// are at most, then `add(entry)` is given each entry in the order the system lists them (its
// name valid during the call) and returns whether it kept it. The result tells how the kept
// entries go into the Windows order: as they came, turned round, or by `order`
// (PutInWindowsOrder does it). Fails as ListDirectoryEntries does, before calling either.
struct ListingOrder {
  bool reversed = false;
  std::vector<size_t> order;  // when not empty: the index of each kept entry, in that order
};
Result<ListingOrder> ListDirectoryInto(const std::string& path, bool withDetails,
                                       const std::function<void(size_t)>& reserve,
                                       const std::function<bool(const DirectoryEntryView&)>& add);

// Puts `items[indexOf(order[k])]` at place k, in place, cycle by cycle; each finished place is
// marked in `order` by pointing at itself.
template <typename T, typename Order, typename IndexOf>
void ApplyOrder(std::vector<T>& items, std::vector<Order>& order, IndexOf indexOf) {
  for (size_t start = 0; start < order.size(); ++start) {
    if (indexOf(order[start]) == start)
      continue;
    T held = std::move(items[start]);
    size_t to = start;
    for (;;) {
      const size_t from = indexOf(order[to]);
      indexOf(order[to]) = to;
      if (from == start) {
        items[to] = std::move(held);
        break;
      }
      items[to] = std::move(items[from]);
      to = from;
    }
  }
}

// Puts the entries that ListDirectoryInto kept, in the order they came, into the Windows
// order it gave.
template <typename T>
void PutInWindowsOrder(std::vector<T>& items, ListingOrder& listed) {
  if (!listed.order.empty()) {
    ApplyOrder(items, listed.order, [](size_t& index) -> size_t& { return index; });
  } else if (listed.reversed) {
    std::reverse(items.begin(), items.end());
  }
}

}  // namespace orv
