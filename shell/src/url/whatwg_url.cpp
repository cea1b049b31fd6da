// Basic URL parser of the WHATWG URL Standard, written from the Standard's
// state machine (https://url.spec.whatwg.org/#concept-basic-url-parser).
// The input is handled as UTF-8 bytes: every code point that matters to the
// state machine is ASCII, and percent-encoding a code point is the same as
// percent-encoding each byte of its UTF-8 form.
//
// Known differences from Node's URL. International domain names go through
// libidn2, which applies the bidi rule of RFC 5893 to right-to-left labels
// as written (Node is looser), refuses a label longer than 63 bytes once
// encoded, refuses a label mixing ß, ς, ZWJ or ZWNJ with a symbol or emoji
// that IDNA2008 disallows, and refuses a label with a hyphen at either end
// or in its third and fourth places when the mapping also changes its ASCII
// letters ("Ａ日-") or the label has right-to-left text (see
// unicode_label_to_ascii). Where Node departs from the Standard (a
// first path segment that merely starts like a drive letter, ".." at the
// root of a non-special path, the empty query of a base URL), this parser
// follows the Standard.

#include "url/whatwg_url.h"

#include <idn2.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace lumaro::url {
namespace {

// Lies outside 0 to 255 because every byte is read as unsigned char into an int, so end of input
// never matches a character class.
constexpr int kEof = -1;

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex(int c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_ascii_alnum(int c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
// Lowers ASCII only, leaving UTF-8 bytes as they are.
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Callers check is_ascii_hex first; any other input falls through to the last line and gives a
// meaningless value.
int hex_value(int c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Percent-encode sets, as predicates over one byte.
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// Every set includes C0 controls, DEL and all bytes above 0x7E, so each byte of a non-ASCII UTF-8
// sequence is escaped. Each set then adds its own ASCII characters, and the range in Userinfo
// covers [, backslash, ] and ^. '%' is in no set, so existing escapes pass through unchanged.
bool in_encode_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::C0Control:
      return false;
    case EncodeSet::Fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    case EncodeSet::Path:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' || c == '{' || c == '}';
    case EncodeSet::Userinfo:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' || c == '{' || c == '}' ||
             c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') || c == '|';
  }
  return false;
}

// Upper-case hex: a space under Path becomes "%20" and a byte 0xC3 becomes "%C3"; bytes outside
// the set are copied as they are.
void append_encoded(std::string& out, unsigned char c, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (in_encode_set(c, set)) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  } else {
    out += static_cast<char>(c);
  }
}

// Replaces every ill-formed UTF-8 sequence with U+FFFD, one per maximal
// subpart, as a UTF-8 decoder does.
std::string sanitize_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    size_t need = 0;
    // lo and hi bound the byte after the lead. Narrowing them after E0 or F0 refuses overlong
    // forms, after ED refuses surrogates, and after F4 refuses code points past U+10FFFF. From the
    // second continuation byte on, the full 80 to BF range applies.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      // Stray continuation bytes, C0, C1 and F5 to FF start no sequence and are replaced one byte
      // at a time.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    // j counts the lead plus the valid continuation bytes; it stops early at a bad byte or at the
    // end of input.
    size_t j = 1;
    for (; j <= need && i + j < in.size(); ++j) {
      auto cb = static_cast<unsigned char>(in[i + j]);
      if (cb < lo || cb > hi) break;
      lo = 0x80;
      hi = 0xBF;
    }
    if (j == need + 1) {
      out.append(in.substr(i, need + 1));
    } else {
      // One replacement covers the lead and the valid bytes after it, and the offending byte is
      // read again as a new start. For E2 82 41, the first two bytes give one U+FFFD and 41 stays
      // 'A'. A sequence cut off by the end of input also gives one replacement.
      out += "\xEF\xBF\xBD";
    }
    i += j;
  }
  return out;
}

// Sanitising a valid string leaves it unchanged, so equality means valid; this costs one copy of
// the input.
bool is_valid_utf8(std::string_view in) { return sanitize_utf8(in) == in; }

