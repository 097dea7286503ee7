/*
 * Reads a folder of photos into a tree of albums. ScanAlbumTree opens the root and hands its
 * descriptor to Scanner::Scan, which lists one folder, sorts the entries, and then records photos
 * and recurses into subfolders in that order. One Scanner serves the whole tree, so its warnings,
 * photo count and tooMany flag span all folders. A subfolder that cannot be opened only adds a
 * warning, while too many photos make the whole scan fail.
 */
#include "core/album/AlbumTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/imaging/PhotoFormats.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Paths.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

// State shared by the recursive calls of a single scan; `photos` counts across the tree, not per
// folder, and is not reset.
struct Scanner {
  std::vector<std::string> warnings;
  size_t photos = 0;
  bool tooMany = false;

  // Fills `album` from the folder open as `dirFd`; `path` only names it in warnings.
  void Scan(int dirFd, const std::string& path, Album& album, int depth) {
    // Scan takes over `dirFd`: the stream owns it from here and closedir releases it at the end.
    // If no stream can be made, the descriptor is closed directly.
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
      ::close(dirFd);
      warnings.push_back(path + ": " + SystemReason(errno));
      return;
    }
    struct Entry {
      std::string name;
      bool folder;
    };
    std::vector<Entry> entries;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name.empty() || name[0] == '.')
        continue;  // hidden, and "." and ".."
      unsigned char type = e->d_type;
      // Some file systems do not report a type. The link itself is examined, not its target, so a
      // link to a folder counts as a non-folder and is not entered.
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
          type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
      }
      if (type == DT_DIR || IsAlbumPhotoName(name))
        entries.push_back({std::string(name), type == DT_DIR});
    }
    if (errno != 0)
      warnings.push_back(path + ": " + SystemReason(errno));
    // readdir gives no useful order. Sorting here is what puts both `photos` and `children` in
    // listing order.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return WindowsNameLess(a.name, b.name); });
    const std::string prefix = album.relDir.empty() ? "" : album.relDir + "/";
    for (const Entry& entry : entries) {
      if (entry.folder) {
        // The root is depth 0, so folders up to 32 levels down are read and those below them are
        // left out. Each level keeps its directory open during the recursion, so the limit also
        // bounds the open descriptors.
        if (depth >= kMaxAlbumDepth) {
          warnings.push_back(JoinPath(path, entry.name) + ": more than " +
                             std::to_string(kMaxAlbumDepth) + " folders deep; left out");
          continue;
        }
        // Opening relative to the parent's descriptor keeps to the folder that was listed, even if
        // its path is renamed meanwhile. O_NOFOLLOW refuses a folder replaced by a link since the
        // listing.
        const int child = ::openat(::dirfd(dir), entry.name.c_str(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
          warnings.push_back(JoinPath(path, entry.name) + ": " + SystemReason(errno));
          continue;
        }
        Album sub;
        sub.name = entry.name;
        sub.relDir = prefix + entry.name;
        Scan(child, JoinPath(path, entry.name), sub, depth + 1);
        // Tested after the recursion, because a folder without photos of its own still counts when
        // one lies further down.
        if (sub.PhotoCount() > 0)
          album.children.push_back(std::move(sub));
        continue;
      }
      struct stat st {};
      // Flags of 0 follow a link, so a linked photo gets its target's size and time.
      if (::fstatat(::dirfd(dir), entry.name.c_str(), &st, 0) != 0)
        continue;  // gone since the listing, or a dangling link
      // Exactly kMaxAlbumPhotos photos pass; the next one sets the flag. The break ends only this
      // folder's loop, but as the count stays over the limit, any other folder stops at its first
      // photo too.
      if (++photos > kMaxAlbumPhotos) {
        tooMany = true;
        break;
      }
      AlbumPhoto& photo = album.photos.emplace_back();
      photo.name = entry.name;
      photo.relPath = prefix + entry.name;
      photo.size = static_cast<uint64_t>(st.st_size);
      photo.modifiedNs = NanosecondsOf(st.st_mtim);
    }
    ::closedir(dir);
  }
};

}  // namespace

// Walks the whole subtree on each call; nothing is cached.
size_t Album::PhotoCount() const {
  size_t count = photos.size();
  for (const Album& child : children)
    count += child.PhotoCount();
  return count;
}

bool IsAlbumPhotoName(std::string_view name) {
  return FormatOfName(name) != nullptr;
}

Result<AlbumScan> ScanAlbumTree(const std::string& photosDir) {
  // Unlike the subfolders, the photos folder itself may be a symbolic link, as O_NOFOLLOW is not
  // given.
  const int fd = ::open(photosDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return Failure{"Cannot read the photos folder " + photosDir + ": " + SystemReason(errno),
                   errno};
  Scanner scanner;
  AlbumScan scan;
  std::string name = photosDir;
  // Without this, a path ending in "/" would have no name after its last slash; "/p/trip/" is to
  // give "trip".
  RemoveOneTrailing(name, '/');
  scan.root.name = FileNamePart(name);
  scanner.Scan(fd, photosDir, scan.root, 0);
  // The partly filled tree and its warnings are dropped together.
  if (scanner.tooMany)
    return Fail("The photos folder " + photosDir + " holds more than " +
                std::to_string(kMaxAlbumPhotos) + " photos.");
  scan.warnings = std::move(scanner.warnings);
  return scan;
}

}  // namespace orv
