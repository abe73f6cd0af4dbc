// Reading "iconlist.csv" and the icon pictures.
#include "script/message/IconTable.h"

#include "core/TextLimits.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "resource/Tokenizer.h"
#include "script/message/MessagePictures.h"

// Fills a list of icon names and picture files from a CSV text and loads each picture when it is
// first asked for. An icon's number is its index in that list, so numbers from Find fit Name and
// Picture only until the table is loaded again. Clearing or reloading also destroys the pictures,
// and pointers from Picture end with them.
bool CIconTable::Load() {
  Clear();
  FileBuffer buffer;
  if (!Files().LoadFile(kFileName, kKindData, buffer)) return false;
  LoadFromText(AsText(buffer));
  Files().FreeFile(buffer);
  return true;
}

void CIconTable::LoadFromText(std::string_view text) {
  Clear();
  size_t position = SkipLine(text, 0);
  std::string line;
  while (position < text.size() && m_entries.size() < size_t(kMaxIcons)) {
    position += ReadLine(text, position, line);
    // Blank rows use up no icon number.
    if (line.empty()) continue;
    Entry entry;
    GetField(line, entry.name, ",", 1);
    GetField(line, entry.file, ",", 2);
    entry.file = CutSjis(entry.file, 259);
    m_entries.push_back(std::move(entry));
  }
}

void CIconTable::Clear() {
  m_entries.clear();
}

int CIconTable::Find(std::string_view name) const {
  if (name.empty()) return -1;
  // Of duplicate names, the first row wins.
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (platform::SjisEqualNoCase(m_entries[i].name, name)) return int(i);
  return -1;
}

const std::string& CIconTable::Name(int icon) const {
  static const std::string kNone;
  return icon >= 0 && icon < Count() ? m_entries[size_t(icon)].name : kNone;
}

CDirectDrawSurface* CIconTable::Picture(int icon) {
  if (icon < 0 || icon >= Count()) return nullptr;
  Entry& entry = m_entries[size_t(icon)];
  if (!entry.tried) {
    // Set before the load, so a picture that failed stays null and is not read again on later
    // calls.
    entry.tried = true;
    entry.picture = std::make_unique<CDirectDrawSurface>();
    if (entry.file.empty() || !LoadMessagePicture(entry.file.c_str(), *entry.picture)) entry.picture.reset();
  }
  return entry.picture.get();
}
