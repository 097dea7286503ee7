/*
 * Renames one real file in a temporary directory, first onto a taken name and then onto a free
 * one.
 */
#include "core/platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/TempDir.h"

namespace orv {
namespace {

TEST(FileSystem, RenameNeverReplacesAnExistingFile) {
  test::TempDir dir;
  const std::string from = dir.Write("a.txt", "new");
  const std::string to = dir.Write("b.txt", "keep me");
  EXPECT_EQ(RenameNoReplace(from, to).systemError(), EEXIST);
  // The error alone would not prove that both files kept their bytes.
  EXPECT_EQ(test::TempDir::Read(to), "keep me");
  EXPECT_EQ(test::TempDir::Read(from), "new");
  EXPECT_TRUE(RenameNoReplace(from, dir / "c.txt"));
  EXPECT_FALSE(PathExists(from));
}

}  // namespace
}  // namespace orv
