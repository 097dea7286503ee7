/*
 * Keeps a page in two stores: own_ holds the copied bytes, with line breaks already widened, and
 * shared_ holds views of long runs, each with its place in own_. Pieces weaves the two back into
 * page order, and Bytes joins what it gives. TextFileCopy feeds a file into such a page piece by
 * piece, and needs Finish after the last Add, or a "\r" held back at the end is lost.
 */
#include "core/generator/PageText.h"

#include <cstring>

namespace orv {

namespace {

// Shorter shared runs are copied: a copy of a few kilobytes costs less than one more piece to
// gather.
constexpr size_t kShareFrom = 4096;

}  // namespace

PageText& PageText::operator+=(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (nl == nullptr) {
      own_.append(p, static_cast<size_t>(end - p));
      break;
    }
    own_.append(p, static_cast<size_t>(nl - p));
    own_.append("\r\n", 2);
    p = nl + 1;
  }
  return *this;
}

PageText& PageText::operator+=(char c) {
  if (c == '\n') {
    own_.append("\r\n", 2);
  } else {
    own_.push_back(c);
  }
  return *this;
}

void PageText::AppendShared(std::string_view bytes) {
  if (bytes.size() < kShareFrom) {
    own_.append(bytes);
    return;
  }
  // The place counts own bytes only: 10 own, 5000 shared, 3 own and 6000 shared bytes give places
  // 10 and 13.
  shared_.push_back({own_.size(), bytes});
  sharedSize_ += bytes.size();
}

void PageText::Truncate(size_t size) {
  // `size` counts shared bytes too: with 100 own and 5000 shared, 5060 keeps 60 own. A size below
  // sharedSize_ would wrap around.
  if (size < this->size())
    own_.resize(size - sharedSize_);
}

void PageText::Clear() {
  own_.clear();
  shared_.clear();
  sharedSize_ = 0;
}

void PageText::Pieces(std::vector<std::string_view>& pieces) const {
  pieces.clear();
  const std::string_view own = own_;
  size_t from = 0;
  for (const Shared& s : shared_) {
    if (s.at > from)
      pieces.push_back(own.substr(from, s.at - from));
    pieces.push_back(s.bytes);
    from = s.at;
  }
  if (own.size() > from)
    pieces.push_back(own.substr(from));
}

std::string PageText::Bytes() const {
  std::vector<std::string_view> pieces;
  Pieces(pieces);
  std::string bytes;
  bytes.reserve(size());
  for (std::string_view piece : pieces)
    bytes.append(piece);
  return bytes;
}

std::string PageText::Release() && {
  if (!shared_.empty())
    return Bytes();
  return std::move(own_);
}

void TextFileCopy::Add(std::string_view bytes) {
  size_t i = 0;
  // An empty piece decides nothing, so the "\r" stays pending.
  if (pendingCr_ && !bytes.empty()) {
    pendingCr_ = false;
    if (bytes[0] == '\n') {
      page_.AppendDiskBytes("\r\n");
      i = 1;
    } else {
      page_.AppendDiskBytes("\r");
    }
  }
  size_t start = i;
  for (; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\n' && c != '\r' && c != '\0')
      continue;
    page_.AppendDiskBytes(bytes.substr(start, i - start));
    start = i + 1;
    if (c == '\n') {
      page_.AppendDiskBytes("\r\n");
    } else if (c == '\r') {
      // A "\r" before "\n" is the line end itself; any other stays as it is.
      if (i + 1 == bytes.size()) {
        pendingCr_ = true;
      } else if (bytes[i + 1] == '\n') {
        page_.AppendDiskBytes("\r\n");
        // Steps over the "\n" too, which would otherwise end a second line: in "a\r\nb" i becomes
        // 2 and start 3.
        start = ++i + 1;
      } else {
        page_.AppendDiskBytes("\r");
      }
    }
  }
  page_.AppendDiskBytes(bytes.substr(start));
}

void TextFileCopy::Finish() {
  if (pendingCr_)
    page_.AppendDiskBytes("\r");
  pendingCr_ = false;
}

}  // namespace orv
