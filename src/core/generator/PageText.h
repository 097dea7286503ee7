// A page as it goes to disk, built in place: every "\n" put in is written as "\r\n" there and
// then, so the page is never copied into another form. Long runs of bytes that many pages share
// (the row of page links) are held by reference and gathered when the file is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

class PageText {
 public:
  // Text with "\n" line breaks.
  PageText& operator+=(std::string_view text);
  PageText& operator+=(char c);
  // Bytes already in disk form.
  void AppendDiskBytes(std::string_view bytes) { own_.append(bytes); }
  // Bytes in disk form that stay unchanged until the page is written or cleared: a long run is
  // referred to instead of copied.
  void AppendShared(std::string_view bytes);

  // The number of bytes on disk.
  size_t size() const { return own_.size() + sharedSize_; }
  // Drops what was put in after the page had `size` bytes; nothing shared may follow that point.
  void Truncate(size_t size);
  void Clear();
  // Room for `bytes` more, so that a long piece does not make the page move in memory.
  void Reserve(size_t bytes) { own_.reserve(own_.size() + bytes); }

  // The page's bytes as consecutive pieces, in place of what `pieces` held. Valid until the
  // page changes.
  void Pieces(std::vector<std::string_view>& pieces) const;
  // The whole page in one string.
  std::string Bytes() const;
  // The same, taken out of a page that shares nothing (without a copy).
  std::string Release() &&;

 private:
  struct Shared {
    size_t at;  // where in own_ the shared bytes stand
    std::string_view bytes;
  };
  std::string own_;
  std::vector<Shared> shared_;
  size_t sharedSize_ = 0;
};

// Puts the bytes of a text file into a page as a text-mode read and a text-mode write give
// them: "\r\n" and a lone "\n" both end a line with "\r\n", NUL bytes are dropped, and every
// other byte stays. The file may come in pieces of any size.
class TextFileCopy {
 public:
  explicit TextFileCopy(PageText& page) : page_(page) {}
  void Add(std::string_view bytes);
  // After the last piece.
  void Finish();

 private:
  PageText& page_;
  bool pendingCr_ = false;  // a "\r" whose next byte has not come yet
};

}  // namespace orv
