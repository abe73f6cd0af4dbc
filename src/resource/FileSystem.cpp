// The archive slots and loading by name: which archive holds a file, reading it whole, logging what is missing.
#include "resource/FileSystem.h"

#include <algorithm>
#include <system_error>

#include "core/DebugLog.h"
#include "core/GameErrorLog.h"
#include "core/Settings.h"
#include "platform/Sjis.h"
#include "resource/Archive.h"
#include "resource/FileNames.h"
#include "resource/Keys.h"

namespace {

// Finds a named file in the fourteen archives or in a folder of loose override files, and reads it
// whole into a buffer the caller owns. OpenArchives has to run before any lookup: it settles the
// keys and the override folder, gathers the loose files, then opens the slots. A lookup asks the
// override first and then either the one slot its kind names or a fixed list of slots, where the
// first hit wins. LoadFile logs its failures, while the existence and size queries stay silent.
struct SlotInfo {
  const char* file;
  bool systemKey;
};

// The position in this table is the slot number, so the order must agree with FileKind and the
// slot lists below.
constexpr SlotInfo kSlots[CFileSystem::kSlotCount] = {
    {"msg.arc", false},    {"gra.arc", false},    {"snd.arc", false}, {"dat.arc", false}, {"sys.arc", true},
    {"system.arc", false}, {"effect.arc", false}, {"ev1.arc", false}, {"ev2.arc", false}, {"std.arc", false},
    {"bg.arc", false},     {"bgm.arc", false},    {"se.arc", false},  {"vo.arc", false},
};

// OpenArchives opens these first, and a missing one is logged without stopping the start-up.
constexpr int kMainSlots[] = {0, 3, 4};
// Search order, not numeric order: a picture held by both ev2.arc (8) and system.arc (5) is taken
// from ev2.arc.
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
  // Reached only when the exact spelling is absent. A folder that cannot be opened gives an empty
  // iteration.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (EqualNoCase(entry.path().filename().string(), name)) return entry.path();
  }
  // With no match the exact path still goes back, so the caller has a name to put in its log line.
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
    // The count runs on past the limit: 23 damaged entries give 20 named lines and one line for
    // the other 3, while the debug log names all 23.
    if (++damaged <= kMaxDamageLines)
      GameErrorLog().ReportDetail(sjis(u8"[×]アーカイブ内のファイルが壊れています"), shownPath + ": " + record.name);
  }
  if (damaged > kMaxDamageLines)
    GameErrorLog().ReportDetail(
        sjis(u8"[×]アーカイブ内のファイルが壊れています"),
        shownPath + sjis(u8": ほか") + std::to_string(damaged - kMaxDamageLines) + sjis(u8"件"));
}

// Not owned. Null makes Current() use its fallback instance.
CFileSystem* g_current = nullptr;

// Well-formed UTF-8 (shortest forms, no surrogates): such a file name is converted to Shift_JIS, any other
// is taken as Shift_JIS bytes already.
bool IsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0, n = text.size(); i < n;) {
    unsigned char c = p[i];
    // The lead byte gives the sequence length; 0 marks a stray continuation byte or a lead of 0xF8
    // and above.
    size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || length > n - i) return false;
    // Keeps the payload bits of the lead byte. For E3 81 82 the mask is 0x7F >> 3 = 0x0F, leaving
    // 3; the two loop steps make 0xC1 and then 0x3042.
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    // Smallest code each length may carry, indexed by length. C0 80 decodes to 0, below 0x80, and
    // is refused as an overlong form.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// True when `path` (canonical) lies strictly inside `root` (canonical).
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path) {
  // Compares whole path components, so /data/override2 does not count as inside /data/override, as
  // a text prefix test would have it.
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p)
    if (p == path.end() || *r != *p) return false;
  // A path equal to the root has nothing left here and is not inside.
  return p != path.end();
}

void RefuseOverride(const std::filesystem::path& file, const char* why) {
  DebugLog().Printf("override folder: %s: %s", file.c_str(), why);
  GameErrorLog().ReportDetail(std::string("override file not used: ") + why, PathForLog(file));
}

}  // namespace

CFileSystem::CFileSystem() {
  std::error_code ec;
  m_baseDir = std::filesystem::current_path(ec);
  m_writeDir = m_baseDir;
  // Slots hold an archive object from the start, so the searches can use them without a null
  // check.
  for (auto& slot : m_slots) slot = std::make_unique<CArchive>();
  m_override = std::make_unique<CArchive>();
  m_override->SetShowMessages(false);
}

