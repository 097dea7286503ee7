/*
 * Starts programs with posix_spawn and times them on a steady clock, either to their exit or to
 * the first window they map on a private Xvfb display. Both timings go through Spawn, which builds
 * the environment, redirects the standard streams and returns a process id that the caller must
 * wait for. An XServer comes from Start, which learns the display number through a pipe and
 * subscribes to window events on the root; TimeToFirstWindow then reads those events. A program
 * launched for that timing needs DisplayVariable in its env to reach this server.
 */
#include "ProcessRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "orv_bench: %s\n", what.c_str());
  std::exit(1);
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The benchmark's environment with `extra` over it, as the strings a new program takes.
class Environment {
 public:
  // Names are compared up to and including the '=', so an extra "PATH=/x" replaces "PATH=/bin" but
  // leaves "PATHEXT=a" alone.
  explicit Environment(const std::vector<std::string>& extra) {
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      bool replaced = false;
      for (const std::string& x : extra)
        replaced = replaced || entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
      if (!replaced)
        strings_.emplace_back(entry);
    }
    strings_.insert(strings_.end(), extra.begin(), extra.end());
    // Pointers are taken only once strings_ is complete: a later insertion could move the strings
    // and leave them dangling.
    for (std::string& s : strings_)
      pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// Starts `program` with /dev/null as its standard streams (and `keepFd` open as descriptor 3
// when given); its process id.
pid_t Spawn(const Program& program, int keepFd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The copy made by dup2 does not inherit close-on-exec, so descriptor 3 survives into the
  // program while the pipe's original ends close.
  if (keepFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
  if (!program.dir.empty())
    posix_spawn_file_actions_addchdir_np(&actions, program.dir.c_str());
  std::vector<char*> argv;
  for (const std::string& a : program.argv)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Environment env(program.env);
  pid_t pid = -1;
  // posix_spawn returns the error number instead of setting errno, and does not search PATH for
  // argv[0].
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.get());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    Fail("cannot start " + program.argv[0] + ": " + std::strerror(failed));
  return pid;
}

// Follows the shell's convention for a death by signal: SIGKILL (9) gives 128 + 9 = 137.
int Status(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

}  // namespace

double TimeProgram(const Program& program) {
  // The clock starts before the spawn, so process creation is part of the figure.
  const Clock::time_point start = Clock::now();
  const pid_t pid = Spawn(program);
  int raw = 0;
  if (::waitpid(pid, &raw, 0) != pid)
    Fail("lost " + program.argv[0]);
  const double seconds = Since(start);
  if (Status(raw) != program.expectedStatus) {
    std::string line;
    for (const std::string& a : program.argv)
      line += a + " ";
    Fail(line + "ended with " + std::to_string(Status(raw)) + ", not " +
         std::to_string(program.expectedStatus));
  }
  return seconds;
}

struct XServer::Connection {
  xcb_connection_t* x = nullptr;
  ~Connection() {
    if (x != nullptr)
      xcb_disconnect(x);
  }
};

std::unique_ptr<XServer> XServer::Start(std::string& why) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0) {
    why = "no /usr/bin/Xvfb";
    return nullptr;
  }
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    why = "no pipe";
    return nullptr;
  }
  // From here on, an early return destroys the server object, whose destructor also stops Xvfb.
  std::unique_ptr<XServer> server(new XServer);
  // -displayfd has the server pick a free display and write its number on descriptor 3.
  Program xvfb{
      {"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
      {},
      "",
      0};
  // The parent's write end must be closed after the spawn, or the read below would never see end
  // of file if Xvfb exits without writing.
  server->server_ = Spawn(xvfb, pipeFds[1]);
  ::close(pipeFds[1]);
  char number[16] = {};
  size_t got = 0;
  // The number may arrive in pieces, so reading goes on to a newline, end of file or 15 bytes; the
  // last byte stays zero for atoi. "99\n" gives got = 3 and display 99.
  while (got + 1 < sizeof number) {
    const ssize_t n = ::read(pipeFds[0], number + got, sizeof number - 1 - got);
    if (n <= 0 || std::memchr(number, '\n', got + static_cast<size_t>(n)) != nullptr) {
      got += n > 0 ? static_cast<size_t>(n) : 0;
      break;
    }
    got += static_cast<size_t>(n);
  }
  ::close(pipeFds[0]);
  if (got == 0) {
    why = "Xvfb did not start";
    return nullptr;
  }
  server->display_ = std::atoi(number);
  server->connection_ = std::make_unique<Connection>();
  const std::string name = ":" + std::to_string(server->display_);
  server->connection_->x = xcb_connect(name.c_str(), nullptr);
  // xcb_connect returns a connection object even on failure, so the error is asked for separately
  // and Connection still releases it.
  if (xcb_connection_has_error(server->connection_->x) != 0) {
    why = "cannot connect to Xvfb on " + name;
    return nullptr;
  }
  // Every window mapped on the root, that is every top-level window, is reported.
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(server->connection_->x)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(server->connection_->x, screen->root, XCB_CW_EVENT_MASK, &mask);
  // xcb buffers requests; without the flush the server might not know of the event mask when the
  // first program maps its window.
  xcb_flush(server->connection_->x);
  return server;
}

// Disconnects before ending the server, then waits so that no zombie is left. The check on server_
// matters because kill with -1 would signal every process this user may signal.
XServer::~XServer() {
  connection_.reset();
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
  }
}

std::string XServer::DisplayVariable() const {
  return "DISPLAY=:" + std::to_string(display_);
}

double XServer::TimeToFirstWindow(const Program& program) {
  xcb_connection_t* x = connection_->x;
  // What the last program's windows left behind is not this program's.
  while (xcb_generic_event_t* old = xcb_poll_for_event(x))
    std::free(old);
  const Clock::time_point start = Clock::now();
  const pid_t pid = Spawn(program);
  double seconds = -1;
  pollfd watch{xcb_get_file_descriptor(x), POLLIN, 0};
  while (seconds < 0) {
    // The queue is drained before polling, since xcb may already hold events it has read, for
    // which the socket would no longer become readable.
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      // The top bit of response_type only marks events sent by another client, so it is masked
      // off.
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && seconds < 0)
        seconds = Since(start);
      std::free(event);
    }
    if (seconds >= 0)
      break;
    // Reached at least about every 100 ms through the poll timeout, so an exit or the 60-second
    // limit is noticed even when no event arrives.
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) == pid)
      Fail(program.argv[0] + " ended (" + std::to_string(Status(raw)) + ") without a window");
    if (Since(start) > 60) {
      ::kill(pid, SIGKILL);
      Fail(program.argv[0] + " showed no window within a minute");
    }
    ::poll(&watch, 1, 100);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return seconds;
}

}  // namespace bench
