// The real program as a child process of a test: its own directory, environment additions,
// limits, standard input and output from files or descriptors of the test's, and an exit code
// with a deadline.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace vz::testing {

struct ChildSetup {
  std::filesystem::path directory;  // where it starts; empty for the test's own
  // Added to the test's environment, or replacing a variable of the same name; an empty value
  // leaves the variable out.
  std::map<std::string, std::string> environment;
  std::filesystem::path stdin_path = "/dev/null";
  std::filesystem::path stdout_path = "/dev/null";
  std::filesystem::path stderr_path = "/dev/null";
  std::vector<std::pair<int, rlim_t>> limits;  // setrlimit resources and their soft limits
  // Descriptors of the test's the child gets as the numbers given (a line as standard input and
  // output, a handle a drop file names), after the files above.
  std::vector<std::pair<int, int>> descriptors;
};

class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  Child(Child&& other) noexcept : pid(std::exchange(other.pid, -1)) {}
  // A child still running when the test gives up on it is killed, never left behind.
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  static Child Start(const std::vector<std::string>& argv, const ChildSetup& setup) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!setup.environment.count(entry.substr(0, entry.find('=')))) env_strings.push_back(entry);
    }
    for (const auto& [name, value] : setup.environment) {
      if (!value.empty()) env_strings.push_back(name + "=" + value);
    }
    std::vector<char*> args, env;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env_strings) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    const std::string dir = setup.directory.string();
    const std::string in = setup.stdin_path.string(), out = setup.stdout_path.string(),
                      err = setup.stderr_path.string();
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
      // The program starts as from a shell, whatever the test blocked for itself.
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
      const auto redirect = [](const std::string& path, int flags, int to) {
        const int fd = ::open(path.c_str(), flags, 0644);
        if (fd < 0 || ::dup2(fd, to) < 0) ::_exit(126);
        if (fd != to) ::close(fd);
      };
      redirect(in, O_RDONLY, 0);
      redirect(out, O_WRONLY | O_CREAT | O_TRUNC, 1);
      redirect(err, O_WRONLY | O_CREAT | O_TRUNC, 2);
      // Through numbers none of them uses, so that one dup2 cannot clobber another's source.
      std::vector<std::pair<int, int>> staged;
      for (const auto& [from, to] : setup.descriptors) {
        staged.emplace_back(::fcntl(from, F_DUPFD, 100), to);
      }
      for (const auto& [from, to] : staged) ::dup2(from, to);
      for (const auto& [from, to] : staged) ::close(from);
      // Nothing else of the test's (or of whatever started the test) comes through.
      for (int fd = 3; fd < 1024; ++fd) {
        bool given = false;
        for (const auto& [from, to] : setup.descriptors) given = given || to == fd;
        if (!given) ::close(fd);
      }
      for (const auto& [resource, limit] : setup.limits) {
        rlimit l{};
        ::getrlimit(resource, &l);
        l.rlim_cur = limit;
        ::setrlimit(resource, &l);
      }
      ::execve(args[0], args.data(), env.data());
      ::_exit(127);
    }
    return child;
  }

  // The exit code (128 plus the signal for a child a signal ended), or -1 when the child has
  // not ended within the time (it is then killed).
  int Wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        pid = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t pid = -1;
};

}  // namespace vz::testing
