// The file, UTF-8 text with LF line ends:
//   ORV-ALBUM 1
//   photo<TAB>PATH<TAB>SIZE<TAB>MTIME<TAB>KEY<TAB>SLUG<TAB>TW<TAB>TH<TAB>T2H<TAB>WW<TAB>WH<TAB>
//         WLW<TAB>ORIGINAL<TAB>PW<TAB>PH<TAB>TAKEN<TAB>CAPTION<TAB>CAMERA
//   file<TAB>PATH<TAB>SIZE<TAB>CHECKSUM[<TAB>MTIME]
//   folder<TAB>PATH
//   folder-time<TAB>PATH<TAB>MTIME
// one line each, in any order. Numbers are decimal (the checksum sixteen hexadecimal digits);
// in the texts a backslash, tab, line feed and carriage return are written \\, \t, \n and \r.
// Paths are relative ("/" between folders) and never hold "." or ".." parts.
#include "core/album/AlbumManifest.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace orv {

namespace {

// ReadAlbumManifest compares the whole first line with this, so changing the number makes it
// refuse the lists written before.
constexpr std::string_view kSignature = "ORV-ALBUM 1";

// Leaves no raw tab or line feed in a text, which is what lets the reader cut the list at those
// two characters before it undoes the escapes.
void Escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

// The reverse of Escaped. It clears the output first, so one string can serve for line after line;
// after a failure it holds only the part before the fault.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash must have a character after it; a text ending in a single one is refused here,
    // before the index would run past the end.
    if (++i == text.size())
      return false;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

// Takes the number only if the whole text is used and the value fits the type, so "12x", " 12" and
// "+12" all fail. Twenty characters hold the largest unsigned 64-bit value, and the lowest signed
// one with its minus.
template <typename T>
bool Number(std::string_view text, T& out, int base = 10) {
  if (text.empty() || text.size() > 20)
    return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

// A side in pixels, where 0 is allowed because it stands for an image that was not made. The
// writer casts sides to unsigned, so a negative one would be written as a huge number and be
// refused here.
bool Side(std::string_view text, int& out) {
  return Number(text, out) && out >= 0 && out <= 1000000;
}

// A relative path inside the output or photos folder.
bool SafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos)
    return false;
  // The loop also runs with start at the very end, so that a closing slash counts as an empty
  // part: "a/" gives "a", then start is 2, the size, and the empty rest is refused. For "a" start
  // becomes 2, beyond the size of 1, and the loop ends.
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos)
      slash = path.size();
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    start = slash + 1;
  }
  return true;
}

// The fields are views into the line and are valid only as long as its bytes. There is at least
// one, even for an empty line, and an empty last field counts too, so a photo without a camera
// text still has its 18.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos)
      return fields;
    start = tab + 1;
  }
}

void Field(std::string& out, std::string_view text) {
  out += '\t';
  Escaped(out, text);
}

void Field(std::string& out, uint64_t number) {
  out += '\t';
  out += std::to_string(number);
}

// Apart from Field because a signed number passed there would silently turn unsigned: a time of
// -1, before 1970, would be written as 18446744073709551615.
void SignedField(std::string& out, int64_t number) {
  out += '\t';
  out += std::to_string(number);
}

}  // namespace

