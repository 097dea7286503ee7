/*
 * Checks the forecast of a rename run: which steps would find their new name already in use, and
 * how that is put to the user. Plan turns plain names into run parameters, and CheckRenamePlan
 * follows them in order against a folder listing, either handed in or read from disk. The clashes
 * it finds are what the question and the clash line are worded from, while RenamePlanText lists
 * the plan itself. Only the last test needs real files.
 */
#include "core/rename/RenamePreflight.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/platform/Strings.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// The folder "/d" need not exist: tests that keep it either hand in the listing or only format
// text. The order of `workFiles` is the order of the run and decides each file's number.
RenameParams Plan(const std::vector<std::string>& workFiles, const std::string& newName = "trip") {
  RenameParams params;
  params.batchDir = "/d";
  params.newName = newName;
  for (const std::string& name : workFiles)
    params.workFiles.push_back(SplitFileName(name));
  return params;
}

struct PreflightCase {
  const char* what;
  // The names present before the run starts, including those of files that are to be renamed.
  std::vector<std::string> folder;
  std::vector<std::string> work;
  RenameOptions options;
  // Zero-based positions in `work`, in run order.
  std::vector<size_t> clashAt;
};

class PreflightCases : public ::testing::TestWithParam<PreflightCase> {};

TEST_P(PreflightCases, FindsEveryStepWhoseNewNameIsTakenAtThatMoment) {
  const PreflightCase& c = GetParam();
  // With the listing handed in, the result comes back directly; the form that reads the folder
  // returns one that can fail.
  const RenamePreflight result = CheckRenamePlan(Plan(c.work), c.options, c.folder);
  std::vector<size_t> at;
  for (const RenameClash& clash : result.clashes)
    at.push_back(clash.index);
  EXPECT_EQ(at, c.clashAt) << c.what;
}

// The check goes on past the first clash, although a run would stop there. In "a file outside the
// run", a.jpg gets trip1.jpg, which is free, while b.jpg and c.jpg want the taken trip2.jpg and
// trip3.jpg, so steps 1 and 2 are both reported. A file whose new name equals its old one counts
// as a clash too.
INSTANTIATE_TEST_SUITE_P(
    Plans, PreflightCases,
    ::testing::Values(
        PreflightCase{"no clash", {"a.jpg", "b.jpg", "x.txt"}, {"a.jpg", "b.jpg"}, {}, {}},
        // trip2.jpg moves away (to trip1.jpg) before a.jpg wants its name.
        PreflightCase{"a chain that frees the name first",
                      {"trip2.jpg", "a.jpg"},
                      {"trip2.jpg", "a.jpg"},
                      {},
                      {}},
        // trip1.jpg still holds its name when trip2.jpg wants it.
        PreflightCase{"a file of the run not yet moved",
                      {"trip1.jpg", "trip2.jpg"},
                      {"trip2.jpg", "trip1.jpg"},
                      {},
                      {0, 1}},
        PreflightCase{"a file outside the run",
                      {"a.jpg", "b.jpg", "c.jpg", "trip2.jpg", "trip3.jpg"},
                      {"a.jpg", "b.jpg", "c.jpg"},
                      {},
                      {1, 2}},
        // trip2.jpg cannot go to trip1.jpg, so it still holds its name when b.jpg wants it.
        PreflightCase{"a file that clashes keeps its old name",
                      {"trip1.jpg", "trip2.jpg", "b.jpg"},
                      {"trip2.jpg", "b.jpg"},
                      {},
                      {0, 1}},
        PreflightCase{
            "a name given to itself", {"trip1.jpg", "z.jpg"}, {"trip1.jpg", "z.jpg"}, {}, {0}},
        // Names are compared byte for byte, as the file system does.
        PreflightCase{"another case is another name", {"Trip1.jpg", "a.jpg"}, {"a.jpg"}, {}, {}},
        // With the number first or the old name kept, the new names share no start.
        PreflightCase{"the number first",
                      {"a.jpg", "b.jpg", "2trip.jpg"},
                      {"a.jpg", "b.jpg"},
                      {.keepName = false, .atBeginning = true},
                      {1}},
        PreflightCase{
            "the old name kept", {"a.jpg", "a1.jpg"}, {"a.jpg"}, {.keepName = true}, {0}}));

TEST(Preflight, QuestionAndClashLineNameTheFirstClashInTheFormsOfTheirCounts) {
  struct Case {
    std::vector<RenameClash> clashes;
    std::string question;
  };
  // The index is zero-based, so it is also the number of files renamed before the run stops: 2 for
  // the third file.
  const RenameClash third{2, "/d/c.jpg", "/d/trip3.jpg"};
  const RenameClash fifth{4, "/d/e.jpg", "/d/trip5.jpg"};
  // The number of clashes decides between "exist" and "exists" and whether "(the first of them)"
  // appears. The index of the first clash decides the rest: 2 gives "those 2 files", 1 gives "that
  // file", and 0 gives "before renaming any file".
  const Case cases[] = {
      {{third, fifth},
       "2 of the new names already exist. The run would stop at /d/trip3.jpg (the first of "
       "them) after renaming 2 files. Rename those 2 files anyway?"},
      {{third},
       "1 of the new names already exists. The run would stop at /d/trip3.jpg after renaming 2 "
       "files. Rename those 2 files anyway?"},
      {{{1, "/d/b.jpg", "/d/trip2.jpg"}, third},
       "2 of the new names already exist. The run would stop at /d/trip2.jpg (the first of "
       "them) after renaming 1 file. Rename that file anyway?"},
      {{{0, "/d/a.jpg", "/d/trip1.jpg"}},
       "1 of the new names already exists. The run would stop at /d/trip1.jpg before renaming "
       "any file. Start it anyway?"},
  };
  for (const Case& c : cases) {
    RenamePreflight preflight;
    preflight.clashes = c.clashes;
    EXPECT_EQ(PreflightQuestionText(preflight), c.question);
  }
  EXPECT_EQ(PreflightClashLine(fifth), "/d/trip5.jpg already exists: the run would stop here");
}

TEST(Preflight, ThePlanListsOldAndNewNamesInRunOrderUpToItsLength) {
  RenameParams params = Plan({"b.jpg", "a.png", "c.jpg"});
  // The limit of 10 exceeds the three files, so all are listed, with no closing line and no
  // newline at the end. The limit of 2 below leaves one file over, which is only counted.
  EXPECT_EQ(RenamePlanText(params, {}, 10),
            "b.jpg \u2192 trip1.jpg\na.png \u2192 trip2.png\nc.jpg \u2192 trip3.jpg");
  EXPECT_EQ(RenamePlanText(params, {.keepName = true, .atBeginning = true}, 2),
            "b.jpg \u2192 1b.jpg\na.png \u2192 2a.png\nand 1 more.");
}

TEST(Preflight, ReadsTheFolderAsItIsNow) {
  test::TempDir dir;
  dir.Write("a.jpg", "a");
  dir.Write("trip1.jpg", "someone else's");
  RenameParams params = Plan({"a.jpg"});
  params.batchDir = dir.path();
  // No listing is passed, so the names come from `batchDir` at the time of the call.
  const auto result = CheckRenamePlan(params, {});
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result->clashes.size(), 1u);
  EXPECT_EQ(result->clashes[0].newPath, dir / "trip1.jpg");

  params.batchDir = dir / "gone";
  // A folder that cannot be read gives a failed result, not an empty list of clashes, which would
  // look like a plan without any.
  EXPECT_FALSE(CheckRenamePlan(params, {}));
}

}  // namespace
}  // namespace orv
