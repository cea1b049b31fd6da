#pragma once

#include <gtest/gtest.h>

#include <string>

typedef struct _GSubprocess GSubprocess;  // NOLINT(bugprone-reserved-identifier): GIO's own name

// A private D-Bus session with an unlocked gnome-keyring-daemon serving the
// Secret Service on it, in a temporary home, for the whole test program. The
// program's own session bus is pointed at it before any test runs.
class PrivateKeyring : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // Stops and starts the keyring daemon, to see what callers get while the
  // Secret Service is gone.
  void stop_keyring();
  void start_keyring();

  static PrivateKeyring& instance();

 private:
  void start_bus();
  void wait_for_service(bool present);

  std::string home_;
  std::string address_;
  GSubprocess* bus_ = nullptr;
  GSubprocess* keyring_ = nullptr;
};
