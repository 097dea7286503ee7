#include "core/platform/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <utility>

#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

int64_t CreationTime(const struct statx& sx) {
  return NanosecondsOf((sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_mtime);
}

int64_t CreationTime(int dirFd, const char* name, const struct stat& st) {
  struct statx sx {};
  if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &sx) == 0)
    return CreationTime(sx);
  return NanosecondsOf(st.st_mtim);
}

// Opens the folder `path` (empty: the current one) to read its listing.
Result<int> OpenListing(const std::string& path) {
  if (HoldsNul(path))
    return SystemFailure(EINVAL);
  const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return LastSystemFailure();
  return fd;
}

// The whole listing of a folder, as the system gave it: the blocks it filled and the bytes of
// each.
struct ListingBlocks {
  std::vector<std::unique_ptr<char[]>> blocks;
  std::vector<size_t> filled;
  size_t records = 0;  // entries, "." and ".." among them

  // Calls `onEntry(entry)` for each entry but "." and "..".
  template <typename OnEntry>
  void ForEach(OnEntry onEntry) const {
    for (size_t b = 0; b < blocks.size(); ++b) {
      const char* bytes = blocks[b].get();
      for (size_t at = 0; at < filled[b];) {
        const auto* e = reinterpret_cast<const struct dirent64*>(bytes + at);
        at += e->d_reclen;
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
          continue;
        onEntry(e);
      }
    }
  }
};

// Reads the whole listing of the open directory `fd` in one go. The one reader under every
// listing of ORV.
Status ReadListingBlocks(int fd, ListingBlocks& listing) {
  constexpr size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> block;
  for (;;) {
    if (!block)
      block = std::make_unique_for_overwrite<char[]>(kBlock);
    const ssize_t got = ::getdents64(fd, block.get(), kBlock);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return LastSystemFailure();
    if (got == 0)
      return Ok();
    for (ssize_t at = 0; at < got; ++listing.records)
      at += reinterpret_cast<const struct dirent64*>(block.get() + at)->d_reclen;
    listing.filled.push_back(static_cast<size_t>(got));
    listing.blocks.push_back(std::move(block));
  }
}

// Opens `path` and reads its whole listing.
Status ReadListing(const std::string& path, ListingBlocks& listing) {
  const Result<int> fd = OpenListing(path);
  if (!fd)
    return fd.failure();
  const FdCloser closer{*fd};
  return ReadListingBlocks(*fd, listing);
}

