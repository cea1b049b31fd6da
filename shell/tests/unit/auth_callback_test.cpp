/*
 * Tests sign-in callback handling in the auth_callback namespace against a fake runtime.
 * set_request registers one request id and state pair, receive matches incoming callback URLs
 * against it, and clear_request removes it. A match raises the main window and then emits kEvent,
 * which only the "main" webview receives even though "other" listens too. The fixture owns the
 * runtime, the app and an AuthCallbacks state. received() runs one runtime turn and collects the
 * payloads, and poison() leaves the state's holder unusable.
 */
#include "bridge/auth_callback.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge/auth_callbacks.h"
#include "fake_runtime.h"

namespace {

namespace callback = lumaro::auth_callback;

// Error text expected for a refused registration.
constexpr const char* kInvalid = "Invalid sign-in request";
// Error text expected once the AuthCallbacks holder is unusable.
constexpr const char* kUnavailable = "Sign-in state is unavailable";

// Builds a callback URL with the request parameter first and the state second.
std::string callback_url(const std::string& request, const std::string& state) {
  return "app.lumaro.desktop://auth/complete?request=" + request + "&state=" + state;
}

// Records which windows were brought forward, and how many main-loop tasks
// (event deliveries among them) were already queued at that moment.
class WindowRuntime : public FakeRuntime {
 public:
  // Records the number of tasks queued at the moment of presenting, so a test can tell whether the
  // window came up before the event was queued. Reports success only for "main".
  bool present_window(const std::string& window) override {
    presented.emplace_back(window, tasks.size());
    return window == "main";
  }
  std::vector<std::pair<std::string, std::size_t>> presented;
};

class AuthCallbackTest : public ::testing::Test {
 protected:
  // Both webviews listen for the event, so a delivery to "other" would show up in received().
  AuthCallbackTest() {
    app.state().manage(std::make_shared<lumaro::AuthCallbacks>());
    app.events().listen("main", callback::kEvent, 1);
    app.events().listen("other", callback::kEvent, 1);
  }

  // The payloads of "lumaro-auth-callback" each webview received.
  std::vector<std::pair<std::string, fw::json>> received() {
    // Runs the queued tasks first so deliveries are filled, then clears them, so each call sees
    // only new events.
    runtime.turn();
    std::vector<std::pair<std::string, fw::json>> out;
    for (auto& [webview, batch] : runtime.deliveries) {
      for (auto& message : batch) out.emplace_back(webview, message["payload"]);
    }
    runtime.deliveries.clear();
    return out;
  }

  // Throwing inside `with` is how the test makes the holder unusable for later operations.
  void poison() {
    auto& state = app.state().get<lumaro::AuthCallbacks>();
    EXPECT_THROW(state.pending.with([](auto&) { throw std::runtime_error("holder failed"); }), std::runtime_error);
  }

  WindowRuntime runtime;
  fw::App app{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, runtime};
};

struct Registration {
  std::string request_id;
  std::string state;
  bool accepted;
};

class RegistrationTest : public AuthCallbackTest, public ::testing::WithParamInterface<Registration> {};

TEST_P(RegistrationTest, AcceptsOnlyOneTo256BytesOfTheBase64UrlAlphabet) {
  const auto& c = GetParam();
  auto error = callback::set_request(app, c.request_id, c.state);
  if (c.accepted) {
    EXPECT_EQ(error, std::nullopt);
  } else {
    EXPECT_EQ(error, kInvalid);
  }
}

// Lengths of 256 pass and 257 fail; empty values fail, as do '=', '.', space, '/', '+' and
// non-ASCII bytes.
INSTANTIATE_TEST_SUITE_P(Pairs, RegistrationTest,
                         ::testing::Values(Registration{"Abc_123-xyz", "STATE_09-az", true},
                                           Registration{std::string(256, 'r'), "s", true},
                                           Registration{std::string(257, 'r'), "s", false},
                                           Registration{"r", "", false}, Registration{"", "s", false},
                                           Registration{"r", "abc=", false}, Registration{"r", "a.b", false},
                                           Registration{"r", "a b", false}, Registration{"r/", "s", false},
                                           Registration{"r", "\xC3\xA9", false}, Registration{"r", "a+b", false}));

// A refused registration leaves "first"/"one" registered, so its callback still produces one
// event.
TEST_F(AuthCallbackTest, ARefusedRegistrationLeavesTheEarlierOneInPlace) {
  ASSERT_EQ(callback::set_request(app, "first", "one"), std::nullopt);
  EXPECT_EQ(callback::set_request(app, "second", "a.b"), kInvalid);
  EXPECT_EQ(callback::receive(app, callback_url("first", "one")), std::nullopt);
  EXPECT_EQ(received().size(), 1u);
}

TEST_F(AuthCallbackTest, AMatchingCallbackRaisesTheMainWindowThenWakesOnlyTheMainWebview) {
  ASSERT_EQ(callback::set_request(app, "req_1", "st-2"), std::nullopt);
  EXPECT_EQ(callback::receive(app, callback_url("req_1", "st-2")), std::nullopt);
  ASSERT_EQ(runtime.presented.size(), 1u);
  // Zero queued tasks at presentation means the window was raised before the event was queued.
  EXPECT_EQ(runtime.presented[0], std::make_pair(std::string("main"), std::size_t{0}));  // before the event
  auto events = received();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "main");
  EXPECT_EQ(events[0].second, fw::json({{"route", "desktop-auth"}, {"request_id", "req_1"}, {"state", "st-2"}}));
}

