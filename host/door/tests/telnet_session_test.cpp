/*
 * Plays the caller's side of telnet with raw bytes and checks what TelnetSession passes on,
 * remembers and queues in its outbox. The session has no socket, so Receive is given the bytes
 * directly and replies are read from outbox(). The last test covers LineEndFilter, which works on
 * plain data and knows nothing of telnet.
 */
#include "host/door/telnet_session.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

constexpr int kIac = 255, kWill = 251, kDo = 253, kSb = 250, kSe = 240;

TEST(TelnetSessionTest, AsksForTheDoorsOptions) {
  TelnetSession telnet;
  telnet.Negotiate();
  // The options by number: 1 is echo, 3 suppress go-ahead, 0 binary, 31 window size and 24
  // terminal type.
  EXPECT_EQ(telnet.outbox(), Bytes({kIac, kWill, 1, kIac, kWill, 3, kIac, kWill, 0, kIac, kDo, 0,
                                    kIac, kDo, 31, kIac, kDo, 24}));
}

TEST(TelnetSessionTest, DataComesOutOfTheCommandsAndIacIsDoubledGoingOut) {
  TelnetSession telnet;
  std::string data;
  // A doubled IAC is one data byte of 255, while IAC NOP is a command and vanishes from the data.
  telnet.Receive(Bytes({'a', kIac, kIac, 'b', kIac, 241 /* NOP */, 'c'}), data);
  EXPECT_EQ(data, Bytes({'a', 255, 'b', 'c'}));
  telnet.Send(Bytes({'x', 255, 'y'}));
  EXPECT_EQ(telnet.outbox(), Bytes({'x', kIac, kIac, 'y'}));
}

TEST(TelnetSessionTest, TheCallersWindowAndTerminalType) {
  TelnetSession telnet;
  telnet.Negotiate();
  // Empties the queue of the opening requests, so that what is found later was sent in answer to
  // the caller.
  telnet.outbox().clear();
  std::string data;
  // Each side is two bytes, high byte first: 0, 100 is 0 * 256 + 100 = 100 columns, and 0, 40 is
  // 40 rows.
  telnet.Receive(Bytes({kIac, kWill, 31, kIac, kSb, 31, 0, 100, 0, 40, kIac, kSe}), data);
  EXPECT_TRUE(telnet.TakeResize());
  EXPECT_FALSE(telnet.TakeResize());
  EXPECT_EQ(telnet.columns(), 100);
  EXPECT_EQ(telnet.rows(), 40);
  // A size of zero is a side the caller does not know: nothing changes.
  telnet.Receive(Bytes({kIac, kSb, 31, 0, 0, 0, 40, kIac, kSe}), data);
  EXPECT_FALSE(telnet.TakeResize());
  // Offered, the terminal type is asked for; its answer is kept.
  telnet.Receive(Bytes({kIac, kWill, 24}), data);
  // After option 24, a 1 means "send your type"; the caller's reply below carries 0, "it is".
  EXPECT_NE(telnet.outbox().find(Bytes({kIac, kSb, 24, 1, kIac, kSe})), std::string::npos);
  telnet.Receive(Bytes({kIac, kSb, 24, 0, 'A', 'N', 'S', 'I', kIac, kSe}), data);
  EXPECT_EQ(telnet.terminal_type(), "ANSI");
  EXPECT_EQ(data, "");
}

TEST(TelnetSessionTest, InterruptProcessAndBreakAreTheCallersCtrlC) {
  TelnetSession telnet;
  std::string data;
  telnet.Receive(Bytes({kIac, 244}), data);
  EXPECT_TRUE(telnet.TakeInterrupt());
  EXPECT_FALSE(telnet.TakeInterrupt());
  telnet.Receive(Bytes({kIac, 243}), data);
  EXPECT_TRUE(telnet.TakeInterrupt());
}

TEST(LineEndFilterTest, EnterArrivesOneWayOrAnotherAsOneCarriageReturn) {
  const struct {
    std::vector<std::string> pieces;
    std::string out;
  } cases[] = {
      {{std::string("a\r\0b", 4)}, "a\rb"},
      {{"a\r\nb"}, "a\rb"},
      {{"a\rb"}, "a\rb"},
      {{"\n"}, "\n"},
      {{"\r", std::string(1, '\0'), "x"}, "\rx"},  // CR NUL split between reads
      {{"\r", "\n", "\r", "\n"}, "\r\r"},
      {{"\r\r\n"}, "\r\r"},
  };
  for (const auto& c : cases) {
    // One filter serves all pieces of a case, since it must remember a CR at the end of one piece
    // to drop the LF or NUL that starts the next.
    LineEndFilter filter;
    std::string out;
    for (const std::string& piece : c.pieces) filter.Filter(piece, out);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
}  // namespace vz
