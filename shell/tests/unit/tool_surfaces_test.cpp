/*
 * Tests the tool-surface registry and the parts around it: bounds clamping and checks, parsing of
 * a tool's state messages, checks on the app's answers, and the scheme handler that serves each
 * surface its document and its state endpoint. The registry fixture sends scheme requests as a
 * named webview and keeps every responder's slot. A held request therefore returns empty at once,
 * and its later answer can still be read. A state request becomes a held entry with a token, an
 * event to the main webview and an expiry timer, and it leaves through resolve, expiry, removal or
 * clear.
 */
#include "tools/tool_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fake_runtime.h"
#include "framework/app.h"
#include "tools/tool_bounds.h"
#include "tools/tool_protocol.h"
#include "tools/tool_state.h"

namespace {

using lumaro::ToolBounds;

// Clamped against an 800x600 window, {700, 10, 300, 20} keeps x 700 and shrinks the width to 800 -
// 700 = 100. A rectangle left with no area, such as y -40..0, zero width or x from 900, gives
// nullopt.
TEST(ToolBounds, ClampsIntoTheWindowAndHidesWhatIsLeftEmpty) {
  struct Case {
    ToolBounds in;
    std::optional<ToolBounds> out;
  };
  const Case cases[] = {
      {{-50, 10, 100, 20}, ToolBounds{0, 10, 50, 20}},
      {{700, 10, 300, 20}, ToolBounds{700, 10, 100, 20}},
      {{10, -40, 100, 40}, std::nullopt},
      {{10, 10, 0, 40}, std::nullopt},
      {{900, 10, 100, 40}, std::nullopt},
      {{0, 0, 800, 600}, ToolBounds{0, 0, 800, 600}},
  };
  for (const auto& c : cases) {
    auto got = lumaro::clamp_bounds(c.in, 800, 600);
    ASSERT_EQ(got.has_value(), c.out.has_value()) << c.in.x << "," << c.in.y;
    if (got) {
      EXPECT_EQ(got->x, c.out->x);
      EXPECT_EQ(got->width, c.out->width);
    }
  }
  const double inf = std::numeric_limits<double>::infinity();
  // A NaN coordinate, a negative width and an infinite height are invalid; negative coordinates
  // and zero size are valid, and clamping is what hides them.
  for (ToolBounds bad : {ToolBounds{NAN, 0, 1, 1}, ToolBounds{0, 0, -1, 1}, ToolBounds{0, 0, 1, inf}}) {
    EXPECT_FALSE(lumaro::bounds_valid(bad));
  }
  EXPECT_TRUE(lumaro::bounds_valid({-5, -5, 0, 0}));
}

// A state message is either {channel, request} or [channel, request], and whitespace around it is
// allowed. Refused are extra members, a get with data, a set without a non-negative revision, an
// unknown operation, a non-string channel, a short array and trailing text.
TEST(StateMessage, AcceptsExactlyTheTwoShapes) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"channel":"c","request":{"operation":"get","id":"1"}})", true},
      {R"(  ["c",{"operation":"set","id":"1","data":{"a":[1]},"revision":3}]  )", true},
      {R"({"channel":"c","request":{"operation":"get","id":"1"},"extra":1})", false},
      {R"({"channel":"c","request":{"operation":"get","id":"1","data":1}})", false},
      {R"({"channel":"c","request":{"operation":"set","id":"1","data":1}})", false},
      {R"({"channel":"c","request":{"operation":"set","id":"1","data":1,"revision":-1}})", false},
      {R"({"channel":"c","request":{"operation":"delete","id":"1"}})", false},
      {R"({"channel":1,"request":{"operation":"get","id":"1"}})", false},
      {R"(["c"])", false},
      {R"({"channel":"c","request":{"operation":"get","id":"1"}} x)", false},
      {"not json", false},
  };
  for (auto [body, ok] : cases) EXPECT_EQ(lumaro::parse_state_message(body).has_value(), ok) << body;
}

TEST(StateMessage, NestingStopsAt32LevelsBelowTheTop) {
  auto nested = [](int depth, const char* inner) { return std::string(depth, '[') + inner + std::string(depth, ']'); };
  // With 33 brackets around 1, the number sits 33 levels below the top array and is refused; with
  // an empty innermost array the deepest value is 32 levels down and passes.
  EXPECT_FALSE(lumaro::valid_json(nlohmann::json::parse(nested(33, "1"))));
  EXPECT_TRUE(lumaro::valid_json(nlohmann::json::parse(nested(33, ""))));
}

