// The flow chart's rules: which of its 227 items the story's route flags show, which page each node
// belongs to, and which node the story's "flow_page" / "flow_no" mark as the current one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace flow {

constexpr int kPages = 5;
constexpr int kFirstItem = 1;
constexpr int kLastItem = 227;
constexpr int kItemLimit = kLastItem + 1;
constexpr int kFirstTab = 1;  // tabs of pages 0..4 are items 1..5
constexpr int kCloseItem = 6;

// The nodes of each page, items first..last.
struct PageNodes {
  int first, last;
};
constexpr PageNodes kPageNodes[kPages] = {{7, 49}, {51, 73}, {75, 93}, {95, 175}, {177, 227}};

// Reads a numeric story variable; one that does not exist reads 0.
using VariableReader = std::function<int32_t(std::string_view name)>;

// Whether item 1..227 is shown: always, never, its one variable equal to 1, or its first variable equal
// to 1 and its second nonzero. Items outside 1..227 are never shown.
bool ItemShown(int item, const VariableReader& variable);
// True for every item the rules name (every item of 1..227).
bool HasRule(int item);
// The variables item's rule reads (none for "always" and "never").
std::vector<std::string> RuleVariables(int item);

// The node item that "flow_page" (1..5) and "flow_no" name as the current one, 0 when none. The node lies
// on page flowPage - 1.
int CurrentNode(int32_t flowPage, int32_t flowNo);

// The page (0..4) the flow chart opens on for "flow_page": flowPage - 1, or page 0 when that is outside
// 0..4.
int OpeningPage(int32_t flowPage);

}  // namespace flow
