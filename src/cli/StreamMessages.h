// The command-line tool's message boxes, each one line on the error stream in the form of every
// message of orv-cli: "orv-cli: COMMAND: TEXT".
#pragma once

#include <ostream>
#include <string>

#include "core/platform/Messages.h"

namespace orv::cli {

// The line of `message`: its designed text, its lines joined, then its cause once (a path the
// text already names is not named again), a warning marked as one. No line break at the end.
std::string MessageLine(const std::string& command, const Message& message);

class StreamMessages : public Messages {
 public:
  StreamMessages(std::ostream& err, std::string command)
      : err_(err), command_(std::move(command)) {}
  // A tool without a window cannot be asked: every question is taken as confirmed.
  MessageAnswer Show(const Message& message) override {
    err_ << MessageLine(command_, message) << "\n";
    return message.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  }

 private:
  std::ostream& err_;
  const std::string command_;
};

}  // namespace orv::cli
