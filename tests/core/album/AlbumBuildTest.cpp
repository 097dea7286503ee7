/*
 * Builds albums with BuildAlbum from a small tree of photos and checks the pages, images and
 * records in the output folder. The fixture sets up the photos and a usable AlbumParams; a test
 * changes either one, calls Build, and reads the result or the files. Rerun tests compare two
 * snapshots from Files with Changed, which shows exactly what a run wrote. Their steps build on
 * each other: each rerun is judged against the output and records left by the run before it.
 */
#include "core/album/AlbumBuild.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "core/imaging/ImageHeader.h"
#include "support/PhotoFixtures.h"
#include "support/TempDir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Collects what a build reports. Nothing clears the lists between builds, so after two runs of one
// test started holds two entries.
class Recorder : public AlbumObserver {
 public:
  void Warning(const std::string& text) override { warnings.push_back(text); }
  void ImagesStarted(size_t toMake) override { started.push_back(toMake); }
  std::vector<std::string> warnings;
  std::vector<size_t> started;  // the photos to make, as each run began its images
};

// Every file below a folder with what tells a rewrite: its inode and modification time.
std::map<std::string, std::pair<ino_t, int64_t>> Files(const std::string& dir) {
  std::map<std::string, std::pair<ino_t, int64_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    // Folders are skipped because their modification time moves when an entry in them is added or
    // removed, which would look like a rewrite.
    if (!entry.is_regular_file())
      continue;
    struct stat st {};
    ::stat(entry.path().c_str(), &st);
    // Both parts are needed: a file replaced by renaming gets another inode, while one written in
    // place keeps its inode and gets a new time. Seconds are widened to 64 bits before they are
    // multiplied into nanoseconds.
    files[fs::relative(entry.path(), dir).string()] = {
        st.st_ino, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
  }
  return files;
}

// The names whose file is new or was rewritten between two looks.
std::set<std::string> Changed(const std::map<std::string, std::pair<ino_t, int64_t>>& before,
                              const std::map<std::string, std::pair<ino_t, int64_t>>& after) {
  std::set<std::string> changed;
  // Walks only the later snapshot, so a file that has disappeared is not reported. Tests that
  // expect removals check them separately.
  for (const auto& [name, id] : after) {
    const auto old = before.find(name);
    if (old == before.end() || old->second != id)
      changed.insert(name);
  }
  return changed;
}

// The tree has five photos to publish in three folders: a and b at the top, c and d in "Trip #1",
// e in "deeper". The rest must leave no trace: a photo in a hidden folder, folders without photos
// and a text file.
class AlbumBuildTest : public ::testing::Test {
 protected:
  AlbumBuildTest() : photos(dir.MakeDir("photos")), out(dir / "site") {
    for (const char* folder : {"Trip #1/deeper", ".hidden"})
      fs::create_directories(photos + "/" + folder);
    test::WritePhoto(photos + "/b.jpg", {400, 300});
    test::WritePhoto(photos + "/a.jpg", {300, 400});
    test::WritePhoto(photos + "/Trip #1/c.jpg", Recipe(500, 250));
    test::WritePhoto(photos + "/Trip #1/d.jpg", {400, 300});
    test::WritePhoto(photos + "/Trip #1/deeper/e.jpg", {400, 300});
    test::WritePhoto(photos + "/.hidden/h.jpg", {400, 300});
    dir.MakeDir("photos/empty/emptier");
    dir.Write("photos/notes.txt", "not a photo");
    params.photosDir = photos;
    params.outDir = out;
    params.title = "Holiday";
    params.images = {40, 200, 300, 80, 70, false};
    params.jobs = 2;
  }
  static test::PhotoRecipe Recipe(int width, int height) {
    test::PhotoRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    return recipe;
  }
  // Reads params afresh on each call, so a test may change them between builds. The stop flag is
  // never set, so no build here is cut short.
  Result<AlbumResult> Build() {
    const std::atomic<bool> stop{false};
    return BuildAlbum(params, recorder, stop);
  }
  std::string Page(const std::string& name) const { return test::TempDir::Read(out + "/" + name); }

  test::TempDir dir;
  std::string photos;
  std::string out;
  AlbumParams params;
  Recorder recorder;
};

