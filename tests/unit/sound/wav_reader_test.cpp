// The WAV reader the sound device plays from: a table of good and bad
// headers, each built from parts so that one field at a time is wrong.
#include "platform/wav_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian: 0x1234 appends 0x34 then 0x12; Put32 writes its low half first.
void Put16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Copies exactly four bytes, so every tag needs four characters, like "fmt " with its space.
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// The defaults make 16-bit mono PCM at 16000 Hz in a 16-byte chunk; each case changes one field.
struct Fmt {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 16000;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: what channels and bits make
  uint32_t size = 16;   // the declared size of the chunk
};

Bytes FmtChunk(const Fmt& f) {
  Bytes b;
  PutTag(b, "fmt ");
  Put32(b, f.size);
  Put16(b, f.tag);
  Put16(b, f.channels);
  Put32(b, f.rate);
  // By default the block is channels * bits / 8, 1 * 16 / 8 = 2, and the byte rate 16000 * 2 =
  // 32000.
  const uint16_t align = f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8;
  Put32(b, f.rate * align);
  Put16(b, align);
  Put16(b, f.bits);
  // Sizes over 16 add zeros up to at most 40 bytes of body: size 18 adds 2, size 40 adds 24, and
  // 0xFFFFFFF0 also adds only 24, so the declared size can exceed the bytes written.
  b.resize(b.size() +
           (f.size > 16 ? std::min(f.size, 40u) - 16 : 0));  // cbSize and the rest, zeros
  return b;
}

// The declared size is written apart from the filler's length, so a chunk can claim more or fewer
// bytes than it holds, and no pad byte is added for odd sizes.
Bytes Chunk(const char* tag, uint32_t declared, size_t actual) {
  Bytes b;
  PutTag(b, tag);
  Put32(b, declared);
  b.resize(b.size() + actual, 0x40);
  return b;
}

