// Reading the plain list files.
#include "game/screens/extras/PlainList.h"

#include "core/TextLimits.h"
#include "resource/FileSystem.h"
#include "resource/Tokenizer.h"

// Turns a comma-separated list into names indexed from 0; both entry points empty the old list
// first, so a failed load leaves no entries.
bool CPlainList::Load(std::string_view fileName, int maxEntries) {
  m_entries.clear();
  FileBuffer buffer;
  // The loader names a missing file in the game error log.
  if (!Files().LoadFile(fileName, kKindData, buffer)) return false;
  LoadFromText(AsText(buffer), maxEntries);
  Files().FreeFile(buffer);
  return true;
}

void CPlainList::LoadFromText(std::string_view text, int maxEntries) {
  m_entries.clear();
  std::string line, field;
  size_t position = 0;
  if (position < text.size()) {
    position += ReadLine(text, position, line);
    int ignored = 0;
    static_cast<void>(GetIntField(line, ignored, ",", 1));
  }
  if (position < text.size()) position += SkipLine(text, position);
  while (position < text.size() && Count() < maxEntries) {
    position += ReadLine(text, position, line);
    field.clear();
    static_cast<void>(GetField(line, field, ",", 1));
    // Pushed even when the field is empty, so that later entries keep their numbers: the fifth
    // line of the file is entry 2 whatever lines three and four hold.
    m_entries.push_back({CutSjis(field, kMaxNameBytes)});
  }
}

const std::string& CPlainList::Name(int index) const {
  static const std::string kNone;
  // The static string gives an unused index something that outlives the call to refer to.
  return InUse(index) ? m_entries[size_t(index)].name : kNone;
}
