// A started table with six players and a state folder of its own, plus a
// builder of hand-result frames.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "settlement/settlement_windows.h"
#include "support/table_fixture.h"

namespace vorlan::testing {

// A seat's hand-result frame in test terms, which HandResult encodes. The defaults describe a won
// hand of a game that goes on, at stake 100, place 1, level 1, currency 1, both signs 1 and no
// held cards.
struct Result {
  int seat = 0;
  uint8_t place = 1;
  uint8_t handOutcome = 1;  // 1 won, 2 lost, 0 drawn
  uint8_t gameOutcome = 0;  // 0 goes on, 1 won, 2 lost
  uint8_t handSign = 1;
  uint8_t gameSign = 1;
  uint64_t handScore = 0;
  uint64_t gameScore = 0;
  uint64_t subtotal = 0;
  uint8_t level = 1;
  uint8_t currency = 1;
  bool capped = false;
  std::vector<CardWord> cards;
  std::string text;
  uint32_t stake = 100;
};

inline Frame HandResult(const Result& r) {
  HandResultMsg m;
  // One bit per seat: seat 0 gives 1 and seat 5 gives 32, the same bits SetUp gives the table's
  // seats.
  m.seatBit = static_cast<uint8_t>(1u << r.seat);
  m.stake = r.stake;
  m.currency = r.currency;
  // The held count is taken from the vector's size, so count and list agree.
  m.heldCount = static_cast<uint8_t>(r.cards.size());
  m.held = r.cards;
  m.place = r.place;
  m.handSign = r.handSign;
  m.handScore = r.handScore;
  m.gameSign = r.gameSign;
  m.gameScore = r.gameScore;
  m.level = r.level;
  m.handOutcome = static_cast<HandOutcome>(r.handOutcome);
  m.gameOutcome = static_cast<GameOutcome>(r.gameOutcome);
  m.subtotal = r.subtotal;
  m.capped = r.capped;
  m.winnerText = r.text;
  return EncodeHandResult(m);
}

class SettlementFixture : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    // The process id and the test's name give each test its own folder, which TearDown deletes
    // with everything in it.
    stateDir = std::filesystem::temp_directory_path() /
               ("vorlan-settle-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(stateDir);
    // The platform is pointed at the folder before the table starts and logs in.
    fp.platform.stateDir = stateDir.string();
    StartConnected();
    LoginAccepted();
    t().table.seats[0].seatBit = 1;
    for (int p = 0; p < kSeats; ++p) {
      t().table.players[p].nickname = "玩家" + std::to_string(p);
      t().table.players[p].gold = 1000;
      t().table.seats[p].seatBit = static_cast<uint8_t>(1u << p);
    }
  }
  void TearDown() override { std::filesystem::remove_all(stateDir); }

  // Delivers the frames and lets the pump dispatch them.
  void Results(const std::vector<Result>& results) {
    for (const Result& r : results) Receive(HandResult(r));
    // One tick per frame and two more, so six frames get eight ticks.
    Tick(static_cast<int>(results.size()) + 2);
  }
  // Six frames, `first` for the user's seat and `others` for seats 1..5.
  void Hand(Result first, Result others = {}) {
    std::vector<Result> all;
    // Seats are set here, so callers leave them at 0: the user's frame becomes seat 0 and each
    // copy of others takes one of seats 1 to 5.
    first.seat = 0;
    all.push_back(first);
    for (int s = 1; s < kSeats; ++s) {
      Result r = others;
      r.seat = s;
      all.push_back(r);
    }
    Results(all);
  }
  // These return the live item lists of the Score and Hero forms' widgets, so each call sees what
  // the last hand wrote.
  std::vector<std::string>& State(int list) { return t().forms["Score"].w("State", list).items; }
  std::vector<std::string>& Grade(int p) { return t().forms["Hero"].w("Grade", p).items; }
  std::vector<std::string>& Num() { return t().forms["Hero"].w("Num").items; }

  std::filesystem::path stateDir;
};

}  // namespace vorlan::testing
