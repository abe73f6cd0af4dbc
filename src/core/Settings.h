// Settings: command-line options over nvx.ini in the data folder over built-in defaults.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class Settings {
 public:
  void Set(const std::string& key, const std::string& value) { Set(key, value, {}); }
  // `origin` names where the value came from, for messages: "--frames" or "FILE:LINE: frames".
  void Set(const std::string& key, const std::string& value, const std::string& origin);
  bool Has(const std::string& key) const { return m_values.count(key) != 0; }
  std::optional<std::string> Get(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  // The fallback also stands in for a value that is no number; the program checks the values it reads
  // with ParseInt at start-up, so this only matters to values set by the program itself.
  long long GetInt(const std::string& key, long long fallback = 0) const;
  bool GetBool(const std::string& key, bool fallback = false) const;
  // Where the value of `key` came from; the key itself when the program set it.
  std::string Origin(const std::string& key) const;

  // A whole number, decimal or "0x" hexadecimal, nothing before or after it, within [min, max].
  static std::optional<long long> ParseInt(std::string_view text, long long min, long long max);
  // "1", "true", "yes", "on" / "0", "false", "no", "off"; nothing else.
  static std::optional<bool> ParseBool(std::string_view text);

  // Reads "key = value" lines; '#' and ';' start comments, [sections] are ignored. Keys already
  // present are kept unless `override` (the command line is applied first and wins). False when the
  // file cannot be opened or read.
  bool LoadIni(const std::filesystem::path& path, bool overrideExisting = false);
  const std::map<std::string, std::string>& All() const { return m_values; }
  void Clear() {
    m_values.clear();
    m_origins.clear();
  }

 private:
  std::map<std::string, std::string> m_values;
  std::map<std::string, std::string> m_origins;
};

// The process-wide settings.
Settings& AppSettings();
