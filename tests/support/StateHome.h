// Points $XDG_STATE_HOME at a fresh temporary folder, so that what a test does never reaches
// the real user's state (Batch Rename keeps its undo journals there). As a global environment
// it guards a whole test program; a fixture can hold one for journals of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace orv::test {

class StateHome {
 public:
  StateHome() {
    if (const char* old = std::getenv("XDG_STATE_HOME"))
      previous_ = old;
    ::setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
  }
  ~StateHome() {
    if (previous_)
      ::setenv("XDG_STATE_HOME", previous_->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
  }
  StateHome(const StateHome&) = delete;
  StateHome& operator=(const StateHome&) = delete;

  const std::string& path() const { return dir_.path(); }
  std::string JournalDir() const { return dir_ / "orv/renames"; }

 private:
  TempDir dir_;
  std::optional<std::string> previous_;
};

class StateHomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { home_ = std::make_unique<StateHome>(); }
  void TearDown() override { home_.reset(); }

 private:
  std::unique_ptr<StateHome> home_;
};

}  // namespace orv::test
