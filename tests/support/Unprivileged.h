// Permission cases for every test account. The superuser reads and writes any file whatever its
// mode, so for it the cases run in a child that has given its rights up, as the user nobody, on
// folders handed over to that user; an ordinary user runs them in place.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orv::test {

inline constexpr uid_t kNobody = 65534;

// The failures the running test has had so far.
inline int FailuresSoFar() {
  const testing::TestResult* result =
      testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i)
    failures += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failures;
}

// Runs `cases` as a user whom file modes stop, with `folders` (and everything in them) owned by
// that user; `programs` are the programs the cases start, which that user must reach too. The
// cases use the test's own EXPECTs; from the child, their failures are printed there and the
// test fails here.
inline void AsUnprivilegedUser(const std::vector<std::string>& folders,
                               const std::function<void()>& cases,
                               const std::vector<std::string>& programs = {}) {
  if (::geteuid() != 0) {
    cases();
    return;
  }
  for (const std::string& folder : folders) {
    ASSERT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0) << folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(3);
    for (const std::vector<std::string>* paths : {&folders, &programs}) {
      // A folder on the way there that this user may not pass.
      for (const std::string& path : *paths) {
        if (::access(path.c_str(), X_OK) != 0)
          ::_exit(77);
      }
    }
    const int before = FailuresSoFar();
    cases();
    std::fflush(stdout);
    // No destructor runs here: the folders belong to the test, which goes on in the parent.
    ::_exit(FailuresSoFar() > before ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the permission cases ended by signal " << WTERMSIG(status);
  const int code = WEXITSTATUS(status);
  if (code == 77) {
    GTEST_SKIP() << "the permission cases need folders and programs that the user nobody can "
                    "reach (TMPDIR, the build folder)";
  }
  ASSERT_NE(code, 3) << "couldn't become the user nobody";
  EXPECT_EQ(code, 0)
      << "the permission cases failed as the user nobody (their failures are printed above)";
}

}  // namespace orv::test
