/*
 * Parses the lobby's single "$"-separated launch argument and hides its two secret fields in argv.
 * StrictNumber accepts only a whole decimal numeral; it backs ParseInt16Field and the
 * watching-seat check. LeadingNumber takes a lenient prefix for field 11. ParseLaunchArgs splits
 * at most fifteen fields and copies the text fields as they stand. It refuses the argument at the
 * first numeric field that fails, and Fail records a reason that names the field but never its
 * value.
 */
#include "transport/launch_args.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vorlan {
namespace {

// Blanks are space, tab, CR and LF; an all-blank text gives an empty string.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A whole decimal number: [sign] digits [. digits] [e [sign] digits].
std::optional<double> StrictNumber(const std::string& raw) {
  std::string s = Trim(raw);
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // Digits count on both sides of the point, so ".5" and "5." pass but "." and "+" fail.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++expDigits;
    // An exponent needs a digit: "1e" fails, "1e+3" passes.
    if (expDigits == 0) return std::nullopt;
  }
  // Trailing text refuses the number: "12ab" fails.
  if (i != s.size()) return std::nullopt;
  double v = std::strtod(s.c_str(), nullptr);
  // Text such as "1e999" overflows to infinity in strtod and is refused.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

struct FieldName {
  int field;
  const char* name;
};
constexpr FieldName kFieldNames[] = {
    {1, "account name"}, {2, "session key"},    {3, "server host"},    {4, "server port"},
    {5, "room name"},    {6, "proxy type"},     {7, "proxy host"},     {8, "proxy port"},
    {9, "proxy user"},   {10, "proxy password"}, {11, "caption mode"}, {12, "lobby title"},
    {13, "table caption"}, {14, "prop switch"}, {15, "prop argument"},
};

bool Fail(LaunchError* error, int field, const std::string& what) {
  if (error) {
    error->field = field;
    // Field 0 gets the watching-seat wording; other fields index kFieldNames at field - 1, which
    // covers 1 to 15.
    error->reason = field == 0 ? "the watching seat after field 5 " + what
                               : "field " + std::to_string(field) + " (" +
                                     kFieldNames[field - 1].name + ") " + what;
  }
  return false;
}

}  // namespace

void ScrubLaunchSecrets(int argc, char** argv) {
  // Each '$' moves on to the next field, counted across all argv entries, so a field split over
  // several arguments is still masked; the '$' bytes themselves stay. Example: "a$key$h$" becomes
  // "a$***$h$".
  int field = 1;  // the field the next byte belongs to
  for (int i = 1; i < argc; ++i) {
    for (char* c = argv[i]; *c; ++c) {
      if (*c == '$') {
        ++field;
      } else if (field == 2 || field == 10) {
        *c = '*';
      }
    }
  }
}

std::optional<int16_t> ParseInt16Field(const std::string& text) {
  std::optional<double> v = StrictNumber(text);
  if (!v) return std::nullopt;
  double rounded = std::nearbyint(*v);  // round half to even, as the lobby's numbers always were
  // The range check comes after rounding: 32767.4 passes, while 32767.5 rounds to 32768 and fails.
  if (rounded < -32768 || rounded > 32767) return std::nullopt;
  return static_cast<int16_t>(rounded);
}

double LeadingNumber(const std::string& text) {
  std::string s = Trim(text);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
  std::string prefix = s.substr(0, i);
  char* end = nullptr;
  double v = std::strtod(prefix.c_str(), &end);
  return (end == prefix.c_str() || !std::isfinite(v)) ? 0 : v;
}

std::optional<LaunchArgs> ParseLaunchArgs(const std::string& argument, LaunchError* error) {
  const std::string line = Trim(argument);
  LaunchArgs args;
  // An argument not ending in '$' is watching mode; an empty one is not.
  args.watchingMode = !line.empty() && line.back() != '$';

  std::vector<std::string> fields;
  std::vector<std::size_t> ends;  // position of the "$" closing each field
  std::size_t start = 0;
  // At most fifteen fields; text after the fifteenth '$', or after the last '$', is no field.
  while (fields.size() < 15) {
    std::size_t dollar = line.find('$', start);
    if (dollar == std::string::npos) break;
    fields.push_back(line.substr(start, dollar - start));
    ends.push_back(dollar);
    start = dollar + 1;
  }
  args.fieldsRead = static_cast<int>(fields.size());

  auto intField = [&](int k, int16_t& out) {
    // A missing field keeps its default and is not an error.
    if (static_cast<int>(fields.size()) < k) return true;
    auto v = ParseInt16Field(fields[k - 1]);
    if (!v) return Fail(error, k, "is not a whole number from -32768 to 32767");
    out = *v;
    return true;
  };
  auto textField = [&](int k, std::string& out) {
    if (static_cast<int>(fields.size()) >= k) out = fields[k - 1];
  };

  textField(1, args.accountName);
  textField(2, args.sessionKey);
  textField(3, args.serverHost);
  if (!intField(4, args.serverPort)) return std::nullopt;
  textField(5, args.roomName);
  if (args.watchingMode && fields.size() >= 5) {
    // The whole rest of the line after the fifth '$' must be one number, e.g. "a$k$h$80$r$3" gives
    // 3, while more fields after it fail the check.
    auto seat = StrictNumber(line.substr(ends[4] + 1));
    if (!seat) {
      Fail(error, 0, "is not a number");
      return std::nullopt;
    }
    args.watchSeatWord = *seat;
  }
  if (!intField(6, args.proxyType)) return std::nullopt;
  textField(7, args.proxyHost);
  if (!intField(8, args.proxyPort)) return std::nullopt;
  textField(9, args.proxyUser);
  textField(10, args.proxyPassword);
  // Field 11 never refuses: "1x" gives 1 and "abc" gives 0.
  if (fields.size() >= 11) args.captionMode = LeadingNumber(fields[10]);
  textField(12, args.lobbyTitle);
  textField(13, args.tableCaption);
  if (!intField(14, args.propSwitch)) return std::nullopt;
  if (!intField(15, args.propArgument)) return std::nullopt;
  return args;
}

}  // namespace vorlan
