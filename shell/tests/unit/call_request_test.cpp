/*
 * Checks how fw::invocation_from_request turns the page's JSON call into an invocation, and which
 * malformed calls it refuses.
 */
#include "framework/call_request.h"

#include <gtest/gtest.h>

namespace {

TEST(CallRequest, ReadsJsonArgumentsAndRawBodies) {
  auto plain = fw::invocation_from_request({{"id", 1}, {"cmd", "open_external"}, {"args", {{"url", "https://a"}}}});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->command, "open_external");
  EXPECT_EQ(plain->args["url"], "https://a");
  EXPECT_FALSE(plain->has_raw);

  // The raw form carries a base64 body and string headers in place of "args". The header is looked
  // up below by its lowercased name, and args is still an object when the call has no "args".
  auto raw = fw::invocation_from_request({{"id", 2},
                                          {"cmd", "save_download"},
                                          {"raw", {{"body", "AAH+/w=="}, {"headers", {{"X-Filename", "a%20b.txt"}}}}}});
  ASSERT_TRUE(raw);
  EXPECT_TRUE(raw->has_raw);
  EXPECT_EQ(raw->raw.body, (std::vector<std::uint8_t>{0, 1, 254, 255}));
  EXPECT_EQ(raw->raw.headers.at("x-filename"), "a%20b.txt");
  EXPECT_TRUE(raw->args.is_object());
}

// Each case has one flaw: a null call, no id, no cmd, a non-string cmd, non-object args, a body
// that is not base64, a non-string header value, or raw that is not an object.
TEST(CallRequest, RefusesMalformedCalls) {
  const fw::json cases[] = {
      nullptr,
      {{"cmd", "x"}},
      {{"id", 1}},
      {{"id", 1}, {"cmd", 3}},
      {{"id", 1}, {"cmd", "x"}, {"args", "not an object"}},
      {{"id", 1}, {"cmd", "x"}, {"raw", {{"body", "***"}}}},
      {{"id", 1}, {"cmd", "x"}, {"raw", {{"body", "AA=="}, {"headers", {{"a", 1}}}}}},
      {{"id", 1}, {"cmd", "x"}, {"raw", "AA=="}},
  };
  for (const auto& request : cases) EXPECT_FALSE(fw::invocation_from_request(request)) << request;
}

}  // namespace
