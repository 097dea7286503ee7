// Programs started as a user starts them, timed from the start to their end (or, for a desktop
// program, to its first window on the screen). A program runs on the CPUs of the benchmark's
// own mask, with the benchmark's environment and the variables it is given besides.
#pragma once

#include <sys/types.h>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct Program {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::vector<std::string> env;   // NAME=VALUE, over the benchmark's environment
  std::string dir;                // the working directory; empty for the benchmark's
  int expectedStatus = 0;         // another status stops the benchmark
};

// The seconds from starting `program` to its end; its output goes to /dev/null.
double TimeProgram(const Program& program);

// An X server of the benchmark's own (Xvfb), watched for the windows its clients map.
class XServer {
 public:
  // nullptr, with `why` set, when no X server can be started.
  static std::unique_ptr<XServer> Start(std::string& why);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // "DISPLAY=:N", for a program's environment.
  std::string DisplayVariable() const;
  // The seconds from starting `program` to the first window it maps; the program is ended
  // then. A program that ends or shows nothing within a minute stops the benchmark.
  double TimeToFirstWindow(const Program& program);

 private:
  XServer() = default;
  struct Connection;
  pid_t server_ = -1;
  int display_ = -1;
  std::unique_ptr<Connection> connection_;
};

}  // namespace bench