// The page names show how a folder name becomes an address: "Trip #1" turns into Trip-1, and the
// nesting of the folders is kept.
TEST_F(AlbumBuildTest, AnAlbumForEveryFolderWithPhotosAndTheImagesTheyNeed) {
  const Result<AlbumResult> result = Build();
  ASSERT_TRUE(result) << result.reason();
  EXPECT_EQ(result->published, 5u);
  EXPECT_EQ(result->albums, 3u);
  EXPECT_EQ(AlbumSummary(*result), "5 photos published, 0 failed.");
  EXPECT_EQ(result->firstPage, out + "/index.html");
  std::set<std::string> pages;
  for (const auto& [name, id] : Files(out)) {
    if (name.ends_with(".html"))
      pages.insert(name);
  }
  EXPECT_EQ(pages,
            (std::set<std::string>{"index.html", "Trip-1/index.html", "Trip-1/deeper/index.html"}));
  // Thumbnails 1.3 times the row height and twice it, web copies fitted in their boxes.
  EXPECT_EQ(ReadImageSize(out + "/images/b.t.jpg"), (ImageSize{69, 52}));
  // For b, 400x300, a height of 1.3 × 40 = 52 gives a width of 69.3, rounded to 69, and a height
  // of 80 gives 106.7, rounded to 107. For a, 300x400, the boxes of 200 and 300 limit the height,
  // giving widths of 150 and 225.
  EXPECT_EQ(ReadImageSize(out + "/images/b.t2.jpg"), (ImageSize{107, 80}));
  EXPECT_EQ(ReadImageSize(out + "/images/a.w.jpg"), (ImageSize{150, 200}));
  EXPECT_EQ(ReadImageSize(out + "/images/a.w2.jpg"), (ImageSize{225, 300}));

  // The tile of Trip #1 counts 3 photos because e in the folder below it is included with c and d.
  // The factor 1.54x is the larger thumbnail of a over the smaller, 60/39 in width, not a flat 2x.
  const std::string top = Page("index.html");
  for (const char* part : {
           "<html lang=\"en\">",
           "<meta name=\"viewport\"",
           "<title>Holiday</title>",
           "<meta property=\"og:image\" content=\"images/a.w.jpg\">",
           "<link rel=\"icon\" href=\"images/a.t.jpg\">",
           // listing order: a before b; the sub-album's tile leads to its page
           "<a href=\"Trip-1/index.html\"><img src=\"images/c.t.jpg\"",
           "<span class=\"name\">Trip #1</span></a><figcaption>3 photos</figcaption>",
           "<a href=\"images/a.w.jpg\" id=\"a\" data-w=\"150\" data-h=\"200\" "
           "data-w2=\"225\"><img src=\"images/a.t.jpg\" "
           "srcset=\"images/a.t.jpg 1x, images/a.t2.jpg 1.54x\" width=\"39\" height=\"52\" "
           "alt=\"a\">",
       }) {
    EXPECT_NE(top.find(part), std::string::npos) << part;
  }
  EXPECT_LT(top.find("id=\"a\""), top.find("id=\"b\""));
  const std::string deeper = Page("Trip-1/deeper/index.html");
  // The page lies two folders down, so links to the top, to the images and even to its parent
  // album climb out with ../../ first.
  EXPECT_NE(deeper.find("<li><a href=\"../../index.html\">Holiday</a></li><li><a "
                        "href=\"../../Trip-1/index.html\">Trip #1</a></li><li "
                        "aria-current=\"page\">deeper</li>"),
            std::string::npos);
  EXPECT_NE(deeper.find("href=\"../../images/album.css\""), std::string::npos);
}

