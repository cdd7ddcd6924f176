/*
 * Raises real signals in the test's own thread to check that they are blocked while a watch lives,
 * come out of its descriptor, and are unblocked again both at its end and when its constructor
 * throws.
 */
#include "host/front_end/signal_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <system_error>

namespace vz {
namespace {

// Given no new set, sigprocmask changes nothing and only reports the mask.
bool Blocked(int signal) {
  sigset_t now;
  ::sigprocmask(SIG_SETMASK, nullptr, &now);
  return sigismember(&now, signal) == 1;
}

TEST(SignalWatchTest, EndingStatusOfEachSignal) {
  EXPECT_EQ(EndingStatus(SIGTERM), kExitTerminated);
  EXPECT_EQ(EndingStatus(SIGHUP), kExitHangUp);
  for (int other : {SIGINT, SIGWINCH, SIGPIPE, SIGTSTP, SIGCONT}) {
    EXPECT_FALSE(EndingStatus(other).has_value()) << other;
  }
}

TEST(SignalWatchTest, ReadsWhatCameAndGivesTheMaskBack) {
  // A signal blocked beforehand would be in the saved mask and stay blocked after the watch.
  ASSERT_FALSE(Blocked(SIGUSR1));
  {
    SignalWatch watch({SIGUSR1, SIGUSR2});
    EXPECT_TRUE(Blocked(SIGUSR1));
    EXPECT_EQ(watch.Next(), 0);
    ASSERT_EQ(::raise(SIGUSR2), 0);
    pollfd p{watch.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_EQ(watch.Next(), SIGUSR2);
    EXPECT_EQ(watch.Next(), 0);
    // One left waiting is dropped at the end, not delivered (which would end this test).
    ASSERT_EQ(::raise(SIGUSR1), 0);
  }
  EXPECT_FALSE(Blocked(SIGUSR1));
  EXPECT_FALSE(Blocked(SIGUSR2));
}

TEST(SignalWatchTest, NoDescriptorLeavesTheSignalsAsTheyWere) {
  const auto fail = [](int, const sigset_t*, int) -> int {
    // The constructor builds its exception from errno, so an opener that fails must set it.
    errno = EMFILE;
    return -1;
  };
  try {
    SignalWatch watch({SIGUSR1}, fail);
    ADD_FAILURE() << "watched without a descriptor";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EMFILE);
  }
  EXPECT_FALSE(Blocked(SIGUSR1));
}

}  // namespace
}  // namespace vz
