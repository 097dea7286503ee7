#include "core/generator/HtmlText.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct EncodeCase {
  std::string name, address, text;
};

// The same names as an address part (percent-encoded) and as shown text (character references,
// U+FFFD for a byte that is not UTF-8).
class FileNameEncodingTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(FileNameEncodingTest, AddressAndText) {
  const EncodeCase& c = GetParam();
  std::string address = "dir/";
  AppendAddressPart(address, c.name);
  EXPECT_EQ(address, "dir/" + c.address);
  std::string text = "<p>";
  AppendTextPart(text, c.name);
  EXPECT_EQ(text, "<p>" + c.text);
}

#define FFFD "\xEF\xBF\xBD"

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameEncodingTest,
    testing::Values(
        EncodeCase{"cat.jpg", "cat.jpg", "cat.jpg"},
        // Entity-like ampersands would be read as character references in an attribute.
        EncodeCase{"tn_amp&copy.jpg", "tn_amp%26copy.jpg", "tn_amp&amp;copy.jpg"},
        EncodeCase{"a&amp;b.jpg", "a%26amp;b.jpg", "a&amp;amp;b.jpg"},
        EncodeCase{"x&lt.jpg", "x%26lt.jpg", "x&amp;lt.jpg"},
        EncodeCase{"50%20 #1?.jpg", "50%2520 %231%3F.jpg", "50%20 #1?.jpg"},
        EncodeCase{"a\"<>:\\|*.jpg", "a%22%3C%3E%3A%5C%7C%2A.jpg", "a&quot;&lt;&gt;:\\|*.jpg"},
        EncodeCase{"\x01\t\x1f\x7f.jpg", "%01%09%1F%7F.jpg", "\x01\t\x1f\x7f.jpg"},
        // Characters an address may hold as they are.
        EncodeCase{" -a+b';=[]{}~!$,@.gif", " -a+b';=[]{}~!$,@.gif", " -a+b';=[]{}~!$,@.gif"},
        // Valid UTF-8 stays, of every length.
        EncodeCase{"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80.jpg",
                   "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80.jpg",
                   "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80.jpg"},
        // A windows-1252 name: the lone byte is not UTF-8.
        EncodeCase{"caf\xe9.jpg", "caf%E9.jpg", "caf" FFFD ".jpg"},
        // A cut sequence, a stray continuation byte, a sequence cut at the end of the name.
        EncodeCase{"\xe6\x97x\x80", "%E6%97x%80", FFFD FFFD "x" FFFD},
        EncodeCase{"a\xc3", "a%C3", "a" FFFD},
        // A broken lead byte does not take the valid sequence after it.
        EncodeCase{"\xe6\xe6\x97\xa5", "%E6\xe6\x97\xa5", FFFD "\xe6\x97\xa5"},
        // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
        EncodeCase{"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xff", "%C0%AF%ED%A0%80%F4%90%80%80%FF",
                   FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD},
        EncodeCase{"\xf4\x8f\xbf\xbf&", "\xf4\x8f\xbf\xbf%26", "\xf4\x8f\xbf\xbf&amp;"}));

#undef FFFD

}  // namespace
}  // namespace orv