// A success carries result and no code or message; a failure carries a known code and a message
// and no result. Revision 2^53 is refused, and "oops" is not a known code.
TEST(StateAnswer, ShapeFollowsOk) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"id":"1","ok":true,"result":{"data":null,"revision":0}})", true},
      {R"({"id":"1","ok":false,"code":"conflict","message":"Changed"})", true},
      {R"({"id":"1","ok":true,"result":{"data":null,"revision":0},"message":"x"})", false},
      {R"({"id":"1","ok":true,"result":{"data":null,"revision":9007199254740992}})", false},
      {R"({"id":"1","ok":false,"code":"oops","message":"x"})", false},
      {R"({"id":"1","ok":false,"code":"invalid"})", false},
      {R"({"id":"1","ok":false,"result":{"data":1,"revision":1},"code":"invalid","message":"x"})", false},
  };
  for (auto [text, ok] : cases) EXPECT_EQ(lumaro::valid_answer(nlohmann::json::parse(text)), ok) << text;
  // answer_text writes the members in the fixed order id, ok, code, message, whatever order they
  // came in.
  EXPECT_EQ(lumaro::answer_text(nlohmann::json::parse(R"({"ok":false,"message":"m","id":"7","code":"invalid"})")),
            R"({"id":"7","ok":false,"code":"invalid","message":"m"})");
}

class ToolRegistryTest : public ::testing::Test {
 protected:
  // Only the registry is managed here; these tests need no desktop or router.
  ToolRegistryTest() { app.state().manage(std::make_shared<lumaro::ToolSurfaces>()); }

  lumaro::ToolSurfaces& surfaces() { return app.state().get<lumaro::ToolSurfaces>(); }

  // Sends a scheme request as the named webview and collects its answer.
  std::optional<fw::SchemeResponse> request(const std::string& webview, const std::string& method,
                                            const std::string& uri, const std::string& body = {}) {
    // Shared with the responder so an answer given after request returns still lands here; answers
    // keeps every slot alive for later checks.
    auto answer = std::make_shared<std::optional<fw::SchemeResponse>>();
    answers.push_back(answer);
    lumaro::handle_protocol(app, {webview, uri, method, {}, {body.begin(), body.end()}},
                            fw::SchemeResponder([answer](fw::SchemeResponse r) { *answer = std::move(r); }));
    return *answer;
  }

  static std::string text(const fw::SchemeResponse& r) { return {r.body.begin(), r.body.end()}; }

  FakeRuntime runtime;
  fw::App app{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, runtime};
  std::vector<std::shared_ptr<std::optional<fw::SchemeResponse>>> answers;
};

// Labels come from a counter that refusals do not advance. 1 is removed, 2 through 9 fill the
// eight places, the ninth insert is refused, and after 2 is freed the next label is 10.
TEST_F(ToolRegistryTest, LabelsAreNeverReusedAndTheNinthSurfaceIsRefused) {
  auto first = surfaces().insert("<p>1</p>", std::nullopt);
  EXPECT_EQ(first.value(), "interactive-tool-1");
  surfaces().remove("interactive-tool-1");
  EXPECT_EQ(surfaces().insert("<p>2</p>", std::nullopt).value(), "interactive-tool-2");
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(surfaces().insert("x", std::nullopt));
  auto ninth = surfaces().insert("x", std::nullopt);
  ASSERT_FALSE(ninth);
  EXPECT_EQ(ninth.error(), "Close an interactive tool before opening another");
  surfaces().remove("interactive-tool-2");
  EXPECT_EQ(surfaces().insert("x", std::nullopt).value(), "interactive-tool-10");
}

