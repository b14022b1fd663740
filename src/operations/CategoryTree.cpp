#include "operations/CategoryTree.h"

#include "app/ListFile.h"
#include "app/SettingsFile.h"
#include "app/SjisText.h"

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

void BuildCategoryTree(TCategory& parent, const std::vector<std::string>& lines, std::size_t& currentLine) {
  // The levels open below `parent`, walked without recursion, so a file of
  // nothing but "<DL>" lines cannot exhaust the stack. Each level knows the
  // node added last on it (none yet: its parent takes the children).
  struct TLevel {
    TCategory* Parent;
    bool Added;
  };
  std::vector<TLevel> levels{{&parent, false}};
  std::size_t unopened = 0;  // "<DL>" lines past the depth limit still open
  while (currentLine < lines.size()) {
    const std::string& line = lines[currentLine++];
    TLevel& level = levels.back();
    if (line == "<DL>") {
      // Deeper levels than any real tree has read on at the current one.
      if (levels.size() < kMaxCategoryDepth)
        levels.push_back({level.Added ? &level.Parent->Children.back() : level.Parent, false});
      else
        ++unopened;
      continue;
    }
    if (line == "</DL>") {
      if (unopened > 0) {
        --unopened;
        continue;
      }
      levels.pop_back();
      if (levels.empty()) return;
      continue;
    }
    level.Parent->Children.push_back(ParseCategoryLine(line));
    level.Added = true;
  }
}

TCategory ReadCategoryFile(std::string_view bytes) {
  TCategory root;
  root.Caption = Sj("オークション");
  std::vector<std::string> lines;
  ForEachLine(bytes, [&](std::string_view line) { lines.emplace_back(line); });
  std::size_t currentLine = 1;  // the first line is skipped
  BuildCategoryTree(root, lines, currentLine);
  return root;
}

}  // namespace bw
