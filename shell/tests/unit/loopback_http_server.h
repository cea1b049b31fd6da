// A real HTTP/1.1 server on 127.0.0.1 for tests of the request broker. Each
// connection gets its own thread and one scripted answer: the handler writes
// raw bytes, pauses, stalls, or closes, as the test needs.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testing_http {

struct Request {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased, in order
  std::string body;

  const std::string* header(std::string_view name) const;
};

class Connection {
 public:
  Connection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
  // False once the peer has gone or the server is stopping.
  bool write(std::string_view bytes);
  // Waits, giving up early when the server stops; false then.
  bool pause(std::chrono::milliseconds duration);
  // Holds the connection open without answering until the peer leaves or the
  // server stops.
  void stall();

 private:
  int fd_;
  const std::atomic<bool>& stopping_;
};

class LoopbackServer {
 public:
  using Handler = std::function<void(const Request&, Connection&)>;

  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();

  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Request> received() const;
  std::size_t connections() const { return connections_.load(); }

  // Handlers for common answers.
  static Handler respond(int status, std::vector<std::pair<std::string, std::string>> headers, std::string body);

 private:
  void accept_loop();
  void serve(int fd);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_{0};
  mutable std::mutex mutex_;
  std::vector<Request> received_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// The head of a response: status line, headers, blank line.
std::string head(int status, const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace testing_http