CFileSystem::~CFileSystem() {
  // Keeps Current() from returning a destroyed instance; another instance made current in the
  // meantime is left alone.
  if (g_current == this) g_current = nullptr;
}

void CFileSystem::SetBaseDirectory(const std::filesystem::path& dataDir) {
  m_baseDir = dataDir;
  // The write directory follows the data folder until it is set explicitly, so the two setters may
  // be called in either order.
  if (!m_writeDirSet) m_writeDir = dataDir;
}

void CFileSystem::SetWriteDirectory(const std::filesystem::path& writeDir) {
  m_writeDir = writeDir;
  m_writeDirSet = true;
}

void CFileSystem::SetKeys(const std::string& archiveKey, const std::string& systemKey) {
  m_archiveKey = archiveKey;
  m_systemKey = systemKey;
  // A flag rather than a test for empty strings, because an empty key is a valid choice.
  m_keysSet = true;
}

void CFileSystem::SetOverrideDirectory(const std::filesystem::path& dir) {
  m_overrideDir = dir;
  // Lets an empty path mean "no override folder" instead of falling back to the setting.
  m_overrideSet = true;
}

std::filesystem::path OverrideDirectorySetting(const std::filesystem::path& dataDir) {
  auto value = AppSettings().Get("override_dir");
  if (!value) return dataDir / "override";
  if (value->empty()) return {};  // "override_dir =": no override folder
  std::filesystem::path dir(*value);
  return dir.is_absolute() ? dir : dataDir / dir;
}

// Every plain file directly in the folder becomes an entry named by its file name (UTF-8 names in
// Shift_JIS); dot files and folders are passed over, and a link counts only when it ends at a file inside
// the folder. Names that differ only in ASCII case name one entry: the smallest name in byte order wins,
// whatever order the folder lists them in.
void CFileSystem::OpenOverride() {
  // Starting afresh drops the earlier entries, and pointers from Override() or a search that
  // returned the old object become invalid.
  m_override = std::make_unique<CArchive>();
  m_override->SetShowMessages(false);
  std::error_code ec;
  if (m_overrideDir.empty() || !std::filesystem::is_directory(m_overrideDir, ec)) return;
  // Link targets are made canonical below, so the root must be too or IsInside would compare
  // unlike forms.
  const std::filesystem::path root = std::filesystem::canonical(m_overrideDir, ec);
  if (ec) return;
  struct Found {
    std::string diskName;
    std::string name;  // Shift_JIS
    std::filesystem::path file;
    uint64_t size;
  };
  std::vector<Found> found;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    const std::string diskName = entry.path().filename().string();
    if (diskName.empty() || diskName[0] == '.') continue;
    bool converted = true;
    std::string name = IsUtf8(diskName) ? platform::Utf8ToSjis(diskName, &converted) : diskName;
    if (!converted || !IsPlainFileName(name)) {
      DebugLog().Printf("override folder: %s: the name is no plain Shift_JIS file name", entry.path().c_str());
      continue;
    }
    std::error_code fileEc;
    std::filesystem::path file = entry.path();
    // Only links need resolving: other entries already lie directly under the canonical root.
    if (entry.is_symlink(fileEc)) {
      file = std::filesystem::canonical(entry.path(), fileEc);
      if (fileEc || !IsInside(root, file)) {
        RefuseOverride(entry.path(), "a link that leads out of the folder");
        continue;
      }
    }
    if (!std::filesystem::is_regular_file(file, fileEc)) continue;
    uint64_t size = std::filesystem::file_size(file, fileEc);
    if (fileEc) continue;
    // EntryLimitSetting never exceeds 0xFFFFFFFF, so a size that passes also fits the 32-bit
    // record size below.
    if (size > EntryLimitSetting()) {
      RefuseOverride(entry.path(), "larger than the entry limit");
      continue;
    }
    found.push_back({diskName, std::move(name), std::move(file), size});
  }
  // Duplicates are settled by first come, so the sort must precede the loop: "BG.png" comes before
  // "bg.png" because 'B' is the smaller byte.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.diskName < b.diskName; });
  std::vector<ArchiveRecord> records;
  std::vector<std::filesystem::path> paths;
  std::vector<std::string> taken;
  for (Found& f : found) {
    std::string key = CArchive::NormaliseName(f.name);
    if (std::find(taken.begin(), taken.end(), key) != taken.end()) {
      DebugLog().Printf("override folder: %s: another file of that name (ASCII case aside) is used", f.file.c_str());
      continue;
    }
    taken.push_back(key);
    ArchiveRecord record;
    record.name = f.name;
    record.size = static_cast<uint32_t>(f.size);
    // Records and paths grow in step, so the same index in both describes one file.
    records.push_back(std::move(record));
    paths.push_back(std::move(f.file));
  }
  DebugLog().Printf("override folder %s: %zu files", root.c_str(), records.size());
  m_override->OpenLoose(root, std::move(records), std::move(paths));
}

