// The archive slots and loading by name: which archive holds a file, reading it whole, logging what is missing.
#include "resource/FileSystem.h"

#include <system_error>

#include "core/DebugLog.h"
#include "core/GameErrorLog.h"
#include "platform/Sjis.h"
#include "resource/Archive.h"
#include "resource/FileNames.h"
#include "resource/Keys.h"

namespace {

struct SlotInfo {
  const char* file;
  bool systemKey;
};

constexpr SlotInfo kSlots[CFileSystem::kSlotCount] = {
    {"msg.arc", false},    {"gra.arc", false},    {"snd.arc", false}, {"dat.arc", false}, {"sys.arc", true},
    {"system.arc", false}, {"effect.arc", false}, {"ev1.arc", false}, {"ev2.arc", false}, {"std.arc", false},
    {"bg.arc", false},     {"bgm.arc", false},    {"se.arc", false},  {"vo.arc", false},
};

constexpr int kMainSlots[] = {0, 3, 4};
constexpr int kImageSlots[] = {8, 5, 6, 7, 9, 10};
constexpr int kSoundSlots[] = {11, 12, 13};

bool EqualNoCase(const std::string& a, const std::string& b) {
  return platform::SjisEqualNoCase(a, b);
}

// The data folder's file of that name, matched without regard to ASCII case as on the original platform.
std::filesystem::path ResolveInFolder(const std::filesystem::path& dir, const std::string& name) {
  std::filesystem::path exact = dir / name;
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (EqualNoCase(entry.path().filename().string(), name)) return entry.path();
  }
  return exact;
}

std::string PathForLog(const std::filesystem::path& path) {
  return platform::Utf8ToSjis(path.string());
}

// Damaged entries named one by one up to this many per archive; the rest are counted in one line.
constexpr int kMaxDamageLines = 20;

// One game error log line for a damaged header or index and one per damaged entry (the reasons go to
// the debug log), so that a cut or corrupted archive does not fail silently picture by picture.
void ReportDamage(const CArchive& archive, const std::filesystem::path& path) {
  const std::string shownPath = PathForLog(path);
  if (!archive.Damage().empty()) GameErrorLog().ReportDetail(sjis(u8"[×]アーカイブデータが壊れています"), shownPath);
  int damaged = 0;
  for (const ArchiveRecord& record : archive.Entries()) {
    if (!record.damage) continue;
    DebugLog().Printf("%s: entry %u '%s': %s", path.c_str(), record.position, record.name.c_str(), record.damage);
    if (++damaged <= kMaxDamageLines)
      GameErrorLog().ReportDetail(sjis(u8"[×]アーカイブ内のファイルが壊れています"), shownPath + ": " + record.name);
  }
  if (damaged > kMaxDamageLines)
    GameErrorLog().ReportDetail(
        sjis(u8"[×]アーカイブ内のファイルが壊れています"),
        shownPath + sjis(u8": ほか") + std::to_string(damaged - kMaxDamageLines) + sjis(u8"件"));
}

CFileSystem* g_current = nullptr;

}  // namespace

CFileSystem::CFileSystem() {
  std::error_code ec;
  m_baseDir = std::filesystem::current_path(ec);
  m_writeDir = m_baseDir;
  for (auto& slot : m_slots) slot = std::make_unique<CArchive>();
}

CFileSystem::~CFileSystem() {
  if (g_current == this) g_current = nullptr;
}

void CFileSystem::SetBaseDirectory(const std::filesystem::path& dataDir) {
  m_baseDir = dataDir;
  if (!m_writeDirSet) m_writeDir = dataDir;
}

void CFileSystem::SetWriteDirectory(const std::filesystem::path& writeDir) {
  m_writeDir = writeDir;
  m_writeDirSet = true;
}

void CFileSystem::SetKeys(const std::string& archiveKey, const std::string& systemKey) {
  m_archiveKey = archiveKey;
  m_systemKey = systemKey;
  m_keysSet = true;
}

std::filesystem::path CFileSystem::ArchivePath(int slot) const {
  return ResolveInFolder(m_baseDir, kSlots[slot].file);
}

void CFileSystem::PrepareSlot(int slot) {
  CArchive& archive = *m_slots[slot];
  archive.GetCache().SetLimit(0);
  archive.SetKey(kSlots[slot].systemKey ? m_systemKey : m_archiveKey);
  archive.SetEntryLimit(EntryLimitSetting());
}

