// The flow chart's visibility and current-node tables.
#include "game/screens/flow/FlowRules.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

namespace flow {
namespace {

// Decides from story variables which chart items are visible, and turns the story's page and
// number pair into one item. A table holding one rule per item number is built at the first query
// and only read afterwards; the functions that use it check the item range before they index it.
// Variable values come through the caller's reader during each ItemShown call, so no story state
// is kept here. CurrentNode stands apart from the rules: it works from plain offsets or the Mark
// tables and does not ask whether the node it names is shown.
struct Rule {
  enum Kind : uint8_t { kUndefined, kAlways, kNever, kVariables };
  Kind kind = kUndefined;
  std::string first;   // shown when it is 1 ...
  std::string second;  // ... and, when named, this is nonzero
};

class RuleTable {
 public:
  RuleTable() {
    // Zero digits means no padding: items 1..5 read g_flow_menu_1 to g_flow_menu_5, not
    // g_flow_menu_001.
    Numbered(1, 5, "g_flow_menu_", 1, 0);
    for (int item : {6, 7, 50, 51, 74, 75, 94, 95, 176, 177}) m_rules[item].kind = Rule::kAlways;
    // Page 0.
    Numbered(8, 17, "g_root", 1);
    Numbered(18, 27, "g_zap", 1);
    Named(28, {"g_root011"});
    Numbered(29, 35, "g_root", 1);
    Named(36, {"g_root009", "g_root010", "g_root011", "g_root008"});
    Numbered(40, 49, "g_zap", 1);
    // Page 1.
    Numbered(52, 55, "g_root", 101);
    // Position decides the item: these seven names fill 56..62 and the next call starts at 63. A
    // name inserted here would shift the ones after it by one item, and the last would be
    // overwritten by that next call.
    Named(56, {"g_zap101", "g_bad101", "g_zap102", "g_zap103", "g_zap104", "g_bad102", "g_root105"});
    Numbered(63, 66, "g_root", 101);
    Named(67, {"g_bad102", "g_root105", "g_zap101", "g_bad101", "g_zap102", "g_zap103", "g_zap104"});
    // Page 2.
    Named(76, {"g_root201", "g_bad201", "g_zap201", "g_zap202", "g_zap203", "g_bad202", "g_bad203", "g_bad204",
               "g_root202"});
    Named(85, {"g_root201", "g_root202"});
    Numbered(87, 90, "g_bad", 201);
    Numbered(91, 93, "g_zap", 201);
    // Page 3.
    Named(96, {"g_root302"});
    // ItemShown hides kNever and kUndefined alike, but HasRule still reports a kNever item as
    // covered.
    for (int item = 97; item <= 100; ++item) m_rules[item].kind = Rule::kNever;
    for (int item = 130; item <= 135; ++item) m_rules[item].kind = Rule::kNever;
    m_rules[160].kind = Rule::kNever;
    Named(101, {"g_root303", "g_zap303", "g_zap306", "g_zap307", "g_zap308", "g_root304"});
    Named(107, {"g_bad301", "g_bad302", "g_zap309", "g_bad303", "g_bad304", "g_bad309"});
    Named(113, {"g_zap304", "g_zap310", "g_zap311", "g_zap312", "g_root305"});
    Named(118, {"g_bad305", "g_bad306", "g_zap313", "g_bad307", "g_bad310"});
    Named(123, {"g_zap305", "g_zap314", "g_zap315", "g_zap316", "g_root306", "g_bad308", "g_bad311"});
    Named(136, {"g_zap303", "g_zap304", "g_zap305", "g_zap306", "g_zap310", "g_zap314", "g_zap307", "g_zap308"});
    // Needs both variables: with g_root304 at 1 and g_zap307 at 0, item 144 stays hidden.
    Pair(144, "g_root304", "g_zap307");
    Pair(145, "g_root304", "g_zap308");
    Named(146, {"g_bad301", "g_bad302", "g_zap309", "g_bad304", "g_bad303", "g_bad309", "g_zap311", "g_zap312"});
    Pair(154, "g_root305", "g_zap311");
    Pair(155, "g_root305", "g_zap312");
    Named(156, {"g_bad305", "g_bad306", "g_zap313", "g_bad307"});
    Named(161, {"g_bad310", "g_zap315", "g_zap316"});
    Pair(164, "g_root306", "g_zap315");
    Pair(165, "g_root306", "g_zap316");
    Named(166, {"g_bad308", "g_bad311"});
    Named(168, {"g_root301", "g_zap301", "g_zap302", "g_root303"});
    Named(172, {"g_root301", "g_zap301", "g_zap302", "g_root302"});
    // Page 4.
    Numbered(178, 181, "g_root", 401);
    Named(182, {"g_zap401"});
    Numbered(183, 186, "g_te", 401);
    Numbered(187, 189, "g_zap", 402);
    Named(190, {"g_root405", "g_root406", "g_root409", "g_root411"});
    Numbered(194, 196, "g_te", 405);
    Named(197, {"g_root407", "g_root410", "g_root412", "g_root408", "g_bad401"});
    Numbered(202, 205, "g_root", 401);
    Named(206, {"g_zap401"});
    Numbered(207, 210, "g_te", 401);
    Numbered(211, 213, "g_zap", 402);
    Pair(214, "g_zap402", "g_root405");
    Pair(215, "g_zap403", "g_root405");
    Pair(216, "g_zap404", "g_root405");
    Named(217, {"g_root406", "g_root407", "g_root408", "g_root409", "g_root411"});
    Named(222, {"g_te405", "g_te406"});
    Named(224, {"g_root410", "g_root412", "g_te407", "g_bad401"});
  }

