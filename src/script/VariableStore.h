// The story's variables: integer and string tables defined by variable.csv, shared by the interpreter
// and the shell screens, and copied whole into save and option files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct IntVariable {
  int32_t row;    // zero-based data line of variable.csv
  char name[32];  // a 32-byte name has no terminator
  int32_t value;
  int32_t min;
  int32_t max;
};
static_assert(sizeof(IntVariable) == 48);

struct StringVariable {
  int32_t row;
  char name[32];
  char value[256];  // at most 255 bytes and a terminator
};
static_assert(sizeof(StringVariable) == 292);

class VariableStore {
 public:
  static constexpr size_t kMaxName = 32;
  static constexpr size_t kMaxString = 255;

  // Reads the definitions through the data archive; 0 (tables emptied) when the file cannot be loaded.
  int LoadDefinitions(std::string_view file);
  // The same from the bytes of a variable.csv.
  int LoadDefinitionsFromMemory(std::string_view csv);
  void Clear();

  IntVariable* FindInt(std::string_view name);
  const IntVariable* FindInt(std::string_view name) const;
  StringVariable* FindString(std::string_view name);
  const StringVariable* FindString(std::string_view name) const;

  int32_t GetInt(std::string_view name) const;
  // Clamped: below min becomes min, at or above max becomes max. 0 when the variable does not exist.
  int SetInt(std::string_view name, int32_t value, int notify = 0);
  // Copies the value into buffer (cut to size - 1 bytes, terminated); 0 when it does not exist.
  int GetString(std::string_view name, char* buffer, size_t size) const;
  std::string GetString(std::string_view name) const;
  // Longer text is cut at 255 bytes without splitting a two-byte character.
  int SetString(std::string_view name, std::string_view text, int notify = 0);

  // "G_" names survive a new game through the option file.
  static bool IsGlobal(std::string_view name);
  static std::string_view NameOf(const char (&name)[32]);

  // "name=value" lines in UTF-8, integers first, in table order.
  std::string DumpText() const;
  bool Dump(const std::filesystem::path& path) const;

  std::vector<IntVariable>& Ints() { return m_ints; }
  std::vector<StringVariable>& Strings() { return m_strings; }
  const std::vector<IntVariable>& Ints() const { return m_ints; }
  const std::vector<StringVariable>& Strings() const { return m_strings; }

 private:
  std::vector<IntVariable> m_ints;
  std::vector<StringVariable> m_strings;
};
