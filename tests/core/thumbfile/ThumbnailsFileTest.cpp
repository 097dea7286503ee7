/*
 * Checks the reader and the writer of the thumbnails text file against real files in a temporary
 * directory. The format is a signature line, a directory line, and then two lines per entry, a
 * name and a description, so a lost or extra line would shift all that follows. Reader tests join
 * the signature to various bodies and compare the result; writer tests compare bytes or read the
 * file back. Failures are recognised by their exact messages and, for a bad directory line, by the
 * file being opened for editing.
 */
#include "core/thumbfile/ThumbnailsFile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::FakeDesktop;
using test::RecordingMessages;
using test::TempDir;

// Expected whenever the signature does not match, and for an empty file as well.
const char* const kNotThumbnails =
    "Doesn't appear to be an ORV thumbnails file.\nVerify that this file was created with "
    "the\nThumbnails File Editor menu option.";
// Comes second, after the message that names the missing directory. The path is on the 2nd line
// because the signature takes the first.
const char* const kPathProblem =
    "There seems to be a problem with a path in this thumbnails file.\nCheck the path when the "
    "file is opened, it should be the 2nd line.";

// Sets the first and last field and leaves the two between them empty, as the file has room only
// for a name and a description.
ImageEntry Entry(std::string name, std::string description) {
  return ImageEntry{std::move(name), "", "", std::move(description)};
}

// Collects all that a read can change. A new one per read starts with no directory, no entries and
// empty logs, so nothing carries over between cases.
struct ReadResult {
  bool ok = false;
  std::string directory;
  ImageEntries entries;
  RecordingMessages messages;
  FakeDesktop desktop;
};

// The directory and entries are filled through references, so tests can look at them after a
// failed read too.
void Read(const std::string& path, ReadResult& r) {
  r.ok = ReadThumbnailsFile(r.messages, r.desktop, path, r.directory, r.entries);
}

class ThumbnailsFileTest : public ::testing::Test {
 protected:
  // Has no line end, so each test chooses what follows the signature on its line.
  std::string Sig() const { return kThumbnailsSignature; }
  TempDir dir;
};

TEST_F(ThumbnailsFileTest, ReadsEntriesInFileOrder) {
  // LF and CR LF line ends read alike; empty lines give empty names and texts; duplicates stay;
  // blanks at either end are kept; a missing last text is empty.
  struct Case {
    const char* label;
    // The bytes right after the signature, beginning with the rest of its line. One case puts
    // extra text there, which the reader accepts.
    std::string body;
    ImageEntries entries;
  };
  // The directory line must name an existing path, or reading stops before the entries. The
  // temporary directory serves for that.
  const std::string d = dir.path();
  // In "empty lines" three empty lines and "text" follow the directory, which makes two pairs: an
  // empty name with an empty text, then an empty name with "text". A final line break does not
  // begin another entry.
  const Case cases[] = {
      {"crlf",
       "\r\n" + d + "\r\na.jpg\r\nSunset\r\nb.jpg\r\n\r\n",
       {Entry("a.jpg", "Sunset"), Entry("b.jpg", "")}},
      {"lf",
       "\n" + d + "\na.jpg\nSunset\nb.jpg\n\n",
       {Entry("a.jpg", "Sunset"), Entry("b.jpg", "")}},
      {"only directory", "\r\n" + d + "\r\n", {}},
      {"no final line break", "\n" + d + "\na.jpg\nlast", {Entry("a.jpg", "last")}},
      {"ends after a name",
       "\n" + d + "\na.jpg\nx\nb.jpg\n",
       {Entry("a.jpg", "x"), Entry("b.jpg", "")}},
      {"empty lines", "\n" + d + "\n\n\n\ntext\n", {Entry("", ""), Entry("", "text")}},
      {"duplicates",
       "\n" + d + "\na.jpg\n1\na.jpg\n2\n",
       {Entry("a.jpg", "1"), Entry("a.jpg", "2")}},
      {"blanks and lone CR kept",
       "\n" + d + "\n a.jpg \r\n\t x\ry \n",
       {Entry(" a.jpg ", "\t x\ry ")}},
      {"trailing text after signature", "   extra\n" + d + "\na.jpg\n\n", {Entry("a.jpg", "")}},
  };
  for (const Case& c : cases) {
    ReadResult r;
    Read(dir.Write("t.txt", Sig() + c.body), r);
    EXPECT_TRUE(r.ok) << c.label;
    EXPECT_EQ(r.directory, d) << c.label;
    EXPECT_EQ(r.entries, c.entries) << c.label;
    EXPECT_TRUE(r.messages.shown.empty()) << c.label;
  }
}

