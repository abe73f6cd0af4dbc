// Settings: command-line options over nvx.ini in the data folder over built-in defaults.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

class Settings {
 public:
  void Set(const std::string& key, const std::string& value) { m_values[key] = value; }
  bool Has(const std::string& key) const { return m_values.count(key) != 0; }
  std::optional<std::string> Get(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  long long GetInt(const std::string& key, long long fallback = 0) const;
  bool GetBool(const std::string& key, bool fallback = false) const;

  // Reads "key = value" lines; '#' and ';' start comments, [sections] are ignored. Keys already
  // present are kept unless `override` (the command line is applied first and wins).
  bool LoadIni(const std::filesystem::path& path, bool overrideExisting = false);
  const std::map<std::string, std::string>& All() const { return m_values; }
  void Clear() { m_values.clear(); }

 private:
  std::map<std::string, std::string> m_values;
};

// The process-wide settings.
Settings& AppSettings();
