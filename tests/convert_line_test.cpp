// The converter's byte classes, through both scans for bytes that need work.
#include "filter/convert_line.h"

#include "tests/fake_platform.h"
#include "tests/model.h"
#include "tests/support.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace hwkref {
namespace {

using test::hex;

struct scan {
  const char *name;
  std::size_t (*convert)(const unsigned char *, std::size_t, output_stream &);
};

const scan scans[] = {
    {"scalar", convert_line_with<find_high_byte_scalar>},
#if defined(__SSE2__)
    {"sse2", convert_line_with<find_high_byte_sse2>},
#endif
};

struct converted {
  std::string output;
  std::size_t held;
};

// Converts one piece with `s` into a text-mode stream over the fake.
converted convert(const scan &s, const std::string &piece) {
  fake::reset();
  auto out = std::make_unique<output_stream>();
  out->mode = handle_mode{1, true, false, false};
  std::size_t held = s.convert(
      reinterpret_cast<const unsigned char *>(piece.data()), piece.size(), *out);
  flush_output(*out);
  return {fake::system().handles[1].output, held};
}

TEST(ConvertLine, ByteClasses) {
  const std::string a(17, 'a'); // puts the byte that matters past a block
  struct row {
    std::string input;
    std::string output;
    std::size_t held;
  };
  const row rows[] = {
      {"\x41\x82\xA0\xB1\x0A", "\x41\x82\xA0&#65393;\r\n", 0},
      {"\x80\xB1", "\x80&#65393;", 0},
      {"\xA0\xB1", "\xA0\xB1", 0},
      {"\xA1", "&#65377;", 0},
      {"\xDF", "&#65439;", 0},
      {"\xE0\x41", "\xE0\x41", 0},
      {"\x81\x0A", "\x81\r\n", 0}, // the LF is a trail byte, and still CR LF
      {"\x81", "", 1},             // the trail byte is in the next piece
      {"\xFF\xB1", "\xFF\xB1", 0},
      {"\xFD\xFE", "\xFD\xFE", 0},
      {"\x83\xB1\xB1", "\x83\xB1&#65393;", 0},
      {std::string("\x61\x62\x00\x63\x64\x0A", 6), std::string("ab\0cd\r\n", 7),
       0},
      {"\x81\x81\x81", "\x81\x81", 1},
      {"\xB1\xB2\xB3", "&#65393;&#65394;&#65395;", 0},
      {"", "", 0},
      {a + "\xB1" + a, a + "&#65393;" + a, 0},
      {a + "\x82\xB1\xB1\n" + a, a + "\x82\xB1&#65393;\r\n" + a, 0},
      {a + a + "\x80\x81\xDF\xA1", a + a + "\x80\x81\xDF&#65377;", 0},
      {a + a + "\x81", a + a, 1},
      {a + "\n\n" + a + "\n", a + "\r\n\r\n" + a + "\r\n", 0},
  };
  for (const scan &s : scans) {
    for (const row &r : rows) {
      converted got = convert(s, r.input);
      EXPECT_EQ(got.output, r.output)
          << s.name << " input " << hex(r.input) << "\n got " << hex(got.output)
          << "\nwant " << hex(r.output);
      EXPECT_EQ(got.held, r.held) << s.name << " input " << hex(r.input);
    }
  }
}

// Random Shift-JIS-like pieces, with every byte class at every offset,
// against the model of the rules.
TEST(ConvertLine, RandomPiecesMatchTheModel) {
  std::mt19937 random(12345);
  const unsigned char alphabet[] = {'a', '\n', 0x00, 0x7F, 0x80, 0x81,
                                    0x9F, 0xA0, 0xA1, 0xB1, 0xDF, 0xE0,
                                    0xFC, 0xFF, 0x40, 0x0D};
  for (int round = 0; round < 2000; ++round) {
    std::string piece(random() % 80, '\0');
    for (char &c : piece) {
      c = static_cast<char>(random() % 3 == 0
                                ? alphabet[random() % sizeof alphabet]
                                : 'a' + random() % 26);
    }
    std::string piece_no_cr = piece;
    std::erase(piece_no_cr, '\r'); // the converter never sees a CR
    for (const scan &s : scans) {
      converted got = convert(s, piece_no_cr);
      std::string expected = test::model_filter(piece_no_cr);
      std::string held_byte;
      if (got.held == 1) {
        held_byte = piece_no_cr.substr(piece_no_cr.size() - 1);
        got.output += held_byte; // alone, as at the end of the input
      }
      EXPECT_EQ(got.output, expected) << s.name << " input " << hex(piece);
    }
  }
}

TEST(FindHighByte, BothScansAgreeAtEveryOffset) {
  for (std::size_t size = 0; size < 70; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      std::string data(size + 1, 'x'); // one byte past the end, to be ignored
      if (at < size)
        data[at] = static_cast<char>(0x80 + at % 128);
      data[size] = '\xFF';
      auto p = reinterpret_cast<const unsigned char *>(data.data());
      EXPECT_EQ(find_high_byte_scalar(p, p + size) - p,
                static_cast<long>(at));
#if defined(__SSE2__)
      EXPECT_EQ(find_high_byte_sse2(p, p + size) - p, static_cast<long>(at));
#endif
    }
  }
}

} // namespace
} // namespace hwkref
