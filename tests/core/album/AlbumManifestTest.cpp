/*
 * Checks that an album manifest survives being written as text and read back, and that the reader
 * turns down text outside its format. The first test compares a whole manifest of awkward values
 * after the round trip. The second passes hand-made bytes to the reader and ends with two texts
 * that it must accept.
 */
#include "core/album/AlbumManifest.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(AlbumManifest, WrittenAndReadBackWithAwkwardTexts) {
  AlbumManifest manifest;
  // Tabs part the fields and line feeds end the records, so the tab and backslash here, and the
  // line ends in the facts below, come back intact only if they are escaped.
  MadePhoto& photo = manifest.photos["sub/tab\there\\x.jpg"];
  photo.size = 123456789;
  photo.modifiedNs = -5;
  photo.settingsKey = "t150 w1280/2560 q80";
  photo.slug = "tab-here-x";
  photo.thumb = {260, 195};
  photo.thumb2xHeight = 300;
  photo.web = {1280, 960};
  photo.webLargeWidth = 2560;
  photo.facts = {{4000, 3000}, "2024-01-02 03:04:05", "line one\nline two\r", "f/2.8"};
  manifest.files["images/tab-here-x.t.jpg"] = {};
  // The first number has its top bit set, so reading it through a signed 64-bit type would
  // overflow.
  manifest.files["index.html"] = {0xfedcba9876543210ull, 4096, 1700000000123456789};
  manifest.files["page-2.html"] = {0x1ull, 10};  // from a list that kept no times
  manifest.folders.insert("sub");
  manifest.folderTimes["images"] = 1700000000987654321;
  const Result<AlbumManifest> read = ReadAlbumManifest(WriteAlbumManifest(manifest));
  ASSERT_TRUE(read) << read.reason();
  EXPECT_EQ(*read, manifest);
}

TEST(AlbumManifest, RefusesWhatOrvNeverWrites) {
  const std::string head = "ORV-ALBUM 1\n";
  for (const std::string& bytes : {
           std::string(""),
           std::string("ORV-ALBUM 2\n"),
           head + "file\tindex.html\t12\t0000000000000000",  // no line end
           head + "file\t../escape.html\t1\t0000000000000000\n",
           head + "file\t/etc/passwd\t1\t0000000000000000\n",
           head + "file\ta//b\t1\t0000000000000000\n",
           head + "file\tindex.html\t-1\t0000000000000000\n",
           head + "file\tindex.html\t1\t00000000000000zz\n",
           head + "folder\t.\n",
           head + "file\tindex.html\t1\t0000000000000000\t\n",
           head + "file\tindex.html\t1\t0000000000000000\t0\n",
           head + "file\tindex.html\t1\t0000000000000000\t1\t2\n",
           head + "folder-time\timages\n",
           head + "folder-time\timages\t1x\n",
           head + "folder-time\t../up\t1\n",
           head + "photo\ta.jpg\t1\t2\tkey\tslug\n",
           head + "photo\ta.jpg\t1\t2\tkey\ts/lug\t1\t1\t0\t1\t1\t0\t\t1\t1\t\t\t\n",
           head + "photo\ta.jpg\t1\t2\tkey\tslug\t1\t1\tx\t1\t1\t0\t\t1\t1\t\t\t\n",
           head + "photo\ta.jpg\t1\t2\tkey\tslug\t1\t1\t0\t1\t1\t0\t\t1\t1\t\\q\t\t\n",
           head + "something\telse\n",
           head + "file\t" + std::string(kMaxAlbumManifestLine, 'x') + "\t1\t0000000000000000\n",
       }) {
    // The message is cut at 120 bytes because one case is longer than kMaxAlbumManifestLine.
    EXPECT_FALSE(ReadAlbumManifest(bytes)) << bytes.substr(0, 120);
  }
  // A list of an earlier version, without times, reads.
  EXPECT_TRUE(ReadAlbumManifest(head + "file\tindex.html\t12\t0000000000000000\n"));
  // The refused photo lines with a full set of fields differ from this one in a single place: a
  // slash in the slug, an x for a number, or the escape \q.
  EXPECT_TRUE(
      ReadAlbumManifest(head + "photo\ta.jpg\t1\t2\tkey\tslug\t1\t1\t0\t1\t1\t0\t\t1\t1\t\t\t\n"));
}

}  // namespace
}  // namespace orv
