/*
 * Names the images made of a photo and puts a copy of its original beside them. A name is the slug
 * plus a fixed ending, so two photos sharing a folder need different slugs, or one's images would
 * replace the other's.
 */
#include "core/album/AlbumImaging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "core/imaging/ImagingFiles.h"
#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Paths.h"
#include "core/platform/Strings.h"

namespace orv {

// A copy of the original under its album name: a second link to the same file where the file
// system allows, else the bytes.
Status CopyOriginal(const std::string& photoPath, const std::string& dir, const std::string& name) {
  // link() fails when the name is taken, so whatever an earlier run left there goes first.
  const std::string target = JoinPath(dir, name);
  ::unlink(target.c_str());
  if (::link(photoPath.c_str(), target.c_str()) == 0)
    return Ok();
  const Result<std::string> bytes = ReadWholeFile(photoPath);
  if (!bytes)
    return Fail("cannot read it: " + bytes.reason());
  return WriteImageFile(dir, name, *bytes);
}

// Takes in all six settings, so a change to one changes the text: the defaults give "t150
// w1280/2560 q80/70", with " o" added for originals.
std::string AlbumImageSettings::Key() const {
  return "t" + std::to_string(thumbHeight) + " w" + std::to_string(webSize) + "/" +
         std::to_string(webSizeLarge) + " q" + std::to_string(quality) + "/" +
         std::to_string(thumbQuality) + (original ? " o" : "");
}

std::string ThumbName(const std::string& slug) {
  return slug + ".t.jpg";
}
std::string Thumb2xName(const std::string& slug) {
  return slug + ".t2.jpg";
}
std::string WebName(const std::string& slug) {
  return slug + ".w.jpg";
}
std::string WebLargeName(const std::string& slug) {
  return slug + ".w2.jpg";
}
// The folded ending of the photo's own name is kept; a name without a dot gets "jpg".
std::string OriginalName(const std::string& slug, const std::string& photoName) {
  std::string extension = "jpg";
  const size_t dot = photoName.rfind('.');
  if (dot != std::string::npos) {
    extension = photoName.substr(dot + 1);
    for (char& c : extension)
      c = static_cast<char>(FoldAscii(c));
  }
  return slug + ".original." + extension;
}

}  // namespace orv
