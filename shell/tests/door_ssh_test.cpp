// The real program as a door behind sshd on the real clock, as the README's recipe sets it up:
// an sshd of the test's own on 127.0.0.1 (its own host key and config, a forced command, no
// forwarding) and a key-authenticated `ssh -tt` client whose standard input and output are the
// test's. What the client prints is the caller's screen, replayed into the DOS ANSI driver.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/tests/door_caller.h"
#include "testing/child_process.h"
#include "testing/telnet_caller.h"
#include "testing/test_files.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using testing::CallerScreen;
using testing::Child;
using testing::ChildSetup;
using testing::Differences;
using testing::Reference;

constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kSsh = "/usr/bin/ssh";

bool MadeKey(const std::string& path) {
  const std::string command = "ssh-keygen -q -t ed25519 -N '' -f " + path + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The caller's walk: each step's keys typed once its screen shows the magazine's (Enter is a
// CR on a pty).
struct SshStep {
  std::string reference_keys;
  int rows;
  std::string type;
  bool colours = true;
};

TEST(DoorSsh, ACallerOverSshWalksToTheCredits) {
  if (!std::filesystem::exists(kSshd) || !std::filesystem::exists(kSsh)) {
    GTEST_SKIP() << "no openssh-server or openssh-client";
  }
  testing::TempDir dir;
  ASSERT_TRUE(MadeKey(dir.File("host_key")) && MadeKey(dir.File("caller_key")));
  std::filesystem::copy_file(dir.File("caller_key.pub"), dir.File("authorized_keys"));
  std::filesystem::create_directories("/run/sshd");  // sshd's privilege separation wants it
  const int port = testing::TelnetCaller::FreePort();
  ASSERT_NE(port, 0);
  const std::string user = ::getenv("USER") && *::getenv("USER") ? ::getenv("USER") : "root";
  std::ofstream(dir.File("sshd_config"))
      << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey " << dir.File("host_key")
      << "\nPidFile " << dir.File("sshd.pid") << "\nAuthorizedKeysFile "
      << dir.File("authorized_keys")
      << "\nUsePAM no\nStrictModes no\nPasswordAuthentication no\nKbdInteractiveAuthentication "
         "no\nPermitRootLogin prohibit-password\nAllowTcpForwarding no\n"
         "AllowStreamLocalForwarding no\nAllowAgentForwarding no\nX11Forwarding no\n"
         "PermitTunnel no\nPermitUserRC no\nForceCommand "
      << VORTZINE_BINARY << " --door --issue " << VZ_ISSUE_DIR << "\n";
  ChildSetup server_setup;
  server_setup.stderr_path = dir.File("sshd.stderr");
  Child sshd = Child::Start(
      {kSshd, "-D", "-f", dir.File("sshd_config"), "-E", dir.File("sshd.log")}, server_setup);

  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  ChildSetup client_setup;
  client_setup.descriptors = {{fds[1], 0}, {fds[1], 1}};
  client_setup.stderr_path = dir.File("ssh.stderr");
  client_setup.environment["TERM"] = "ansi";  // a BBS terminal: code page 437 by its name
  // sshd may still be starting: the client tries again for a while.
  Child ssh = Child::Start({kSsh, "-tt", "-F", "/dev/null", "-i", dir.File("caller_key"), "-o",
                            "BatchMode=yes", "-o", "StrictHostKeyChecking=no", "-o",
                            "UserKnownHostsFile=/dev/null", "-o", "ConnectionAttempts=20", "-o",
                            "LogLevel=ERROR", "-p", std::to_string(port), user + "@127.0.0.1"},
                           client_setup);
  ::close(fds[1]);

  const std::vector<SshStep> steps = {
      {"", 25, " ", false},
      {"space", 24, "\r"},
      {"space enter", 25, "\r"},
      {"space enter enter", 25, "\x1b"},
      {"space enter enter esc", 25, "\x1b"},
      {"space enter enter esc esc", 24, "\x1b[D"},
      {"space enter enter esc esc left", 24, "\r"},
      {"space enter enter esc esc left enter", 25, ""},
  };
  std::vector<std::unique_ptr<Reference>> references;
  for (const SshStep& step : steps) {
    references.push_back(std::make_unique<Reference>(step.reference_keys));
  }
  CallerScreen screen(false);
  std::string data;
  std::size_t reached = 0;
  std::string failure = "nothing came";
  bool closed = false;
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    ::poll(&p, 1, 20);
    char buffer[4096];
    const ssize_t n = ::recv(fds[0], buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) closed = true;
    if (n > 0) data.append(buffer, static_cast<std::size_t>(n));
    screen.Catch(data);
    if (reached == steps.size()) continue;
    const SshStep& step = steps[reached];
    const auto differences =
        Differences(screen.pc(), references[reached]->session.pc(), step.rows, true, step.colours);
    if (!differences.empty()) {
      failure = step.reference_keys + ": " + differences.front();
      continue;
    }
    failure.clear();
    if (!step.type.empty()) {
      EXPECT_EQ(::send(fds[0], step.type.data(), step.type.size(), MSG_NOSIGNAL),
                static_cast<ssize_t>(step.type.size()));
    }
    ++reached;
  }
  EXPECT_EQ(reached, steps.size())
      << failure << "\n"
      << testing::ReadFile(dir.File("sshd.log")) << testing::ReadFile(dir.File("ssh.stderr"));
  EXPECT_TRUE(closed) << "the door ended the session";
  EXPECT_EQ(ssh.Wait(30s), 0) << "ssh passes on the door's exit code: the credits";
  ::close(fds[0]);
  ::kill(sshd.pid, SIGTERM);
  EXPECT_NE(sshd.Wait(30s), -1);
}

}  // namespace
}  // namespace vz
