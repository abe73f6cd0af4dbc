// Reading the animation pre-load list and loading its pictures.
#include "graphics/image/AnimePreloadList.h"

#include "core/TextLimits.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Sjis.h"
#include "resource/Descramble.h"
#include "resource/FileNames.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "resource/Tokenizer.h"

namespace {
// Turns a comma-separated text into rows of file name and key, then gives each row its own
// surface. Load fetches the bytes and LoadFromBytes parses them; FindKey yields the index that
// GetSurface and FileName take. Indices and surface pointers hold only until the next load or
// Clear.
constexpr int kHeaderLines = 3;
}  // namespace

CAnimePreloadList::CAnimePreloadList() = default;

CAnimePreloadList::~CAnimePreloadList() {
  Clear();
}

void CAnimePreloadList::Clear() {
  for (Row& row : m_rows)
    if (row.surface) row.surface->Release();
  m_rows.clear();
}

int CAnimePreloadList::Load(const char* fileName) {
  // Clearing first means a failed load leaves the list empty, not with its old rows.
  Clear();
  if (!fileName) return 0;
  FileBuffer buffer;
  if (!Files().LoadFile(fileName, kKindData, buffer)) return 0;
  LoadFromBytes(fileName, buffer);
  Files().FreeFile(buffer);
  return 1;
}

void CAnimePreloadList::LoadFromBytes(std::string_view fileName, std::vector<uint8_t>& buffer) {
  Clear();
  // Works in place, so the caller's buffer changes, and must precede the parsing below.
  if (HasExtension(fileName, "lib")) DescrambleBuffer(buffer.data(), buffer.size(), LibKeySetting());

  const std::string_view text = AsText(buffer);
  size_t position = 0;
  for (int i = 0; i < kHeaderLines && position < text.size(); ++i) position += SkipLine(text, position);

  std::string line;
  while (position < text.size() && static_cast<int>(m_rows.size()) < kMaxRows) {
    position += ReadLine(text, position, line);
    Row row;
    std::string field;
    if (GetField(line, field, ",", 0)) row.fileName = CutSjis(field, kMaxNameBytes);
    field.clear();
    if (GetField(line, field, ",", 1)) row.key = CutSjis(field, kMaxNameBytes);
    // A line lacking a field still takes a row, with that string empty, so indices follow the
    // lines after the header.
    m_rows.push_back(std::move(row));
  }

  for (Row& row : m_rows) {
    row.surface = std::make_unique<CDirectDrawSurface>();
    // The result is not checked: a non-null surface does not prove its picture loaded.
    LoadSurface(row.fileName.c_str(), row.surface.get(), nullptr);
  }
}

int CAnimePreloadList::FindKey(std::string_view key) const {
  // With duplicate keys the earliest row wins.
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (platform::SjisEqualNoCase(m_rows[i].key, key)) return static_cast<int>(i);
  return -1;
}

CDirectDrawSurface* CAnimePreloadList::GetSurface(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_rows.size()) return nullptr;
  return m_rows[static_cast<size_t>(index)].surface.get();
}

std::string CAnimePreloadList::FileName(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_rows.size()) return {};
  return m_rows[static_cast<size_t>(index)].fileName;
}
