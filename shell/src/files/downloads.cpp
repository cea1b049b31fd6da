/*
 * Turns a file sent by the page into a new file on disk. requested_name decodes the name header,
 * drops control characters and separators, and trims it. write_new then creates that name, or its
 * first free numbered form. Text is decoded to code points and re-encoded, so ill-formed bytes
 * become U+FFFD before any character test.
 */
#include "files/downloads.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

namespace lumaro::files {
namespace {

// Encodes one code point as one to four bytes. For example, U+00E9 gives C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes UTF-8 into code points; each maximal ill-formed subsequence becomes
// one U+FFFD, as the Encoding Standard's decoder does.
std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += b;
      ++i;
      continue;
    }
    // need counts continuation bytes; lower and upper narrow only the first of them, with the same
    // ranges valid_utf8 uses.
    int need = 0;
    char32_t c = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, c = b & 0x0F;
      if (b == 0xE0) lower = 0xA0;
      if (b == 0xED) upper = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, c = b & 0x07;
      if (b == 0xF0) lower = 0x90;
      if (b == 0xF4) upper = 0x8F;
    } else {
      // C0, C1, F5-FF and lone continuation bytes each become one replacement.
      out += U'\uFFFD';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= bytes.size()) {
        ok = false;
        break;
      }
      const auto t = static_cast<unsigned char>(bytes[j]);
      if (t < lower || t > upper) {
        ok = false;
        break;
      }
      lower = 0x80, upper = 0xBF;
      c = (c << 6) | (t & 0x3F);
    }
    // For example, E2 28 A1 gives U+FFFD, then "(" from 28, then U+FFFD for A1.
    if (!ok) {
      out += U'\uFFFD';
      i = j;  // the offending byte starts the next sequence
      continue;
    }
    out += c;
    i = j;
  }
  return out;
}

std::string encode_utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string form_decode(std::string_view part) {
  std::string bytes;
  for (std::size_t i = 0; i < part.size(); ++i) {
    char c = part[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < part.size() && hex_value(part[i + 1]) >= 0 && hex_value(part[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(part[i + 1]) * 16 + hex_value(part[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  // The round trip replaces decoded bytes that are not UTF-8: "%FF" gives EF BF BD.
  return encode_utf8(decode_utf8(bytes));
}

bool white_space(char32_t c) {
  // These are the code points of Unicode's White_Space property.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool visible_ascii(std::string_view text) {
  for (char c : text) {
    // Whether char is signed or not, bytes from 0x80 up fall outside 0x20-0x7E and fail.
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

std::string system_text(int code) { return std::strerror(code); }

}  // namespace

std::optional<std::string> form_field(std::string_view text, std::string_view key) {
  while (true) {
    std::size_t end = text.find('&');
    std::string_view sequence = text.substr(0, end);
    // Empty pairs, as in "a&&b", are skipped. The value is everything after the first "=", or
    // empty when there is none, and the first match wins.
    if (!sequence.empty()) {
      std::size_t eq = sequence.find('=');
      std::string_view name = sequence.substr(0, eq);
      std::string_view value = eq == std::string_view::npos ? std::string_view{} : sequence.substr(eq + 1);
      // Names are compared after decoding, so "na%6De" matches "name".
      if (form_decode(name) == key) return form_decode(value);
    }
    if (end == std::string_view::npos) return std::nullopt;
    text.remove_prefix(end + 1);
  }
}

std::string safe_name(std::string_view name) {
  std::u32string out;
  for (char32_t c : decode_utf8(name)) {
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
    out += (c == U'/' || c == U'\\') ? U'_' : c;
  }
  return encode_utf8(out);
}

std::string trim_white_space(std::string_view text) {
  std::u32string points = decode_utf8(text);
  std::size_t begin = 0, end = points.size();
  while (begin < end && white_space(points[begin])) ++begin;
  while (end > begin && white_space(points[end - 1])) --end;
  return encode_utf8(points.substr(begin, end - begin));
}

std::optional<std::string> requested_name(const std::map<std::string, std::string>& headers) {
  auto header = headers.find(kNameHeader);
  if (header == headers.end() || !visible_ascii(header->second)) return std::nullopt;
  // The value is wrapped as a form pair so the form decoder applies; a "&" ends it, so "a&b"
  // yields "a".
  auto decoded = form_field("name=" + header->second, "name");
  if (!decoded) return std::nullopt;
  // Trimming runs after controls are dropped, so "\x01 x" becomes " x" and then "x".
  std::string name = trim_white_space(safe_name(*decoded));
  // An empty name, ".", ".." or "..." becomes "file", so no bare dot path is returned.
  if (name.find_first_not_of('.') == std::string::npos) return std::string("file");
  return name;
}

std::string numbered_name(const std::string& name, std::uint32_t attempt) {
  if (attempt == 0) return name;
  // The last dot splits the name, but a dot at position 0 does not. So ".env" becomes ".env (1)"
  // and "a.tar.gz" becomes "a.tar (1).gz".
  std::size_t dot = name.rfind('.');
  std::string stem = name, extension;
  if (dot != std::string::npos && dot != 0) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
  }
  return stem + " (" + std::to_string(attempt) + ")" + extension;
}

bool previewable(const std::string& name) {
  static constexpr std::array<std::string_view, 20> kExtensions = {"pdf",  "doc", "docx", "xls", "xlsx", "ppt",  "pptx",
                                                                   "rtf",  "txt", "csv",  "png", "jpg",  "jpeg", "gif",
                                                                   "webp", "mp3", "m4a",  "wav", "mp4",  "mov"};
  std::size_t dot = name.rfind('.');
  // ".pdf" alone has no extension here; the ASCII lower-casing lets "Scan.PDF" qualify.
  if (dot == std::string::npos || dot == 0) return false;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (auto known : kExtensions) {
    if (extension == known) return true;
  }
  return false;
}

Result<std::filesystem::path> write_new(const std::filesystem::path& folder, const std::string& name,
                                        std::span<const std::uint8_t> bytes) {
  // Callers pass a safe name; one that could name another folder is refused all the same.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return Result<std::filesystem::path>::failure(system_text(EINVAL));
  }
  // Every attempt is relative to the one folder opened here, so a name can
  // never reach outside it, and O_EXCL never opens or follows an existing entry.
  int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return Result<std::filesystem::path>::failure(system_text(errno));
  int file = -1;
  std::string chosen;
  // The loop tries the plain name, then "(1)" through "(4294967295)". The 64-bit counter ends the
  // loop after the last 32-bit value instead of wrapping.
  for (std::uint64_t attempt = 0; attempt <= std::numeric_limits<std::uint32_t>::max(); ++attempt) {
    chosen = numbered_name(name, static_cast<std::uint32_t>(attempt));
    file = ::openat(directory, chosen.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only EEXIST moves on to the next number; any other error stops the search and is reported.
    if (file >= 0 || errno != EEXIST) break;
  }
  const int open_error = errno;
  ::close(directory);
  if (file < 0) return Result<std::filesystem::path>::failure(system_text(open_error));
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than asked, so the loop resumes at the offset and retries on
    // EINTR.
    ssize_t n = ::write(file, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int write_error = errno;
      ::close(file);
      return Result<std::filesystem::path>::failure(system_text(write_error));
    }
    written += static_cast<std::size_t>(n);
  }
  // close can report a deferred write error, so it is checked; EINTR counts as success.
  if (::close(file) != 0 && errno != EINTR) return Result<std::filesystem::path>::failure(system_text(errno));
  return folder / chosen;
}

}  // namespace lumaro::files
