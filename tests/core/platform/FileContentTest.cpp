#include "core/platform/FileContent.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

namespace {

// At most this many bytes per gather write when positive, as a system may write less than asked.
size_t gatherWriteLimit = 0;

}  // namespace

extern "C" ssize_t writev(int fd, const struct iovec* iov, int count) {
  using Writev = ssize_t (*)(int, const struct iovec*, int);
  static const auto next = reinterpret_cast<Writev>(dlsym(RTLD_NEXT, "writev"));
  if (gatherWriteLimit == 0)
    return next(fd, iov, count);
  std::vector<struct iovec> part;
  size_t left = gatherWriteLimit;
  for (int k = 0; k < count && left > 0; ++k) {
    const size_t n = std::min(left, iov[k].iov_len);
    part.push_back({iov[k].iov_base, n});
    left -= n;
  }
  return next(fd, part.data(), static_cast<int>(part.size()));
}

namespace orv {
namespace {

TEST(FileContent, GatherWriteWritesEveryPieceInOrder) {
  // More pieces than one call takes, empty ones among them.
  std::vector<std::string> texts;
  for (int k = 0; k < 3000; ++k)
    texts.push_back(k % 7 == 0 ? std::string() : std::to_string(k) + std::string(k % 5, '.'));
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string whole;
  for (const std::string& t : texts)
    whole += t;
  test::TempDir dir;
  for (const size_t limit : {size_t{0}, size_t{7}, size_t{4096}}) {
    gatherWriteLimit = limit;
    EXPECT_TRUE(WriteWholeFile(dir / "page.htm", pieces));
    gatherWriteLimit = 0;
    EXPECT_EQ(test::TempDir::Read(dir / "page.htm"), whole) << "at most " << limit << " a call";
  }
  EXPECT_FALSE(WriteWholeFile(dir / "no/such/dir.htm", pieces));
}

TEST(FileContent, ReadsOnlyRegularFiles) {
  test::TempDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO with no writer would block a plain open and read for ever.
  EXPECT_FALSE(ReadWholeFile(fifo));
  EXPECT_FALSE(ReadWholeFile(dir.path()));
  EXPECT_FALSE(ReadFilePrefix("/dev/zero", 16));
  EXPECT_EQ(ReadFilePrefix(dir.Write("a.txt", "text"), 3).value_or(""), "tex");
  EXPECT_EQ(ReadWholeFile(dir / "a.txt").value_or(""), "text");
}

}  // namespace
}  // namespace orv
