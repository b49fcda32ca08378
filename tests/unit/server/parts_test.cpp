// The server's parts that stand alone: session keys, the command line, the
// player store, and the parsing of what clients send.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "server/options.h"
#include "server/player_store.h"
#include "server/profile.h"
#include "keys/session_key.h"
#include "server/wire.h"

namespace vorlan::server {
namespace {

TEST(SessionKey, IsTheLowercaseHexHmacSha256OfTheName) {
  // RFC 4231, test case 2.
  EXPECT_EQ(SessionKeyFor("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  const std::string key = SessionKeyFor("s3cret", "alice");
  EXPECT_TRUE(VerifySessionKey("s3cret", "alice", key));
  std::string upper = key;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  const std::string wrong[] = {SessionKeyFor("s3cret", "bob"), SessionKeyFor("other", "alice"),
                               key.substr(0, 63), key + "0", upper, ""};
  for (const std::string& w : wrong) EXPECT_FALSE(VerifySessionKey("s3cret", "alice", w)) << w;
}

TEST(SessionKey, SecretFileLosesExactlyOneTrailingNewline) {
  const auto path = std::filesystem::temp_directory_path() / ("vorlan-secret-" + std::to_string(::getpid()));
  const struct {
    std::string content;
    std::optional<std::string> secret;
  } cases[] = {{"abc\n", "abc"}, {"abc", "abc"}, {"abc\n\n", "abc\n"}, {"a b\r\n", "a b\r"}, {"", std::nullopt},
               {"\n", std::nullopt}};
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.content;
    EXPECT_EQ(ReadSecretFile(path.string()), c.secret);
  }
  std::filesystem::remove(path);
  EXPECT_EQ(ReadSecretFile(path.string()), std::nullopt);
}

TEST(Options, CommandLine) {
  std::string error;
  bool help = false;
  auto o = ParseOptions({"--listen", "127.0.0.1:7001", "--secret-file", "/s", "--db", "/d.db", "--bots",
                         "--bot-delay-ms", "250", "--turn-seconds", "12", "--timeouts", "2", "--room", "和平"},
                        &error, &help);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->host, "127.0.0.1");
  EXPECT_EQ(o->port, 7001);
  EXPECT_EQ(o->secretFile, "/s");
  EXPECT_EQ(o->dbPath, "/d.db");
  EXPECT_TRUE(o->bots);
  EXPECT_EQ(o->botDelayMs, 250);
  EXPECT_EQ(o->turnSeconds, 12);
  EXPECT_EQ(o->timeouts, 2);
  EXPECT_EQ(o->room, "和平");

  // The limits, and nicknames given at start-up.
  o = ParseOptions({"--listen", "127.0.0.1:1", "--secret-file", "/s", "--max-per-address", "3",
                    "--max-frames-per-second", "0", "--max-invalid-frames", "7", "--nickname", "amy=小美",
                    "--nickname", "bo=a=b"},
                   &error, &help);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->maxPerAddress, 3);
  EXPECT_EQ(o->maxFramesPerSecond, 0);
  EXPECT_EQ(o->maxInvalidFrames, 7);
  const std::vector<std::pair<std::string, std::string>> nicknames = {{"amy", "小美"}, {"bo", "a=b"}};
  EXPECT_EQ(o->nicknames, nicknames);

