// Test doubles for the core's seams: messages are recorded and answered from a script; the
// desktop records what it was asked to open or start.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"

namespace orv::test {

class RecordingMessages : public Messages {
 public:
  MessageAnswer Show(const Message& message) override {
    shown.push_back(message);
    if (onShow)
      onShow(message);
    if (!answers.empty()) {
      MessageAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    switch (message.buttons) {
      case MessageButtons::Ok:
        return MessageAnswer::Ok;
      case MessageButtons::SaveDiscardCancel:
        return MessageAnswer::Save;
      default:
        return MessageAnswer::Yes;
    }
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Message& m : shown)
      texts.push_back(m.text);
    return texts;
  }

  std::vector<Message> shown;
  std::deque<MessageAnswer> answers;  // answers for the next boxes; default OK / Yes / Save
  // Looks at the program's state while a box is up.
  std::function<void(const Message&)> onShow;
};

class FakeDesktop : public Desktop {
 public:
  bool OpenDocument(const std::string& path) override {
    opened.push_back(path);
    return succeed;
  }
  Status StartProgram(const std::string& program, const std::vector<std::string>& args) override {
    started.push_back(program);
    startedArgs.push_back(args);
    return succeed ? Ok() : Status(Fail(failure));
  }
  Status OpenInTextEditor(const std::string& path) override {
    edited.push_back(path);
    return succeed ? Ok() : Status(Fail(failure));
  }

  bool succeed = true;
  std::string failure = "No such file or directory";  // the reason a start fails with
  std::vector<std::string> opened;
  std::vector<std::string> started;
  std::vector<std::vector<std::string>> startedArgs;
  std::vector<std::string> edited;
};

}  // namespace orv::test
