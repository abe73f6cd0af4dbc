// variable.csv reading, clamped integer writes, cut string writes and the variable dump.
#include "script/VariableStore.h"

#include <algorithm>
#include <cstring>

#include "core/TextLimits.h"
#include "platform/AtomicFile.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "resource/Tokenizer.h"
#include "script/ScriptTrace.h"

namespace {

// Keeps the script variables in two tables, integers and strings, filled from CSV text and then
// read and written by name. Loading clears both tables first. Lookups go through Find, so writing
// an unknown name changes nothing and returns 0, while reading one by value gives 0 or an empty
// string. Writes are fitted to the record: SetInt clamps to the variable's range and CopyValue
// cuts the text.
void CopyName(char (&dest)[32], std::string_view name) {
  std::memset(dest, 0, sizeof dest);
  std::memcpy(dest, name.data(), std::min(name.size(), sizeof dest));
}

// The cut text is a separate string made before dest is zeroed, so text may point into dest
// itself. Zeroing the whole buffer also removes the tail of a longer earlier value.
void CopyValue(char (&dest)[256], std::string_view text) {
  std::string cut = CutSjis(text, VariableStore::kMaxString);
  std::memset(dest, 0, sizeof dest);
  std::memcpy(dest, cut.data(), cut.size());
}

// Names compare over their first 32 bytes, as the records hold them; an empty name matches nothing.
template <class Record>
Record* Find(std::vector<Record>& table, std::string_view name) {
  if (name.empty()) return nullptr;
  std::string_view wanted = name.substr(0, std::min(name.size(), VariableStore::kMaxName));
  // The scan runs in table order, so when two rows share a name only the first can be reached.
  for (Record& record : table)
    if (platform::SjisEqualNoCase(VariableStore::NameOf(record.name), wanted)) return &record;
  return nullptr;
}

}  // namespace

// strnlen stops at the field's end because a name of 32 bytes or more fills it and leaves no
// terminator.
std::string_view VariableStore::NameOf(const char (&name)[32]) {
  return std::string_view(name, strnlen(name, sizeof name));
}

bool VariableStore::IsGlobal(std::string_view name) {
  return name.size() >= 2 && (name[0] == 'G' || name[0] == 'g') && name[1] == '_';
}

void VariableStore::Clear() {
  m_ints.clear();
  m_strings.clear();
}

int VariableStore::LoadDefinitions(std::string_view file) {
  // Cleared before the file is read, so a failed load leaves both tables empty instead of keeping
  // the old variables.
  Clear();
  std::vector<uint8_t> bytes;
  if (!Files().LoadFile(file, kKindData, bytes)) return 0;
  return LoadDefinitionsFromMemory(AsText(bytes));
}

int VariableStore::LoadDefinitionsFromMemory(std::string_view csv) {
  Clear();
  // Pass 1 counts, pass 2 fills: the tables are allocated once, to their exact sizes.
  for (int pass = 0; pass < 2; ++pass) {
    size_t ints = 0, strings = 0;
    std::string line, field;
    int32_t row = 0;
    // The first line is skipped as a heading; row 0 is the line after it. Integers and strings
    // share this numbering, so row keeps a variable's place in the file although the tables are
    // separate.
    for (size_t position = SkipLine(csv, 0); position < csv.size(); ++row) {
      position += ReadLine(csv, position, line);
      // An empty line ends the definitions; rows below it are not read.
      if (line.empty()) break;
      // A row whose first field is anything but STR, or is missing, defines an integer variable.
      bool isString = GetField(line, field, ",", 0) && platform::SjisEqualNoCase(field, "STR");
      std::string name;
      GetField(line, name, ",", 1);
      if (isString) {
        ++strings;
        if (pass == 1) {
          StringVariable record{};
          record.row = row;
          CopyName(record.name, name);
          std::string value;
          GetField(line, value, ",", 2);
          CopyValue(record.value, value);
          m_strings.push_back(record);
        }
      } else {
        ++ints;
        if (pass == 1) {
          IntVariable record{};
          record.row = row;
          CopyName(record.name, name);
          // The starting value is stored as written; clamping to min and max happens in SetInt, on
          // later writes.
          GetIntField(line, record.value, ",", 2);
          GetIntField(line, record.min, ",", 3);
          GetIntField(line, record.max, ",", 4);
          m_ints.push_back(record);
        }
      }
    }
    if (pass == 0) {
      m_ints.reserve(ints);
      m_strings.reserve(strings);
    }
  }
  return 1;
}

// The pointer leads into the table itself, so it must not be kept across Clear or a new load.
IntVariable* VariableStore::FindInt(std::string_view name) {
  return Find(m_ints, name);
}
const IntVariable* VariableStore::FindInt(std::string_view name) const {
  // Find takes a table it could modify but only reads it, and the const return type keeps callers
  // from writing through the result.
  return Find(const_cast<std::vector<IntVariable>&>(m_ints), name);
}
StringVariable* VariableStore::FindString(std::string_view name) {
  return Find(m_strings, name);
}
const StringVariable* VariableStore::FindString(std::string_view name) const {
  return Find(const_cast<std::vector<StringVariable>&>(m_strings), name);
}

int32_t VariableStore::GetInt(std::string_view name) const {
  const IntVariable* variable = FindInt(name);
  return variable ? variable->value : 0;
}

int VariableStore::SetInt(std::string_view name, int32_t value, int) {
  IntVariable* variable = FindInt(name);
  if (!variable) return 0;
  // With min 0 and max 100, -5 is stored as 0 and 150 as 100. With both limits 0, every write
  // stores 0. A clamped write still returns 1.
  if (value < variable->min)
    value = variable->min;
  else if (value >= variable->max)
    value = variable->max;
  variable->value = value;
  return 1;
}

int VariableStore::GetString(std::string_view name, char* buffer, size_t size) const {
  const StringVariable* variable = FindString(name);
  // On failure the buffer is left untouched, without even a terminator, so the caller must check
  // the result before using it.
  if (!variable || size == 0) return 0;
  // One byte of size is kept back for the terminator written below.
  std::string cut = CutSjis(variable->value, size - 1);
  std::memcpy(buffer, cut.data(), cut.size());
  buffer[cut.size()] = 0;
  return 1;
}

std::string VariableStore::GetString(std::string_view name) const {
  const StringVariable* variable = FindString(name);
  return variable ? std::string(variable->value, strnlen(variable->value, sizeof variable->value)) : std::string();
}

int VariableStore::SetString(std::string_view name, std::string_view text, int) {
  StringVariable* variable = FindString(name);
  if (!variable) return 0;
  CopyValue(variable->value, text);
  return 1;
}

// Writes one NAME=value line per variable, integers first, each table in its own order. Escape
// turns line breaks inside a name or text into escapes, so a variable cannot spread over several
// lines.
std::string VariableStore::DumpText() const {
  std::string out;
  for (const IntVariable& v : m_ints) {
    out += CScriptTrace::Escape(NameOf(v.name), false);
    out += '=';
    out += std::to_string(v.value);
    out += '\n';
  }
  for (const StringVariable& v : m_strings) {
    out += CScriptTrace::Escape(NameOf(v.name), false);
    out += '=';
    out += CScriptTrace::Escape(std::string_view(v.value, strnlen(v.value, sizeof v.value)), false);
    out += '\n';
  }
  return out;
}

bool VariableStore::Dump(const std::filesystem::path& path) const {
  return platform::WriteFileAtomic(path, DumpText());
}