  const std::vector<std::string> bad[] = {
      {"--secret-file", "/s"},                                         // no --listen
      {"--listen", "127.0.0.1:7001"},                                  // no secret
      {"--listen", "127.0.0.1:99999", "--secret-file", "/s"},          // port out of range
      {"--listen", "7001", "--secret-file", "/s"},                     // no host
      {"--listen", "127.0.0.1:1", "--secret-file", "/s", "--turn-seconds", "x"},
      {"--listen", "127.0.0.1:1", "--secret-file", "/s", "--turn-seconds", "1"},
      {"--listen", "127.0.0.1:1", "--secret-file", "/s", "--frobnicate"},
      {"--listen", "127.0.0.1:1", "--secret-file"},
      {"--listen", "127.0.0.1:1", "--secret-file", "/s", "--max-per-address", "0"},
      {"--listen", "127.0.0.1:1", "--secret-file", "/s", "--max-invalid-frames", "-1"},
      {"--listen", "127.0.0.1:1", "--secret-file", "/s", "--nickname", "amy"},
      {"--listen", "127.0.0.1:1", "--secret-file", "/s", "--nickname", "=x"},
      {"--listen", "127.0.0.1:1", "--secret-file", "/s", "--nickname", "amy="},
  };
  for (const auto& args : bad) {
    error.clear();
    EXPECT_FALSE(ParseOptions(args, &error, &help)) << args.back();
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(ParseOptions({"--help"}, &error, &help));
  EXPECT_TRUE(help);
}

TEST(PlayerStore, AccountsSurviveReopeningAndNamesAreOnlyData) {
  const auto path = std::filesystem::temp_directory_path() / ("vorlan-store-" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  // Quotes and SQL in a name are stored as they are, never run.
  const std::string names[] = {"alice", "o'neil\"; DROP TABLE accounts; --"};
  {
    std::string error;
    auto store = PlayerStore::Open(path.string(), &error);
    ASSERT_TRUE(store) << error;
    for (const std::string& name : names) {
      EXPECT_FALSE(store->Find(name));
      Account a = NewAccount(name, 5000);
      ASSERT_TRUE(store->Create(a));
      EXPECT_FALSE(store->Create(a)) << "a name is created once";
      a.gold = 4321;
      a.points = 120;
      a.level = 3;
      a.logins = 2;
      a.disconnects = 1;
      a.wins = 5;
      a.losses = 4;
      ASSERT_TRUE(store->Save(a));
    }
    Account ghost = NewAccount("ghost", 1);
    EXPECT_FALSE(store->Save(ghost)) << "saving needs an existing account";
  }
  std::string error;
  auto store = PlayerStore::Open(path.string(), &error);
  ASSERT_TRUE(store) << error;
  for (const std::string& name : names) {
    auto a = store->Find(name);
    ASSERT_TRUE(a) << name;
    const Account fresh = NewAccount(name, 5000);
    EXPECT_EQ(a->nickname, fresh.nickname);
    EXPECT_EQ(a->face, fresh.face);
    EXPECT_EQ(a->gold, 4321);
    EXPECT_EQ(a->points, 120);
    EXPECT_EQ(a->level, 3);
    EXPECT_EQ(a->logins, 2u);
    EXPECT_EQ(a->disconnects, 1u);
    EXPECT_EQ(a->wins, 5u);
    EXPECT_EQ(a->losses, 4u);
  }
  store.reset();
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
}

TEST(Wire, PlayFramesOutsideTheRulesOfTheFormatAreDropped) {
  auto play = [](uint8_t n, uint8_t rank, uint8_t suit, uint8_t marks) {
    PlayMsg m;
    m.kind = play::kPlay;
    m.count = n;
    // Every slot holds the card, so a count past nine still finds cards.
    const CardWord card = static_cast<CardWord>(rank | uint32_t{suit} << 16 | uint32_t{marks} << 24);
    m.cards.fill(card);
    return EncodePlay(m);
  };
  EXPECT_TRUE(ParsePlay(play(2, 5, 1, 0)));
  EXPECT_TRUE(ParsePlay(play(1, 17, 0, 0x10)));
  const Frame bad[] = {play(0, 5, 1, 0),    play(10, 5, 1, 0),   play(1, 99, 1, 0), play(1, 3, 1, 0),
                       play(1, 5, 3, 0),    play(1, 5, 0, 0),    play(1, 17, 2, 0), play(1, 5, 1, 0x80),
                       MakeFrame(MsgType::Play)};
  for (const Frame& f : bad) EXPECT_FALSE(ParsePlay(f));
  const Frame pass = vorlan::PassFrame(0);
  ASSERT_TRUE(ParsePlay(pass));
  EXPECT_TRUE(ParsePlay(pass)->pass);
}

TEST(Wire, LoginNamesAreCheckedBeforeUse) {
  // The name's bytes go in as they are, one-byte codes or not.
  auto login = [](const std::string& name) {
    Frame f = *EncodeLogin({false, "", "k", 0, 0});
    for (std::size_t i = 0; i < name.size() && i < login::kNameLen; ++i) {
      f[login::kName + i] = static_cast<uint8_t>(name[i]);
    }
    return f;
  };
  EXPECT_TRUE(ParseLogin(login("alice_01")));
  EXPECT_EQ(ParseLogin(login("abcdefghijklmnop"))->account, "abcdefghijklmnop");
  for (const char* bad : {"", "bot#1", "a b", "x'y", "\xb0\xa1"}) EXPECT_FALSE(ParseLogin(login(bad))) << bad;
  Frame noKey = login("alice");
  noKey[login::kKey] = 0;
  EXPECT_FALSE(ParseLogin(noKey));
}

TEST(Wire, ChatIsRebuiltWithTheSendersSeat) {
  ChatMsg said;
  said.seatBit = 0x20;  // a lie: the server knows the seat
  said.text = "你好x";
  Frame typed = EncodeChat(said);
  typed[chat::kMarker - 1] = 0x55;  // junk outside the text is not relayed
  auto out = RelayChat(typed, 2);
  ASSERT_TRUE(out);
  ChatMsg relayed;
  relayed.seatBit = 4;
  relayed.text = "你好x";
  EXPECT_EQ(*out, EncodeChat(relayed));

  ChatMsg phrase;
  phrase.canned = 1;
  phrase.clip = {1, 0, 1, 2, 0, 1, 7};  // list 2, phrase 17
  ASSERT_TRUE(RelayChat(EncodeChat(phrase), 0));
  EXPECT_EQ(DecodeChat(*RelayChat(EncodeChat(phrase), 0)).clip, phrase.clip);
  phrase.clip[6] = 8;  // list 2 has 18 phrases
  EXPECT_FALSE(RelayChat(EncodeChat(phrase), 0));

  Frame plugin = typed;
  WriteBE32(plugin, chat::kMarker, chat::kPluginMarkA);
  EXPECT_FALSE(RelayChat(plugin, 0));
  EXPECT_FALSE(RelayChat(MakeFrame(MsgType::Chat), 0)) << "an empty line is not relayed";
}

}  // namespace
}  // namespace vorlan::server
