/*
 * Registers one test with an empty body, which passes when run.
 */
#include <gtest/gtest.h>
TEST(TerminalInTmuxTest, Placeholder) {}