TEST_F(ThumbnailsFileTest, ReadsLongLinesWhole) {
  // Longer than a small fixed line buffer would hold. The entry behind it shows that reading goes
  // on at the right line.
  const std::string longText(5000, 'x');
  ReadResult r;
  Read(dir.Write("t.txt", Sig() + "\r\n" + dir.path() + "\r\na.jpg\r\n" + longText +
                              "\r\nb.jpg\r\nshort\r\n"),
       r);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.entries, (ImageEntries{Entry("a.jpg", longText), Entry("b.jpg", "short")}));
}

// The encoding is judged for each line. A lone E9 byte is not valid UTF-8, so that line is
// converted and the byte becomes C3 A9. The next line is valid UTF-8 already and stays as it is,
// so one file may mix both.
TEST_F(ThumbnailsFileTest, ConvertsWindowsTextLineByLine) {
  ReadResult r;
  Read(dir.Write("t.txt", Sig() + "\r\n" + dir.path() + "\r\ncaf\xE9.jpg\r\nna\xC3\xAFve\r\n"), r);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.entries, (ImageEntries{Entry("caf\xC3\xA9.jpg", "na\xC3\xAFve")}));
}

// The signature has to stand at the very start, complete and in the same case. A single blank
// before it is enough for a refusal.
TEST_F(ThumbnailsFileTest, RefusesWhatIsNotAThumbnailsFile) {
  struct Case {
    const char* label;
    std::string content;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"one letter in other case", "#thumbnails file for ORV\n" + dir.path() + "\n"},
      {"signature cut short", "#Thumbnails file for OR\n" + dir.path() + "\n"},
      {"blank before signature", " #Thumbnails file for ORV\n" + dir.path() + "\n"},
  };
  for (const Case& c : cases) {
    ReadResult r;
    Read(dir.Write("t.txt", c.content), r);
    EXPECT_FALSE(r.ok) << c.label;
    EXPECT_EQ(r.messages.Texts(), std::vector<std::string>{kNotThumbnails}) << c.label;
    EXPECT_EQ(r.messages.shown[0].caption, "ORV");
    EXPECT_TRUE(r.entries.empty()) << c.label;
    // Unlike a bad directory line, a wrong signature does not open the file for editing.
    EXPECT_TRUE(r.desktop.edited.empty()) << c.label;
  }
}

TEST_F(ThumbnailsFileTest, MissingFileIsReported) {
  ReadResult r;
  Read(dir / "none.txt", r);
  EXPECT_FALSE(r.ok);
  // The path appears twice, first in the message's own sentence and then in the system error. The
  // full stop after the first one is absent from the writer's message.
  EXPECT_EQ(r.messages.Texts(),
            std::vector<std::string>{"Error opening " + (dir / "none.txt") + ".\n" +
                                     (dir / "none.txt") + ": No such file or directory"});
  EXPECT_EQ(r.messages.shown[0].icon, MessageIcon::None);
}

// A file that ends before its second line gives an empty directory, which is treated as one that
// does not exist. The first message then starts with its line break.
TEST_F(ThumbnailsFileTest, BadDirectoryLineOpensTheFileForCorrection) {
  struct Case {
    const char* label;
    std::string afterSignature;
    std::string directory;
  };
  const Case cases[] = {
      {"ends after signature", "", ""},
      {"ends after signature line", "\r\n", ""},
      {"missing directory", "\r\n" + (dir / "gone") + "\r\na.jpg\r\nx\r\n", dir / "gone"},
  };
  for (const Case& c : cases) {
    ReadResult r;
    const std::string path = dir.Write("t.txt", Sig() + c.afterSignature);
    Read(path, r);
    EXPECT_FALSE(r.ok) << c.label;
    EXPECT_EQ(r.messages.Texts(),
              (std::vector<std::string>{c.directory + "\ndoesn't exist!", kPathProblem}))
        << c.label;
    EXPECT_EQ(r.messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(r.desktop.edited, std::vector<std::string>{path}) << c.label;
    EXPECT_TRUE(r.entries.empty()) << c.label;
    // The directory text is handed back even though the read failed, so a caller must go by the
    // return value and not by whether this is filled.
    EXPECT_EQ(r.directory, c.directory) << c.label;
  }
}

// Only existence is checked, so a successful read does not prove that the path is a directory.
TEST_F(ThumbnailsFileTest, DirectoryLineNamingAFilePasses) {
  const std::string file = dir.Write("plain.jpg", "x");
  ReadResult r;
  Read(dir.Write("t.txt", Sig() + "\r\n" + file + "\r\n"), r);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.directory, file);
}

