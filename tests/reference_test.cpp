// The encoder against the C library's own formatting of "&#%5d;".
#include "filter/reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace hwkref {
namespace {

// Each value from 0 to 255 is encoded into REFERENCE_CAPACITY bytes, with one spare byte after
// them: only 0xA1 to 0xDF yield a reference, and every other value must return 0 and write
// nothing.
TEST(EncodeHalfwidthKatakana, EveryByteValue) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned char out[REFERENCE_CAPACITY + 1];
    // The '?' fill shows whether the encoder wrote anything at all.
    std::memset(out, '?', sizeof out);
    int result = encode_halfwidth_katakana(byte, out, REFERENCE_CAPACITY);
    if (byte < 0xA1 || byte > 0xDF) {
      EXPECT_EQ(result, 0) << byte;
      EXPECT_EQ(out[0], '?') << "out touched for byte " << byte;
      continue;
    }
    char expected[16];
    // Worked example: 0xB1 gives 0xB1 - 0xA1 + 0xFF61 = 65393, so "&#65393;", eight characters;
    // every value in range has five digits.
    std::snprintf(expected, sizeof expected, "&#%5d;", byte - 0xA1 + 0xFF61);
    EXPECT_EQ(result, 8) << byte;
    EXPECT_STREQ(reinterpret_cast<const char *>(out), expected) << byte;
  }
}

TEST(EncodeHalfwidthKatakana, KnownReferencesAndCapacity) {
  struct row {
    unsigned byte;
    unsigned capacity;
    int result;
    const char *text; // nullptr: out untouched
  };
  // Capacity 8 still fits a reference, while 7 or 0 gives -1 and leaves out untouched.
  const row rows[] = {
      {0xA1, 9, 8, "&#65377;"}, {0xB1, 9, 8, "&#65393;"},
      {0xDF, 9, 8, "&#65439;"}, {0xA1, 8, 8, "&#65377;"},
      {0xA1, 7, -1, nullptr},   {0xDF, 0, -1, nullptr},
      {0xA0, 9, 0, nullptr},    {0xE0, 9, 0, nullptr},
      {0x1A1, 9, 0, nullptr}, // not a byte at all
  };
  for (const row &r : rows) {
    unsigned char out[16];
    std::memset(out, '?', sizeof out);
    EXPECT_EQ(encode_halfwidth_katakana(r.byte, out, r.capacity), r.result)
        << std::hex << r.byte << " capacity " << r.capacity;
    if (r.text != nullptr) {
      EXPECT_STREQ(reinterpret_cast<const char *>(out), r.text);
    } else {
      EXPECT_EQ(out[0], '?');
    }
  }
}

} // namespace
} // namespace hwkref
