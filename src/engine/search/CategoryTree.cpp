#include "engine/search/CategoryTree.h"

#include "ground/ListFile.h"
#include "ground/SettingsFile.h"
#include "ground/SjisText.h"

namespace bw {

TCategory ParseCategoryLine(std::string_view line) {
  TCategory c;
  std::string_view number = line;
  if (const std::size_t semi = line.find(';'); semi != std::string_view::npos) {
    c.Caption = std::string(line.substr(0, semi));
    number = line.substr(semi + 1);
  }
  // As the profile functions read a whole number; anything else is 0.
  c.Number = ParseIniInteger(number).value_or(0);
  return c;
}

namespace {

// The levels open below one node, walked without recursion, so a file of
// nothing but "<DL>" lines cannot exhaust the stack. Each level knows
// whether a node was added on it yet (none: its parent takes the children).
class TLevelReader final {
public:
  explicit TLevelReader(TCategory& parent) : levels{{&parent, false}} {}

  // One line of the file; false once the "</DL>" that closes the first
  // level has been read.
  bool Read(std::string_view line) {
    TLevel& level = levels.back();
    if (line == "<DL>") {
      // Deeper levels than any real tree has read on at the current one.
      if (levels.size() < kMaxCategoryDepth)
        levels.push_back({level.Added ? &level.Parent->Children.back() : level.Parent, false});
      else
        ++unopened;
      return true;
    }
    if (line == "</DL>") {
      if (unopened > 0) {
        --unopened;
        return true;
      }
      levels.pop_back();
      return !levels.empty();
    }
    level.Parent->Children.push_back(ParseCategoryLine(line));
    level.Added = true;
    return true;
  }

private:
  struct TLevel {
    TCategory* Parent;
    bool Added;
  };
  std::vector<TLevel> levels;
  std::size_t unopened = 0;  // "<DL>" lines past the depth limit still open
};

}  // namespace

void BuildCategoryTree(TCategory& parent, const std::vector<std::string>& lines,
                       std::size_t& currentLine) {
  TLevelReader reader(parent);
  while (currentLine < lines.size())
    if (!reader.Read(lines[currentLine++])) return;
}

TCategory ReadCategoryFile(std::string_view bytes) {
  TCategory root;
  root.Caption = Sj("オークション");
  // Line by line from the bytes: a copy of every line first took as long as
  // the tree, and its memory was in the way of the tree's.
  TLevelReader reader(root);
  bool first = true, open = true;
  ForEachLine(bytes, [&](std::string_view line) {
    if (first)
      first = false;  // the first line is skipped
    else if (open)
      open = reader.Read(line);
  });
  return root;
}

}  // namespace bw
