// The seam through which the core shows message boxes. The desktop application shows real
// boxes, the command-line tool prints "CAPTION: TEXT" on stderr, tests record and script them.
#pragma once

#include <string>

namespace orv {

// The caption of every message box that has none of its own.
inline constexpr const char* kAppName = "ORV";

enum class MessageIcon { None, Information, Question, Warning, Error };
enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };
// What a message is, so that a front end decides where it goes without reading its text: the
// report of a finished job, a warning the work went on after, an error that stopped the work, or
// a question that waits for an answer.
enum class MessageKind { Report, Warning, Error, Question };

struct Message {
  std::string text;
  std::string caption = kAppName;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  // A question whose cautious answer, No, is the default button.
  bool defaultNo = false;
  MessageKind kind = MessageKind::Error;
};

class Messages {
 public:
  virtual ~Messages() = default;
  // Shows the box and returns the button pressed.
  virtual MessageAnswer Show(const Message& message) = 0;

  MessageAnswer Show(std::string text, std::string caption = kAppName,
                     MessageIcon icon = MessageIcon::None,
                     MessageButtons buttons = MessageButtons::Ok) {
    return Show(Message{std::move(text), std::move(caption), icon, buttons});
  }
};

}  // namespace orv