TEST_F(AuthCallbackTest, CallbacksThatDoNotMatchTheRegistrationAreIgnoredQuietly) {
  EXPECT_EQ(callback::receive(app, callback_url("req_1", "st-2")), std::nullopt);  // nothing registered
  ASSERT_EQ(callback::set_request(app, "req_1", "st-2"), std::nullopt);
  // Rejected forms: wrong state, wrong request id, different case, a repeated state parameter, an
  // extra parameter, and a trailing slash on the path. Each returns no error.
  for (const auto& url : {callback_url("req_1", "st-3"), callback_url("req_2", "st-2"), callback_url("REQ_1", "st-2"),
                          callback_url("req_1", "st-2") + "&state=st-2", callback_url("req_1", "st-2") + "&x=1",
                          std::string("app.lumaro.desktop://auth/complete/?request=req_1&state=st-2")}) {
    EXPECT_EQ(callback::receive(app, url), std::nullopt) << url;
  }
  EXPECT_TRUE(runtime.presented.empty());
  EXPECT_TRUE(received().empty());
}

TEST_F(AuthCallbackTest, ASecondRegistrationReplacesTheFirst) {
  ASSERT_EQ(callback::set_request(app, "first", "one"), std::nullopt);
  ASSERT_EQ(callback::set_request(app, "second", "two"), std::nullopt);
  EXPECT_EQ(callback::receive(app, callback_url("first", "one")), std::nullopt);
  EXPECT_TRUE(received().empty());
  EXPECT_EQ(callback::receive(app, callback_url("second", "two")), std::nullopt);
  EXPECT_EQ(received().size(), 1u);
}

TEST_F(AuthCallbackTest, TheRegistrationServesEveryMatchUntilClearedWithItsOwnIdentifier) {
  ASSERT_EQ(callback::set_request(app, "req", "st"), std::nullopt);
  EXPECT_EQ(callback::receive(app, callback_url("req", "st")), std::nullopt);
  EXPECT_EQ(callback::receive(app, callback_url("req", "st")), std::nullopt);
  EXPECT_EQ(received().size(), 2u);

  // Clearing with a different id, even an invalid one, reports nothing and leaves "req"
  // registered.
  EXPECT_EQ(callback::clear_request(app, "other"), std::nullopt);
  EXPECT_EQ(callback::clear_request(app, "not valid = anything"), std::nullopt);
  EXPECT_EQ(callback::receive(app, callback_url("req", "st")), std::nullopt);
  EXPECT_EQ(received().size(), 1u);

  EXPECT_EQ(callback::clear_request(app, "req"), std::nullopt);
  EXPECT_EQ(callback::receive(app, callback_url("req", "st")), std::nullopt);
  EXPECT_TRUE(received().empty());
  // Three presentations: the two matches before any clear and the one after the clears that did
  // not match.
  EXPECT_EQ(runtime.presented.size(), 3u);
}

// NoWindows keeps FakeRuntime's own present_window; the event must be delivered whatever that
// returns.
TEST_F(AuthCallbackTest, AMatchWithoutAMainWindowStillWakesThePage) {
  struct NoWindows : FakeRuntime {
  } bare;
  fw::App windowless{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, bare};
  windowless.state().manage(std::make_shared<lumaro::AuthCallbacks>());
  windowless.events().listen("main", callback::kEvent, 1);
  ASSERT_EQ(callback::set_request(windowless, "req", "st"), std::nullopt);
  EXPECT_EQ(callback::receive(windowless, callback_url("req", "st")), std::nullopt);
  bare.turn();
  EXPECT_EQ(bare.deliveries.size(), 1u);
}

// Once poisoned, every operation reports kUnavailable, but a URL that is not a callback still
// returns nullopt.
TEST_F(AuthCallbackTest, AnUnusableStateFailsAllThreeOperations) {
  ASSERT_EQ(callback::set_request(app, "req", "st"), std::nullopt);
  poison();
  EXPECT_EQ(callback::set_request(app, "req", "st"), kUnavailable);
  EXPECT_EQ(callback::clear_request(app, "req"), kUnavailable);
  EXPECT_EQ(callback::receive(app, callback_url("req", "st")), kUnavailable);
  // A URL that is no callback at all is not examined further.
  EXPECT_EQ(callback::receive(app, "https://example.com/"), std::nullopt);
  EXPECT_TRUE(received().empty());
}

}  // namespace
