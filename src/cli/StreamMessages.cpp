/*
 * Flattens a message box into one line, moving a trailing cause to the end.
 */
#include "cli/StreamMessages.h"

namespace orv::cli {

std::string MessageLine(const std::string& command, const Message& message) {
  std::string text = message.text;
  // Text "Not saved.\n/a: denied" with path "/a" and reason "denied" loses its second line here,
  // then its full stop, and ends as "Not saved: /a: denied".
  const std::string cause = "\n" + message.causePath + ": " + message.causeReason;
  const bool caused = !message.causeReason.empty() && text.ends_with(cause);
  if (caused)
    text.resize(text.size() - cause.size());
  if (!message.details.empty())
    text += "\n" + message.details;
  // A box's lines are one sentence or a few: on a terminal they read as one line.
  std::string line = "orv-cli: " + command + ": ";
  if (message.kind == MessageKind::Warning)
    line += "warning: ";
  bool gap = false;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      gap = true;
      continue;
    }
    // A run of breaks becomes one space, and leading or trailing breaks add none.
    if (gap && line.back() != ' ')
      line += ' ';
    gap = false;
    line += c;
  }
  if (caused) {
    if (line.ends_with('.'))
      line.pop_back();
    if (text.find(message.causePath) == std::string::npos)
      line += ": " + message.causePath;
    line += ": " + message.causeReason;
  }
  return line;
}

}  // namespace orv::cli
