// The server's parts that stand alone: session keys, the command line, the
// player store, and the parsing of what clients send.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "server/options.h"
#include "server/player_store.h"
#include "server/profile.h"
#include "keys/session_key.h"
#include "server/wire.h"

namespace vorlan::server {
namespace {

TEST(SessionKey, TheMacIsHmacSha256) {
  // RFC 4231, test case 2.
  EXPECT_EQ(HmacSha256Hex("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

// Keys are minted and opened for a given secret and account; each case below changes one thing at
// a time, and each change must make OpenSessionKey fail.
TEST(SessionKey, OpensOnlyForItsAccountUnderItsSecretAsIssued) {
  const std::string secret(32, 's');
  // With a ten-digit issue time the layout is fixed: "v1." takes 3 characters, the time sits at
  // 3..12, a dot at 13, the 32-character nonce at 14..45, a dot at 46 and the 64 hex characters of
  // the MAC from 47, which is 111 characters in all.
  const std::string key = MintSessionKey(secret, "alice", 1'700'000'000);
  // v1.<issued>.<nonce>.<mac>: fits the login frame's key field.
  ASSERT_LE(key.size(), 199u);
  EXPECT_EQ(key.rfind("v1.1700000000.", 0), 0u) << key;
  auto opened = OpenSessionKey(secret, "alice", key);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->issuedAt, 1'700'000'000);
  EXPECT_EQ(opened->nonce, key.substr(14, 32));
  // The MAC covers the account name, a newline and the first 46 characters, everything before the
  // last dot, so neither the name nor any earlier field can change without breaking it.
  EXPECT_EQ(key.substr(47), HmacSha256Hex(secret, "alice\n" + key.substr(0, 46))) << "the documented MAC input";

  // Copies the key with one character replaced; the cases pick offsets 4, 20 and 60, which fall in
  // the issue time, the nonce and the MAC, and the ternaries make sure the character really
  // changes.
  auto with = [&](std::size_t at, char c) {
    std::string k = key;
    k[at] = c;
    return k;
  };
  // Upper-casing also turns the leading "v" into "V" and the hex letters into capitals, so only
  // the exact lower-case form may open.
  std::string upper = key;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  const struct {
    std::string key;
    const char* why;
  } wrong[] = {
      {MintSessionKey(secret, "bob", 1'700'000'000), "another account's"},
      {MintSessionKey(std::string(32, 't'), "alice", 1'700'000'000), "under another secret"},
      {with(4, '8'), "issue time changed"},
      {with(20, key[20] == 'a' ? 'b' : 'a'), "nonce changed"},
      {with(60, key[60] == 'a' ? 'b' : 'a'), "MAC changed"},
      {"v2" + key.substr(2), "another version"},
      {upper, "upper case"},
      {key.substr(0, key.size() - 1), "cut short"},
      {key + "0", "too long"},
      {"v1.01700000000" + key.substr(13), "issue time with a leading zero"},
      {"v1.-1" + key.substr(13), "negative issue time"},
      {"v1.." + key.substr(14), "no issue time"},
      {key.substr(0, 46), "no MAC"},
      {HmacSha256Hex(secret, "alice"), "the old form, a bare MAC of the name"},
      {"", "empty"},
  };
  // Every variant is opened with the right secret and account, so each refusal comes from the key
  // alone.
  for (const auto& w : wrong) EXPECT_FALSE(OpenSessionKey(secret, "alice", w.key)) << w.why;
  // Two keys minted from identical inputs must still differ, which holds only if the nonce is
  // drawn anew on each call.
  EXPECT_NE(MintSessionKey(secret, "alice", 1), MintSessionKey(secret, "alice", 1)) << "a fresh nonce every time";
}

TEST(SessionKey, AgeIsCheckedAgainstTheLifetimeWithALittleSkew) {
  const int64_t now = 1'700'000'000;
  const struct {
    int64_t issuedAt;
    bool ok;
  } cases[] = {
      {now, true},          {now - 120, true}, {now - 121, false}, {now - 100000, false},
      {now + kKeyClockSkewSeconds, true},      {now + kKeyClockSkewSeconds + 1, false},
  };
  // The lifetime is the third argument, 120 here: an age of 120 seconds passes and 121 fails,
  // while an issue time in the future passes up to kKeyClockSkewSeconds ahead and fails one second
  // past that.
  for (const auto& c : cases) EXPECT_EQ(KeyAgeAcceptable(c.issuedAt, now, 120), c.ok) << c.issuedAt - now;
}

TEST(SessionKey, SecretFilesMustBeLongPrivateAndRegular) {
  const auto dir = std::filesystem::temp_directory_path() / ("vorlan-secret-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string long32(32, 'k');
  // At most one trailing newline is stripped, so "\n\n" keeps one and "\r\n" keeps the "\r"; modes
  // with group or other bits (0644, 0640, 0602) are refused while 0400 is taken, and fewer than 32
  // bytes left after the strip is refused with the hinted command.
  const struct {
    std::string content;
    unsigned mode;
    std::optional<std::string> secret;
    const char* says;  // part of the refusal
  } cases[] = {
      {long32 + "\n", 0600, long32, ""},
      {long32, 0400, long32, ""},
      {long32 + "\n\n", 0600, long32 + "\n", ""},
      {long32 + "\r\n", 0600, long32 + "\r", ""},
      {long32, 0644, std::nullopt, "chmod 600"},
      {long32, 0640, std::nullopt, "chmod 600"},
      {long32, 0602, std::nullopt, "chmod 600"},
      {std::string(31, 'k') + "\n", 0600, std::nullopt, "head -c 32 /dev/urandom"},
      {"x", 0600, std::nullopt, "head -c 32 /dev/urandom"},
      {"", 0600, std::nullopt, "head -c 32 /dev/urandom"},
  };
  const auto path = dir / "secret";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.content.size()) + " bytes, mode " + std::to_string(c.mode));
    // Removing first matters, because the case before may have left the file at 0400, and writing
    // over a read-only file fails for a non-root run.
    std::filesystem::remove(path);
    // The unnamed stream is destroyed at the end of the statement, so the content is flushed and
    // closed before chmod and the read.
    std::ofstream(path, std::ios::binary) << c.content;
    ::chmod(path.c_str(), c.mode);
    std::string error;
    // A refusal returns no value, which std::nullopt in the table matches.
    EXPECT_EQ(ReadSecretFile(path.string(), &error), c.secret);
    if (c.secret) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
  std::string error;
  // A missing file gets the same hint as a short one, and a folder is refused too, since the file
  // must be regular.
  EXPECT_FALSE(ReadSecretFile((dir / "missing").string(), &error));
  EXPECT_NE(error.find("head -c 32 /dev/urandom"), std::string::npos) << error;
  EXPECT_FALSE(ReadSecretFile(dir.string(), &error)) << "a folder";
  std::filesystem::remove_all(dir);
}

TEST(Options, CommandLine) {
  std::string error;
  bool help = false;
  // --listen is split into host and port; --bots takes no value, while the other options each take
  // the next argument.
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
  // The nickname option splits at the first '=' only, so "bo=a=b" gives the value "a=b"; a zero
  // frame rate is accepted here, though a zero per-address cap is refused below.
  const std::vector<std::pair<std::string, std::string>> nicknames = {{"amy", "小美"}, {"bo", "a=b"}};
  EXPECT_EQ(o->nicknames, nicknames);

  o = ParseOptions({"--listen", "127.0.0.1:1", "--secret-file", "/s", "--key-lifetime", "30", "--admin", "off",
                    "--max-connections", "100"},
                   &error, &help);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->keyLifetimeSeconds, 30);
  EXPECT_EQ(o->adminListen, "off");
  // --max-connections is recorded as given, apart from its value.
  EXPECT_TRUE(o->maxConnectionsGiven);

  // Each list lacks a required option, gives a malformed or out-of-range value, names an unknown
  // option, leaves the last option without its value, or puts the admin listener on every address.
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
      {"--listen", "127.0.0.1:1", "--secret-file", "/s", "--key-lifetime", "0"},
      {"--listen", "127.0.0.1:1", "--secret-file", "/s", "--admin", "0.0.0.0:7002"},
  };
  for (const auto& args : bad) {
    // Clearing the error first makes each case prove that it writes a message of its own.
    error.clear();
    EXPECT_FALSE(ParseOptions(args, &error, &help)) << args.back();
    EXPECT_FALSE(error.empty());
  }
  // --help alone succeeds even without --listen and --secret-file, and it sets the flag.
  EXPECT_TRUE(ParseOptions({"--help"}, &error, &help));
  EXPECT_TRUE(help);
}

// What a server lists in the store's servers table for clients to dial.
TEST(Options, AdvertisedAddress) {
  struct Case {
    std::vector<std::string> extra;  // after --listen and --secret-file
    const char* listen;
    uint16_t bound;
    const char* advertised;  // nullptr: refused; "": not listed
  };
  const Case cases[] = {
      {{}, "127.0.0.1:7300", 7300, "127.0.0.1:7300"},
      {{}, "127.0.0.1:0", 41234, "127.0.0.1:41234"},  // the port bound
      {{}, "10.1.2.3:7300", 7300, "10.1.2.3:7300"},
      {{}, "::1:7300", 7300, "[::1]:7300"},
      {{}, "0.0.0.0:7300", 7300, ""},  // every address: none is the one to dial
      {{}, ":::7300", 7300, ""},
      {{"--public-address", "game.example:7300"}, "0.0.0.0:7300", 7300, "game.example:7300"},
      {{"--public-address", "203.0.113.5:17300"}, "10.1.2.3:7300", 7300, "203.0.113.5:17300"},
      {{"--public-address", "[2001:db8::5]:7300"}, ":::7300", 7300, "[2001:db8::5]:7300"},
      {{"--public-address", "game.example"}, "0.0.0.0:7300", 7300, nullptr},
      {{"--public-address", "game.example:0"}, "0.0.0.0:7300", 7300, nullptr},
      {{"--public-address", ":7300"}, "0.0.0.0:7300", 7300, nullptr},
      {{"--public-address", "a$b:7300"}, "0.0.0.0:7300", 7300, nullptr},
      {{"--public-address", "a b:7300"}, "0.0.0.0:7300", 7300, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--listen", c.listen, "--secret-file", "/s"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string error;
    bool help = false;
    const auto o = ParseOptions(args, &error, &help);
    // A nullptr row means the command line itself is refused; its last extra argument names the
    // case in the failure.
    if (!c.advertised) {
      EXPECT_FALSE(o) << c.extra.back();
      continue;
    }
    ASSERT_TRUE(o) << c.listen << ": " << error;
    // When --listen has port 0, the bound port is advertised; IPv6 hosts are bracketed, so
    // "::1:7300" gives "[::1]:7300"; a wildcard lists nothing unless --public-address replaces it,
    // and that address is used whole, port included, even when it differs from the bound one.
    EXPECT_EQ(AdvertisedAddress(*o, c.bound), c.advertised) << c.listen;
  }
}

TEST(Wire, PlayFramesOutsideTheRulesOfTheFormatAreDropped) {
  // Builds a play frame whose card words pack the rank in the low bits, the suit from bit 16 and
  // the marks from bit 24.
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
  // Counts 1 and 2 pass while 0 and 10 fail; ranks 3 and 99, suit 3, mark 0x80 and a bare Play
  // frame fail; suit 0 passes with rank 17 but not rank 5, and rank 17 fails with suit 2.
  const Frame bad[] = {play(0, 5, 1, 0),    play(10, 5, 1, 0),   play(1, 99, 1, 0), play(1, 3, 1, 0),
                       play(1, 5, 3, 0),    play(1, 5, 0, 0),    play(1, 17, 2, 0), play(1, 5, 1, 0x80),
                       MakeFrame(MsgType::Play)};
  for (const Frame& f : bad) EXPECT_FALSE(ParsePlay(f));
  // A pass frame parses as well, and it comes back with pass set.
  const Frame pass = vorlan::PassFrame(0);
  ASSERT_TRUE(ParsePlay(pass));
  EXPECT_TRUE(ParsePlay(pass)->pass);
}

TEST(Wire, LoginNamesAreCheckedBeforeUse) {
  // The name's bytes go in as they are, one-byte codes or not.
  auto login = [](const std::string& name) {
    // Starts from a valid login with an empty name and key "k", then writes the name's bytes
    // straight into the field, cut at kNameLen.
    Frame f = *EncodeLogin({false, "", "k", 0, 0});
    for (std::size_t i = 0; i < name.size() && i < login::kNameLen; ++i) {
      f[login::kName + i] = static_cast<uint8_t>(name[i]);
    }
    return f;
  };
  EXPECT_TRUE(ParseLogin(login("alice_01")));
  // A 16-character name comes back whole.
  EXPECT_EQ(ParseLogin(login("abcdefghijklmnop"))->account, "abcdefghijklmnop");
  // Refused: an empty name, the prefix "bot#", a space, a quote, and two bytes above 0x7F.
  for (const char* bad : {"", "bot#1", "a b", "x'y", "\xb0\xa1"}) EXPECT_FALSE(ParseLogin(login(bad))) << bad;
  Frame noKey = login("alice");
  // Zeroing the first byte of the key field leaves an empty key, which is refused.
  noKey[login::kKey] = 0;
  EXPECT_FALSE(ParseLogin(noKey));
}

TEST(Wire, ChatIsRebuiltWithTheSendersSeat) {
  ChatMsg said;
  said.seatBit = 0x20;  // a lie: the server knows the seat
  said.text = "你好x";
  Frame typed = EncodeChat(said);
  typed[chat::kMarker - 1] = 0x55;  // junk outside the text is not relayed
  // RelayChat takes the seat index and sets that seat's bit, so seat 2 gives 0x04 whatever bit the
  // sender wrote.
  auto out = RelayChat(typed, 2);
  ASSERT_TRUE(out);
  ChatMsg relayed;
  relayed.seatBit = 4;
  relayed.text = "你好x";
  // The relayed frame must equal a fresh encoding, which also proves the junk byte was dropped.
  EXPECT_EQ(*out, EncodeChat(relayed));

  ChatMsg phrase;
  phrase.canned = 1;
  phrase.clip = {1, 0, 1, 2, 0, 1, 7};  // list 2, phrase 17
  // A canned phrase is relayed with its clip unchanged, while one past the list's last phrase is
  // refused.
  ASSERT_TRUE(RelayChat(EncodeChat(phrase), 0));
  EXPECT_EQ(DecodeChat(*RelayChat(EncodeChat(phrase), 0)).clip, phrase.clip);
  phrase.clip[6] = 8;  // list 2 has 18 phrases
  EXPECT_FALSE(RelayChat(EncodeChat(phrase), 0));

  Frame plugin = typed;
  // With the plugin marker written over the marker field, the line is not relayed.
  WriteBE32(plugin, chat::kMarker, chat::kPluginMarkA);
  EXPECT_FALSE(RelayChat(plugin, 0));
  EXPECT_FALSE(RelayChat(MakeFrame(MsgType::Chat), 0)) << "an empty line is not relayed";
}

}  // namespace
}  // namespace vorlan::server