// Three reruns on one output: nothing changed, one photo changed, then one photo and one album
// removed. Each compares with the snapshot taken just before it.
TEST_F(AlbumBuildTest, ARerunMakesWritesAndRemovesOnlyWhatChanged) {
  ASSERT_TRUE(Build());
  auto before = Files(out);

  // Nothing changed: nothing is written, and the result says so.
  Result<AlbumResult> rerun = Build();
  ASSERT_TRUE(rerun) << rerun.reason();
  EXPECT_TRUE(rerun->NothingChanged());
  EXPECT_EQ(rerun->published, 5u);
  // The images step is announced even when there is nothing to make: 5 photos in the first run, 0
  // in the second.
  EXPECT_EQ(recorder.started, (std::vector<size_t>{5, 0}));
  EXPECT_EQ(Changed(before, Files(out)), std::set<std::string>{});

  // A photo that is not its album's cover changed size: its images and the one page showing it.
  test::WritePhoto(photos + "/Trip #1/d.jpg", Recipe(300, 450));
  rerun = Build();
  ASSERT_TRUE(rerun) << rerun.reason();
  // Counts photos, not files: one photo made again rewrites its four images. The top page is not
  // in the list below because its tile shows c, and the number of photos is unchanged.
  EXPECT_EQ(rerun->imagesMade, 1u);
  auto after = Files(out);
  EXPECT_EQ(Changed(before, after),
            (std::set<std::string>{"images/d.t.jpg", "images/d.t2.jpg", "images/d.w.jpg",
                                   "images/d.w2.jpg", "Trip-1/index.html", ".orv-album",
                                   "images/.orv-photos"}));

  // A photo and a whole album gone: their files go, and only theirs.
  fs::remove(photos + "/b.jpg");
  fs::remove_all(photos + "/Trip #1/deeper");
  // Moves the baseline past the rewrite of d.jpg, so that the comparison below sees only what the
  // removals caused.
  before = after;
  rerun = Build();
  ASSERT_TRUE(rerun) << rerun.reason();
  EXPECT_EQ(rerun->published, 3u);
  const std::set<std::string> removed(rerun->removed.begin(), rerun->removed.end());
  // Each lost photo takes its four images with it. The emptied album folder is listed too, with a
  // slash at its end, after which it must be gone from the disk.
  EXPECT_EQ(removed, (std::set<std::string>{"images/b.t.jpg", "images/b.t2.jpg", "images/b.w.jpg",
                                            "images/b.w2.jpg", "images/e.t.jpg", "images/e.t2.jpg",
                                            "images/e.w.jpg", "images/e.w2.jpg",
                                            "Trip-1/deeper/index.html", "Trip-1/deeper/"}));
  EXPECT_FALSE(fs::exists(out + "/Trip-1/deeper"));
  after = Files(out);
  // The top page loses b and its tile now counts fewer photos, and the Trip-1 page loses the
  // sub-album. The two records change because they no longer list the removed files.
  EXPECT_EQ(Changed(before, after),
            (std::set<std::string>{"index.html", ".orv-album", "Trip-1/index.html",
                                   "images/.orv-photos"}));
}

// A rerun that finds nothing changed in the photos still puts back what was changed or taken
// away in the output: a page edited (to the same size, so that only its time tells), a page
// removed and an image removed.
TEST_F(AlbumBuildTest, WhatWasChangedOrRemovedInTheOutputIsMadeAgain) {
  ASSERT_TRUE(Build());
  const std::string top = Page("index.html");
  std::string edited = top;
  // "<title>" has 7 characters, so this replaces the first letter of the title, Holiday becoming
  // Xoliday, and the file keeps its length.
  edited[edited.find("<title>") + 7] = 'X';
  dir.Write("site/index.html", edited);
  // Moves the time back by an hour so that it differs from the recorded one even if the edit fell
  // within the same tick of the file system's clock.
  fs::last_write_time(out + "/index.html",
                      fs::last_write_time(out + "/index.html") - std::chrono::hours(1));
  fs::remove(out + "/Trip-1/index.html");
  fs::remove(out + "/images/b.w.jpg");

  Result<AlbumResult> rerun = Build();
  ASSERT_TRUE(rerun) << rerun.reason();
  // One missing web copy is enough to make the photo again, and it counts once. The two pages are
  // the edited one and the removed one; the page of "deeper" was left alone.
  EXPECT_EQ(rerun->imagesMade, 1u);
  EXPECT_EQ(rerun->pagesWritten, 2u);
  EXPECT_EQ(Page("index.html"), top);
  EXPECT_TRUE(fs::exists(out + "/Trip-1/index.html"));
  EXPECT_EQ(ReadImageSize(out + "/images/b.w.jpg"), (ImageSize{200, 150}));

  rerun = Build();
  ASSERT_TRUE(rerun) << rerun.reason();
  EXPECT_TRUE(rerun->NothingChanged());
}

TEST_F(AlbumBuildTest, FilesItDidNotMakeAreNeverRemovedNorWrittenOver) {
  ASSERT_TRUE(Build());
  // One file lies among the album's images and one in an album folder that is about to go. The
  // second also keeps its folder in place, while the page the album made there is still removed.
  const std::string mine = dir.Write("site/images/mine.jpg", "the user's");
  dir.Write("site/Trip-1/deeper/notes.txt", "the user's too");
  fs::remove_all(photos + "/Trip #1/deeper");
  const Result<AlbumResult> rerun = Build();
  ASSERT_TRUE(rerun) << rerun.reason();
  EXPECT_EQ(test::TempDir::Read(mine), "the user's");
  EXPECT_EQ(test::TempDir::Read(out + "/Trip-1/deeper/notes.txt"), "the user's too");
  EXPECT_FALSE(fs::exists(out + "/Trip-1/deeper/index.html"));

  // A file in the way of one the run would write stops it before it writes anything.
  test::TempDir other;
  const std::string theirs = other.Write("index.html", "someone's page");
  params.outDir = other.path();
  const Result<AlbumResult> refused = Build();
  // The refusal must come before the first write, so neither the images folder nor the album's
  // record may exist afterwards.
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.reason().find("index.html is in the way"), std::string::npos);
  EXPECT_EQ(test::TempDir::Read(theirs), "someone's page");
  EXPECT_FALSE(fs::exists(other / "images"));
  EXPECT_FALSE(fs::exists(other / ".orv-album"));
}

