/*
 * Tests fw::Outbox, fw::Channel and fw::EventHub on a fake runtime. Messages queued for a webview
 * wait for the runtime's next turn and are then delivered as one ordered batch. Channels die with
 * the document they belong to, and events reach only webviews listening for them.
 */
#include <gtest/gtest.h>

#include <map>

#include "fake_runtime.h"
#include "framework/app.h"

namespace {

class EventsTest : public ::testing::Test {
 protected:
  FakeRuntime runtime;
  fw::Outbox outbox{runtime};
  fw::EventHub events{outbox};
};

// Three sends in one turn post a single task, which delivers a batch of three. Plain bytes appear
// base64-encoded under "bytes", while send_with_bytes puts its JSON under "message" and the bytes
// under "binary". Each later turn makes a new delivery.
TEST_F(EventsTest, MessagesQueuedInOneTurnArriveInOneCallInOrder) {
  fw::Channel channel(outbox, {"main", 0}, 7);
  channel.send({{"type", "headers"}});
  const std::uint8_t bytes[] = {0, 1, 254, 255};
  channel.send_bytes(bytes);
  channel.send({{"type", "end"}});
  ASSERT_EQ(runtime.tasks.size(), 1u);
  runtime.turn();
  ASSERT_EQ(runtime.deliveries.size(), 1u);
  const auto& batch = runtime.deliveries[0].second;
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[0]["message"]["type"], "headers");
  EXPECT_EQ(batch[1]["bytes"], "AAH+/w==");
  EXPECT_EQ(batch[2]["message"]["type"], "end");

  channel.send_with_bytes({{"kind", "chunk"}}, "bytes", bytes);
  runtime.turn();
  const auto& chunk = runtime.deliveries[1].second[0];
  EXPECT_EQ(chunk["message"], fw::json({{"kind", "chunk"}}));
  EXPECT_EQ(chunk["binary"]["bytes"], "AAH+/w==");

  channel.send({{"type", "late"}});
  runtime.turn();
  EXPECT_EQ(runtime.deliveries.size(), 3u);
}

// A batch larger than one delivery is split, but all of it goes in the same
// turn: a command's answer posted after the messages must not overtake any of
// them, or the page would close the channel before the last chunks arrive.
TEST_F(EventsTest, ALargeBatchIsDeliveredInPiecesWithinOneTurnAndInOrder) {
  // Each 3 MiB piece becomes 4 MiB of base64, four characters per three bytes, so the batch is
  // split. The task posted after the sends still finds at least four deliveries done.
  fw::Channel channel(outbox, {"main", 0}, 7);
  const std::vector<std::uint8_t> piece(3 * 1024 * 1024, 0xAB);
  for (int i = 0; i < 4; ++i) channel.send_with_bytes({{"kind", "chunk"}, {"n", i}}, "bytes", piece);
  channel.send({{"kind", "end"}});
  bool answered = false;
  runtime.post_main([&] {
    answered = true;
    EXPECT_GE(runtime.deliveries.size(), 4u) << "the answer ran before the channel's messages";
  });
  runtime.turn();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(runtime.tasks.empty());

  std::vector<fw::json> messages;
  for (const auto& [webview, batch] : runtime.deliveries) {
    EXPECT_EQ(webview, "main");
    for (const auto& item : batch) messages.push_back(item);
  }
  ASSERT_EQ(messages.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(messages[i]["message"]["n"], i);
    EXPECT_EQ(messages[i]["binary"]["bytes"].get<std::string>().size(), 4u * 1024 * 1024);
  }
  EXPECT_EQ(messages[4]["message"]["kind"], "end");
}

// A channel belongs to one document: what it queued before the webview moved
// on is dropped, and it takes nothing more; the new document's channel of the
// same number does.
TEST_F(EventsTest, ANewDocumentClosesThePreviousDocumentsChannels) {
  // After new_page, the old channel's queued message is dropped and its sends return false. A new
  // channel with the same id on the new page delivers.
  fw::Channel old(outbox, outbox.page("main"), 1);
  EXPECT_TRUE(old.send({{"n", "queued"}}));
  EXPECT_EQ(outbox.new_page("main").load, 0u);
  fw::Channel fresh(outbox, outbox.page("main"), 1);
  EXPECT_FALSE(old.send({{"n", "late"}}));
  const std::uint8_t bytes[] = {1};
  EXPECT_FALSE(old.send_bytes(bytes));
  EXPECT_TRUE(fresh.send({{"n", "fresh"}}));
  runtime.turn();
  ASSERT_EQ(runtime.deliveries.size(), 1u);
  const auto& batch = runtime.deliveries[0].second;
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0]["message"]["n"], "fresh");
}

// With no listeners an emit delivers nothing. Later, main gets one message for each event it
// listens to and the tool webview gets one. unlisten and forget then remove the last listeners, so
// the final emit reaches nobody.
TEST_F(EventsTest, EmitReachesOnlyListeningWebviews) {
  events.emit("lumaro-appearance-changed", {{"applicationDark", true}});
  runtime.turn();
  EXPECT_TRUE(runtime.deliveries.empty());

  events.listen("main", "lumaro-menu-action", 1);
  events.listen("main", "lumaro-appearance-changed", 2);
  events.listen("interactive-tool-1", "lumaro-appearance-changed", 3);
  events.emit("lumaro-appearance-changed", {{"applicationDark", true}});
  events.emit_to("main", "lumaro-menu-action", {{"action", "about"}});
  runtime.turn();
  std::map<std::string, std::size_t> received;
  for (const auto& [webview, batch] : runtime.deliveries) received[webview] += batch.size();
  EXPECT_EQ(received, (std::map<std::string, std::size_t>{{"main", 2}, {"interactive-tool-1", 1}}));

  runtime.deliveries.clear();
  events.unlisten("main", "lumaro-appearance-changed", 2);
  events.forget("interactive-tool-1");
  events.emit("lumaro-appearance-changed", {{"applicationDark", false}});
  runtime.turn();
  EXPECT_TRUE(runtime.deliveries.empty());
}

// Only an object whose "__channel" is an integer names a channel; a numeric string or a bare
// number does not.
TEST(ChannelArgument, NamesAChannelOnlyWithAnIntegerId) {
  EXPECT_EQ(fw::Channel::id_from({{"__channel", 3}}), 3);
  EXPECT_FALSE(fw::Channel::id_from({{"__channel", "3"}}));
  EXPECT_FALSE(fw::Channel::id_from(3));
}

}  // namespace
