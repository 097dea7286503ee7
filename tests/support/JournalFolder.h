// The undo-journal folder of a test program: every front end a test starts is given this folder
// (or one of the test's own) for its journals, so that nothing a test renames reaches the real
// user's state. It goes with the program's end.
#pragma once

#include <string>

#include "support/TempDir.h"

namespace orv::test {

inline const std::string& TestJournalDir() {
  static const TempDir folder;
  return folder.path();
}

}  // namespace orv::test