// What a run killed while it replaced a file leaves (".orv-PID-xxxxxxxx" of a process that is
// gone) goes on the next run, in every folder the album writes in; a run still at work keeps
// its own, and a user's files that only look alike stay.
TEST_F(AlbumBuildTest, TemporariesOfARunCutShortGoAndNothingElse) {
  ASSERT_TRUE(Build());
  // Gives a process number that belongs to no running process. The child leaves with _exit so that
  // it does not run this process's exit handlers, and it must be waited for, because until then
  // its number still counts as in use.
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string gone = ".orv-" + std::to_string(child) + "-abcdefgh";
  // This process is alive, so a temporary with its number counts as work in progress and has to
  // stay.
  const std::string running = ".orv-" + std::to_string(::getpid()) + "-abcdefgh";
  std::vector<std::string> stale, kept;
  for (const std::string folder : {"", "images/", "Trip-1/", "Trip-1/deeper/"}) {
    stale.push_back(dir.Write("site/" + folder + gone, "cut short"));
    kept.push_back(dir.Write("site/" + folder + running, "in work"));
  }
  // Each name misses the pattern in one way: no process number, too few letters at the end, no
  // leading dot, and something after the eight letters.
  for (const char* name : {".orv-notes", ".orv-12-abc", "orv-12-abcdefgh", ".orv-12-abcdefgh.txt"})
    kept.push_back(dir.Write(std::string("site/images/") + name, "the user's"));

  const Result<AlbumResult> rerun = Build();
  ASSERT_TRUE(rerun) << rerun.reason();
  // Clearing away stale temporaries does not count as a change to the album.
  EXPECT_TRUE(rerun->NothingChanged());
  for (const std::string& path : stale)
    EXPECT_FALSE(fs::exists(path)) << path;
  for (const std::string& path : kept)
    EXPECT_TRUE(fs::exists(path)) << path;
}

// CheckAlbumParams is tried on five pairs of folders, then Build on one of them to show that it
// refuses as well and creates nothing.
TEST_F(AlbumBuildTest, OutputInsidePhotosOrPhotosInsideTheImagesAreRefused) {
  fs::create_directory_symlink(photos, dir / "link-to-photos");
  struct Case {
    std::string photos, out;
  };
  // The pair through the link ends in folders that do not exist yet, so the link has to be
  // followed although the whole path cannot be resolved. In the last pair the photos lie where the
  // album would write its own images.
  for (const Case& c : {Case{photos, photos}, Case{photos, photos + "/site"},
                        Case{photos, dir / "link-to-photos/new/site"},
                        Case{photos + "/Trip #1", dir.path()},  // photos in the output is fine
                        Case{dir / "site/images/x", dir / "site"}}) {
    // Creates the photos folder where it is missing, so that a refusal cannot come from its
    // absence.
    fs::create_directories(c.photos);
    params.photosDir = c.photos;
    params.outDir = c.out;
    const Status checked = CheckAlbumParams(params);
    // Only the fourth pair uses the temporary folder itself as output, and it is the one that must
    // be accepted.
    const bool expectRefused = c.out != dir.path();
    EXPECT_EQ(!checked.ok(), expectRefused) << c.photos << " -> " << c.out;
  }
  params.photosDir = photos;
  params.outDir = photos + "/site";
  ASSERT_FALSE(Build());
  EXPECT_FALSE(fs::exists(photos + "/site"));
}

// The broken file has the ending and the first two bytes of a JPEG, so it is taken for a photo and
// fails only when read. The build as a whole still succeeds with the other five.
TEST_F(AlbumBuildTest, APhotoThatCannotBeReadIsLeftOutAndNamed) {
  dir.Write("photos/broken.jpg", "\xFF\xD8 not really");
  const Result<AlbumResult> result = Build();
  ASSERT_TRUE(result) << result.reason();
  EXPECT_EQ(result->published, 5u);
  ASSERT_EQ(result->failures.size(), 1u);
  EXPECT_EQ(result->failures[0].photo, "broken.jpg");
  EXPECT_FALSE(result->failures[0].reason.empty());
  EXPECT_EQ(AlbumSummary(*result), "5 photos published, 1 failed.");
  EXPECT_EQ(Page("index.html").find("broken"), std::string::npos);
}