  const Rule& operator[](int item) const { return m_rules[item]; }

 private:
  // Items first..last read prefix + number, number counting up from `start` (three digits by default).
  void Numbered(int first, int last, const char* prefix, int start, int digits = 3) {
    for (int item = first; item <= last; ++item) {
      char name[32];
      // For the range 8..17 starting at 1, item 12 gives 1 + 12 - 8 = 5 and so the name g_root005.
      std::snprintf(name, sizeof name, "%s%0*d", prefix, digits, start + item - first);
      Set(item, name, {});
    }
  }
  // Consecutive items from `first`, one variable each.
  void Named(int first, std::initializer_list<const char*> names) {
    int item = first;
    for (const char* name : names) Set(item++, name, {});
  }
  void Pair(int item, const char* first, const char* second) { Set(item, first, second); }
  void Set(int item, std::string first, std::string second) {
    m_rules[item] = Rule{Rule::kVariables, std::move(first), std::move(second)};
  }

  std::array<Rule, kItemLimit> m_rules;
};

const RuleTable& Rules() {
  // Built on the first call and shared by later ones; C++ makes this initialisation run once even
  // if threads race to it.
  static const RuleTable table;
  return table;
}

struct Mark {
  int16_t item, number;
};
// The nodes "flow_page" 2..5 name by "flow_no"; page 1 is items 8..27 as numbers 1..20.
constexpr Mark kPage3[] = {{76, 1}, {77, 2}, {81, 3}, {82, 4}, {83, 5}, {78, 6}, {79, 7}, {80, 8}};
// Numbers do not follow item order (7 is item 127, 8 is item 102), so this page needs a lookup
// instead of an offset.
constexpr Mark kPage4[] = {{96, 1},   {103, 2},  {106, 3},  {114, 4},  {117, 5},  {124, 6},  {127, 7},  {102, 8},
                           {104, 9},  {105, 10}, {109, 11}, {113, 12}, {115, 13}, {116, 14}, {120, 15}, {123, 16},
                           {125, 17}, {126, 18}, {107, 19}, {108, 20}, {110, 21}, {111, 22}, {112, 23}, {118, 24},
                           {119, 25}, {121, 26}, {122, 27}, {128, 28}, {129, 29}, {172, 30}, {173, 31}, {174, 32}};
constexpr Mark kPage5[] = {{178, 1},  {179, 2},  {180, 3},  {181, 4},  {190, 5},  {191, 6},  {192, 7},  {193, 8},
                           {197, 9},  {198, 10}, {199, 11}, {200, 12}, {182, 13}, {187, 14}, {188, 15}, {189, 16},
                           {183, 17}, {184, 18}, {185, 19}, {186, 20}, {201, 21}, {194, 22}, {195, 23}, {196, 24}};

template <size_t N>
int Find(const Mark (&marks)[N], int32_t number) {
  // Returns the first match, so numbers must be unique within a table. The fallback 0 lies below
  // kFirstItem and cannot be mistaken for a node.
  for (const Mark& m : marks)
    if (m.number == number) return m.item;
  return 0;
}

}  // namespace

bool HasRule(int item) {
  // The range test must come first, because the table's index operator does no checking.
  return item >= kFirstItem && item <= kLastItem && Rules()[item].kind != Rule::kUndefined;
}

std::vector<std::string> RuleVariables(int item) {
  if (!HasRule(item) || Rules()[item].kind != Rule::kVariables) return {};
  const Rule& rule = Rules()[item];
  // An empty second name marks a one-variable rule, so the result holds one or two names and no
  // empty one.
  if (rule.second.empty()) return {rule.first};
  return {rule.first, rule.second};
}

bool ItemShown(int item, const VariableReader& variable) {
  if (item < kFirstItem || item > kLastItem) return false;
  const Rule& rule = Rules()[item];
  switch (rule.kind) {
    case Rule::kAlways:
      return true;
    case Rule::kVariables:
      // The first variable must be exactly 1, so a value of 2 hides the item, while the second may
      // be any nonzero value. Without a reader these items are hidden, though kAlways items still
      // show.
      if (!variable || variable(rule.first) != 1) return false;
      return rule.second.empty() || variable(rule.second) != 0;
    default:
      return false;
  }
}

int CurrentNode(int32_t flowPage, int32_t flowNo) {
  switch (flowPage) {
    case 1:
      // Number 1 is item 8 and number 20 is item 27; anything outside that span gives 0.
      return flowNo >= 1 && flowNo <= 20 ? 7 + flowNo : 0;
    case 2:
      // Numbers 1..10 map to items 52..61, the first ten after the page's item 51.
      return flowNo >= 1 && flowNo <= 10 ? 51 + flowNo : 0;
    case 3:
      return Find(kPage3, flowNo);
    case 4:
      return Find(kPage4, flowNo);
    case 5:
      return Find(kPage5, flowNo);
    default:
      return 0;
  }
}

int OpeningPage(int32_t flowPage) {
  // The story counts pages from 1 and the chart from 0: 5 opens page 4, while 0 or 6 falls back to
  // page 0.
  return flowPage >= 1 && flowPage <= kPages ? flowPage - 1 : 0;
}

}  // namespace flow