bool CFileSystem::OpenArchives() {
  if (!m_keysSet) {
    m_archiveKey = ArchiveKeySetting();
    m_systemKey = SystemKeySetting();
  }
  for (int slot : kMainSlots) {
    PrepareSlot(slot);
    std::filesystem::path path = ArchivePath(slot);
    if (!m_slots[slot]->Open(path))
      GameErrorLog().ReportDetail(sjis(u8"[×]アーカイブデータがありませんでした"), PathForLog(path));
    else
      ReportDamage(*m_slots[slot], path);
  }
  for (int slot = 5; slot < kSlotCount; ++slot) {
    PrepareSlot(slot);
    std::filesystem::path path = ArchivePath(slot);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    if (!m_slots[slot]->Open(path)) {
      GameErrorLog().ReportDetail(sjis(u8"[×]サブアーカイブデータがありませんでした"), PathForLog(path));
      return false;
    }
    ReportDamage(*m_slots[slot], path);
  }
  return true;
}

CArchive* CFileSystem::Slot(int slot) {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  return m_slots[slot].get();
}

int CFileSystem::LoadFile(std::string_view name, int kind, FileBuffer& buffer) {
  FreeFile(buffer);
  CArchive* archive = nullptr;
  if (kind == kKindSound) {
    archive = FindSoundArchive(name);
    if (!archive) {
      GameErrorLog().ReportDetail(sjis(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"), name);
      return 0;
    }
  } else {
    archive = Slot(kind);
  }
  uint32_t size = 0;
  if (!archive || !archive->GetSize(name, size)) {
    // A damaged entry is in the index but cannot be read: it is reported as not found.
    if (archive && archive->FindAny(name) && archive->FindAny(name)->damage)
      GameErrorLog().ReportDetail(sjis(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"), name);
    else
      GameErrorLog().ReportDetail(sjis(u8"[×]ファイルのサイズが取得できませんでした"), name);
    return 0;
  }
  AllocFile(buffer, size);
  if (!archive->Read(name, buffer.data(), buffer.size())) {
    GameErrorLog().ReportDetail(sjis(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"), name);
    return 0;
  }
  return 1;
}

int CFileSystem::FreeFile(FileBuffer& buffer) {
  FileBuffer().swap(buffer);
  return 1;
}

int CFileSystem::AllocFile(FileBuffer& buffer, size_t size) {
  FileBuffer(size, 0).swap(buffer);
  return 1;
}

uint32_t CFileSystem::GetFileSize(std::string_view name, int kind) {
  CArchive* archive = Slot(kind);
  uint32_t size = 0;
  if (archive) archive->GetSize(name, size);
  return size;
}

int CFileSystem::FileExists(std::string_view name, int kind) {
  CArchive* archive = Slot(kind);
  return archive ? archive->Exists(name) : 0;
}

CArchive* CFileSystem::FindImageArchive(std::string_view name) {
  for (int slot : kImageSlots)
    if (m_slots[slot]->Find(name)) return m_slots[slot].get();
  return nullptr;
}

bool CFileSystem::HasImageEntry(std::string_view name) {
  for (int slot : kImageSlots)
    if (m_slots[slot]->FindAny(name)) return true;
  return false;
}

CArchive* CFileSystem::FindSoundArchive(std::string_view name) {
  for (int slot : kSoundSlots)
    if (m_slots[slot]->Find(name)) return m_slots[slot].get();
  return nullptr;
}

std::filesystem::path CFileSystem::MakeBasePath(std::string_view name) const {
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return {};
  if (HasSjisChar(name, std::string_view(":\0", 2))) return {};
  std::filesystem::path result = m_writeDir;
  // Doubled and trailing separators add nothing.
  for (const std::string& part : SplitPath(name)) {
    if (part == "." || part == "..") return {};
    if (!part.empty()) result /= platform::SjisToUtf8(part);
  }
  return result;
}

int CFileSystem::MakeBaseDirectory(std::string_view name) const {
  std::filesystem::path path = MakeBasePath(name);
  if (path.empty()) return 0;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec) ? 1 : 0;
}

CFileSystem& CFileSystem::Current() {
  static CFileSystem fallback;
  return g_current ? *g_current : fallback;
}

void CFileSystem::SetCurrent(CFileSystem* files) {
  g_current = files;
}