uint64_t Checksum(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    // Without the cast a byte above 127 would be negative where char is signed, and would flip the
    // upper bits of the sum as well.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The maps and the set are sorted, so equal manifests give equal bytes. The order of a photo's
// fields must match the indexes in ReadAlbumManifest: the word "photo" and 17 fields, 18 in all. A
// new field needs a change in both.
std::string WriteAlbumManifest(const AlbumManifest& manifest) {
  std::string out(kSignature);
  out += '\n';
  for (const auto& [path, photo] : manifest.photos) {
    out += "photo";
    Field(out, path);
    Field(out, photo.size);
    SignedField(out, photo.modifiedNs);
    Field(out, photo.settingsKey);
    Field(out, photo.slug);
    Field(out, static_cast<uint64_t>(photo.thumb.width));
    Field(out, static_cast<uint64_t>(photo.thumb.height));
    Field(out, static_cast<uint64_t>(photo.thumb2xHeight));
    Field(out, static_cast<uint64_t>(photo.web.width));
    Field(out, static_cast<uint64_t>(photo.web.height));
    Field(out, static_cast<uint64_t>(photo.webLargeWidth));
    Field(out, photo.originalName);
    Field(out, static_cast<uint64_t>(photo.facts.size.width));
    Field(out, static_cast<uint64_t>(photo.facts.size.height));
    Field(out, photo.facts.takenAt);
    Field(out, photo.facts.caption);
    Field(out, photo.facts.camera);
    out += '\n';
  }
  for (const auto& [path, file] : manifest.files) {
    out += "file";
    Field(out, path);
    Field(out, file.size);
    char hex[20];
    // Padded to the sixteen digits the reader insists on: 255 becomes 00000000000000ff.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(file.checksum));
    out += '\t';
    out += hex;
    // A time of 0 means none was recorded and leaves the field out. The reader refuses a written
    // 0, so there is one way to say it.
    if (file.modifiedNs != 0)
      SignedField(out, file.modifiedNs);
    out += '\n';
  }
  for (const std::string& folder : manifest.folders) {
    out += "folder";
    Field(out, folder);
    out += '\n';
  }
  for (const auto& [folder, modifiedNs] : manifest.folderTimes) {
    out += "folder-time";
    Field(out, folder);
    SignedField(out, modifiedNs);
    out += '\n';
  }
  return out;
}

// Goes line by line and gives up at the first fault, so the caller gets the complete manifest or a
// message, never a part of one. Where a path is named twice in lines of one kind, the later line's
// values win.
Result<AlbumManifest> ReadAlbumManifest(std::string_view bytes) {
  if (bytes.size() > kMaxAlbumManifestBytes)
    return Fail("the list is larger than ORV ever writes one");
  AlbumManifest manifest;
  size_t start = 0;
  size_t lineNumber = 0;
  std::string path;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    // The writer ends every line with a line feed, so a last line without one shows that the list
    // was cut short.
    if (end == std::string_view::npos)
      return Fail("line " + std::to_string(lineNumber + 1) + " does not end");
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    const auto bad = [&lineNumber](const char* what) {
      return Fail("line " + std::to_string(lineNumber) + ": " + what);
    };
    if (line.size() > kMaxAlbumManifestLine)
      return bad("too long");
    if (lineNumber == 1) {
      if (line != kSignature)
        return Fail("not a list of the files of an album (it does not begin with \"ORV-ALBUM 1\")");
      continue;
    }
    const std::vector<std::string_view> f = Fields(line);
    // Every kind of line has its path second, so it is checked once here, before the kind is
    // looked at. A line with a single field, such as a blank one, gets an empty path and is
    // refused too.
    if (!Unescape(f.size() > 1 ? f[1] : std::string_view(), path) || !SafePath(path))
      return bad("no path, or a path that leaves its folder");
    if (f[0] == "photo" && f.size() == 18) {
      MadePhoto photo;
      if (!Number(f[2], photo.size) || !Number(f[3], photo.modifiedNs) ||
          !Unescape(f[4], photo.settingsKey) || !Unescape(f[5], photo.slug) ||
          !Side(f[6], photo.thumb.width) || !Side(f[7], photo.thumb.height) ||
          !Side(f[8], photo.thumb2xHeight) || !Side(f[9], photo.web.width) ||
          !Side(f[10], photo.web.height) || !Side(f[11], photo.webLargeWidth) ||
          !Unescape(f[12], photo.originalName) || !Side(f[13], photo.facts.size.width) ||
          !Side(f[14], photo.facts.size.height) || !Unescape(f[15], photo.facts.takenAt) ||
          !Unescape(f[16], photo.facts.caption) || !Unescape(f[17], photo.facts.camera)) {
        return bad("a photo's values are not as ORV writes them");
      }
      // The slug becomes the start of file names in the images folder; a slash in it would make
      // them point into another folder.
      if (photo.slug.empty() || photo.slug.find('/') != std::string::npos)
        return bad("a photo's name is empty or holds \"/\"");
      // ORV writes the lines in order: each goes at the end.
      manifest.photos.insert_or_assign(manifest.photos.end(), path, std::move(photo));
    } else if (f[0] == "file" && (f.size() == 4 || f.size() == 5)) {
      MadeFile file;
      if (!Number(f[2], file.size) || f[3].size() != 16 || !Number(f[3], file.checksum, 16) ||
          (f.size() == 5 && (!Number(f[4], file.modifiedNs) || file.modifiedNs == 0)))
        return bad("a file's size, checksum or time is not as ORV writes them");
      manifest.files.insert_or_assign(manifest.files.end(), path, file);
    } else if (f[0] == "folder" && f.size() == 2) {
      manifest.folders.insert(path);
    } else if (f[0] == "folder-time" && f.size() == 3) {
      int64_t modifiedNs = 0;
      if (!Number(f[2], modifiedNs))
        return bad("a folder's time is not as ORV writes it");
      manifest.folderTimes[path] = modifiedNs;
    } else {
      return bad("not a photo, file or folder line");
    }
  }
  // Reached without a line only when there are no bytes at all. A list with just the signature
  // line is valid and gives an empty manifest.
  if (lineNumber == 0)
    return Fail("the list is empty");
  return manifest;
}

}  // namespace orv
