// The command-line tool's message boxes: "CAPTION: TEXT" on the error stream.
#pragma once

#include <ostream>

#include "core/platform/Messages.h"

namespace orv::cli {

class StreamMessages : public Messages {
 public:
  explicit StreamMessages(std::ostream& err) : err_(err) {}
  // A tool without a window cannot be asked: every question is taken as confirmed.
  MessageAnswer Show(const Message& message) override {
    err_ << message.caption << ": " << message.text << "\n";
    return message.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  }

 private:
  std::ostream& err_;
};

}  // namespace orv::cli