bool is_special_scheme(std::string_view s) {
  return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

// file is special but has no default port, so any port given with it is kept.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// Accepts "C:" and "c|"; only the colon form counts as normalised.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}
// The drive letter must end the string or be followed by a path, query or fragment delimiter:
// "C:/x" and "C:" qualify, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  return true;
}
// Percent-encoded dots count as dots in either case, so "%2E" is a single-dot segment and ".%2e" a
// double one.
bool is_single_dot(std::string_view s) { return s == "." || iequals(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}
// Domains also refuse C0 controls, '%' and DEL.
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Always returns at least one part: "" gives one empty part, "a..b" gives "a", "" and "b", and a
// trailing separator gives a trailing empty part. Callers rely on this when they use back().
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

// ---- IPv4 ------------------------------------------------------------------

// Parses one dotted part; values above 2^32 saturate, which is enough for the
// range checks made on them. nullopt is failure.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  // The prefix picks the radix: "0x" or "0X" means hexadecimal and any other leading 0 means
  // octal, so "010" is 8 and "0x7f" is 127. A bare "0x" reads as 0, and "08" fails as octal.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  if (input.empty()) return 0;
  std::uint64_t value = 0;
  for (char ch : input) {
    int c = static_cast<unsigned char>(ch);
    int digit;
    if (radix == 10 && is_ascii_digit(c)) {
      digit = c - '0';
    } else if (radix == 8 && c >= '0' && c <= '7') {
      digit = c - '0';
    } else if (radix == 16 && is_ascii_hex(c)) {
      digit = hex_value(c);
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    // Capping at 2^33 keeps value * 16 + 15 far below 2^64. The cap still exceeds every limit
    // parse_ipv4 checks, so an oversized part is still refused.
    if (value > (std::uint64_t{1} << 33)) value = std::uint64_t{1} << 33;
  }
  return value;
}

// One trailing dot is ignored. After that, a last label of only digits, or one parse_ipv4_number
// accepts such as "0x1", means the host must be IPv4. So "foo.0x1" gives true, while
// "example.com.", "" and "." give false.
bool ends_in_a_number(std::string_view input) {
  auto parts = split(input, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split(input, '.');
  // One trailing dot is allowed; an empty part anywhere else fails in parse_ipv4_number.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

// Writes the highest byte first, each in decimal.
std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xFF);
    if (i) out += '.';
  }
  return out;
}

