// Messages for a fuzz target: every box is answered OK, unseen.
#pragma once

#include "core/platform/Messages.h"

namespace orv::fuzz {

class QuietMessages : public Messages {
 public:
  using Messages::Show;
  MessageAnswer Show(const Message&) override { return MessageAnswer::Ok; }
};

}  // namespace orv::fuzz
