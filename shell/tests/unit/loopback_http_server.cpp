/*
 * Implements the loopback test server. One acceptor thread polls the listening socket every 20 ms
 * and starts a worker thread for each connection. The worker parses one request, records it under
 * the mutex and passes it, with a Connection, to the handler, then shuts the socket. Connection's
 * write, pause and stall all watch the server's shared stopping flag, which lets the destructor
 * end handlers that are still waiting.
 */
#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testing_http {
namespace {

// Header names are lower-cased with this, so Request::header lookups must use lower-case names.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Reads until the blank line, then the body by Content-Length.
bool read_request(int fd, Request& request) {
  std::string data;
  char buffer[65536];
  std::size_t head_end = std::string::npos;
  // A single recv may bring part of the body along with the head. Those bytes stay in data and are
  // sliced off below.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // If the peer closes or errors before the head is complete, serve skips the handler and
    // records nothing.
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  std::string head = data.substr(0, head_end);
  std::size_t line_end = head.find("\r\n");
  std::string first = head.substr(0, line_end);
  auto space1 = first.find(' ');
  // For "GET /x HTTP/1.1", space1 is 3 and space2 is 6, so target is substr(4, 2), which gives
  // "/x".
  auto space2 = first.find(' ', space1 + 1);
  request.method = first.substr(0, space1);
  request.target = first.substr(space1 + 1, space2 - space1 - 1);
  std::size_t length = 0;
  // at points at the CRLF that ends the previous line, so each line starts at at + 2. The last
  // line has no CRLF after it and runs to the end of the head.
  for (std::size_t at = line_end; at != std::string::npos && at < head.size();) {
    std::size_t next = head.find("\r\n", at + 2);
    std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = lower(line.substr(0, colon));
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      // Without a Content-Length the expected length stays 0, and the body is whatever arrived
      // with the head.
      if (name == "content-length") length = std::stoul(value);
      request.headers.emplace_back(name, value);
    }
    at = next;
  }
  request.body = data.substr(head_end + 4);
  while (request.body.size() < length) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    request.body.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// Finds the first header with exactly this name. Since stored names are lower-cased, a mixed-case
// name never matches.
const std::string* Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

bool Connection::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (stopping_) return false;
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE in the
    // test process.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    // send may accept only part of the bytes, so the loop keeps going until every byte is written.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool Connection::pause(std::chrono::milliseconds duration) {
  auto until = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < until) {
    if (stopping_) return false;
    // Sleeping in 5 ms steps means a stopping server is noticed within about 5 ms, not after the
    // whole duration.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return !stopping_;
}

void Connection::stall() {
  char byte;
  while (!stopping_) {
    pollfd p{fd_, POLLIN, 0};
    // MSG_PEEK leaves any waiting bytes unread. A return of 0 (end of stream) or an error means
    // the peer has closed.
    if (::poll(&p, 1, 20) > 0 && ::recv(fd_, &byte, 1, MSG_PEEK) <= 0) return;  // the peer left
  }
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0 from value-initialisation, so bind takes a free port, and getsockname reads
  // the chosen one back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 256) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  // The acceptor starts last, once port_ and the listener are ready.
  acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  // The order matters: the flag ends accept_loop and any waiting Connection. The acceptor is
  // joined before the listener is closed, so it never polls a closed descriptor. Workers are
  // joined last, once nothing can add to workers_.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  for (auto& worker : workers_) worker.join();
}

void LoopbackServer::accept_loop() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // The 20 ms timeout bounds how long accept_loop takes to notice stopping_.
    if (::poll(&p, 1, 20) <= 0) continue;
    int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    // Connections are counted when accepted, before any request is read. A test expecting zero
    // connections therefore catches even a connect that sends nothing.
    ++connections_;
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackServer::serve(int fd) {
  Request request;
  if (read_request(fd, request)) {
    {
      std::lock_guard lock(mutex_);
      // Workers run concurrently with each other and with received(), so appends happen under the
      // lock.
      received_.push_back(request);
    }
    // The Connection shares the server's stopping_ flag, which lets the destructor end a handler's
    // pause or stall.
    Connection connection(fd, stopping_);
    handler_(request, connection);
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

std::vector<Request> LoopbackServer::received() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, so the caller can read it while workers keep appending.
  return received_;
}

std::string head(int status, const std::vector<std::pair<std::string, std::string>>& headers) {
  // Every status gets the same reason phrase, "Status". Only the number varies.
  std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  return out + "\r\n";
}

LoopbackServer::Handler LoopbackServer::respond(int status, std::vector<std::pair<std::string, std::string>> headers,
                                                std::string body) {
  return [status, headers = std::move(headers), body = std::move(body)](const Request&, Connection& connection) {
    // Each connection copies the captured headers, so the handler can serve any number of
    // connections.
    auto all = headers;
    all.emplace_back("Content-Length", std::to_string(body.size()));
    // Content-Length and Connection: close come after the caller's headers, so the client reads
    // exactly the body and then sees the close.
    all.emplace_back("Connection", "close");
    connection.write(head(status, all) + body);
  };
}

}  // namespace testing_http
