// Reading the paged list files and the unlock rules of their entries.
#include "game/screens/extras/PagedList.h"

#include "core/TextLimits.h"
#include "platform/Sjis.h"
#include "resource/Descramble.h"
#include "resource/FileNames.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "resource/Tokenizer.h"
#include "script/VariableStore.h"
#include "script/image/EventCgList.h"

namespace {

// Turns a comma-separated list file into a fixed grid of pages and slots and decides which entries
// are unlocked. Load fetches the file and passes its text to LoadFromText, which fills the grid in
// file order; LayoutOf supplies the sizes for each kind of list. Entry reads the grid by page and
// slot, and IsUnlocked checks an entry against the story variables or the seen pictures.
const std::string& EmptySlot() {
  static const std::string kText = sjis(u8"×");
  return kText;
}

const std::string& AllPictures() {
  static const std::string kText = sjis(u8"全部");
  return kText;
}

bool StartsPage(std::string_view line) {
  static const std::string kMark = sjis(u8"【");
  return line.substr(0, kMark.size()) == kMark;
}

std::string Field(std::string_view line, int index) {
  std::string out;
  GetField(line, out, ",", index);
  return out;
}

}  // namespace

const PagedListLayout& LayoutOf(PagedListKind kind) {
  static const PagedListLayout kCg{5, 10, 100, true};
  static const PagedListLayout kScene{2, 6, 20, false};
  static const PagedListLayout kAnime{1, 8, 20, false};
  switch (kind) {
    case PagedListKind::kCgGallery:
      return kCg;
    case PagedListKind::kSceneReplay:
      return kScene;
    case PagedListKind::kAnimeMode:
      break;
  }
  return kAnime;
}

bool PagedEntry::InUse() const {
  return read && target != EmptySlot();
}

bool PagedEntry::ShowsAll() const {
  return unlock == Unlock::kPicture && target == AllPictures();
}

std::string CPagedList::FileName(PagedListKind kind, int group) {
  const char8_t* stem = kind == PagedListKind::kCgGallery     ? u8"CGリストグループ"
                        : kind == PagedListKind::kSceneReplay ? u8"回想リストグループ"
                                                              : u8"アニメリストグループ";
  return sjis(stem) + std::to_string(group) + ".csv";
}

// Gives the grid its full size, 50, 12 or 8 entries by kind, which Entry and LoadFromText rely on
// when they index it. Nothing of an earlier list survives.
void CPagedList::Clear() {
  const PagedListLayout& layout = Layout();
  m_entries.assign(size_t(layout.pages) * size_t(layout.entriesPerPage), PagedEntry{});
}

// Slots run on from page to page: in the CG gallery page 2, slot 3 is entry 23.
const PagedEntry& CPagedList::Entry(int page, int slot) const {
  static const PagedEntry kNone;
  const PagedListLayout& layout = Layout();
  if (page < 0 || page >= layout.pages || slot < 0 || slot >= layout.entriesPerPage) return kNone;
  return m_entries[size_t(page) * size_t(layout.entriesPerPage) + size_t(slot)];
}

bool CPagedList::Load(std::string_view fileName) {
  Clear();
  FileBuffer buffer;
  if (!Files().LoadFile(fileName, kKindData, buffer)) return false;
  if (HasExtension(fileName, "lib")) DescrambleBuffer(buffer.data(), buffer.size(), LibKeySetting());
  LoadFromText(AsText(buffer));
  // The entries hold their own strings by now, so the buffer is no longer needed.
  Files().FreeFile(buffer);
  return true;
}

void CPagedList::LoadFromText(std::string_view text) {
  Clear();
  const PagedListLayout& layout = Layout();
  const bool cgGallery = m_kind == PagedListKind::kCgGallery;
  static const std::string kPictures = sjis(u8"ＣＳＶ参照");
  std::string line;
  size_t position = 0;
  if (position < text.size()) position += ReadLine(text, position, line);
  // Three lines are passed over in all: the one read above, whose text is not used, and these two.
  for (int i = 0; i < 2 && position < text.size(); ++i) position += SkipLine(text, position);
  int page = 0, slot = 0;
  while (position < text.size()) {
    position += ReadLine(text, position, line);
    if (StartsPage(line)) {
      // The count starts at page 0 without a mark, so the first mark met here opens page 1. A mark
      // beyond the last page ends the list.
      if (++page >= layout.pages) return;
      slot = 0;
      continue;
    }
    // An eleventh line on a CG page ends the whole list; in the other kinds the extra lines are
    // passed over until the next page mark.
    if (slot >= layout.entriesPerPage) {
      if (layout.overflowEndsList) return;
      continue;
    }
    // A line's place in the file decides its slot, so an unused slot needs a line of its own to
    // keep the later ones in position.
    PagedEntry& entry = m_entries[size_t(page) * size_t(layout.entriesPerPage) + size_t(slot++)];
    entry.read = true;
    entry.pictureNumber = ParseLeadingInt(Field(line, 1));
    entry.target = CutSjis(Field(line, 2), PagedEntry::kMaxTextBytes);
    // "フラグ" and any other text make a flag entry.
    const std::string kind = Field(line, 3);
    entry.unlock = cgGallery && kind == kPictures ? PagedEntry::Unlock::kPicture : PagedEntry::Unlock::kFlag;
    for (int n = 0; n < layout.maxNames; ++n) {
      std::string name = Field(line, 4 + n);
      // The first empty field ends the names, even if later fields are filled.
      if (name.empty()) break;
      entry.names.push_back(CutSjis(name, PagedEntry::kMaxTextBytes));
    }
  }
}

bool PictureSeen(const CEventCgList& eventCgs, std::string_view name) {
  return eventCgs.IsSeen(eventCgs.LookupEventCg(name));
}

// The order of the tests matters for entries without names: a flag entry and an ordinary picture
// entry stay locked, while one that shows all has nothing left to fail and is unlocked.
bool IsUnlocked(const PagedEntry& entry, const VariableStore& variables, const CEventCgList& eventCgs) {
  if (!entry.InUse()) return false;
  if (entry.unlock == PagedEntry::Unlock::kFlag) {
    for (const std::string& name : entry.names)
      if (const IntVariable* v = variables.FindInt(name); v && v->value == 1) return true;
    return false;
  }
  if (entry.ShowsAll()) {
    for (const std::string& name : entry.names)
      if (!PictureSeen(eventCgs, name)) return false;
    return true;
  }
  for (const std::string& name : entry.names)
    if (PictureSeen(eventCgs, name)) return true;
  return false;
}
