// URL parsing as browsers do it: the basic URL parser of the WHATWG URL
// Standard (https://url.spec.whatwg.org/), with accessors named after the
// JavaScript `URL` interface so that results can be compared with a browser
// or with Node's `URL` field by field.
//
// Behaviour follows the one of Node's `URL` where the Standard has moved on
// since (trailing spaces of an opaque path are dropped when the URL has no
// query and no fragment; `^` and `|` are left as they are in paths).
// International domain names go through libidn2 (UTS #46, non-transitional);
// see whatwg_url.cpp for where libidn2 is stricter than a browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumaro::url {

// Kind of host a URL has after host parsing.
enum class HostKind {
  None,    // no host at all ("mailto:x@y", "app:/path")
  Empty,   // the empty host ("file:///etc", "sc:///x")
  Domain,  // an ASCII (punycode) domain, lower-cased
  Ipv4,    // serialised as dotted decimal
  Ipv6,    // serialised in brackets, compressed ("[::1]")
  Opaque,  // the host of a non-special URL, percent-encoded, case kept
};

class Url {
 public:
  // The whole URL serialised (JS `href`).
  std::string href() const;
  // Scheme followed by ":" (JS `protocol`), always lower case.
  std::string protocol() const { return scheme_ + ":"; }
  // Scheme without ":".
  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  // Host and, if not the scheme's default, ":port" (JS `host`); "" when none.
  std::string host() const;
  // Serialised host without the port (JS `hostname`); "" when none.
  const std::string& hostname() const { return host_; }
  HostKind host_kind() const { return host_kind_; }
  // Port as text, "" when absent or equal to the scheme's default.
  std::string port() const;
  std::optional<std::uint16_t> port_number() const { return port_; }
  // Path (JS `pathname`).
  std::string pathname() const;
  // "?" + query, or "" when the query is absent or empty (JS `search`).
  std::string search() const;
  // "#" + fragment, or "" when the fragment is absent or empty (JS `hash`).
  std::string hash() const;
  // ASCII serialisation of the origin; opaque origins give "null".
  std::string origin() const;

  // Raw (still percent-encoded) query without "?"; nullopt when absent.
  const std::optional<std::string>& query() const { return query_; }
  // Raw fragment without "#"; nullopt when absent.
  const std::optional<std::string>& fragment() const { return fragment_; }
  // Name/value pairs of the query, decoded as
  // application/x-www-form-urlencoded ("+" is a space), in order, duplicates
  // kept (JS `searchParams`).
  std::vector<std::pair<std::string, std::string>> query_params() const;
  // The first value for `name` in query_params(), if any.
  std::optional<std::string> query_param(std::string_view name) const;

  // http, https, ws, wss, ftp or file.
  bool is_special() const;
  // True for URLs such as "mailto:x@y" whose path is a single opaque string.
  bool has_opaque_path() const { return opaque_path_; }

  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

 private:
  friend class Parser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::string host_;  // serialised host (brackets included for IPv6)
  HostKind host_kind_ = HostKind::None;
  std::optional<std::uint16_t> port_;
  bool opaque_path_ = false;
  std::vector<std::string> path_;  // one element holding the whole path when opaque
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// Parses `input` (UTF-8; invalid sequences count as U+FFFD), resolving it
// against `base` when it is relative. Returns nullopt where `new URL(input,
// base)` would throw.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
// Same with the base given as text; nullopt if the base itself fails to parse.
std::optional<Url> parse(std::string_view input, std::string_view base);

// Decodes %XX escapes (malformed ones are kept as they are).
std::string percent_decode(std::string_view input);

}  // namespace lumaro::url
