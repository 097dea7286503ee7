/*
 * Checks the rules that decide how an album is ordered and labelled: sort order, dates, captions,
 * titles, file names and HTML text. The functions under test work on plain values, so the cases
 * need no files. The date test does change the time zone of the whole process.
 */
#include "core/album/AlbumRules.h"

#include <gtest/gtest.h>

#include "core/album/AlbumText.h"

namespace orv {
namespace {

// AlbumOrderOf returns indices into photos, and this maps them to names so that a failed
// comparison prints something readable.
std::vector<std::string> Ordered(const std::vector<OrderedPhoto>& photos, AlbumOrder order,
                                 bool descending) {
  std::vector<std::string> names;
  for (const size_t i : AlbumOrderOf(photos, order, descending))
    names.emplace_back(photos[i].name);
  return names;
}

TEST(AlbumOrder, ListingNameAndDateEachWayWithTiesInListingOrder) {
  // In listing order; "b 10" and "B 2" are listed as the classic scan lists them.
  const std::vector<OrderedPhoto> photos = {
      {"a.jpg", "2024-05-01 10:00:00", 0},
      {"b 10.jpg", "2023-01-01 00:00:00", 1},
      {"B 2.jpg", "2024-05-01 10:00:00", 2},
      {"c.jpg", "2022-12-31 23:59:59", 3},
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(Ordered(photos, AlbumOrder::Listing, false),
            (V{"a.jpg", "b 10.jpg", "B 2.jpg", "c.jpg"}));
  EXPECT_EQ(Ordered(photos, AlbumOrder::Listing, true),
            (V{"c.jpg", "B 2.jpg", "b 10.jpg", "a.jpg"}));
  EXPECT_EQ(Ordered(photos, AlbumOrder::Name, false), (V{"a.jpg", "B 2.jpg", "b 10.jpg", "c.jpg"}));
  // Photos taken at the same moment keep their listing order both ways.
  EXPECT_EQ(Ordered(photos, AlbumOrder::Date, false), (V{"c.jpg", "b 10.jpg", "a.jpg", "B 2.jpg"}));
  // Simply reversing the ascending list would put "B 2.jpg" ahead of "a.jpg"; the two share a
  // date, so the descending sort has to treat them as equal.
  EXPECT_EQ(Ordered(photos, AlbumOrder::Date, true), (V{"a.jpg", "B 2.jpg", "b 10.jpg", "c.jpg"}));
}

TEST(AlbumOrder, NamesSortByTheValueOfTheirNumbers) {
  struct Case {
    const char* a;
    const char* b;
  };
  // Digits compare as whole numbers: 9 comes before 10 in "a9z" and "a10a", although the character
  // '9' is greater than '1'. Checking both directions rules out a comparison that calls the pair
  // equal or each less than the other.
  for (const Case& c : {Case{"img2.jpg", "img10.jpg"}, Case{"img02.jpg", "img3.jpg"},
                        Case{"Img 9", "img 10"}, Case{"x.jpg", "x1.jpg"}, Case{"a9z", "a10a"}}) {
    EXPECT_TRUE(NaturalNameLess(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(NaturalNameLess(c.b, c.a)) << c.b << " !< " << c.a;
  }
  EXPECT_FALSE(NaturalNameLess("same", "same"));
  EXPECT_EQ(ParseAlbumOrder("DATE"), AlbumOrder::Date);
  EXPECT_EQ(ParseAlbumOrder("newest"), std::nullopt);
}

TEST(AlbumDate, TakenBeforeTheFileTime) {
  AlbumPhotoFacts facts;
  facts.takenAt = "2001-02-03 04:05:06";
  EXPECT_EQ(PhotoDate(facts, 0), "2001-02-03 04:05:06");
  facts.takenAt.clear();
  // The file time is turned into local time, so the zone is fixed first; tzset makes the C library
  // take up the new value.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(PhotoDate(facts, int64_t{1700000000} * 1000000000), "2023-11-14 22:13:20");
}

TEST(AlbumCaption, ThumbnailsFileFirstThenThePhotosOwnThenTheName) {
  const ImageEntries listed = {{"tn_sea.jpg", "", "", "The sea"},
                               {"tn_hill.jpg", "", "", ""},
                               {"tn_sea.jpg", "", "", "listed twice"},
                               {"tn_", "", "", "no name left"}};
  // The 3 is the length of "tn_", cut from the front of each name. One caption is left of four
  // entries: the empty one is dropped, the first "tn_sea.jpg" wins over the second, and "tn_"
  // leaves no name to file a caption under.
  const auto captions = CaptionsByPhotoName(listed, 3);
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_EQ(captions.at("sea.jpg"), "The sea");

  AlbumPhotoFacts facts;
  facts.caption = "Embedded";
  const std::string sea = captions.at("sea.jpg");
  EXPECT_EQ(PhotoCaption(&sea, facts), "The sea");
  EXPECT_EQ(PhotoCaption(nullptr, facts), "Embedded");
  EXPECT_EQ(PhotoAlt(PhotoCaption(nullptr, AlbumPhotoFacts{}), "hill.top.jpg"), "hill.top");
  EXPECT_EQ(PhotoAlt("Embedded", "hill.jpg"), "Embedded");
  EXPECT_EQ(AlbumTitle("", "holiday"), "holiday");
  EXPECT_EQ(AlbumTitle("Summer", "holiday"), "Summer");
}

// Names that are hostile in an address or in HTML make names of files that are neither.
TEST(AlbumText, NamesOfFilesAndTextInPages) {
  struct Case {
    std::string name, slug;
  };
  // A run of unsuitable characters becomes one dash, and dashes at the ends go. When nothing is
  // left, as with "%#?*", the result is "photo". The valid UTF-8 bytes C3 A9 stay, while a lone E9
  // does not.
  for (const Case& c :
       {Case{"plain", "plain"}, Case{"two  blanks", "two-blanks"}, Case{"100%", "100"},
        Case{"hash#1", "hash-1"}, Case{"a&amp;b", "a-amp-b"}, Case{"<angle>", "angle"},
        Case{"back\\slash", "back-slash"}, Case{"caf\xC3\xA9", "caf\xC3\xA9"},
        Case{"caf\xE9 latin1", "caf-latin1"}, Case{"tab\there", "tab-here"},
        Case{"--dash--", "dash"}, Case{"%#?*", "photo"},
        Case{"\xC2\x85"
             "x",
             "x"}}) {
    EXPECT_EQ(SlugOf(c.name), c.slug) << c.name;
  }
  // The control character becomes a blank, and the byte E9, which is not valid UTF-8 here, becomes
  // the replacement character U+FFFD, written EF BF BD.
  EXPECT_EQ(Html("a&b <i>\"it's\"</i>\x01\xE9"),
            "a&amp;b &lt;i&gt;&quot;it&#39;s&quot;&lt;/i&gt; \xEF\xBF\xBD");
  EXPECT_EQ(NameWithoutExtension(".hidden"), ".hidden");
  EXPECT_EQ(NameWithoutExtension("a.b.jpg"), "a.b");
}

}  // namespace
}  // namespace orv