TEST_F(ToolRegistryTest, ServesEachSurfaceOnlyItsOwnDocument) {
  surfaces().insert("<p>mine</p>", "notes");
  // The query string does not change which document is served.
  auto own = request("interactive-tool-1", "GET", "lumaro-tool://localhost/interactive-tool-1?v=2");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200);
  EXPECT_EQ(text(*own), "<p>mine</p>");
  ASSERT_EQ(own->headers.size(), 5u);
  EXPECT_EQ(own->headers[0], (std::pair<std::string, std::string>{"content-type", "text/html; charset=utf-8"}));
  EXPECT_EQ(own->headers[1],
            (std::pair<std::string, std::string>{
                "content-security-policy",
                "sandbox allow-scripts; default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                "img-src data: blob:; font-src data:; connect-src lumaro-tool:; webrtc 'block'; frame-src about:; "
                "worker-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'"}));

  auto local_form = request("interactive-tool-1", "GET", "http://lumaro-tool.localhost/interactive-tool-1");
  EXPECT_EQ(local_form->status, 200);
  // An unknown surface gets 404, but still with the full header set.
  auto missing = request("main", "GET", "lumaro-tool://localhost/main");
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->headers.size(), 5u);

  struct Case {
    const char* webview;
    const char* method;
    const char* uri;
  };
  // Another webview's document, other methods, GET on the state path, POST on the document and
  // another webview's state path all get a bare 404 with no headers.
  const Case refused[] = {
      {"interactive-tool-2", "GET", "lumaro-tool://localhost/interactive-tool-1"},
      {"interactive-tool-1", "OPTIONS", "lumaro-tool://localhost/interactive-tool-1"},
      {"interactive-tool-1", "GET", "lumaro-tool://localhost/interactive-tool-1/state"},
      {"interactive-tool-1", "POST", "lumaro-tool://localhost/interactive-tool-1"},
      {"interactive-tool-2", "POST", "lumaro-tool://localhost/interactive-tool-1/state"},
  };
  for (const auto& c : refused) {
    auto answer = request(c.webview, c.method, c.uri, R"({"channel":"notes","request":{"operation":"get","id":"1"}})");
    ASSERT_TRUE(answer) << c.uri;
    EXPECT_EQ(answer->status, 404) << c.webview << " " << c.method << " " << c.uri;
    EXPECT_TRUE(answer->headers.empty());
  }
}

TEST_F(ToolRegistryTest, StateRequestsAreHeldAnsweredOnceAndRefusedOverLimits) {
  surfaces().insert("<p>t</p>", "notes");
  app.events().listen("main", "lumaro-tool-state-request", 1);
  const std::string state = "lumaro-tool://localhost/interactive-tool-1/state";
  auto get = [](const std::string& id, const std::string& channel = "notes") {
    return R"({"channel":")" + channel + R"(","request":{"operation":"get","id":")" + id + R"("}})";
  };
  // This oversized body is refused as 404, while a body that does not parse gets 400.
  EXPECT_EQ(request("interactive-tool-1", "POST", state, std::string(1049601, ' '))->status, 404);
  EXPECT_EQ(request("interactive-tool-1", "POST", state, "{")->status, 400);

  // The next turn delivers one event to main naming the surface, token "1" and the request, and
  // arms a 30-second expiry timer.
  EXPECT_FALSE(request("interactive-tool-1", "POST", state, get("r1")));  // held
  runtime.turn();
  ASSERT_EQ(runtime.deliveries.size(), 1u);
  const auto& event = runtime.deliveries[0].second[0]["payload"];
  EXPECT_EQ(event["surface"], "interactive-tool-1");
  EXPECT_EQ(event["token"], "1");
  EXPECT_EQ(event["request"]["id"], "r1");
  ASSERT_EQ(runtime.timed.size(), 1u);
  EXPECT_EQ(runtime.timed[0].first, std::chrono::milliseconds(30000));

  // A channel other than the surface's, or an id of 129 characters, is answered at once with the
  // unavailable failure; an id of 128 characters is held.
  for (const auto& body : {get("r2", "notez"), get(std::string(129, 'i'))}) {
    auto refused = request("interactive-tool-1", "POST", state, body);
    ASSERT_TRUE(refused);
    EXPECT_NE(text(*refused).find(R"("ok":false,"code":"unavailable","message":"App data is unavailable. Try again.")"),
              std::string::npos);
  }
  EXPECT_FALSE(request("interactive-tool-1", "POST", state, get(std::string(128, 'i'))));

  // The answer's id must match the id of the held request.
  auto wrong =
      surfaces().resolve("interactive-tool-1", "1",
                         nlohmann::json::parse(R"({"id":"other","ok":false,"code":"invalid","message":"x"})"), "{}");
  EXPECT_EQ(wrong.error(), "The app data response belongs to another request");
  auto answer = nlohmann::json::parse(R"({"id":"r1","ok":true,"result":{"data":{"n":1},"revision":2}})");
  ASSERT_TRUE(surfaces().resolve("interactive-tool-1", "1", answer, lumaro::answer_text(answer)));
  // answers[2] belongs to the r1 request, the third one sent.
  ASSERT_TRUE(*answers[2]);
  EXPECT_EQ(text(**answers[2]), R"({"id":"r1","ok":true,"result":{"data":{"n":1},"revision":2}})");
  runtime.timed[0].second();  // the expiry comes late: nothing happens
  // Resolving a token that was already answered succeeds and changes nothing.
  EXPECT_TRUE(surfaces().resolve("interactive-tool-1", "1", answer, "{}"));
  // Only the held request with the 128-character id remains, and removing its surface drops it.
  EXPECT_EQ(surfaces().pending_count(), 1u);
  surfaces().remove("interactive-tool-1");
  EXPECT_EQ(surfaces().pending_count(), 0u);
}