// ---- IPv6 ------------------------------------------------------------------

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  // address starts zeroed, so the pieces covered by "::" need no filling; compress is the piece
  // index where "::" stood, or -1 when there is none.
  std::array<std::uint16_t, 8> address{};
  int piece_index = 0;
  int compress = -1;
  size_t pointer = 0;
  auto c_at = [&](size_t p) -> int { return p < input.size() ? static_cast<unsigned char>(input[p]) : kEof; };
  // A leading ':' must be part of "::", so ":1::" fails.
  if (c_at(0) == ':') {
    if (c_at(1) != ':') return std::nullopt;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (c_at(pointer) != kEof) {
    if (piece_index == 8) return std::nullopt;
    // A ':' at the start of a piece is the second one of "::", and only one "::" is allowed.
    if (c_at(pointer) == ':') {
      if (compress != -1) return std::nullopt;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    int value = 0, length = 0;
    // A piece takes at most four hex digits; a fifth stays unread and then fails below as an
    // unexpected character.
    while (length < 4 && is_ascii_hex(c_at(pointer))) {
      value = value * 0x10 + hex_value(c_at(pointer));
      ++pointer;
      ++length;
    }
    if (c_at(pointer) == '.') {
      if (length == 0) return std::nullopt;
      // An embedded IPv4 part rereads the hex digits just consumed as decimal. It must start at
      // piece 6 or earlier so that its two pieces fit.
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (c_at(pointer) != kEof) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (c_at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (!is_ascii_digit(c_at(pointer))) return std::nullopt;
        while (is_ascii_digit(c_at(pointer))) {
          int number = c_at(pointer) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (c_at(pointer) == ':') {
      ++pointer;
      // A single trailing ':' fails; only "::" may end the address.
      if (c_at(pointer) == kEof) return std::nullopt;
    } else if (c_at(pointer) != kEof) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // The pieces after "::" move to the end, last first. In "1::2", the second ':' sets compress to
  // 2 and the 2 lands in piece 2. One swap then trades pieces 2 and 7, giving 1:0:0:0:0:0:0:2.
  // Without "::", exactly eight pieces are needed.
  if (compress != -1) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is compressed.
  int compress = -1, best_len = 1;
  // best_len starts at 1, so only runs of two or more zeros compress, and the strict > keeps the
  // first of equal runs.
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_len) {
      best_len = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore0 = false;
  // For 1,0,0,2,0,0,0,3 the run starting at 4 wins and the output is [1:0:0:2::3]. A run at 0
  // writes "::" because no earlier piece left a ':'. Pieces are lower-case hex without leading
  // zeros, with 0 written as "0".
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    std::string piece;
    std::uint16_t v = address[i];
    do {
      piece.insert(piece.begin(), kHex[v & 0xF]);
      v >>= 4;
    } while (v);
    out += piece;
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// ---- Domains -----------------------------------------------------------------

// Runs libidn2 on one label; the error code is kept for the caller.
std::optional<std::string> idn2_label(const std::string& label, int flags, int* error = nullptr) {
  // libidn2 allocates the output, and the unique_ptr frees it on every path, failure included.
  char* out = nullptr;
  int rc = idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(label.c_str()), reinterpret_cast<std::uint8_t**>(&out),
                          flags);
  std::unique_ptr<char, decltype(&idn2_free)> owner(out, &idn2_free);
  if (error) *error = rc;
  if (rc != IDN2_OK || !out) return std::nullopt;
  return std::string(out);
}

// UTS #46 processing of one label with non-ASCII code points.
std::optional<std::string> idn2_unicode_label(const std::string& label) {
  const int base = IDN2_NFC_INPUT | IDN2_NO_ALABEL_ROUNDTRIP;
  int error = IDN2_OK;
  // error receives libidn2's code so that the fallback below can tell IDN2_DISALLOWED apart from
  // other refusals.
  if (auto r = idn2_label(label, base | IDN2_NONTRANSITIONAL, &error)) return r;
  // libidn2's non-transitional mode also applies IDNA2008's table, which
  // refuses symbols and emoji that UTS #46 (and so browsers) accept.
  // Transitional processing skips that table and maps every code point the
  // same way, except the deviation characters: use it for that one error
  // and only when none of them is present, so that ß, ς, ZWJ and ZWNJ keep
  // their non-transitional meaning.
  if (error != IDN2_DISALLOWED) return std::nullopt;
  // If any of these byte sequences is present, the non-transitional refusal stands.
  static constexpr std::string_view kDeviations[] = {"\xC3\x9F", "\xCF\x82", "\xE2\x80\x8C", "\xE2\x80\x8D",
                                                     "\xE1\xBA\x9E"};
  for (auto d : kDeviations)
    if (label.find(d) != std::string::npos) return std::nullopt;
  return idn2_label(label, base | IDN2_TRANSITIONAL);
}

// True when the label has a code point from a right-to-left script block
// (Hebrew, Arabic, Syriac, Thaana, NKo and the rest up to U+08FF, their
// presentation forms, and the right-to-left blocks above U+10800).
bool has_right_to_left(std::string_view label) {
  // Decodes each code point from its lead byte and the low six bits of the following bytes,
  // without checking them; a sequence cut off at the end uses only the bytes present.
  for (size_t i = 0; i < label.size();) {
    auto b = static_cast<unsigned char>(label[i]);
    std::uint32_t cp = b;
    size_t len = 1;
    if (b >= 0xF0) {
      cp = b & 0x07;
      len = 4;
    } else if (b >= 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if (b >= 0xC0) {
      cp = b & 0x1F;
      len = 2;
    }
    for (size_t k = 1; k < len && i + k < label.size(); ++k) cp = (cp << 6) | (label[i + k] & 0x3F);
    i += len;
    if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
        (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF))
      return true;
  }
  return false;
}

// As idn2_unicode_label, without IDNA2008's hyphen rules (no "-" at either
// end, none in the third and fourth places), which browsers do not apply.
// When libidn2 refuses a label with a "-": Punycode copies the ASCII
// characters of a label in order and encodes the others by position, so
// every "-" is swapped for a digit (which nothing composes with) before
// libidn2 and put back in the same place among the ASCII characters after
// it. When the mapping changed the number of ASCII characters ("ﬁ" gives
// "fi") the places are unknown and the label is refused, as are labels
// with right-to-left text, whose bidi rule a digit would change.
std::optional<std::string> unicode_label_to_ascii(const std::string& label) {
  auto direct = idn2_unicode_label(label);
  // The hyphen workaround runs only when the direct attempt fails, the label has a '-', and it has
  // no right-to-left text; otherwise the direct result stands, success or not.
  if (direct || label.find('-') == std::string::npos || has_right_to_left(label)) return direct;
  std::string swapped = label;
  std::vector<bool> hyphen_at;  // one entry per ASCII character of the label
  // For "a-ü-" the ASCII characters are a, - and -, so hyphen_at is 0,1,1 and libidn2 sees "a0ü0".
  for (char& ch : swapped) {
    if (static_cast<unsigned char>(ch) >= 0x80) continue;
    hyphen_at.push_back(ch == '-');
    if (ch == '-') ch = '0';
  }
  auto converted = idn2_unicode_label(swapped);
  if (!converted) return std::nullopt;
  std::string& out = *converted;
  size_t begin = 0, end = out.size();
  // In an A-label, the copied ASCII characters sit between "xn--" and the Punycode delimiter; an
  // all-ASCII result is matched over its whole length. In the "a0ü0" case, the copied "a00"
  // becomes "a--" again.
  if (out.compare(0, 4, "xn--") == 0) {
    begin = 4;
    end = out.find('-', 4);  // no "-" is left among the ASCII characters
    if (end == std::string::npos) return std::nullopt;
  }
  // A different count of ASCII characters means the mapping added or removed some, so the
  // positions are unknown and the label is refused.
  if (end - begin != hyphen_at.size()) return std::nullopt;
  for (size_t i = 0; i < hyphen_at.size(); ++i)
    if (hyphen_at[i]) out[begin + i] = '-';
  return converted;
}

// Punycode (RFC 3492) decoding of the part of an A-label after "xn--", to
// UTF-8. nullopt when it is not valid Punycode.
std::optional<std::string> punycode_decode(std::string_view in) {
  // These constants are Punycode's fixed parameters. The last '-' separates the copied ASCII from
  // the encoded deltas; without one, the whole input is encoded.
  constexpr std::uint32_t kBase = 36, kTmin = 1, kTmax = 26, kSkew = 38, kDamp = 700;
  std::vector<std::uint32_t> output;
  size_t delimiter = in.rfind('-');
  size_t pos = 0;
  if (delimiter != std::string_view::npos) {
    for (size_t i = 0; i < delimiter; ++i) {
      if (static_cast<unsigned char>(in[i]) >= 0x80) return std::nullopt;
      output.push_back(static_cast<unsigned char>(in[i]));
    }
    pos = delimiter + 1;
  }
  std::uint64_t n = 128, i = 0, bias = 72;
  // Each round reads one variable-length number into i, then inserts code point n at position i
  // modulo the new length.
  while (pos < in.size()) {
    std::uint64_t old_i = i, w = 1;
    for (std::uint64_t k = kBase;; k += kBase) {
      if (pos >= in.size()) return std::nullopt;
      int c = static_cast<unsigned char>(in[pos++]);
      std::uint64_t digit;
      if (c >= 'a' && c <= 'z') {
        digit = c - 'a';
      } else if (c >= 'A' && c <= 'Z') {
        digit = c - 'A';
      } else if (is_ascii_digit(c)) {
        digit = c - '0' + 26;
      } else {
        return std::nullopt;
      }
      i += digit * w;
      // The caps on i and w keep the arithmetic well inside 64 bits: digit is at most 35 and w at
      // most 2^40, so each product stays below 2^46.
      if (i > (std::uint64_t{1} << 40)) return std::nullopt;  // far past any code point
      std::uint64_t t = k <= bias ? kTmin : (k >= bias + kTmax ? kTmax : k - bias);
      if (digit < t) break;
      w *= kBase - t;
      if (w > (std::uint64_t{1} << 40)) return std::nullopt;
    }
    std::uint64_t length = output.size() + 1;
    // old_i is zero only in the first round, because i is at least 1 after each insertion; so the
    // first-time damping applies once and halving applies afterwards.
    std::uint64_t delta = old_i == 0 ? (i - old_i) / kDamp : (i - old_i) / 2;
    delta += delta / length;
    std::uint64_t k = 0;
    while (delta > ((kBase - kTmin) * kTmax) / 2) {
      delta /= kBase - kTmin;
      k += kBase;
    }
    bias = k + (kBase - kTmin + 1) * delta / (delta + kSkew);
    n += i / length;
    i %= length;
    // Refuses values past U+10FFFF and surrogates, which UTF-8 cannot carry.
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    output.insert(output.begin() + static_cast<std::ptrdiff_t>(i), static_cast<std::uint32_t>(n));
    ++i;
  }
  std::string utf8;
  // Writes each code point in its shortest UTF-8 form.
  for (std::uint32_t cp : output) {
    if (cp < 0x80) {
      utf8 += static_cast<char>(cp);
    } else if (cp < 0x800) {
      utf8 += static_cast<char>(0xC0 | (cp >> 6));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (cp >> 12));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (cp >> 18));
      utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return utf8;
}

// An A-label (lower case, starting with "xn--") is valid when it decodes to
// a label that UTS #46 leaves as it is: processing the decoded label must
// give back the same code points, which fails for upper case, unnormalised
// or disallowed ones, and must not itself start with "xn--". A label that
// decodes to ASCII only is accepted, as Node does.
bool is_valid_a_label(std::string_view label) {
  // Past 63 bytes libidn2 refuses any non-ASCII label, so only the ASCII
  // case is left: Punycode that ends in its delimiter. Deciding it here also
  // keeps long labels away from the decoder, which is quadratic.
  if (label.size() > 63) {
    // A long label is accepted only when every byte is ASCII and it ends in the delimiter, that
    // is, Punycode with an empty encoded part.
    if (label.back() != '-' || label.size() == 5) return false;
    for (char ch : label)
      if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
  }
  // Callers pass labels that start with "xn--", which substr(4) drops. An empty decode, as from
  // "xn--" alone, is refused.
  auto decoded = punycode_decode(label.substr(4));
  if (!decoded || decoded->empty()) return false;
  bool ascii = true;
  for (char ch : *decoded) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) return true;
  if (decoded->compare(0, 4, "xn--") == 0) return false;
  auto again = unicode_label_to_ascii(*decoded);
  if (!again || again->compare(0, 4, "xn--") != 0) return false;
  return punycode_decode(std::string_view(*again).substr(4)) == decoded;
}

// Domain to ASCII with beStrict false. Labels are handled one by one so that
// ASCII labels get the UTS #46 treatment browsers give them (CheckHyphens and
// VerifyDnsLength off) rather than libidn2's stricter one.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  // ASCII is left alone by the mapping, so forbidden ASCII can be refused
  // before libidn2 sees it (it would also stop at a NUL).
  for (char ch : domain)
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(ch))) return std::nullopt;
  std::string result;
  std::string label;
  bool ascii = true;
  // flush converts the label collected so far and appends it. It runs at each separator and once
  // at the end, so an empty label between two dots passes through as empty.
  auto flush = [&]() -> bool {
    std::string converted;
    if (ascii) {
      // ASCII labels are only lowered, with no length or hyphen check: "Example.COM" becomes
      // "example.com".
      for (char ch : label) converted += to_lower(ch);
    } else {
      auto mapped = unicode_label_to_ascii(label);
      if (!mapped) return false;
      converted = std::move(*mapped);
    }
    // The mapping may itself give "xn--" labels (from full-width letters),
    // so every A-label is checked on the converted text.
    for (auto part : split(converted, '.'))
      if (part.size() >= 4 && part.substr(0, 4) == "xn--" && !is_valid_a_label(part)) return false;
    result += converted;
    label.clear();
    ascii = true;
    return true;
  };
  for (size_t i = 0; i < domain.size(); ++i) {
    auto c = static_cast<unsigned char>(domain[i]);
    // Full stop, ideographic full stop, fullwidth full stop and halfwidth
    // ideographic full stop all separate labels.
    size_t sep_len = 0;
    if (c == '.') {
      sep_len = 1;
    } else if (domain.compare(i, 3, "\xE3\x80\x82") == 0 || domain.compare(i, 3, "\xEF\xBC\x8E") == 0 ||
               domain.compare(i, 3, "\xEF\xBD\xA1") == 0) {
      sep_len = 3;
    }
    if (sep_len) {
      if (!flush()) return std::nullopt;
      result += '.';
      // Every separator form is written as '.', and i skips the rest of a three-byte separator.
      i += sep_len - 1;
      continue;
    }
    if (c >= 0x80) ascii = false;
    label += static_cast<char>(c);
  }
  if (!flush()) return std::nullopt;
  // An empty domain fails, but "." gives "." and passes.
  if (result.empty()) return std::nullopt;
  // Checked again because the mapping can produce ASCII that the first scan never saw.
  for (char ch : result)
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(ch))) return std::nullopt;
  return result;
}

