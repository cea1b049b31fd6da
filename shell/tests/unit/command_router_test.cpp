/*
 * Runs fw::CommandRouter inside an fw::App on a fake runtime. Three stub commands record in `ran`
 * that they ran, and a capability built in the fixture grants them. Each test dispatches
 * invocations and reads the settled fw::Outcome. The async scheduler only stores tasks, so the
 * fixture decides when async commands run.
 */
#include <gtest/gtest.h>

#include "fake_runtime.h"
#include "framework/app.h"

namespace {

// Going by the cases below, the fields are window, webview, origin and whether the caller is the
// top document; this is the only caller shape the capability covers.
const fw::Caller kMain{"main", "main", "lumaro://localhost", true};

class RouterTest : public ::testing::Test {
 protected:
  RouterTest() {
    std::vector<fw::CommandSpec> commands = {
        {"set_agent_paused", fw::Runs::MainThread, fw::returning([this](fw::CommandContext& ctx) -> fw::json {
           bool paused = ctx.args.boolean("paused");
           ran.push_back("set_agent_paused");
           return paused;
         })},
        {"read_auth_session", fw::Runs::Async, fw::returning([this](fw::CommandContext& ctx) -> fw::json {
           ran.push_back("read_auth_session");
           return ctx.args.string("key");
         })},
        {"denied_one", fw::Runs::MainThread, fw::returning([this](fw::CommandContext&) -> fw::json {
           ran.push_back("denied_one");
           return nullptr;
         })},
    };
    fw::Capability capability{"main", "main", "main", "lumaro://localhost", {}};
    // Every command gets its allow permission, and denied_one also gets a deny entry, which the
    // ACL test expects to win over the allow.
    for (const auto& c : commands) capability.permissions.insert(fw::allow_permission(c));
    capability.permissions.insert("deny-denied-one");
    app.set_router(std::make_unique<fw::CommandRouter>(std::move(commands), std::vector{capability},
                                                       [this](auto task) { async.push_back(std::move(task)); }));
  }

  // Dispatches, then runs every stashed async task on this thread so async commands have settled
  // on return. The outcome starts as an "unsettled" failure, so a command that never answers reads
  // as not ok.
  fw::Outcome call(const std::string& command, fw::json args, fw::Caller caller = kMain) {
    fw::Outcome outcome = fw::Outcome::failure("unsettled");
    fw::Invocation invocation;
    invocation.command = command;
    invocation.args = std::move(args);
    invocation.caller = std::move(caller);
    invocation.responder = fw::Responder([&outcome](fw::Outcome o) { outcome = std::move(o); });
    app.dispatch(std::move(invocation));
    for (auto& task : async) task();
    async.clear();
    return outcome;
  }

  FakeRuntime runtime;
  fw::App app{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, runtime};
  std::vector<std::function<void()>> async;
  std::vector<std::string> ran;
};

// Every refusal, from an unknown name to another window, gives the same ACL text and leaves `ran`
// empty, so the check comes before arguments are read or any handler runs.
TEST_F(RouterTest, RefusesWithTheAclTextBeforeAnythingRuns) {
  struct Case {
    const char* name;
    std::string command;
    fw::Caller caller;
  };
  const std::vector<Case> cases = {
      {"unknown name", "delete_everything", kMain},
      {"name differing in case", "Set_Agent_Paused", kMain},
      {"denied name", "denied_one", kMain},
      {"frame inside the main webview", "set_agent_paused", {"main", "main", "lumaro://localhost", false}},
      {"cross-origin frame", "set_agent_paused", {"main", "main", "https://www.browserbase.com", false}},
      {"other origin at the top", "set_agent_paused", {"main", "main", "https://evil.example", true}},
      {"tool surface", "set_agent_paused", {"main", "interactive-tool-1", "lumaro-tool://x", true}},
      {"other window", "set_agent_paused", {"second", "main", "lumaro://localhost", true}},
  };
  for (const auto& c : cases) {
    auto outcome = call(c.command, {{"paused", true}}, c.caller);
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.error, "Command " + c.command + " not allowed by ACL") << c.name;
  }
  EXPECT_TRUE(ran.empty());
}

// A missing key, a string and a null each fail with an error naming both the key and the command.
TEST_F(RouterTest, ArgumentErrorsNameTheKeyAndTheCommandAndNothingRuns) {
  for (const fw::json& args : {fw::json::object(), fw::json{{"paused", "yes"}}, fw::json{{"paused", nullptr}}}) {
    auto outcome = call("set_agent_paused", args);
    EXPECT_FALSE(outcome.ok) << args;
    EXPECT_NE(outcome.error.find("`paused`"), std::string::npos) << outcome.error;
    EXPECT_NE(outcome.error.find("set_agent_paused"), std::string::npos) << outcome.error;
  }
  EXPECT_TRUE(ran.empty());
}

// No async drain here: a main-thread command has already settled when dispatch returns.
TEST_F(RouterTest, MainThreadCommandsSettleInPlaceAndAsyncOnesOnTheWorkerPool) {
  fw::Outcome sync = fw::Outcome::failure("unsettled");
  fw::Invocation invocation;
  invocation.command = "set_agent_paused";
  invocation.args = {{"paused", true}};
  invocation.caller = kMain;
  invocation.responder = fw::Responder([&sync](fw::Outcome o) { sync = std::move(o); });
  app.dispatch(std::move(invocation));
  EXPECT_TRUE(sync.ok);
  EXPECT_EQ(sync.value, true);

  auto outcome = call("read_auth_session", {{"key", "sb-session"}});
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value, "sb-session");
  EXPECT_EQ(ran, (std::vector<std::string>{"set_agent_paused", "read_auth_session"}));
}

// Underscores become hyphens under an allow- or deny- prefix. A spec with a fourth field such as
// "event" gets it as a "event:" prefix, and its invoke name joins the two with "|".
TEST(Permissions, IdentifiersComeFromTheName) {
  fw::CommandSpec app_command{"cancel_platform_request", fw::Runs::MainThread, nullptr};
  fw::CommandSpec framework_op{"emit_to", fw::Runs::MainThread, nullptr, "event"};
  EXPECT_EQ(fw::allow_permission(app_command), "allow-cancel-platform-request");
  EXPECT_EQ(fw::deny_permission(app_command), "deny-cancel-platform-request");
  EXPECT_EQ(fw::allow_permission(framework_op), "event:allow-emit-to");
  EXPECT_EQ(fw::invoke_name(framework_op), "event|emit_to");
}

// The copy shares the settle-once state, so its later reject is dropped and the callback runs
// once.
TEST(Responder, SettlesOnlyOnce) {
  int calls = 0;
  fw::Responder responder([&calls](fw::Outcome) { ++calls; });
  auto copy = responder;  // NOLINT(performance-unnecessary-copy-initialization): the copy is under test
  responder.resolve(1);
  copy.reject("late");
  EXPECT_EQ(calls, 1);
}

}  // namespace
