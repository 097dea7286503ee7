// Scripted choosers for GUI tests: each call takes the next scripted answer (nullopt stands
// for Cancel) and records what it was asked.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "gui/Choosers.h"

namespace orv::test {

// Each request is recorded before its answer is taken, so a cancelled call shows up in the records
// too.
class FakeChoosers : public gui::Choosers {
 public:
  std::optional<std::string> ChooseFolder(const std::string& title,
                                          const std::string& start) override {
    folderTitles.push_back(title);
    folderStarts.push_back(start);
    return Next(folders);
  }
  std::optional<std::string> ChooseFile(const gui::FileDialogSpec& request) override {
    fileSpecs.push_back(request);
    return Next(files);
  }
  std::optional<Rgb> ChooseColour() override {
    // The request has no arguments, so only the count is kept.
    ++colourCalls;
    return Next(colours);
  }
  std::optional<FontChoice> ChooseFont(const FontPreset& preset) override {
    fontPresets.push_back(preset);
    return Next(fonts);
  }

  // Filled by the test and used up from the front.
  std::deque<std::optional<std::string>> folders;
  std::deque<std::optional<std::string>> files;
  std::deque<std::optional<Rgb>> colours;
  std::deque<std::optional<FontChoice>> fonts;

  std::vector<std::string> folderTitles;
  std::vector<std::string> folderStarts;
  std::vector<gui::FileDialogSpec> fileSpecs;
  int colourCalls = 0;
  std::vector<FontPreset> fontPresets;

 private:
  // An empty queue answers like a scripted nullopt: with one file queued, the first call gets it
  // and the second gets Cancel. The check must come first, since front() and pop_front() need a
  // non-empty deque.
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& queue) {
    if (queue.empty())
      return std::nullopt;
    std::optional<T> v = queue.front();
    queue.pop_front();
    return v;
  }
};

}  // namespace orv::test
