/*
 * Validates UTF-8 by classifying each lead byte into a sequence length and the allowed range of
 * its second byte; every later byte must be 0x80-0xBF.
 */
#include "bridge/utf8.h"

namespace lumaro {
namespace {

// Length of the sequence led by `lead` and the range its second byte must lie in.
struct Lead {
  int length;
  unsigned char low, high;
};

Lead classify(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  // Narrowed second-byte ranges: E0 from A0 and F0 from 90 refuse overlong forms, ED to 9F refuses
  // surrogates, and F4 to 8F stops at U+10FFFF.
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

bool valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    Lead lead = classify(static_cast<unsigned char>(bytes[i]));
    // Length 0 covers C0, C1, F5-FF and stray continuation bytes; a sequence cut off by the end
    // fails as well.
    if (lead.length == 0 || bytes.size() - i < static_cast<std::size_t>(lead.length)) return false;
    for (int k = 1; k < lead.length; ++k) {
      auto byte = static_cast<unsigned char>(bytes[i + k]);
      unsigned char low = k == 1 ? lead.low : 0x80;
      unsigned char high = k == 1 ? lead.high : 0xBF;
      if (byte < low || byte > high) return false;
    }
    i += lead.length;
  }
  return true;
}

}  // namespace lumaro