// The 12-byte RIFF header counts "WAVE" and the chunks; a default format chunk (24 bytes) and a
// data header (8) put the samples at 12 + 24 + 8 = 44.
Bytes Wav(std::vector<Bytes> chunks) {
  Bytes body;
  PutTag(body, "WAVE");
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes Extensible(uint16_t subFormat) {
  // The extensible body is 40 bytes; its sub-format code starts 24 bytes into the body, after the
  // 8-byte chunk header, and its samples start at 12 + 48 + 8 = 68.
  Bytes b = FmtChunk({.tag = 0xFFFE, .size = 40});
  b[8 + 24] = uint8_t(subFormat);
  b[8 + 25] = uint8_t(subFormat >> 8);
  return b;
}

TEST(WavReader, TakesPlainPcmInEveryShapeThePlayerPlays) {
  struct Case {
    const char* what;
    Bytes file;
    int rate, channels, bits;
    uint64_t dataOffset, dataBytes;
  };
  // Offsets follow the builders: 12 for RIFF, 26 for an 18-byte format chunk, 14 for LIST (header
  // 8, 5 bytes padded to 6 as RIFF pads odd chunks) and 8 for the data header give 60. A 7-byte
  // data chunk of 2-byte frames gives 6.
  const Case cases[] = {
      {"16-bit mono at 16000 Hz, as the table's sounds",
       Wav({FmtChunk({}), Chunk("data", 3200, 3200)}), 16000, 1, 16, 44, 3200},
      {"16-bit mono at 22050 Hz", Wav({FmtChunk({.rate = 22050}), Chunk("data", 100, 100)}), 22050,
       1, 16, 44, 100},
      {"8-bit stereo at 8000 Hz",
       Wav({FmtChunk({.channels = 2, .rate = 8000, .bits = 8}), Chunk("data", 10, 10)}), 8000, 2, 8,
       44, 10},
      {"16-bit stereo at 44100 Hz",
       Wav({FmtChunk({.channels = 2, .rate = 44100}), Chunk("data", 8, 8)}), 44100, 2, 16, 44, 8},
      {"an 18-byte format chunk and a LIST chunk of odd size before the samples",
       Wav({FmtChunk({.size = 18}), Chunk("LIST", 5, 6), Chunk("data", 4, 4)}), 16000, 1, 16,
       12 + 26 + 14 + 8, 4},
      {"the extensible form naming PCM", Wav({Extensible(1), Chunk("data", 6, 6)}), 16000, 1, 16,
       68, 6},
      {"a declared size past the end: what is there",
       Wav({FmtChunk({}), Chunk("data", 0xFFFFFFFF, 1000)}), 16000, 1, 16, 44, 1000},
      {"a half frame at the end is left out", Wav({FmtChunk({}), Chunk("data", 7, 7)}), 16000, 1,
       16, 44, 6},
      {"a trailing chunk after the samples is not played",
       Wav({FmtChunk({}), Chunk("data", 4, 4), Chunk("id3 ", 9, 9)}), 16000, 1, 16, 44, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The second argument is the file's length; here the head given is the whole file.
    const WavReading r = ReadWavLayout(c.file, c.file.size());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.layout.rate, c.rate);
    EXPECT_EQ(r.layout.channels, c.channels);
    EXPECT_EQ(r.layout.bitsPerSample, c.bits);
    EXPECT_EQ(r.layout.dataOffset, c.dataOffset);
    EXPECT_EQ(r.layout.dataBytes, c.dataBytes);
  }
}

TEST(WavReader, RefusesWhatItCannotPlayAndSaysWhy) {
  auto truncated = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  // good lays out RIFF at 0..12, the format chunk at 12..36 and the data header at 36..44, so cuts
  // at 10, 30, 36, 40 and 44 each end in a different part.
  const Bytes good = Wav({FmtChunk({}), Chunk("data", 100, 100)});
  struct Case {
    const char* what;
    Bytes file;
    const char* reason;  // a part of the error
  };
  const Case cases[] = {
      {"an empty file", {}, "not a RIFF WAVE"},
      {"cut inside the RIFF header", truncated(good, 10), "not a RIFF WAVE"},
      {"cut inside the format chunk", truncated(good, 30), "cut short"},
      {"cut right after the format chunk", truncated(good, 36), "no samples chunk"},
      {"cut inside the data chunk's header", truncated(good, 40), "no samples chunk"},
      {"a samples chunk with nothing in it", truncated(good, 44), "no samples"},
      {"an AVI, not a WAVE",
       [] {
         // Offset 8 is the first byte of the form type, so the file no longer names WAVE.
         Bytes b = Wav({FmtChunk({})});
         b[8] = 'A';
         return b;
       }(),
       "not a RIFF WAVE"},
      {"IMA ADPCM", Wav({FmtChunk({.tag = 17, .bits = 4, .blockAlign = 256}), Chunk("data", 8, 8)}),
       "not PCM (format 17)"},
      {"32-bit floats", Wav({FmtChunk({.tag = 3, .bits = 32}), Chunk("data", 8, 8)}),
       "not PCM (format 3)"},
      {"the extensible form naming floats", Wav({Extensible(3), Chunk("data", 8, 8)}),
       "not PCM (format 3)"},
      {"24-bit PCM", Wav({FmtChunk({.bits = 24}), Chunk("data", 6, 6)}), "24-bit samples"},
      {"six channels", Wav({FmtChunk({.channels = 6}), Chunk("data", 12, 12)}), "6 channels"},
      {"no channels", Wav({FmtChunk({.channels = 0}), Chunk("data", 12, 12)}), "0 channels"},
      {"a rate of nought", Wav({FmtChunk({.rate = 0}), Chunk("data", 4, 4)}), "rate of 0 Hz"},
      {"a huge rate", Wav({FmtChunk({.rate = 0xFFFFFFFF}), Chunk("data", 4, 4)}),
       "rate of 4294967295"},
      {"frames that do not fit the samples",
       Wav({FmtChunk({.blockAlign = 3}), Chunk("data", 6, 6)}), "frames of 3 bytes"},
      {"a format chunk of 14 bytes", Wav({FmtChunk({.size = 14}), Chunk("data", 6, 6)}),
       "less than 16"},
      {"samples before their format", Wav({Chunk("data", 4, 4), FmtChunk({})}),
       "before their format"},
      {"no format at all", Wav({Chunk("data", 4, 4)}), "before their format"},
      {"a chunk of huge declared size hides the rest",
       Wav({Chunk("junk", 0xFFFFFFFE, 8), FmtChunk({}), Chunk("data", 4, 4)}), "no format chunk"},
      {"a format chunk of huge declared size swallows the samples",
       Wav({FmtChunk({.size = 0xFFFFFFF0}), Chunk("data", 4, 4)}), "no samples chunk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const WavReading r = ReadWavLayout(c.file, c.file.size());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
}

// The device reads only the file's first bytes for the header; chunks that
// run past them are refused, not read beyond.
TEST(WavReader, LooksForChunksOnlyInTheHeadItWasGiven) {
  // The format chunk ends at 36, LIST runs to 244 and the data header to 252, so a 300-byte head
  // holds the data header while a 100-byte head ends inside LIST.
  const Bytes file = Wav({FmtChunk({}), Chunk("LIST", 200, 200), Chunk("data", 4000, 4000)});
  const std::span<const uint8_t> all(file);
  const WavReading whole = ReadWavLayout(all.first(300), file.size());
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.layout.dataBytes, 4000u) << "the samples may lie past the head";
  const WavReading cut = ReadWavLayout(all.first(100), file.size());
  EXPECT_FALSE(cut.ok);
  EXPECT_NE(cut.error.find("past the first 100 bytes"), std::string::npos) << cut.error;
  // A head longer than the file claims to be is read only as far as the file.
  EXPECT_FALSE(ReadWavLayout(all, 40).ok);
}

}  // namespace
}  // namespace vorlan::testing
