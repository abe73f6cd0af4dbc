// Settings store and nvx.ini reader.
#include "core/Settings.h"

#include <charconv>
#include <climits>
#include <fstream>

// Keeps settings as strings, each with an optional note of its origin, and converts them only when
// they are read. Numbers and switches must match as a whole text; nothing is trimmed at that
// stage. LoadIni by default skips keys already present, so the order of calls decides precedence:
// what is stored before the file is read wins over it.
static std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::optional<std::string> Settings::Get(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  return it->second;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
  return Get(key).value_or(fallback);
}

void Settings::Set(const std::string& key, const std::string& value, const std::string& origin) {
  m_values[key] = value;
  // An empty origin removes an older one, so a value set by the program is not blamed on an
  // earlier source.
  if (origin.empty())
    m_origins.erase(key);
  else
    m_origins[key] = origin;
}

std::string Settings::Origin(const std::string& key) const {
  auto it = m_origins.find(key);
  return it == m_origins.end() ? key : it->second;
}

std::optional<long long> Settings::ParseInt(std::string_view text, long long min, long long max) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  int base = 10;
  // The size must exceed 2, so a bare "0x" is read as decimal and fails at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  // from_chars takes a leading '-' only; a sign after "0x" is no number either.
  if (begin == end || (base == 16 && *begin == '-')) return std::nullopt;
  long long result = 0;
  auto [ptr, ec] = std::from_chars(begin, end, result, base);
  // "12a" stops at the 'a' and is refused because ptr is not end; a number too big for long long
  // is refused through ec.
  if (ec != std::errc() || ptr != end || result < min || result > max) return std::nullopt;
  return result;
}

std::optional<bool> Settings::ParseBool(std::string_view text) {
  for (const char* yes : {"1", "true", "yes", "on"})
    if (text == yes) return true;
  for (const char* no : {"0", "false", "no", "off"})
    if (text == no) return false;
  return std::nullopt;
}

long long Settings::GetInt(const std::string& key, long long fallback) const {
  auto value = Get(key);
  if (!value) return fallback;
  return ParseInt(*value, LLONG_MIN, LLONG_MAX).value_or(fallback);
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
  auto value = Get(key);
  if (!value) return fallback;
  // A missing key gives the fallback, but a stored word that ParseBool does not know counts as
  // false, even when the fallback is true.
  return ParseBool(*value).value_or(false);
}

bool Settings::LoadIni(const std::filesystem::path& path, bool overrideExisting) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
    // Only the first '=' splits the line, so a value may contain more of them.
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(t.substr(0, eq));
    std::string value = Trim(t.substr(eq + 1));
    // A value may be quoted to keep blanks or to be empty explicitly.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Without overrideExisting the first of two equal keys within the file wins as well, because
    // Has already sees it.
    if (overrideExisting || !Has(key)) Set(key, value, path.string() + ":" + std::to_string(number) + ": " + key);
  }
  // A read error (a folder opens like a file, then cannot be read) is no settings file.
  return !in.bad();
}

Settings& AppSettings() {
  static Settings settings;
  return settings;
}