// The album takes every format of the photo format table, not only those a browser shows:
// what it shows of each is a JPEG.
TEST_F(AlbumBuildTest, EveryPhotoFormatIsPublishedAsJpegImages) {
  fs::remove_all(photos);
  fs::create_directories(photos);
  for (const char* name : {"f.tif", "g.heic", "h.avif", "i.png", "j.webp"})
    test::WritePhoto(photos + "/" + name, {120, 90});
  dir.Write("photos/k.bmp", "not a format of the table");
  const Result<AlbumResult> result = Build();
  ASSERT_TRUE(result) << result.reason();
  // The .bmp file is passed over rather than counted as a failure.
  EXPECT_EQ(result->failures.size(), 0u);
  EXPECT_EQ(result->published, 5u);
  const std::string page = Page("index.html");
  for (const char* slug : {"f", "g", "h", "i", "j"}) {
    // A photo smaller than the box of 200 is not enlarged, so 120x90 keeps its size.
    EXPECT_EQ(ReadImageSize(out + "/images/" + slug + ".w.jpg"), (ImageSize{120, 90})) << slug;
    EXPECT_NE(page.find("id=\"" + std::string(slug) + "\""), std::string::npos) << slug;
  }
  EXPECT_EQ(page.find("id=\"k\""), std::string::npos);
}

// Names hostile in an address or in HTML give safe addresses and escaped text, and the
// captions of a thumbnails file reach the page as text.
TEST_F(AlbumBuildTest, HostileNamesAndCaptions) {
  fs::remove_all(photos);
  fs::create_directories(photos);
  for (const char* name :
       {"a&amp;b.jpg", "<i>x.jpg", "q\"uote's?.jpg", "100%#.jpg", "caf\xE9.jpg"}) {
    test::WritePhoto(photos + "/" + name, {80, 60});
  }
  // Keyed by the file name. The caption then takes the place of the name in both the figcaption
  // and the alt text, escaped in each.
  params.listedCaptions["100%#.jpg"] = "<b>bold</b> & \"quoted\"";
  const Result<AlbumResult> result = Build();
  ASSERT_TRUE(result) << result.reason();
  EXPECT_EQ(result->published, 5u);
  const std::string page = Page("index.html");
  // A name that already contains &amp; is escaped once more, so the reader sees it as written. The
  // byte E9 alone is not valid UTF-8 and becomes the replacement character. Ids keep letters and
  // digits joined by hyphens, and "100%#" gets img- in front so that it does not start with a
  // digit.
  for (const char* part :
       {"alt=\"a&amp;amp;b\"", "alt=\"&lt;i&gt;x\"", "alt=\"q&quot;uote&#39;s?\"",
        "alt=\"caf\xEF\xBF\xBD\"", "id=\"img-100\"", "id=\"i-x\"", "id=\"q-uote-s\"",
        "<figcaption>&lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;</figcaption>",
        "alt=\"&lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;\""}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_EQ(page.find('\xE9'), std::string::npos);
}

// Without Trip #1 there is one album of five photos. Two to a page in descending order gives three
// pages, the last with a alone.
TEST_F(AlbumBuildTest, LongAlbumsAreSplitIntoPagesThatLeadToEachOther) {
  params.pageSize = 2;
  params.order = AlbumOrder::Name;
  params.descending = true;
  fs::remove_all(photos + "/Trip #1");
  for (const char* name : {"c.jpg", "d.jpg", "e.jpg"})
    test::WritePhoto(photos + "/" + name, {80, 60});
  ASSERT_TRUE(Build());
  // e d | c b | a
  const std::string first = Page("index.html");
  const std::string second = Page("page-2.html");
  // Links between pages name the photo to go on with: next leads to the first photo of the
  // following page, previous to the last photo of the page before, here d and not e.
  EXPECT_NE(first.find("data-next=\"page-2.html#c\""), std::string::npos);
  EXPECT_NE(second.find("data-previous=\"index.html#d\" data-next=\"page-3.html#a\""),
            std::string::npos);
  EXPECT_NE(second.find("<a href=\"index.html\">1</a><span aria-current=\"page\">2</span>"
                        "<a href=\"page-3.html\">3</a>"),
            std::string::npos);
  EXPECT_LT(first.find("id=\"e\""), first.find("id=\"d\""));
  EXPECT_NE(Page("page-3.html").find("id=\"a\""), std::string::npos);
}

}  // namespace
}  // namespace orv
