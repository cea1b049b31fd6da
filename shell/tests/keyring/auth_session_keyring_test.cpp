// The sign-in session store against gnome-keyring-daemon on a private bus.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <future>

#include "bridge/auth_session_store.h"
#include "platform/linux/libsecret_store.h"
#include "private_keyring.h"

namespace {

using namespace std::chrono_literals;
namespace session = lumaro::auth_session;

// The service used for every item unless a test passes another one.
constexpr const char* kService = "app.lumaro.desktop";
// The exact text the store must answer for a key it refuses.
constexpr const char* kInvalidKey = "Invalid authentication storage key";

// The attributes other programs see, without our schema's name.
const SecretSchema* by_attributes() {
  // SECRET_SCHEMA_DONT_MATCH_NAME makes searches and stores match on service and account alone, so
  // items are found whatever schema name the store gave them. The attribute list ends with a null
  // entry.
  static const SecretSchema schema = {
      "org.example.AnyProgram",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// How many items the Secret Service holds for (service, account).
int items(const std::string& service, const std::string& account) {
  GError* error = nullptr;
  // SECRET_SEARCH_ALL returns every matching item, not just the first, so a duplicate item shows
  // up in the count.
  GList* found = secret_password_search_sync(by_attributes(), SECRET_SEARCH_ALL, nullptr, &error, "service",
                                             service.c_str(), "account", account.c_str(), nullptr);
  if (error != nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    // -1 never equals an expected count, so the failing check also fails.
    return -1;
  }
  int count = static_cast<int>(g_list_length(found));
  g_list_free_full(found, g_object_unref);
  return count;
}

// Puts raw bytes under (service, account) as another program could.
void store_raw(const std::string& service, const std::string& account, const std::string& bytes) {
  // The bytes are stored as given, in the default collection with the label "raw", without going
  // through the store's own writing path.
  SecretValue* value = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream");
  GError* error = nullptr;
  secret_password_store_binary_sync(by_attributes(), SECRET_COLLECTION_DEFAULT, "raw", value, nullptr, &error,
                                    "service", service.c_str(), "account", account.c_str(), nullptr);
  secret_value_unref(value);
  if (error != nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
}

class KeyringSessionTest : public ::testing::Test {
 protected:
  // A key of its own for each test: items outlive a test.
  std::string key() const {
    // Items stay in the keyring after a test, so each test uses the prefix followed by its own
    // name, for example "orvanel.auth.session-AWrittenSessionIsReadBackAndReplacedInItsOneItem".
    return std::string("orvanel.auth.session-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  // The responder keeps the promise alive through a shared pointer. After 60 s with no answer it
  // throws, which fails the test instead of hanging it.
  fw::Outcome settle(const std::function<void(fw::Responder)>& start) {
    auto promise = std::make_shared<std::promise<fw::Outcome>>();
    auto future = promise->get_future();
    start(fw::Responder([promise](fw::Outcome outcome) { promise->set_value(std::move(outcome)); }));
    if (future.wait_for(60s) != std::future_status::ready) throw std::runtime_error("the store never answered");
    return future.get();
  }
  fw::Outcome read(const std::string& key, const std::string& service = kService) {
    return settle([&](fw::Responder r) { session::read(reads, blocking, service, key, std::move(r)); });
  }
  fw::Outcome write(const std::string& key, const std::string& value, const std::string& service = kService) {
    return settle([&](fw::Responder r) { session::write(reads, blocking, service, key, value, std::move(r)); });
  }
  fw::Outcome remove(const std::string& key) {
    return settle([&](fw::Responder r) { session::remove(reads, blocking, kService, key, std::move(r)); });
  }

  lumaro::AuthSessionReads reads{lumaro::linux_shell::make_secret_service_store()};
  fw::WorkerPool blocking{4};  // last: its calls end before the reads go
};

TEST_F(KeyringSessionTest, AWrittenSessionIsReadBackAndReplacedInItsOneItem) {
  EXPECT_TRUE(write(key(), R"({"access_token":"a1"})").ok);
  EXPECT_EQ(read(key()).value, R"({"access_token":"a1"})");
  // A second write to the same key replaces the value, and non-ASCII bytes come back unchanged.
  EXPECT_TRUE(write(key(), "second \xC3\xA9").ok);
  EXPECT_EQ(read(key()).value, "second \xC3\xA9");
  // The replacement reuses the item, so there is still exactly one.
  EXPECT_EQ(items(kService, key()), 1);
}

TEST_F(KeyringSessionTest, NoItemReadsAsNullAndRemovingNoItemSucceeds) {
  auto missing = read(key());
  EXPECT_TRUE(missing.ok);
  // A missing item is a success with a null value, not an error.
  EXPECT_TRUE(missing.value.is_null());
  // Removing an item that does not exist also succeeds.
  EXPECT_TRUE(remove(key()).ok);

  ASSERT_TRUE(write(key(), "value").ok);
  EXPECT_TRUE(remove(key()).ok);
  EXPECT_TRUE(read(key()).value.is_null());
  EXPECT_EQ(items(kService, key()), 0);
}

TEST_F(KeyringSessionTest, EachServiceKeepsItsOwnItemUnderTheSameKey) {
  ASSERT_TRUE(write(key(), "ours").ok);
  // The same key under a second service makes a separate item.
  ASSERT_TRUE(write(key(), "theirs", "org.example.other").ok);
  EXPECT_EQ(read(key()).value, "ours");
  EXPECT_EQ(read(key(), "org.example.other").value, "theirs");
}

TEST_F(KeyringSessionTest, ManyReadersOfOneItemAllGetItsText) {
  ASSERT_TRUE(write(key(), "shared").ok);
  std::vector<std::future<fw::Outcome>> readers;
  // Eight threads each call read at once, each through its own promise, all against the same reads
  // and worker pool.
  for (int i = 0; i < 8; ++i) readers.push_back(std::async(std::launch::async, [this] { return read(key()); }));
  for (auto& reader : readers) EXPECT_EQ(reader.get().value, "shared");
}

TEST_F(KeyringSessionTest, DataThatIsNotUtf8ReadsAsAnInvalidSavedSession) {
  // Bytes that are not valid UTF-8, written directly and bypassing the store.
  store_raw(kService, key(), "\xFF\xFE session");
  EXPECT_EQ(read(key()).error, "Invalid saved session");
}

TEST_F(KeyringSessionTest, RefusedKeysAreRejectedAndTouchNothing) {
  for (const std::string& refused :
       std::vector<std::string>{"orvanel.auth.sessionX", "orvanel.auth.session_x", "other.auth.session", "",
                                "orvanel.auth.session-" + std::string(108, 'a')}) {
    EXPECT_EQ(write(refused, "value").error, kInvalidKey) << refused;
    EXPECT_EQ(read(refused).error, kInvalidKey) << refused;
    EXPECT_EQ(remove(refused).error, kInvalidKey) << refused;
    // No item is made for a refused key, so all three calls are rejected before the keyring is
    // touched.
    EXPECT_EQ(items(kService, refused), 0) << refused;
  }
}

TEST_F(KeyringSessionTest, WithoutTheSecretServiceEveryOperationFailsWithItsMessage) {
  ASSERT_TRUE(write(key(), "kept").ok);
  // Stops the keyring daemon, so the Secret Service name has no owner.
  PrivateKeyring::instance().stop_keyring();
  // A braced list is evaluated left to right, so the read runs first, then the write, then the
  // remove.
  for (const auto& outcome : {read(key()), write(key(), "value"), remove(key())}) {
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("org.freedesktop.secrets"), std::string::npos) << outcome.error;
  }
  PrivateKeyring::instance().start_keyring();
  // After a restart the item written before the stop is read back, so the failed write and remove
  // changed nothing.
  EXPECT_EQ(read(key()).value, "kept");
}

}  // namespace