CArchive* CFileSystem::ArchiveFor(std::string_view name, int slot) {
  // The slot is checked first: an invalid slot gives null even if the override holds the name.
  CArchive* archive = Slot(slot);
  if (archive && m_override->Find(name)) return m_override.get();
  return archive;
}

// The slot must be in range; it is not checked here.
std::filesystem::path CFileSystem::ArchivePath(int slot) const {
  return ResolveInFolder(m_baseDir, kSlots[slot].file);
}

// Runs before Open, so that the key and the entry limit are in place when the archive is read.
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
  // A relative setting is resolved against the data folder, so SetBaseDirectory must come before
  // OpenArchives.
  if (!m_overrideSet) m_overrideDir = OverrideDirectorySetting(m_baseDir);
  OpenOverride();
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
    // Sub-archives are optional: an absent one is passed over without a log line.
    if (!std::filesystem::exists(path, ec)) continue;
    if (!m_slots[slot]->Open(path)) {
      GameErrorLog().ReportDetail(sjis(u8"[×]サブアーカイブデータがありませんでした"), PathForLog(path));
      // Stops at once, leaving the later slots unopened.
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
  // Sounds are not tied to one slot: the kind selects a search over kSoundSlots after the
  // override.
  if (kind == kKindSound) {
    archive = FindSoundArchive(name);
    if (!archive) {
      GameErrorLog().ReportDetail(sjis(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"), name);
      return 0;
    }
  } else {
    archive = ArchiveFor(name, kind);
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
  // Callers must go by the return value, since a failed read leaves the buffer at its full size.
  if (!archive->Read(name, buffer.data(), buffer.size())) {
    GameErrorLog().ReportDetail(sjis(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした"), name);
    return 0;
  }
  return 1;
}

int CFileSystem::FreeFile(FileBuffer& buffer) {
  // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
  // capacity.
  FileBuffer().swap(buffer);
  return 1;
}

int CFileSystem::AllocFile(FileBuffer& buffer, size_t size) {
  FileBuffer(size, 0).swap(buffer);
  return 1;
}

uint32_t CFileSystem::GetFileSize(std::string_view name, int kind) {
  CArchive* archive = ArchiveFor(name, kind);
  // An unknown slot yields 0, the same as an empty file, so 0 alone does not prove absence.
  uint32_t size = 0;
  if (archive) archive->GetSize(name, size);
  return size;
}

int CFileSystem::FileExists(std::string_view name, int kind) {
  CArchive* archive = ArchiveFor(name, kind);
  return archive ? archive->Exists(name) : 0;
}

CArchive* CFileSystem::FindImageArchive(std::string_view name) {
  if (m_override->Find(name)) return m_override.get();
  for (int slot : kImageSlots)
    if (m_slots[slot]->Find(name)) return m_slots[slot].get();
  return nullptr;
}

bool CFileSystem::HasImageEntry(std::string_view name) {
  if (m_override->FindAny(name)) return true;
  for (int slot : kImageSlots)
    if (m_slots[slot]->FindAny(name)) return true;
  return false;
}

CArchive* CFileSystem::FindSoundArchive(std::string_view name) {
  if (m_override->Find(name)) return m_override.get();
  for (int slot : kSoundSlots)
    if (m_slots[slot]->Find(name)) return m_slots[slot].get();
  return nullptr;
}

std::filesystem::path CFileSystem::MakeBasePath(std::string_view name) const {
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return {};
  // The explicit length 2 makes the NUL part of the set; a plain literal would end at the colon.
  if (HasSjisChar(name, std::string_view(":\0", 2))) return {};
  std::filesystem::path result = m_writeDir;
  // Doubled and trailing separators add nothing.
  for (const std::string& part : SplitPath(name)) {
    // Refuses the whole name instead of resolving it, so "save\..\x" gives an empty path even
    // though it would stay inside.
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
  // Judges the final state, so a folder that already existed also counts as success.
  return std::filesystem::is_directory(path, ec) ? 1 : 0;
}

CFileSystem& CFileSystem::Current() {
  // Built on first use, with no archives opened.
  static CFileSystem fallback;
  return g_current ? *g_current : fallback;
}

// Takes no ownership: the instance must outlive its use, and null returns to the fallback.
void CFileSystem::SetCurrent(CFileSystem* files) {
  g_current = files;
}
