// The list files of the paged extras screens (CG gallery, scene replay, animation mode): pages of
// entries, each a picture row of the screen's sheets, a target and the names that unlock it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CEventCgList;
class VariableStore;

// Which screen a list belongs to: its pages, its entries a page, how many names an entry keeps, and
// whether an entry past the page's end ends the list (the CG gallery) or is skipped.
enum class PagedListKind { kCgGallery, kSceneReplay, kAnimeMode };

struct PagedListLayout {
  int pages;
  int entriesPerPage;
  int maxNames;
  bool overflowEndsList;
};
const PagedListLayout& LayoutOf(PagedListKind kind);

struct PagedEntry {
  enum class Unlock : int32_t { kFlag = 0, kPicture = 1 };
  static constexpr size_t kMaxTextBytes = 259;  // char[260] in the record

  bool read = false;          // a line of the file filled this slot
  std::string target;         // "×" an empty slot; a script, or in the CG gallery "全部" or any text
  int32_t pictureNumber = 0;  // from 1: the row in the thumbnail and name sheets
  Unlock unlock = Unlock::kFlag;
  std::vector<std::string> names;  // story variables (flag) or picture file names (picture)

  // Drawn and chosen: read from the file and not "×".
  bool InUse() const;
  // A picture entry whose target is "全部": every named picture must have been seen.
  bool ShowsAll() const;
};

class CPagedList {
 public:
  // "CGリストグループ%d.csv" and its siblings with the group number, in Shift_JIS.
  static std::string FileName(PagedListKind kind, int group);

  explicit CPagedList(PagedListKind kind) : m_kind(kind) { Clear(); }

  // Reads the list from the data archive (descrambled when the name ends in "lib"). False when the
  // file cannot be loaded: every entry is then empty.
  [[nodiscard]] bool Load(std::string_view fileName);
  void LoadFromText(std::string_view text);
  void Clear();

  PagedListKind Kind() const { return m_kind; }
  const PagedListLayout& Layout() const { return LayoutOf(m_kind); }
  // The entry of a page's slot; an empty one outside the pages.
  const PagedEntry& Entry(int page, int slot) const;

 private:
  PagedListKind m_kind;
  std::vector<PagedEntry> m_entries;  // pages x entries a page
};

// An entry in use that the story has unlocked: a flag entry when one of its variables is a numeric
// variable of value exactly 1; a picture entry when one of its pictures is marked seen (all of them for
// "全部").
bool IsUnlocked(const PagedEntry& entry, const VariableStore& variables, const CEventCgList& eventCgs);
// Whether the picture at `name` has been seen (false when it is not in the event CG list).
bool PictureSeen(const CEventCgList& eventCgs, std::string_view name);