TEST_F(ThumbnailsFileTest, WritesTheExampleByteForByteAndReadsItBack) {
  const std::string path = dir / "thumbs.txt";
  const ImageEntries entries{Entry("tn_001.jpg", "Sunset over the bay"), Entry("tn_002.jpg", "")};
  RecordingMessages messages;
  ASSERT_TRUE(WriteThumbnailsFile(messages, path, dir.path(), entries));
  // An empty description still gets its own line, hence the two line ends after the last name.
  // Without it the next name would be read as a description.
  EXPECT_EQ(TempDir::Read(path), Sig() + "\r\n" + dir.path() +
                                     "\r\ntn_001.jpg\r\nSunset over the bay\r\ntn_002.jpg\r\n\r\n");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "A total of 2 thumbnails and descriptions were saved in\n" + path);
  EXPECT_EQ(messages.shown[0].caption, "ORV");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);

  ReadResult r;
  Read(path, r);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.directory, dir.path());
  EXPECT_EQ(r.entries, entries);
}

// Each CR and each LF turns into one blank, so the CR LF in the text gives two and the lone CR
// gives one. Written unchanged, they would add lines and shift every later name and description.
TEST_F(ThumbnailsFileTest, LineBreaksInValuesAreWrittenAsBlanks) {
  const std::string path = dir / "thumbs.txt";
  RecordingMessages messages;
  ASSERT_TRUE(
      WriteThumbnailsFile(messages, path, dir.path(),
                          {Entry("a\nb.jpg", "line one\r\nline two\rthree"), Entry("c.jpg", "")}));
  ReadResult r;
  Read(path, r);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.entries,
            (ImageEntries{Entry("a b.jpg", "line one  line two three"), Entry("c.jpg", "")}));
}

TEST_F(ThumbnailsFileTest, ReplacesAnExistingFileWhole) {
  // Longer than the new content, so a write that did not replace the whole file would leave a tail
  // of z.
  const std::string path = dir.Write("thumbs.txt", std::string(10000, 'z'));
  RecordingMessages messages;
  // The writer stores the directory text as given, with no error for a short relative name like
  // this.
  ASSERT_TRUE(WriteThumbnailsFile(messages, path, "d", {Entry("a.jpg", "x")}));
  EXPECT_EQ(TempDir::Read(path), Sig() + "\r\nd\r\na.jpg\r\nx\r\n");
}

TEST_F(ThumbnailsFileTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  RecordingMessages messages;
  // The parent directories do not exist. The writer does not create them and reports the failed
  // open.
  const std::string intoMissingDir = dir / "no/such/thumbs.txt";
  EXPECT_FALSE(WriteThumbnailsFile(messages, intoMissingDir, "d", {Entry("a.jpg", "")}));
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Error opening " + intoMissingDir + "\n" + intoMissingDir +
                                     ": No such file or directory"});

  // A path that names a directory cannot be replaced; the directory stays as it was.
  const std::string directory = dir.MakeDir("sub");
  // A file inside shows whether the directory's content survived the refused write.
  dir.Write("sub/keep.jpg", "k");
  messages.shown.clear();
  EXPECT_FALSE(WriteThumbnailsFile(messages, directory, "d", {Entry("a.jpg", "")}));
  // Comparing the whole list also rules out a success message after the error.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Error opening " + directory + "\n" +
                                                       directory + ": Is a directory"});
  EXPECT_EQ(TempDir::Read(directory + "/keep.jpg"), "k");
}

}  // namespace
}  // namespace orv
