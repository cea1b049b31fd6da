// Differential test: every entry of corpus.txt is parsed by Node's `URL`
// (through node_url.js) and by lumaro::url::parse, and the two must agree on
// success or failure and, on success, on every component.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "url/whatwg_url.h"

namespace {

// Minimal JSON reader for the two shapes used here: a string, an array of
// strings, or null.
class JsonReader {
 public:
  // Holds only a view, so the text must outlive the reader; both callers pass a string that lives
  // through all reads.
  explicit JsonReader(std::string_view text) : s_(text) {}

  // Newlines are not skipped, since every text read here is a single line.
  void skip_ws() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r')) ++pos_;
  }
  // Skips whitespace but consumes nothing else, letting read_corpus choose between a pair and a
  // single string.
  bool peek(char c) {
    skip_ws();
    return pos_ < s_.size() && s_[pos_] == c;
  }
  // Matches a literal at the current position; on mismatch only the whitespace before it has been
  // consumed.
  bool consume(std::string_view word) {
    skip_ws();
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::string string() {
    skip_ws();
    if (!consume("\"")) throw std::runtime_error("expected a JSON string");
    std::string out;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      char c = s_[pos_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      char e = s_.at(pos_++);
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          unsigned cp = hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            unsigned lo = hex4();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default:
          out += e;
          break;
      }
    }
    if (!consume("\"")) throw std::runtime_error("unterminated JSON string");
    return out;
  }

  // Accepts [] or strings separated by commas; a trailing comma makes string() throw.
  std::vector<std::string> string_array() {
    std::vector<std::string> out;
    if (!consume("[")) throw std::runtime_error("expected a JSON array");
    if (consume("]")) return out;
    do {
      out.push_back(string());
    } while (consume(","));
    if (!consume("]")) throw std::runtime_error("unterminated JSON array");
    return out;
  }

 private:
  unsigned hex4() {
    unsigned v = std::stoul(std::string(s_.substr(pos_, 4)), nullptr, 16);
    pos_ += 4;
    return v;
  }
  // Writes the code point as one to four UTF-8 bytes; 0xE9 is below 0x800, so it becomes 0xC3
  // 0xA9.
  static void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// base is absent for single-string lines; line is the 1-based file line, used in failure traces.
struct CorpusEntry {
  std::string input;
  std::optional<std::string> base;
  int line;
};

// Skips blank lines and those whose first non-blank character is '#'; a line starting with '['
// must hold exactly an input and a base, anything else is one input string.
std::vector<CorpusEntry> read_corpus() {
  std::ifstream file(LUMARO_URL_CORPUS);
  if (!file) throw std::runtime_error("cannot open " LUMARO_URL_CORPUS);
  std::vector<CorpusEntry> entries;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    JsonReader reader(line);
    if (reader.peek('[')) {
      auto pair = reader.string_array();
      if (pair.size() != 2) throw std::runtime_error("corpus line " + std::to_string(number));
      entries.push_back({pair[0], pair[1], number});
    } else {
      entries.push_back({reader.string(), std::nullopt, number});
    }
  }
  return entries;
}

// Runs the Node script on the same corpus file through the shell and splits its output into lines;
// the test pairs line i with entry i, so the script must print one line per entry, in order.
std::vector<std::string> run_node() {
  std::string command =
      std::string("\"") + LUMARO_NODE_EXECUTABLE + "\" \"" LUMARO_URL_NODE_SCRIPT "\" \"" + LUMARO_URL_CORPUS "\"";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run node");
  std::string output;
  std::array<char, 4096> chunk;
  size_t n;
  while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), n);
  int status = pclose(pipe);
  // pclose returns the wait status, so a failing exit shows as that encoded value, not the plain
  // exit code.
  if (status != 0) throw std::runtime_error("node exited with status " + std::to_string(status));
  std::vector<std::string> lines;
  std::istringstream stream(output);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Makes control characters visible in traces: a tab becomes \t and byte 0x01 becomes \x01.
std::string escaped(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The Node path comes from configuration; a missing Node fails the test rather than skipping it.
TEST(UrlDifferential, AgreesWithNodeOnEveryCorpusEntry) {
  if (std::string(LUMARO_NODE_EXECUTABLE).empty() ||
      std::string(LUMARO_NODE_EXECUTABLE).find("NOTFOUND") != std::string::npos)
    FAIL() << "node was not found when configuring; it is needed for this test";

  const auto corpus = read_corpus();
  const auto expected = run_node();
  ASSERT_EQ(expected.size(), corpus.size()) << "node printed one line per corpus entry";

  // Same order as got[] below, which is the order Node's arrays must use.
  static const char* const kFields[] = {"href",     "origin", "protocol", "username", "password", "host",
                                        "hostname", "port",   "pathname", "search",   "hash"};
  for (size_t i = 0; i < corpus.size(); ++i) {
    const auto& entry = corpus[i];
    SCOPED_TRACE("corpus line " + std::to_string(entry.line) + ": \"" + escaped(entry.input) + "\"" +
                 (entry.base ? " against \"" + escaped(*entry.base) + "\"" : ""));
    auto ours =
        entry.base ? lumaro::url::parse(entry.input, std::string_view(*entry.base)) : lumaro::url::parse(entry.input);
    // Node prints "null" for an input its URL refuses.
    if (expected[i] == "null") {
      // The message is built only when the expectation fails, that is when ours holds a value, so
      // href() always has a parsed URL.
      EXPECT_FALSE(ours) << "Node refuses it, we gave " << ours->href();
      continue;
    }
    if (!ours) {
      ADD_FAILURE() << "Node accepts it as " << expected[i] << ", we refuse it";
      continue;
    }
    JsonReader reader(expected[i]);
    auto node = reader.string_array();
    ASSERT_EQ(node.size(), std::size(kFields));
    const std::string got[] = {ours->href(),     ours->origin(), ours->protocol(), ours->username(),
                               ours->password(), ours->host(),   ours->hostname(), ours->port(),
                               ours->pathname(), ours->search(), ours->hash()};
    for (size_t f = 0; f < std::size(kFields); ++f) EXPECT_EQ(got[f], node[f]) << kFields[f];

    // What we print must parse back to itself, as Node's href does.
    auto again = lumaro::url::parse(ours->href());
    ASSERT_TRUE(again) << "href does not parse again: " << ours->href();
    EXPECT_EQ(again->href(), ours->href());
  }
}

}  // namespace
