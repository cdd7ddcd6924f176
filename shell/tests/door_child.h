// The real program as a door in a test: a child process given the caller's line as descriptors
// of its own (standard input and output, or a DOOR32.SYS handle), its standard error kept, and
// its exit code waited for with a deadline.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vz::testing {

class DoorChild {
 public:
  // Runs argv with each (from, to) descriptor of `fds` as `to` in the child; every other
  // descriptor of the test is closed there (they are all close-on-exec or closed here). Standard
  // error is kept for Errors() unless `fds` gives one.
  DoorChild(const std::vector<std::string>& argv, const std::vector<std::pair<int, int>>& fds) {
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      // Through numbers no mapping uses, so that one dup2 cannot clobber another's source.
      std::vector<std::pair<int, int>> staged;
      for (const auto& [from, to] : fds) staged.emplace_back(::fcntl(from, F_DUPFD, 100), to);
      for (const auto& [from, to] : staged) ::dup2(from, to);
      for (const auto& [from, to] : staged) ::close(from);
      // Nothing else of the test's (or of whatever started the test) comes through.
      for (int fd = 3; fd < 1024; ++fd) {
        bool mapped = false;
        for (const auto& [from, to] : fds) mapped = mapped || to == fd;
        if (!mapped && fd != err[1]) ::close(fd);
      }
      bool own_stderr = false;
      for (const auto& [from, to] : fds) own_stderr = own_stderr || to == 2;
      if (!own_stderr) ::dup2(err[1], 2);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(err[1]);
    err_ = err[0];
  }
  ~DoorChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) ::close(err_);
  }
  DoorChild(const DoorChild&) = delete;
  DoorChild& operator=(const DoorChild&) = delete;

  // The exit code (128 plus the signal of a child a signal ended), or -1 when it has not ended
  // in time (it is then killed).
  int Wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Its standard error, once it has ended.
  std::string Errors() {
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(err_, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    return text;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
};

}  // namespace vz::testing
