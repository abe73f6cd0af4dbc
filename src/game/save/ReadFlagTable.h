// The read-flag table: which pages of which scripts the player has read and which choices were taken,
// across plays, kept in "sys/kidoku.dat".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "script/ReadFlags.h"

class CArchive;
class GameSettings;

struct ReadFlagEntry {
  static constexpr size_t kNameBytes = 32;

  int32_t firstPage = 0;  // pages of all entries before it
  std::vector<uint8_t> pageFlags;
  std::vector<uint8_t> choiceFlags;
  std::string name;  // the script's name in the archive, Shift_JIS, at most 32 bytes
  // Where each page and each choice tag ends in today's script (the byte after the tag), ascending;
  // empty for an entry only the file knows (a script no longer in the archive, never current).
  std::vector<int32_t> pageEnds;
  std::vector<int32_t> choiceEnds;
  bool inArchive = false;
};

class ReadFlagTable final : public IReadFlags {
 public:
  static constexpr const char* kFolder = "sys";
  static constexpr const char* kFileName = "kidoku.dat";
  static constexpr int32_t kNone = -1;

  enum class LoadResult {
    kLoaded,   // the file's flags merged into the table
    kMissing,  // the freshly built table stays
    kDamaged,  // the freshly built table stays; the file was set aside as kidoku.dat.bad and logged
  };

  // Where sys/ is (the program's write folder).
  void SetWriteDirectory(const std::filesystem::path& dir) { m_writeDir = dir; }
  std::filesystem::path FilePath() const { return m_writeDir / kFolder / kFileName; }
  // The settings that decide whether read text is told apart; null: it is.
  void SetSettings(const GameSettings* settings) { m_settings = settings; }
  // The key byte of the names in the file (resource/Keys.h); set before Load and Save.
  void SetKeyByte(uint8_t key) { m_key = key; }

  // ---- building
  // Empties the table, then makes an entry with all flags 0 for every script of the archive (a name
  // ending in ".txt" or without an extension, except "ver.txt") that has a page or a choice.
  void BuildTable(CArchive& scripts);
  void Clear();
  // One script's entry (BuildTable's step; tools, tests and the fuzzer give the bytes themselves).
  void AddScript(std::string_view name, std::string_view bytes);
  // The page and choice ends of a script as the step loop meets them: one pass over the bytes that finds
  // the tags as the tokenizer does, without cutting the text between them.
  static void IndexScript(std::string_view bytes, std::vector<int32_t>& pageEnds, std::vector<int32_t>& choiceEnds);
  // The same through the tokenizer itself, token by token: the reference IndexScript is checked against.
  static void IndexScriptByTokens(std::string_view bytes, std::vector<int32_t>& pageEnds,
                                  std::vector<int32_t>& choiceEnds);

  // ---- the file
  // Merges kidoku.dat into the built table by script name: an entry keeps the file's flags only when its
  // page and choice counts are those of today's script. Entries of scripts no longer in the archive
  // are kept as they are (and written back).
  [[nodiscard]] LoadResult Load();
  // Load's last step: the entries of a sound file merged into the built table.
  void Merge(std::vector<ReadFlagEntry> stored);
  // Writes kidoku.dat through the crash-safe writer; false (and a log line) when it cannot.
  [[nodiscard]] bool SaveFile() const;
  // The bytes of the file, and reading them into entries (false, nothing changed, when damaged).
  std::string Serialize() const;
  [[nodiscard]] bool Parse(std::string_view bytes, std::vector<ReadFlagEntry>& out) const;

  // ---- the interpreter's side (IReadFlags)
  void SetPosition(std::string_view script, int32_t position) override;
  int IsPageRead() override;
  void MarkPageRead() override;
  void NextPage() override;
  int IsChoiceChosen() override;
  void NextChoice() override;
  void MarkChoiceChosen(int32_t id) override;
  bool TellsReadTextApart() const override;
  void Save() override { static_cast<void>(SaveFile()); }

  const std::vector<ReadFlagEntry>& Entries() const { return m_entries; }
  int32_t Current() const { return m_current; }
  int32_t PageCounter() const { return m_pageCounter; }
  int32_t ChoiceCounter() const { return m_choiceCounter; }
  // The entry of a script in the archive (ASCII case ignored), or kNone.
  int32_t FindEntry(std::string_view script) const;

 private:
  ReadFlagEntry* CurrentEntry();

  std::vector<ReadFlagEntry> m_entries;
  std::map<std::string, int32_t, std::less<>> m_byName;  // lower-cased name -> entry (archive scripts)
  int32_t m_current = kNone;
  int32_t m_pageCounter = 0;
  int32_t m_choiceCounter = 0;
  const GameSettings* m_settings = nullptr;
  uint8_t m_key = 0;
  std::filesystem::path m_writeDir;
};