// A host's kind together with its serialised text, which parse_host hands to the parser to store
// in Url.
struct ParsedHost {
  HostKind kind;
  std::string serialized;
};

// '%' is not forbidden here, so escapes stay as written. Controls, DEL and non-ASCII bytes are
// escaped, so a byte 0xC3 becomes "%C3".
std::optional<ParsedHost> parse_opaque_host(std::string_view input) {
  for (char ch : input)
    if (is_forbidden_host_code_point(static_cast<unsigned char>(ch))) return std::nullopt;
  std::string out;
  for (char ch : input) append_encoded(out, static_cast<unsigned char>(ch), EncodeSet::C0Control);
  return ParsedHost{HostKind::Opaque, std::move(out)};
}

std::optional<ParsedHost> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return ParsedHost{HostKind::Ipv6, serialize_ipv6(*address)};
  }
  if (is_opaque) return parse_opaque_host(input);
  std::string domain = percent_decode(input);
  if (!is_valid_utf8(domain)) return std::nullopt;  // U+FFFD is disallowed in domains
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  if (ends_in_a_number(*ascii)) {
    auto v4 = parse_ipv4(*ascii);
    if (!v4) return std::nullopt;
    return ParsedHost{HostKind::Ipv4, serialize_ipv4(*v4)};
  }
  return ParsedHost{HostKind::Domain, std::move(*ascii)};
}

enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

}  // namespace

// Only a '%' followed by two hex digits is decoded; anything else stays literal, so "%41%zz%4"
// gives "A%zz%4". The result may be invalid UTF-8, and callers check that.
std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex(input[i + 1]) && is_ascii_hex(input[i + 2])) {
      out += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

class Parser {
 public:
  static std::optional<Url> run(std::string_view raw, const Url* base);
};

// Runs the state machine with one pointer that can step back. A state that does --pointer hands
// the same character to the next state, and pointer = -1 restarts from the first character. c is
// kEof once the pointer reaches the end; the end is processed exactly once, then the loop stops.
std::optional<Url> Parser::run(std::string_view raw, const Url* base) {
  // Trim leading and trailing C0 control or space, drop tabs and newlines.
  std::string sanitized = sanitize_utf8(raw);
  // Because the input is sanitised first, every later byte test sees well-formed UTF-8, and each
  // replacement character is then percent-encoded like any other non-ASCII bytes.
  std::string_view trimmed = sanitized;
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= 0x20) trimmed.remove_prefix(1);
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= 0x20) trimmed.remove_suffix(1);
  std::string input;
  input.reserve(trimmed.size());
  for (char ch : trimmed)
    if (ch != '\t' && ch != '\n' && ch != '\r') input += ch;

  Url url;
  State state = State::SchemeStart;
  std::string buffer;
  // at_sign_seen makes a second '@' fold the earlier one into the userinfo. inside_brackets keeps
  // the ':' of an IPv6 host from starting a port. password_token_seen records that the first ':'
  // of the userinfo has been used.
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
  // Signed, because the pointer can drop to -1 before the loop's increment.
  const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(input.size());

  auto shorten_path = [&url]() {
    if (url.scheme_ == "file" && url.path_.size() == 1 && is_normalized_windows_drive_letter(url.path_[0])) return;
    if (!url.path_.empty()) url.path_.pop_back();
  };
  auto remaining_starts_with = [&](std::ptrdiff_t pointer, char ch) {
    // Looks only at the character after pointer, never at pointer itself.
    return pointer + 1 < size && input[pointer + 1] == ch;
  };
  auto rest_from = [&](std::ptrdiff_t pointer) -> std::string_view {
    return pointer < size ? std::string_view(input).substr(pointer) : std::string_view();
  };

  for (std::ptrdiff_t pointer = 0;; ++pointer) {
    const int c = pointer < size ? static_cast<unsigned char>(input[pointer]) : kEof;
    // Recomputed on every step because the scheme is set partway through.
    const bool special = is_special_scheme(url.scheme_);
    switch (state) {
      case State::SchemeStart:
        // A non-letter start means there is no scheme, and NoScheme rereads the same character.
        if (is_ascii_alpha(c)) {
          buffer += to_lower(static_cast<char>(c));
          state = State::Scheme;
        } else {
          state = State::NoScheme;
          --pointer;
        }
        break;

      case State::Scheme:
        if (is_ascii_alnum(c) || c == '+' || c == '-' || c == '.') {
          buffer += to_lower(static_cast<char>(c));
        } else if (c == ':') {
          url.scheme_ = buffer;
          buffer.clear();
          if (url.scheme_ == "file") {
            state = State::File;
          } else if (is_special_scheme(url.scheme_) && base && base->scheme_ == url.scheme_) {
            state = State::SpecialRelativeOrAuthority;
          } else if (is_special_scheme(url.scheme_)) {
            state = State::SpecialAuthoritySlashes;
          } else if (remaining_starts_with(pointer, '/')) {
            state = State::PathOrAuthority;
            ++pointer;
          } else {
            url.opaque_path_ = true;
            url.path_.assign(1, std::string());
            state = State::OpaquePath;
          }
        } else {
          // The input had no scheme after all, as with "ab/c" or input without ':'; parsing starts
          // over from the first character.
          buffer.clear();
          url.scheme_.clear();
          state = State::NoScheme;
          pointer = -1;
        }
        break;

      case State::NoScheme:
        // Without a base, or with a base whose path is opaque, only a fragment can resolve: "#x"
        // against "mailto:a" gives "mailto:a#x".
        if (!base || (base->opaque_path_ && c != '#')) return std::nullopt;
        if (base->opaque_path_ && c == '#') {
          url.scheme_ = base->scheme_;
          url.opaque_path_ = true;
          url.path_ = base->path_;
          url.query_ = base->query_;
          url.fragment_ = std::string();
          state = State::Fragment;
        } else if (base->scheme_ != "file") {
          state = State::Relative;
          --pointer;
        } else {
          state = State::File;
          --pointer;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && remaining_starts_with(pointer, '/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          state = State::Relative;
          --pointer;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state = State::Authority;
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::Relative:
        // special was computed before the scheme was known, so this state tests url.scheme_
        // directly.
        url.scheme_ = base->scheme_;
        if (c == '/') {
          state = State::RelativeSlash;
        } else if (is_special_scheme(url.scheme_) && c == '\\') {
          state = State::RelativeSlash;
        } else {
          url.username_ = base->username_;
          url.password_ = base->password_;
          url.host_ = base->host_;
          url.host_kind_ = base->host_kind_;
          url.port_ = base->port_;
          url.path_ = base->path_;
          url.query_ = base->query_;
          if (c == '?') {
            url.query_ = std::string();
            state = State::Query;
          } else if (c == '#') {
            url.fragment_ = std::string();
            state = State::Fragment;
          } else if (c != kEof) {
            url.query_.reset();
            shorten_path();
            state = State::Path;
            --pointer;
          }
        }
        break;

      case State::RelativeSlash:
        // Two slashes start a new authority, as in "//h/x"; one slash keeps the base's authority
        // and replaces the path, as in "/x".
        if (special && (c == '/' || c == '\\')) {
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = State::Authority;
        } else {
          url.username_ = base->username_;
          url.password_ = base->password_;
          url.host_ = base->host_;
          url.host_kind_ = base->host_kind_;
          url.port_ = base->port_;
          state = State::Path;
          --pointer;
        }
        break;

      case State::SpecialAuthoritySlashes:
        if (c == '/' && remaining_starts_with(pointer, '/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          // Missing slashes are tolerated, so "http:example.com" without a base still gets host
          // example.com.
          state = State::SpecialAuthorityIgnoreSlashes;
          --pointer;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        // Any number of slashes or backslashes before the authority is skipped.
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --pointer;
        }
        break;

      case State::Authority:
        if (c == '@') {
          // Each '@' closes a chunk of userinfo, and a later '@' makes the earlier one part of it:
          // "u@v@h" gives username "u%40v" and host "h".
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char ch : buffer) {
            // Only the first ':' separates user from password; later ones are escaped into the
            // password.
            if (ch == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url.password_ : url.username_, static_cast<unsigned char>(ch),
                           EncodeSet::Userinfo);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && buffer.empty()) return std::nullopt;
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::Host;
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::Host:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return std::nullopt;
          auto host = parse_host(buffer, !special);
          if (!host) return std::nullopt;
          url.host_kind_ = host->kind;
          url.host_ = std::move(host->serialized);
          buffer.clear();
          state = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --pointer;
          if (special && buffer.empty()) return std::nullopt;
          if (buffer.empty()) {
            url.host_kind_ = HostKind::Empty;
            url.host_.clear();
          } else {
            auto host = parse_host(buffer, !special);
            if (!host) return std::nullopt;
            url.host_kind_ = host->kind;
            url.host_ = std::move(host->serialized);
          }
          buffer.clear();
          state = State::PathStart;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += static_cast<char>(c);
        }
        break;

      case State::Port:
        if (is_ascii_digit(c)) {
          buffer += static_cast<char>(c);
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (!buffer.empty()) {
            size_t start = buffer.find_first_not_of('0');
            std::string_view digits =
                start == std::string::npos ? std::string_view("0") : std::string_view(buffer).substr(start);
            if (digits.size() > 5) return std::nullopt;
            long port = std::strtol(std::string(digits).c_str(), nullptr, 10);
            if (port > 65535) return std::nullopt;
            if (default_port(url.scheme_) == port) {
              url.port_.reset();
            } else {
              url.port_ = static_cast<std::uint16_t>(port);
            }
            buffer.clear();
          }
          state = State::PathStart;
          --pointer;
        } else {
          // Any other character in the port, as in "h:8a", fails.
          return std::nullopt;
        }
        break;

      case State::File:
        // Every route into file parsing resets the host to empty before reading.
        url.scheme_ = "file";
        url.host_kind_ = HostKind::Empty;
        url.host_.clear();
        if (c == '/' || c == '\\') {
          state = State::FileSlash;
        } else if (base && base->scheme_ == "file") {
          url.host_ = base->host_;
          url.host_kind_ = base->host_kind_;
          url.path_ = base->path_;
          url.query_ = base->query_;
          if (c == '?') {
            url.query_ = std::string();
            state = State::Query;
          } else if (c == '#') {
            url.fragment_ = std::string();
            state = State::Fragment;
          } else if (c != kEof) {
            url.query_.reset();
            if (!starts_with_windows_drive_letter(rest_from(pointer))) {
              shorten_path();
            } else {
              url.path_.clear();
            }
            state = State::Path;
            --pointer;
          }
        } else {
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state = State::FileHost;
        } else {
          if (base && base->scheme_ == "file") {
            url.host_ = base->host_;
            url.host_kind_ = base->host_kind_;
            if (!starts_with_windows_drive_letter(rest_from(pointer)) && !base->path_.empty() &&
                is_normalized_windows_drive_letter(base->path_[0]))
              url.path_.push_back(base->path_[0]);
          }
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (is_windows_drive_letter(buffer)) {
            state = State::Path;  // the buffer becomes the first path segment
          } else if (buffer.empty()) {
            url.host_kind_ = HostKind::Empty;
            url.host_.clear();
            state = State::PathStart;
          } else {
            auto host = parse_host(buffer, false);
            if (!host) return std::nullopt;
            if (host->serialized == "localhost") {
              url.host_kind_ = HostKind::Empty;
              url.host_.clear();
            } else {
              url.host_kind_ = host->kind;
              url.host_ = std::move(host->serialized);
            }
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::PathStart:
        if (special) {
          state = State::Path;
          if (c != '/' && c != '\\') --pointer;
        } else if (c == '?') {
          url.query_ = std::string();
          state = State::Query;
        } else if (c == '#') {
          url.fragment_ = std::string();
          state = State::Fragment;
        } else if (c != kEof) {
          state = State::Path;
          if (c != '/') --pointer;
        }
        break;

      case State::Path:
        // A segment ends here. ".." drops the last segment and "." is discarded; if neither is
        // followed by a slash, an empty segment keeps the trailing slash. So "/a/b/../c" gives
        // "/a/c", "/a/.." gives "/" and "/a/." gives "/a/".
        if (c == kEof || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
          const bool slash = c == '/' || (special && c == '\\');
          if (is_double_dot(buffer)) {
            shorten_path();
            if (!slash) url.path_.emplace_back();
          } else if (is_single_dot(buffer) && !slash) {
            url.path_.emplace_back();
          } else if (!is_single_dot(buffer)) {
            // "C|" is rewritten to "C:" only when it is the first segment of a file URL.
            if (url.scheme_ == "file" && url.path_.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
            url.path_.push_back(buffer);
          }
          buffer.clear();
          if (c == '?') {
            url.query_ = std::string();
            state = State::Query;
          } else if (c == '#') {
            url.fragment_ = std::string();
            state = State::Fragment;
          }
        } else {
          // '%' passes through unescaped, which is why dot segments are also matched in their %2e
          // forms.
          append_encoded(buffer, static_cast<unsigned char>(c), EncodeSet::Path);
        }
        break;

      case State::OpaquePath:
        if (c == '?') {
          url.query_ = std::string();
          state = State::Query;
        } else if (c == '#') {
          url.fragment_ = std::string();
          state = State::Fragment;
        } else if (c != kEof) {
          // An opaque path escapes only controls and non-ASCII bytes, so "mailto:a b" keeps its
          // inner space.
          append_encoded(url.path_[0], static_cast<unsigned char>(c), EncodeSet::C0Control);
        }
        break;

      case State::Query:
        if (c == '#') {
          url.fragment_ = std::string();
          state = State::Fragment;
        } else if (c != kEof) {
          // query_ was set to an empty string on entering this state, so the dereference is valid.
          // Special schemes also escape the single quote.
          append_encoded(*url.query_, static_cast<unsigned char>(c),
                         special ? EncodeSet::SpecialQuery : EncodeSet::Query);
        }
        break;

      case State::Fragment:
        if (c != kEof) append_encoded(*url.fragment_, static_cast<unsigned char>(c), EncodeSet::Fragment);
        break;
    }
    // By now the end of input has been handled by the current state.
    if (pointer >= size) break;
  }

  // As Node's URL does: an opaque path loses its trailing spaces when nothing
  // follows it, so that serialising and parsing again gives the same URL.
  if (url.opaque_path_ && !url.query_ && !url.fragment_) {
    // An opaque path always has exactly one segment, set when the scheme was read or copied from
    // an opaque base.
    auto& p = url.path_[0];
    while (!p.empty() && p.back() == ' ') p.pop_back();
  }
  return url;
}

std::optional<Url> parse(std::string_view input, const Url* base) { return Parser::run(input, base); }

// The base string is parsed with no base of its own; if that fails, the whole call fails.
std::optional<Url> parse(std::string_view input, std::string_view base) {
  auto parsed_base = Parser::run(base, nullptr);
  if (!parsed_base) return std::nullopt;
  return Parser::run(input, &*parsed_base);
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

// A hostless URL gives an empty string. A port appears only when it differs from the scheme's
// default, since a default port is never stored.
std::string Url::host() const {
  if (host_kind_ == HostKind::None) return "";
  if (!port_) return host_;
  return host_ + ":" + std::to_string(*port_);
}

std::string Url::port() const { return port_ ? std::to_string(*port_) : std::string(); }

std::string Url::pathname() const {
  if (opaque_path_) return path_[0];
  // A '/' goes before each segment, so a path of one empty segment gives "/" and an empty path
  // gives "".
  std::string out;
  for (const auto& segment : path_) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::search() const { return query_ && !query_->empty() ? "?" + *query_ : ""; }

std::string Url::hash() const { return fragment_ && !fragment_->empty() ? "#" + *fragment_ : ""; }

std::string Url::href() const {
  std::string out = scheme_ + ":";
  if (host_kind_ != HostKind::None) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) out += ":" + password_;
      out += '@';
    }
    out += host();
  } else if (!opaque_path_ && path_.size() > 1 && path_[0].empty()) {
    out += "/.";
  }
  out += pathname();
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

std::string Url::origin() const {
  // A blob URL takes the origin of the http or https URL in its path, and "null" otherwise; file
  // and every non-listed scheme also give "null".
  if (scheme_ == "blob") {
    auto inner = parse(pathname());
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" || scheme_ == "ftp")
    return scheme_ + "://" + host();
  return "null";
}

std::vector<std::pair<std::string, std::string>> Url::query_params() const {
  std::vector<std::pair<std::string, std::string>> out;
  if (!query_) return out;
  // '+' becomes a space before percent-decoding, so "%2B" still yields '+'. Invalid UTF-8 produced
  // by decoding is replaced with U+FFFD.
  auto decode = [](std::string_view s) {
    std::string plus_as_space(s);
    for (char& ch : plus_as_space)
      if (ch == '+') ch = ' ';
    return sanitize_utf8(percent_decode(plus_as_space));
  };
  // Empty pairs are skipped, and a name without '=' gets an empty value: "a=1&&b&c=x+y%2B" gives
  // (a, 1), (b, "") and (c, "x y+").
  for (auto part : split(*query_, '&')) {
    if (part.empty()) continue;
    size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      out.emplace_back(decode(part), std::string());
    } else {
      out.emplace_back(decode(part.substr(0, eq)), decode(part.substr(eq + 1)));
    }
  }
  return out;
}

// Returns the first value with that name, "" for a name without '=', and nothing when the name is
// absent.
std::optional<std::string> Url::query_param(std::string_view name) const {
  for (auto& [key, value] : query_params())
    if (key == name) return value;
  return std::nullopt;
}

}  // namespace lumaro::url
