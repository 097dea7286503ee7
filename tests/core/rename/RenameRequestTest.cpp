/*
 * Checks which rename requests are accepted and what is said about the others. The checks run in a
 * fixed order, directory, list, selection, new name, and stop at the first failure, so one refusal
 * gives one error message and at most one field to correct. An accepted request shows nothing.
 */
#include "core/rename/RenameRequest.h"

#include <gtest/gtest.h>

#include "support/RecordingMessages.h"

namespace orv {
namespace {

TEST(RenameRequest, RefusesInTheDialogsOrderAndNamesTheFieldToCorrect) {
  RenameListModel empty;
  RenameListModel unselected;
  unselected.Append("a.jpg");
  // A separate copy, so selecting its line leaves `unselected` as it was.
  RenameListModel selected = unselected;
  selected.SetSelected(0, true);
  struct Case {
    RenameRequest request;
    RenameField focus;  // None with `message` empty: accepted
    const char* message;
  };
  // The first request is wrong in its directory, list and name at once, yet only the directory is
  // reported.
  const Case cases[] = {
      {{"", &empty, {}, ""},
       RenameField::Directory,
       "You must select a directory containing the files to be renamed."},
      {{"/p", &empty, {}, ""}, RenameField::None, "No files in list!"},
      {{"/p", &unselected, {}, ""}, RenameField::None, "No files selected to rename!"},
      {{"/p", &selected, {}, ""}, RenameField::NewName, "You specify a new file name."},
      {{"/p", &selected, {}, "a/b"},
       RenameField::NewName,
       "The new file name can't contain \"/\"."},
      {{"/p", &selected, {}, "trip"}, RenameField::None, ""},
      // Each file keeping its name needs no new one.
      {{"/p", &selected, {true, false}, ""}, RenameField::None, ""},
      // Files named on the command line have no list to check.
      {{"/p", nullptr, {}, "a/b"}, RenameField::NewName, "The new file name can't contain \"/\"."},
      {{"/p", nullptr, {}, "trip"}, RenameField::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::RecordingMessages messages;
    const RenameRequestCheck check = CheckRenameRequest(c.request, messages);
    // The message tells refusal from acceptance, since refusals about the list also have no field
    // to focus.
    const bool refused = c.message[0] != '\0';
    EXPECT_EQ(check.ok, !refused);
    EXPECT_EQ(check.focus, c.focus);
    ASSERT_EQ(messages.shown.size(), refused ? 1u : 0u);
    if (refused) {
      EXPECT_EQ(messages.shown[0].text, c.message);
      EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    }
  }
}

}  // namespace
}  // namespace orv
