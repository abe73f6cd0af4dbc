// Reading the event CG list and keeping the CG-seen flags.
#include "script/image/EventCgList.h"

#include "core/TextLimits.h"
#include "platform/Sjis.h"
#include "resource/Descramble.h"
#include "resource/FileNames.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "resource/Tokenizer.h"

// Reads the list of event pictures, finds names in it and keeps one seen bit per list position.
// MarkShown joins the two, passing the index it looked up to SetSeen. Because a flag belongs to a
// position and not to a name, reordering the list file gives stored flags to other pictures.
std::string CEventCgList::DefaultFileName() {
  return sjis(u8"イベントＣＧリスト.csv");
}

int CEventCgList::Load(std::string_view fileName) {
  m_names.clear();
  FileBuffer buffer;
  if (!Files().LoadFile(fileName, kKindData, buffer)) return 0;
  if (HasExtension(fileName, "lib")) DescrambleBuffer(buffer.data(), buffer.size(), LibKeySetting());
  int result = LoadFromText(AsText(buffer));
  Files().FreeFile(buffer);
  return result;
}

int CEventCgList::LoadFromText(std::string_view text) {
  m_names.clear();
  size_t position = 0;
  for (int i = 0; i < 3 && position < text.size(); ++i) position += SkipLine(text, position);
  std::string line, name;
  while (position < text.size() && m_names.size() < size_t(kMaxEntries)) {
    position += ReadLine(text, position, line);
    if (line.empty()) break;
    name.clear();
    GetField(line, name, ",", 0);
    // A row with an empty first field still takes a place, so the indexes after it stay in step
    // with the rows.
    m_names.push_back(CutSjis(name, kMaxNameBytes));
  }
  return 1;
}

int CEventCgList::LookupEventCg(std::string_view name) const {
  // The list may hold empty entries, which an empty name would otherwise match.
  if (name.empty()) return -1;
  for (size_t i = 0; i < m_names.size(); ++i)
    if (platform::SjisEqualNoCase(m_names[i], name)) return static_cast<int>(i);
  return -1;
}

void CEventCgList::MarkShown(std::string_view name) {
  SetSeen(LookupEventCg(name));
}

bool CEventCgList::IsSeen(int index) const {
  // Index 10 is bit 2 of byte 1.
  return index >= 0 && index < kMaxEntries && (m_seen[size_t(index) / 8] >> (index % 8)) & 1;
}

void CEventCgList::SetSeen(int index) {
  // The -1 of a failed lookup is dropped here, so MarkShown needs no test of its own.
  if (index >= 0 && index < kMaxEntries) m_seen[size_t(index) / 8] |= uint8_t(1u << (index % 8));
}
