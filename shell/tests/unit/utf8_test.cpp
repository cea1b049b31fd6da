/*
 * Runs lumaro::valid_utf8 over a table of byte strings. Well-formed sequences of one to four bytes
 * must pass, including an embedded NUL and U+10FFFF. Stray continuations, truncation, overlong
 * forms, surrogates, values above U+10FFFF and bad continuation bytes must fail.
 */
#include "bridge/utf8.h"

#include <gtest/gtest.h>

namespace {

// One input and whether it must be accepted.
struct Case {
  std::string bytes;
  bool valid;
};

class Utf8Test : public ::testing::TestWithParam<Case> {};

// Each Case runs as its own instance, so one failure does not hide the others.
TEST_P(Utf8Test, AcceptsOnlyWellFormedSequences) { EXPECT_EQ(lumaro::valid_utf8(GetParam().bytes), GetParam().valid); }

// std::string("a\0b", 3) keeps the NUL byte, where a plain literal would stop at it.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Test,
                         ::testing::Values(Case{"", true}, Case{"{\"access_token\":\"x\"}", true},
                                           Case{"\xC3\xA9", true}, Case{"\xE2\x82\xAC", true},
                                           Case{"\xF0\x9F\x98\x80", true}, Case{"\xF4\x8F\xBF\xBF", true},
                                           Case{std::string("a\0b", 3), true},
                                           Case{"\xFF", false},              // never a lead byte
                                           Case{"\x80", false},              // continuation without a lead
                                           Case{"\xC3", false},              // cut short
                                           Case{"\xE2\x82", false},          // cut short
                                           Case{"\xC0\xAF", false},          // overlong "/"
                                           Case{"\xE0\x80\xAF", false},      // overlong
                                           Case{"\xF0\x80\x80\xAF", false},  // overlong
                                           Case{"\xED\xA0\x80", false},      // surrogate
                                           Case{"\xF4\x90\x80\x80", false},  // past U+10FFFF
                                           Case{"\xC3\x28", false}));        // bad continuation

}  // namespace