// The entry `e` of the open directory `dirFd`, its name viewing `e`.
DirectoryEntryView ViewOf(int dirFd, const struct dirent64* e, bool withDetails) {
  const char* n = e->d_name;
  DirectoryEntryView entry;
  entry.name = std::string_view(n);
  entry.inode = static_cast<uint64_t>(e->d_ino);
  const bool typeKnown = e->d_type != DT_UNKNOWN && e->d_type != DT_LNK;
  if (typeKnown) {
    entry.isDirectory = e->d_type == DT_DIR;
    if (!withDetails)
      return entry;
    // Not a link: one call gives the size and the times.
    struct statx sx {};
    if (statx(dirFd, n, AT_SYMLINK_NOFOLLOW, STATX_SIZE | STATX_BTIME | STATX_MTIME, &sx) == 0) {
      entry.size = static_cast<uint64_t>(sx.stx_size);
      entry.createdTime = CreationTime(sx);
      return entry;
    }
  }
  struct stat st {};
  // Links count as what they point at, as Windows shortcuts to folders are not followed
  // but symbolic links are resolved by the file system there too.
  if (::fstatat(dirFd, n, &st, 0) == 0 || ::fstatat(dirFd, n, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    entry.isDirectory = S_ISDIR(st.st_mode);
    entry.size = static_cast<uint64_t>(st.st_size);
    if (withDetails)
      entry.createdTime = CreationTime(dirFd, n, st);
  }
  return entry;
}

// Opens the folder `path`, reads its whole listing and gives `use(dirFd, blocks)` with the
// folder still open: the entries are then counted once and their room taken in one go.
template <typename Use>
auto WithWholeListing(const std::string& path, Use use)
    -> decltype(use(0, std::declval<ListingBlocks&>())) {
  const Result<int> fd = OpenListing(path);
  if (!fd)
    return fd.failure();
  const FdCloser closer{*fd};
  ListingBlocks blocks;
  if (Status read = ReadListingBlocks(*fd, blocks); !read)
    return std::move(read).failure();
  return use(*fd, blocks);
}

// An entry's place in the Windows order: the eight case-folded bytes that follow the prefix
// all names share, most significant first, zero past the end. Different keys decide the
// order alone; equal keys fall back to the full comparison.
struct SortKey {
  uint64_t key;
  size_t index;
};

// `nameAt(k)` is the k-th name.
template <typename NameAt>
std::vector<SortKey> WindowsOrder(size_t count, NameAt nameAt) {
  std::vector<SortKey> keys(count);
  if (count == 0)
    return keys;
  // Names in one folder tend to share a long prefix ("tn_", "IMG_0"); keys taken behind it
  // tell far more names apart.
  const std::string_view first = nameAt(0);
  size_t shared = first.size();
  for (size_t k = 1; k < count; ++k) {
    const std::string_view name = nameAt(k);
    const size_t n = std::min(shared, name.size());
    size_t i = 0;
    while (i < n && (name[i] == first[i] || FoldAscii(name[i]) == FoldAscii(first[i])))
      ++i;
    shared = i;
  }
  for (size_t k = 0; k < count; ++k) {
    const std::string_view name = nameAt(k);
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) {
      const size_t at = shared + i;
      key = (key << 8) | (at < name.size() ? FoldAscii(name[at]) : 0);
    }
    keys[k] = {key, k};
  }
  const auto nameLess = [&nameAt](const SortKey& a, const SortKey& b) {
    return WindowsNameLess(nameAt(a.index), nameAt(b.index));
  };
  // File systems that list a folder in the order its files came, or newest first (tmpfs),
  // often list a folder filled in name order in that order or its reverse: such a listing is
  // kept or turned round as it is.
  const auto before = [&nameLess](const SortKey& a, const SortKey& b) {
    return a.key != b.key ? a.key < b.key : nameLess(a, b);
  };
  size_t rising = 1;
  while (rising < count && before(keys[rising - 1], keys[rising]))
    ++rising;
  if (rising == count)
    return keys;
  if (rising == 1) {
    size_t falling = 1;
    while (falling < count && before(keys[falling], keys[falling - 1]))
      ++falling;
    if (falling == count) {
      std::reverse(keys.begin(), keys.end());
      return keys;
    }
  }
  constexpr size_t kRadixFrom = 256;
  if (count < kRadixFrom) {
    std::sort(keys.begin(), keys.end(), before);
    return keys;
  }
  // Many keys are sorted a byte at a time, least significant first, skipping the bytes every
  // key shares; then only runs of equal keys need the full comparison. One pass counts every
  // byte of every key.
  std::vector<std::array<size_t, 256>> counts(8);
  for (const SortKey& k : keys) {
    for (int b = 0; b < 8; ++b)
      ++counts[b][(k.key >> (8 * b)) & 0xFF];
  }
  std::vector<SortKey> spare;
  for (int b = 0; b < 8; ++b) {
    const int shift = 8 * b;
    std::array<size_t, 256>& starts = counts[b];
    if (starts[(keys[0].key >> shift) & 0xFF] == count)
      continue;
    size_t at = 0;
    for (size_t& c : starts)
      at += std::exchange(c, at);
    spare.resize(count);
    for (const SortKey& k : keys)
      spare[starts[(k.key >> shift) & 0xFF]++] = k;
    keys.swap(spare);
  }
  for (size_t i = 0; i < count;) {
    size_t j = i + 1;
    while (j < count && keys[j].key == keys[i].key)
      ++j;
    if (j - i > 1)
      std::sort(keys.begin() + static_cast<std::ptrdiff_t>(i),
                keys.begin() + static_cast<std::ptrdiff_t>(j), nameLess);
    i = j;
  }
  return keys;
}

}  // namespace

Result<std::vector<std::string>> ListDirectoryNames(
    const std::string& path, const std::function<bool(const std::string&)>& keep) {
  ListingBlocks blocks;
  if (Status read = ReadListing(path, blocks); !read)
    return std::move(read).failure();
  std::vector<std::string> names;
  names.reserve(blocks.records);
  blocks.ForEach([&](const struct dirent64* e) {
    names.emplace_back(e->d_name);
    if (keep && !keep(names.back()))
      names.pop_back();
  });
  std::vector<SortKey> order =
      WindowsOrder(names.size(), [&names](size_t k) -> const std::string& { return names[k]; });
  ApplyOrder(names, order, [](SortKey& k) -> size_t& { return k.index; });
  return names;
}

