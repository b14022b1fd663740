#pragma once
// The category file ("cate.log") read into a tree, without Qt. Its first line
// is skipped; a line that is exactly "<DL>" opens the children of the node
// added last on the current level (of the level's parent when none was added
// yet), one that is exactly "</DL>" closes the level; any other line is a
// category "caption;number". Lines are compared and split as they are, CP932.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct TCategory {
  std::string Caption;
  std::int32_t Number = 0;
  std::vector<TCategory> Children;
};

// Levels below a node beyond this many are read as part of the deepest one.
inline constexpr std::size_t kMaxCategoryDepth = 64;

// Reads one level from `lines[currentLine]` on into `parent`'s children, up
// to the "</DL>" that closes it or the end; `currentLine` is left at the line
// after the last one read.
void BuildCategoryTree(TCategory& parent, const std::vector<std::string>& lines,
                       std::size_t& currentLine);

// The text before the first ";" is the caption, the text after it the number
// (0 when it is not a whole number); a line without ";" has an empty caption
// and the whole line as number.
TCategory ParseCategoryLine(std::string_view line);

// The root "オークション" (number 0) with the categories of a whole file.
TCategory ReadCategoryFile(std::string_view bytes);

}  // namespace bw
