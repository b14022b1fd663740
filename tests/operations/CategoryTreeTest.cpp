/*
 * Checks how the text of a category file becomes a tree of TCategory nodes. Most cases go through
 * ReadCategoryFile and flatten the result with Shape, so a wrong parent, order or number shows up
 * as a difference between two short strings. Trees too deep to print are measured with Depth and
 * Count instead. BuildCategoryTree is also called directly, to pin down where it leaves the line
 * index it shares with its caller. The last test turns the shipped file into a child-to-parent map
 * and compares it with the simulator's own.
 */
#include "Sim.h"
#include "engine/search/CategoryTree.h"
#include "ground/SjisText.h"
#include "support/TestFiles.h"

#include <QString>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <algorithm>

namespace bw {
namespace {

// The tree as one line: caption:number, children in brackets.
std::string Shape(const TCategory& node) {
  std::string s = node.Caption + ":" + std::to_string(node.Number);
  if (node.Children.empty()) return s;
  s += "[";
  for (std::size_t i = 0; i < node.Children.size(); ++i)
    s += (i ? " " : "") + Shape(node.Children[i]);
  return s + "]";
}

std::string ShapeOfFile(const std::string& body) {
  // The reader drops the first line whatever it holds, so one is put in front and each body below
  // starts with its own first category or marker.
  TCategory root = ReadCategoryFile("skipped line\r\n" + body);
  root.Caption = "R";  // the root's own caption is checked apart
  return Shape(root);
}

TEST(CategoryTree, ReadsTheFileByItsLineTable) {
  // The number is whatever follows the first ";", and it must be a number as a whole: "A;1;2"
  // leaves "1;2", which gives 0, as does 99999999999, too large for an int. A level opened again
  // after a close goes to the same last category, so C joins B under A.
  const struct {
    const char* name;
    std::string body;
    std::string shape;
  } cases[] = {
      {"nesting", "A;1\r\n<DL>\r\nB;2\r\nC;3\r\n</DL>\r\nD;4\r\n", "R:0[A:1[B:2 C:3] D:4]"},
      {"two levels deep", "A;1\n<DL>\nB;2\n<DL>\nC;3\n</DL>\nE;5\n</DL>\nD;4\n",
       "R:0[A:1[B:2[C:3] E:5] D:4]"},
      {"<DL> first adds to the root", "<DL>\nA;1\n</DL>\nB;2\n", "R:0[A:1 B:2]"},
      {"second <DL> after a level closes", "A;1\n<DL>\nB;2\n</DL>\n<DL>\nC;3\n</DL>\n",
       "R:0[A:1[B:2 C:3]]"},
      {"top-level </DL> ends reading", "A;1\n</DL>\nB;2\n", "R:0[A:1]"},
      {"unclosed <DL> runs to the end", "A;1\n<DL>\nB;2\n", "R:0[A:1[B:2]]"},
      {"no ; : empty caption, whole line as number", "42\nA\n", "R:0[:42 :0]"},
      {"number that is not one", "A;x1\nB;\nC;99999999999\nD;-7\n", "R:0[A:0 B:0 C:0 D:-7]"},
      {"split at the first ;", "A;1;2\n", "R:0[A:0]"},
      {"markers are exact", "<dl>\n <DL>\nA;1\n<DL> \n", "R:0[:0 :0 A:1 :0]"},
      {"empty line is a category", "A;1\n\nB;2\n", "R:0[A:1 :0 B:2]"},
      {"only the skipped line", "", "R:0"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShapeOfFile(c.body), c.shape) << c.name;

  // Input without even a line to skip still gives a usable root with its fixed caption.
  const TCategory root = ReadCategoryFile("");
  EXPECT_EQ(root.Caption, Sj("オークション"));
  EXPECT_EQ(root.Number, 0);
  EXPECT_TRUE(root.Children.empty());
  // Captions are CP932 bytes as they stand, blanks kept.
  EXPECT_EQ(ReadCategoryFile("x\n" + Sj(" 楽器 ;2084019930")).Children.at(0).Caption, Sj(" 楽器 "));
}

TEST(CategoryTree, BuildReadsOneLevelAndLeavesTheLineAfterIt) {
  // Traced by index: 0 adds A, 1 opens its level, 2 adds B, 3 closes that level and 4 closes the
  // level of the call itself. The index then stands at 5, with "C;3" unread for the caller.
  const std::vector<std::string> lines = {"A;1", "<DL>", "B;2", "</DL>", "</DL>", "C;3"};
  TCategory parent;
  std::size_t currentLine = 0;
  BuildCategoryTree(parent, lines, currentLine);
  EXPECT_EQ(Shape(parent), ":0[A:1[B:2]]");
  EXPECT_EQ(currentLine, 5u);
}

// A node without children has depth 0, so the result is the number of levels below the node passed
// in.
std::size_t Depth(const TCategory& node) {
  std::size_t deepest = 0;
  for (const TCategory& c : node.Children) deepest = std::max(deepest, Depth(c) + 1);
  return deepest;
}
// The node passed in is not counted, so for a root this is the number of categories read.
std::size_t Count(const TCategory& node) {
  std::size_t n = node.Children.size();
  for (const TCategory& c : node.Children) n += Count(c);
  return n;
}

// Read as the file says, each "<DL>" would be one more nested call and one
// more tree level: 200,000 of them overflowed the stack.
TEST(CategoryTree, DeepFilesStopNestingAtTheDepthLimit) {
  // No category precedes these markers, so they add no node. Those past the limit must still be
  // paired with their closing markers, or B would not land on the top level beside A.
  std::string markers;
  for (int i = 0; i < 200000; ++i) markers += "<DL>\n";
  markers += "A;1\n";
  for (int i = 0; i < 200000; ++i) markers += "</DL>\n";
  markers += "B;2\n</DL>\nC;3\n";  // B back on the top level; its </DL> ends reading
  const TCategory onlyMarkers = ReadCategoryFile("x\n" + markers);
  EXPECT_EQ(Shape(onlyMarkers), Shape(ReadCategoryFile("x\nA;1\nB;2\n")));

  // Here each category opens a level and none is closed. Categories past the limit must be kept on
  // the deepest level allowed, not dropped, which is why the count is checked along with the
  // depth.
  std::string chain;
  for (int i = 0; i < 100000; ++i) chain += "A;1\n<DL>\n";
  const TCategory deep = ReadCategoryFile("x\n" + chain);
  EXPECT_EQ(Depth(deep), kMaxCategoryDepth);
  EXPECT_EQ(Count(deep), 100000u);
}

// Top-level categories get the root's number, 0, as parent. The map is keyed by number, so a
// number that occurs twice keeps only the parent visited last.
void Parents(const TCategory& node, std::map<int, int>& parents) {
  for (const TCategory& c : node.Children) {
    parents[c.Number] = node.Number;
    Parents(c, parents);
  }
}

// The category file the program ships names the demo's categories, with the
// same parents, so a search in any of them finds the demo's auctions.
TEST(CategoryTree, TheShippedFileIsTheDemosTree) {
  const std::string bytes = ReadBytes(QStringLiteral(BW_SOURCE_DIR "/share/cate.log"));
  ASSERT_FALSE(bytes.empty());
  std::map<int, int> shipped;
  Parents(ReadCategoryFile(bytes), shipped);
  // Keeps the comparison below from passing on two empty maps.
  EXPECT_GE(shipped.size(), 10u);

  sim::Sim sim;
  std::string error;
  ASSERT_TRUE(sim.LoadScenarioFile(BW_SOURCE_DIR "/sim/scenarios/demo.json", &error)) << error;
  std::map<int, int> known;
  std::set<int> used;
  sim.Model().With([&](const sim::WorldData& w) {
    known = w.categoryParents;
    // Category 0 is skipped because 0 is the root's number, not an entry to look up in the map.
    for (const auto& [id, a] : w.auctions)
      if (a.category != 0) used.insert(a.category);
  });
  EXPECT_EQ(shipped, known);
  for (int category : used) EXPECT_TRUE(shipped.count(category)) << category;
}

}  // namespace
}  // namespace bw
