// The hand's messages: deal, play report, play and hand result.
#include <algorithm>

#include "protocol/messages.h"

namespace vorlan {
namespace {

// Each card is four bytes, little-endian, so slot i of a field at offset o starts at o + 4i. For
// example, deal slot 2 starts at 16 + 8 = 24.
void WriteCard(Frame& f, std::size_t at, CardWord c) { WriteLE32(f, at, static_cast<uint32_t>(c)); }
CardWord ReadCard(const Frame& f, std::size_t at) { return static_cast<CardWord>(ReadLE32(f, at)); }

}  // namespace

Frame EncodeDeal(const DealMsg& m) {
  Frame f = MakeFrame(MsgType::Deal);
  // All nine slots are always written; the last one ends at byte 16 + 36 = 52.
  for (std::size_t i = 0; i < kHandSize; ++i) WriteCard(f, deal::kCards + 4 * i, m.cards[i]);
  WriteLE32(f, deal::kHandNumber, m.handNumber);
  return f;
}

DealMsg DecodeDeal(const Frame& f) {
  DealMsg m;
  for (std::size_t i = 0; i < kHandSize; ++i) m.cards[i] = ReadCard(f, deal::kCards + 4 * i);
  m.handNumber = ReadLE32(f, deal::kHandNumber);
  return m;
}

Frame EncodePlayReport(const PlayReportMsg& m) {
  Frame f = MakeFrame(MsgType::PlayReport);
  f[kSeatByte] = m.actorBit;
  f[report::kNextSeat] = m.nextBit;
  f[report::kSituation] = static_cast<uint8_t>(m.situation);
  f[report::kCount] = m.count;
  f[report::kGroupSize] = m.groupSize;
  // All nine card slots go out whatever `count` says; receivers use only the first `count` of
  // them.
  for (std::size_t j = 0; j < kHandSize; ++j) WriteCard(f, report::kCards + 4 * j, m.cards[j]);
  f[report::kCountdown] = m.countdown;
  return f;
}

PlayReportMsg DecodePlayReport(const Frame& f) {
  PlayReportMsg m;
  m.actorBit = f[kSeatByte];
  m.nextBit = f[report::kNextSeat];
  // The cast keeps any byte, including ones Situation does not name. OpensTrick and MustLead are
  // false for those.
  m.situation = static_cast<Situation>(f[report::kSituation]);
  m.count = f[report::kCount];
  m.groupSize = f[report::kGroupSize];
  for (std::size_t j = 0; j < kHandSize; ++j) m.cards[j] = ReadCard(f, report::kCards + 4 * j);
  m.countdown = f[report::kCountdown];
  return m;
}

Frame EncodePlay(const PlayMsg& m) {
  Frame f = MakeFrame(MsgType::Play);
  f[kSeatByte] = m.seatBit;
  f[kSubCodeByte] = m.kind;
  // A pass carries only the seat and sub-code. Count, group size, tags and cards stay as MakeFrame
  // left them.
  if (m.kind == play::kPass) return f;
  f[play::kCount] = m.count;
  f[play::kGroupSize] = m.groupSize;
  // Only up to nine cards are written, so tags stay in bytes 20..28 and cards in 32..67. The count
  // byte still goes out as given: a count of 12 writes nine cards and puts 12 in byte 17.
  const std::size_t n = std::min<std::size_t>(m.count, kHandSize);
  for (std::size_t k = 0; k < n; ++k) {
    f[play::kTags + k] = m.tags[k];
    WriteCard(f, play::kCards + 4 * k, m.cards[k]);
  }
  return f;
}

PlayMsg DecodePlay(const Frame& f) {
  PlayMsg m;
  m.seatBit = f[kSeatByte];
  m.kind = f[kSubCodeByte];
  m.count = f[play::kCount];
  m.groupSize = f[play::kGroupSize];
  // All nine slots are read whatever the kind or count; the server judges the decoded struct.
  for (std::size_t k = 0; k < kHandSize; ++k) {
    m.tags[k] = f[play::kTags + k];
    m.cards[k] = ReadCard(f, play::kCards + 4 * k);
  }
  return m;
}

Frame EncodeHandResult(const HandResultMsg& m) {
  Frame f = MakeFrame(MsgType::HandResult);
  f[kSeatByte] = m.seatBit;
  // The stake is big-endian while the scores below are little-endian; each field's byte order is
  // fixed by the layout.
  WriteBE32(f, result::kStake, m.stake);
  f[result::kCurrency] = m.currency;
  f[result::kCount] = m.heldCount;
  for (std::size_t i = 0; i < kHandSize; ++i) {
    // Slots past the held cards get kHeldEnd. Cards beyond nine are dropped. heldCount goes out as
    // given, independent of `held`.
    WriteCard(f, result::kCards + 4 * i, i < m.held.size() ? m.held[i] : result::kHeldEnd);
  }
  f[result::kPlace] = m.place;
  f[result::kHandSign] = m.handSign;
  WriteLE64(f, result::kHandScore, m.handScore);
  f[result::kGameSign] = m.gameSign;
  WriteLE64(f, result::kGameScore, m.gameScore);
  f[result::kLevel] = m.level;
  f[result::kHandOutcome] = static_cast<uint8_t>(m.handOutcome);
  f[result::kGameOutcome] = static_cast<uint8_t>(m.gameOutcome);
  WriteLE64(f, result::kSubtotal, m.subtotal);
  f[result::kCapped] = m.capped ? 1 : 0;
  WriteGbkText(f, result::kText, result::kTextLen, m.winnerText);
  return f;
}

HandResultMsg DecodeHandResult(const Frame& f) {
  HandResultMsg m;
  m.seatBit = f[kSeatByte];
  m.stake = ReadBE32(f, result::kStake);
  m.currency = f[result::kCurrency];
  m.heldCount = f[result::kCount];
  // Reading stops at heldCount, at nine, or at the first word whose marks are 0x80 or more,
  // whichever comes first. heldCount itself is kept as sent even when fewer cards survive.
  for (std::size_t i = 0; i < m.heldCount && i < kHandSize; ++i) {
    const CardWord c = ReadCard(f, result::kCards + 4 * i);
    if (MarksOf(c) >= 0x80) break;
    m.held.push_back(c);
  }
  m.place = f[result::kPlace];
  // Sign bytes stay raw, so a byte other than 1 or 0 stays visible to the reader; the scores are
  // magnitudes only.
  m.handSign = f[result::kHandSign];
  m.handScore = ReadLE64(f, result::kHandScore);
  m.gameSign = f[result::kGameSign];
  m.gameScore = ReadLE64(f, result::kGameScore);
  m.level = f[result::kLevel];
  m.handOutcome = static_cast<HandOutcome>(f[result::kHandOutcome]);
  m.gameOutcome = static_cast<GameOutcome>(f[result::kGameOutcome]);
  m.subtotal = ReadLE64(f, result::kSubtotal);
  // Any nonzero byte reads as capped, while EncodeHandResult writes only 1 or 0.
  m.capped = f[result::kCapped] != 0;
  m.winnerText = ReadGbkText(f, result::kText, result::kTextLen);
  return m;
}

}  // namespace vorlan
