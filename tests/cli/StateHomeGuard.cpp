// No command-line test writes into the real user's state folder.
#include "support/StateHome.h"

namespace {
[[maybe_unused]] ::testing::Environment* const kStateHome =
    ::testing::AddGlobalTestEnvironment(new orv::test::StateHomeEnvironment);
}  // namespace