// Sixty-four held requests fill the surface's quota, so the next one is answered at once;
// interactive-tool-2, which has no channel, is also answered at once.
TEST_F(ToolRegistryTest, SixtyFifthRequestOfOneSurfaceIsRefused) {
  surfaces().insert("<p>t</p>", "c");
  const std::string state = "lumaro-tool://localhost/interactive-tool-1/state";
  for (int i = 0; i < 64; ++i) {
    EXPECT_FALSE(request("interactive-tool-1", "POST", state,
                         R"({"channel":"c","request":{"operation":"get","id":")" + std::to_string(i) + R"("}})"));
  }
  EXPECT_TRUE(
      request("interactive-tool-1", "POST", state, R"({"channel":"c","request":{"operation":"get","id":"x"}})"));
  surfaces().insert("<p>t</p>", std::nullopt);
  EXPECT_TRUE(request("interactive-tool-2", "POST", "lumaro-tool://localhost/interactive-tool-2/state",
                      R"({"channel":"c","request":{"operation":"get","id":"y"}})"));
  // clear drops every held request.
  surfaces().clear();
  EXPECT_EQ(surfaces().pending_count(), 0u);
}

}  // namespace

namespace {

// After resolve throws inside the registry lock, every later call reports the registry as
// unavailable: inserts and lookups fail, state requests get the unavailable answer at once and
// documents get 404.
TEST_F(ToolRegistryTest, AFailureWhileHoldingTheLockLeavesTheRegistryUnavailable) {
  surfaces().insert("<p>t</p>", "notes");
  const std::string state = "lumaro-tool://localhost/interactive-tool-1/state";
  const std::string get = R"({"channel":"notes","request":{"operation":"get","id":"r1"}})";
  EXPECT_FALSE(request("interactive-tool-1", "POST", state, get));  // parked
  // An answer without an id fails inside the lock (the command checks its
  // shape first; the registry itself does not).
  EXPECT_ANY_THROW(surfaces().resolve("interactive-tool-1", "1", nlohmann::json{{"ok", true}}, "{}"));

  EXPECT_EQ(surfaces().insert("x", std::nullopt).error(), "Tool surfaces are unavailable");
  EXPECT_EQ(surfaces().contains("interactive-tool-1").error(), "Tool surfaces are unavailable");
  auto answer = lumaro::unavailable_answer("r1");
  EXPECT_EQ(surfaces().resolve("interactive-tool-1", "1", answer, "{}").error(), "App data is unavailable");
  auto refused = request("interactive-tool-1", "POST", state, get);
  ASSERT_TRUE(refused);
  EXPECT_EQ(text(*refused),
            R"({"id":"r1","ok":false,"code":"unavailable","message":"App data is unavailable. Try again."})");
  EXPECT_EQ(request("interactive-tool-1", "GET", "lumaro-tool://localhost/interactive-tool-1")->status, 404);
  surfaces().remove("interactive-tool-1");
  surfaces().expire("1");
  surfaces().clear();  // all do nothing
}

}  // namespace
