/*
 * Builds pages out of many appended pieces and checks that they come out as the exact bytes to go
 * on disk, with line breaks as CR LF. The first test mixes converted, shared and ready-made
 * appends in one page. The second feeds a file to TextFileCopy in pieces, calls Finish and
 * compares the page with a text-mode read and write.
 */
#include "core/generator/PageText.h"

#include <gtest/gtest.h>

#include "core/generator/HtmlText.h"
#include "core/platform/Strings.h"

namespace orv {
namespace {

TEST(PageText, WritesLineBreaksAsCrLfAndKeepsSharedBytesInPlace) {
  const std::string longRow = std::string(5000, 'r') + "\r\n";
  PageText page;
  page += "<p>\none\n\n";
  page += '\n';
  page.AppendShared(longRow);  // long: referred to
  page += "two\r";
  page.AppendShared("short\r\n");  // short: copied
  page.AppendDiskBytes("x\n");     // already in disk form: kept as it is
  const std::string expected = "<p>\r\none\r\n\r\n\r\n" + longRow + "two\rshort\r\nx\n";
  EXPECT_EQ(page.Bytes(), expected);
  EXPECT_EQ(page.size(), expected.size());
  std::vector<std::string_view> pieces;
  page.Pieces(pieces);
  // The text before longRow, longRow itself and the run after it. The page points at the caller's
  // bytes here, so longRow must outlive it.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[1].data(), longRow.data());

  const size_t mark = page.size();
  page += "dropped\n";
  page.Truncate(mark);
  EXPECT_EQ(page.Bytes(), expected);
  page.Clear();
  EXPECT_EQ(page.Bytes(), "");
  EXPECT_EQ(page.size(), 0u);
}

TEST(TextFileCopy, GivesTheBytesOfATextModeReadAndWriteWhereverThePiecesBreak) {
  // The length keeps the embedded NULs and counts the literal's closing one: 19 characters written
  // and 1 more.
  const std::string file("a\r\nb\nc\0d\r\r\ne\r\0\n\r\rf\r", 20);
  const std::string expected = ToCrLf(TextModeRead(file));
  for (size_t cut = 0; cut <= file.size(); ++cut) {
    // Starting at cut lets the middle piece be empty; 20 bytes give 231 pairs.
    for (size_t second = cut; second <= file.size(); ++second) {
      PageText page;
      TextFileCopy copy(page);
      copy.Add(std::string_view(file).substr(0, cut));
      copy.Add(std::string_view(file).substr(cut, second - cut));
      copy.Add(std::string_view(file).substr(second));
      copy.Finish();
      ASSERT_EQ(page.Bytes(), expected) << "pieces cut at " << cut << " and " << second;
    }
  }
}

}  // namespace
}  // namespace orv
