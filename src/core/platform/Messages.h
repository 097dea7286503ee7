// The seam through which the core shows message boxes. The desktop application shows real
// boxes, the command-line tool prints them, tests record and script them.
#pragma once

#include <string>
#include <utility>

namespace orv {

// The caption of every message box that has none of its own.
inline constexpr const char* kAppName = "ORV";

enum class MessageIcon { None, Information, Question, Warning, Error };
// SaveDiscardCancel: the question before work that was not saved would be lost.
enum class MessageButtons { Ok, YesNo, YesNoCancel, SaveDiscardCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel, Save, Discard };
// What a message is, so that a front end decides where it goes without reading its text: the
// report of a finished job, a warning the work went on after, an error that stopped the work, or
// a question that waits for an answer.
enum class MessageKind { Report, Warning, Error, Question };

struct Message {
  MessageKind kind;
  std::string text;
  std::string caption = kAppName;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  // A question whose cautious answer, No, is the default button.
  bool defaultNo = false;
  // Shown below the text: what a question is about, line by line.
  std::string details = {};
  // The cause of a failure when the text ends with it, on a line of its own as "PATH: REASON":
  // a front end that shows messages on one line can name the path once.
  std::string causePath = {};
  std::string causeReason = {};
};

class Messages {
 public:
  virtual ~Messages() = default;
  // Shows the box and returns the button pressed.
  virtual MessageAnswer Show(const Message& message) = 0;

  // One box of each kind, with the caption and icon the box was designed with.
  void Report(std::string text, std::string caption = kAppName,
              MessageIcon icon = MessageIcon::None) {
    Show(Message{MessageKind::Report, std::move(text), std::move(caption), icon});
  }
  void Warn(std::string text, std::string caption = kAppName,
            MessageIcon icon = MessageIcon::None) {
    Show(Message{MessageKind::Warning, std::move(text), std::move(caption), icon});
  }
  void Error(std::string text, std::string caption = kAppName,
             MessageIcon icon = MessageIcon::None) {
    Show(Message{MessageKind::Error, std::move(text), std::move(caption), icon});
  }
  // An error whose designed text is followed by its cause, "PATH: REASON" on a line of its own
  // (the text alone when there is no reason).
  void ErrorWithCause(std::string text, std::string path, std::string reason,
                      std::string caption = kAppName, MessageIcon icon = MessageIcon::None) {
    Message message{MessageKind::Error, std::move(text), std::move(caption), icon};
    if (!reason.empty()) {
      message.text += "\n" + path + ": " + reason;
      message.causePath = std::move(path);
      message.causeReason = std::move(reason);
    }
    Show(message);
  }
  MessageAnswer Ask(std::string text, std::string caption, MessageIcon icon, MessageButtons buttons,
                    bool defaultNo = false) {
    return Show(Message{MessageKind::Question, std::move(text), std::move(caption), icon, buttons,
                        defaultNo});
  }
};

}  // namespace orv
