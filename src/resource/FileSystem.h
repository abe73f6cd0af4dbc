// Named data files: the 14 archive slots, loading by name and kind, the image and sound searches,
// and the base-directory operations. The application owns one instance and makes it current.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CArchive;

// A loaded file. Owned by the caller; FreeFile releases it.
using FileBuffer = std::vector<uint8_t>;

// The kinds (slot numbers) data is loaded by.
enum FileKind : int { kKindScript = 0, kKindSound = 2, kKindData = 3, kKindSystem = 4 };

class CFileSystem {
 public:
  static constexpr int kSlotCount = 14;

  CFileSystem();
  ~CFileSystem();

  // The data folder the archives are read from (and the disk fallback for images).
  void SetBaseDirectory(const std::filesystem::path& dataDir);
  const std::filesystem::path& BaseDirectory() const { return m_baseDir; }
  // Where the program writes (sys/, save/, logs, movie.ini); the data folder unless told otherwise.
  void SetWriteDirectory(const std::filesystem::path& writeDir);
  const std::filesystem::path& WriteDirectory() const { return m_writeDir; }

  // The override folder: loose files that take the place of archive entries of the same name (matched as
  // entry names are, ASCII case ignored), for every kind and search. Without a call, OpenArchives takes it
  // from the setting override_dir (relative to the data folder), default "override". Read once, by
  // OpenArchives: only plain files directly in it count, and links that lead out of it are refused.
  void SetOverrideDirectory(const std::filesystem::path& dir);
  const std::filesystem::path& OverrideDirectory() const { return m_overrideDir; }
  // The loose files as an archive (no entries when the folder is missing); never null.
  CArchive* Override() { return m_override.get(); }

  // Keys from the settings (archive_key, system_key); without a call, OpenArchives takes them from the
  // settings itself, with the built-in defaults of resource/Keys.h.
  void SetKeys(const std::string& archiveKey, const std::string& systemKey);

  // Opens the main archives and then the sub-archives, logging what is missing or damaged as it goes.
  // False when the start-up must stop: a sub-archive is there but cannot be opened at all (a damaged one
  // opens with what it holds).
  [[nodiscard]] bool OpenArchives();

  // Names are plain file names in Shift_JIS. 1 on success, 0 after logging the failure.
  int LoadFile(std::string_view name, int kind, FileBuffer& buffer);
  int FreeFile(FileBuffer& buffer);
  int AllocFile(FileBuffer& buffer, size_t size);
  uint32_t GetFileSize(std::string_view name, int kind);
  int FileExists(std::string_view name, int kind);
  CArchive* FindImageArchive(std::string_view name);
  // An image sub-archive lists the name, also as an entry found damaged (FindImageArchive skips those).
  bool HasImageEntry(std::string_view name);
  CArchive* FindSoundArchive(std::string_view name);
  CArchive* Slot(int slot);

  // Paths for data the program writes, built on the write directory; '\' and '/' separate folders. Empty
  // for a name that would leave it (absolute, a drive, "..").
  std::filesystem::path MakeBasePath(std::string_view name) const;
  int MakeBaseDirectory(std::string_view name) const;

  // The instance the application made current (tests may set their own).
  static CFileSystem& Current();
  static void SetCurrent(CFileSystem* files);

 private:
  std::filesystem::path m_baseDir;
  std::filesystem::path m_writeDir;
  std::string m_archiveKey;
  std::string m_systemKey;
  std::unique_ptr<CArchive> m_slots[kSlotCount];
  std::unique_ptr<CArchive> m_override;
  std::filesystem::path m_overrideDir;
  bool m_overrideSet = false;

  // The path of a slot's archive in the data folder (file names matched without regard to ASCII case).
  std::filesystem::path ArchivePath(int slot) const;
  void PrepareSlot(int slot);
  void OpenOverride();
  // The override's entry for a name, else the slot's archive (null outside the slots).
  CArchive* ArchiveFor(std::string_view name, int slot);
  bool m_writeDirSet = false;
  bool m_keysSet = false;
};

// The override folder the settings name for a data folder: override_dir (relative to dataDir), or
// dataDir/override.
std::filesystem::path OverrideDirectorySetting(const std::filesystem::path& dataDir);

inline CFileSystem& Files() {
  return CFileSystem::Current();
}
