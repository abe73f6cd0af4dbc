// Settings store and nvx.ini reader.
#include "core/Settings.h"

#include <charconv>
#include <fstream>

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

long long Settings::GetInt(const std::string& key, long long fallback) const {
  auto value = Get(key);
  if (!value) return fallback;
  long long result = 0;
  const char* begin = value->data();
  const char* end = begin + value->size();
  int base = 10;
  if (value->size() > 2 && (*value)[0] == '0' && ((*value)[1] == 'x' || (*value)[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  auto [ptr, ec] = std::from_chars(begin, end, result, base);
  return (ec == std::errc() && ptr == end) ? result : fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
  auto value = Get(key);
  if (!value) return fallback;
  return *value == "1" || *value == "true" || *value == "yes" || *value == "on";
}

bool Settings::LoadIni(const std::filesystem::path& path, bool overrideExisting) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';' || t[0] == '[') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(t.substr(0, eq));
    std::string value = Trim(t.substr(eq + 1));
    // A value may be quoted to keep blanks or to be empty explicitly.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (overrideExisting || !Has(key)) Set(key, value);
  }
  return true;
}

Settings& AppSettings() {
  static Settings settings;
  return settings;
}
