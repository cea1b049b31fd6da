/*
 * A table-driven test of parse_callback_url. Each URL is parsed against the app's scheme and must
 * give exactly the expected request and state pair, or nothing.
 */
#include "bridge/callback_url.h"

#include <gtest/gtest.h>

namespace {

using lumaro::auth_callback::CallbackParams;
using lumaro::auth_callback::parse_callback_url;

constexpr const char* kScheme = "app.lumaro.desktop";

// One row holds the input URL and the pair it must produce, with std::nullopt where the URL must
// be refused.
struct Case {
  const char* url;
  std::optional<CallbackParams> expected;
};

// The pair that every accepted spelling of the canonical URL must yield.
const CallbackParams kPair{"req_1", "st-2"};

class CallbackUrlTest : public ::testing::TestWithParam<Case> {};

TEST_P(CallbackUrlTest, TakesTheRequestAndStateOnlyFromTheExactForm) {
  EXPECT_EQ(parse_callback_url(GetParam().url, kScheme), GetParam().expected) << GetParam().url;
}

// The accepted rows show that scheme and host match in any case. User info, port and fragment are
// ignored. "+" and percent escapes decode to raw bytes, empty values count, and dot segments are
// resolved before the path is compared. The refused rows show that the host must be literal and
// the path "/complete" exact and case-sensitive. The query must hold request and state once each
// and nothing else; an empty pair between two "&" is skipped.
INSTANTIATE_TEST_SUITE_P(
    Forms, CallbackUrlTest,
    ::testing::Values(
        // accepted
        Case{"app.lumaro.desktop://auth/complete?request=req_1&state=st-2", kPair},
        Case{"app.lumaro.desktop://auth/complete?state=st-2&request=req_1", kPair},
        Case{"app.lumaro.desktop://Auth/complete?request=req_1&state=st-2", kPair},
        Case{"APP.Lumaro.Desktop://auth/complete?request=req_1&state=st-2", kPair},
        Case{"app.lumaro.desktop://user:pw@auth:8080/complete?request=req_1&state=st-2#frag", kPair},
        Case{"app.lumaro.desktop://auth/complete?request=a+b%2Fc&state=%C3%A9", CallbackParams{"a b/c", "\xC3\xA9"}},
        Case{"app.lumaro.desktop://auth/complete?request=&state=", CallbackParams{"", ""}},
        Case{"app.lumaro.desktop://auth/x/../complete?request=req_1&state=st-2", kPair},
        // another scheme, host or path
        Case{"app.lumaro.desktopx://auth/complete?request=req_1&state=st-2", std::nullopt},
        Case{"https://auth/complete?request=req_1&state=st-2", std::nullopt},
        Case{"app.lumaro.desktop://login/complete?request=req_1&state=st-2", std::nullopt},
        Case{"app.lumaro.desktop://%61uth/complete?request=req_1&state=st-2", std::nullopt},
        Case{"app.lumaro.desktop:auth/complete?request=req_1&state=st-2", std::nullopt},
        Case{"app.lumaro.desktop:///complete?request=req_1&state=st-2", std::nullopt},
        Case{"app.lumaro.desktop://auth/complete/?request=req_1&state=st-2", std::nullopt},
        Case{"app.lumaro.desktop://auth/Complete?request=req_1&state=st-2", std::nullopt},
        Case{"app.lumaro.desktop://auth?request=req_1&state=st-2", std::nullopt},
        // the query: exactly the two parameters, each once
        Case{"app.lumaro.desktop://auth/complete?request=req_1", std::nullopt},
        Case{"app.lumaro.desktop://auth/complete?state=st-2", std::nullopt},
        Case{"app.lumaro.desktop://auth/complete", std::nullopt},
        Case{"app.lumaro.desktop://auth/complete?request=req_1&state=st-2&extra=1", std::nullopt},
        Case{"app.lumaro.desktop://auth/complete?request=req_1&state=st-2&state=st-2", std::nullopt},
        Case{"app.lumaro.desktop://auth/complete?request=req_1&request=req_1&state=st-2", std::nullopt},
        Case{"app.lumaro.desktop://auth/complete?request=req_1&&state=st-2", kPair},
        Case{"app.lumaro.desktop://auth/complete?Request=req_1&state=st-2", std::nullopt},
        // not a URL at all
        Case{"", std::nullopt}, Case{"auth/complete?request=req_1&state=st-2", std::nullopt}));

}  // namespace