Result<DirectoryNames> ListDirectoryNameViews(const std::string& path,
                                              const std::function<bool(std::string_view)>& keep) {
  // The names stay in the blocks the system filled.
  ListingBlocks blocks;
  if (Status read = ReadListing(path, blocks); !read)
    return std::move(read).failure();
  std::vector<std::string_view> unsorted;
  unsorted.reserve(blocks.records);
  blocks.ForEach([&](const struct dirent64* e) {
    const std::string_view name(e->d_name);
    if (!keep || keep(name))
      unsorted.push_back(name);
  });
  const std::vector<SortKey> order =
      WindowsOrder(unsorted.size(), [&unsorted](size_t k) { return unsorted[k]; });
  DirectoryNames listing;
  listing.blocks = std::move(blocks.blocks);
  listing.names.reserve(order.size());
  for (const SortKey& k : order)
    listing.names.push_back(unsorted[k.index]);
  return listing;
}

Result<DirectoryNames> ListDirectoryNameViewsUnsorted(const std::string& path) {
  ListingBlocks blocks;
  if (Status read = ReadListing(path, blocks); !read)
    return std::move(read).failure();
  DirectoryNames listing;
  listing.names.reserve(blocks.records);
  blocks.ForEach([&](const struct dirent64* e) { listing.names.emplace_back(e->d_name); });
  listing.blocks = std::move(blocks.blocks);
  return listing;
}

Result<DirectoryListing> ListDirectoryEntries(const std::string& path, bool withDetails) {
  // The names stay where the system put them.
  return WithWholeListing(path, [&](int dirFd, ListingBlocks& blocks) -> Result<DirectoryListing> {
    DirectoryListing listing;
    listing.entries.reserve(blocks.records);
    blocks.ForEach([&](const struct dirent64* e) {
      listing.entries.push_back(ViewOf(dirFd, e, withDetails));
    });
    listing.blocks = std::move(blocks.blocks);
    std::vector<SortKey> order = WindowsOrder(
        listing.entries.size(), [&listing](size_t k) { return listing.entries[k].name; });
    ApplyOrder(listing.entries, order, [](SortKey& k) -> size_t& { return k.index; });
    return listing;
  });
}

Result<ListingOrder> ListDirectoryInto(const std::string& path, bool withDetails,
                                       const std::function<void(size_t)>& reserve,
                                       const std::function<bool(const DirectoryEntryView&)>& add) {
  return WithWholeListing(path, [&](int dirFd, ListingBlocks& blocks) -> Result<ListingOrder> {
    reserve(blocks.records);
    // Whether the kept entries came in the Windows order, or in its reverse, is seen as they
    // come, from each name and the one kept before it: such a listing needs no sort keys.
    std::vector<bool> kept(blocks.records);
    size_t entry = 0;
    std::string_view previous;
    bool any = false;
    bool rising = true;
    bool falling = true;
    blocks.ForEach([&](const struct dirent64* e) {
      const DirectoryEntryView view = ViewOf(dirFd, e, withDetails);
      if (add(view)) {
        kept[entry] = true;
        if (any) {
          const bool less = WindowsNameLess(previous, view.name);
          rising = rising && less;
          falling = falling && !less;
        }
        previous = view.name;
        any = true;
      }
      ++entry;
    });
    ListingOrder result;
    if (rising)
      return result;
    if (falling) {
      result.reversed = true;
      return result;
    }
    std::vector<std::string_view> names;
    entry = 0;
    blocks.ForEach([&](const struct dirent64* e) {
      if (kept[entry++])
        names.emplace_back(e->d_name);
    });
    const std::vector<SortKey> order =
        WindowsOrder(names.size(), [&names](size_t k) { return names[k]; });
    result.order.reserve(order.size());
    for (const SortKey& k : order)
      result.order.push_back(k.index);
    return result;
  });
}

Result<std::vector<DirectoryEntry>> ListDirectory(const std::string& path, bool withDetails) {
  const Result<DirectoryListing> listing = ListDirectoryEntries(path, withDetails);
  if (!listing)
    return listing.failure();
  std::vector<DirectoryEntry> entries(listing->entries.size());
  for (size_t k = 0; k < entries.size(); ++k) {
    const DirectoryEntryView& view = listing->entries[k];
    DirectoryEntry& entry = entries[k];
    entry.name = view.name;
    entry.inode = view.inode;
    entry.isDirectory = view.isDirectory;
    entry.size = view.size;
    entry.createdTime = view.createdTime;
  }
  return entries;
}

}  // namespace orv
