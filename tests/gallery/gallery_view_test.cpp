// The "view" member's reader on hand-made members, the lists built from it and
// the completion digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sjis.h"
#include "screens/gallery.h"
#include "screens/gallery_view.h"

namespace vestra {
namespace {

// A decoded member: each line ends with a NUL.
std::vector<std::string> lines_of(const std::string& text) {
  // The reader takes the bytes of a decoded member, so the text literal is rebuilt here with a NUL
  // in place of every newline.
  std::string member;
  // The bound is <= so that a text ending in a newline gives one more empty line: "a\n" becomes
  // "a", NUL, NUL. An empty text gives a single NUL, which is the "empty member" case below.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    member += text.substr(start, end - start);
    member += '\0';
    start = end + 1;
  }
  // The size goes along with the pointer because the buffer holds NULs; taken as a C string it
  // would end after the first line.
  return view_lines({reinterpret_cast<const uint8_t*>(member.data()), member.size()});
}

// Lower-case keys and names check the upper-casing, and blocks appear both with and without an
// opening "{" line, since both forms must read alike. Several tests share this member, so a
// changed line can shift their expected lists and counts.
const char* const kMember =
    ":view_0\n"
    "{\n"
    "M1:700,10,790,40\n"
    "M2:700,50,790,80,1,3\n"
    "}\n"
    ":view_1\n"
    "{\n"
    "type:0\n"
    "gra:page_n,page_l\n"
    "plate:plate\n"
    "set:2\n"
    "music:3\n"
    "thm_size:100,80\n"
    "1:100,100\n"
    "50:-20,7\n"
    "next:600,550,700,590\n"
    "prev:100,550,200,590\n"
    "exit:350,550,450,590\n"
    "per_num:digits\n"
    "per_pos:600,500\n"
    "p0:10,10,60,40\n"
    "P17:10,50,60,80,2,5,1\n"
    "M2:0,0,5,5\n"
    "}\n"
    "\n"
    "{\n"
    "1:cg01,cg01b:cg01c\n"
    "2:cg02\n"
    "}\n"
    "{\n"
    "gra:p2n,p2l\n"
    "1:wide\n"
    "}\n"
    ":VIEW_2\n"
    "TYPE:0\n"
    "SET:1\n"
    "}\n"
    "1:CG03\n"
    "}\n"
    ":SCENES\n"
    "TYPE:1\n"
    "SET:1\n"
    "CAPTION:0,0,800,40\n"
    "}\n"
    "1:12,scene_a,First scene\n"
    "2:13,Scene_b:part2,Second\n"
    "}\n";

TEST(GalleryView, EveryKeyOfAViewAndItsPagesIsRead) {
  const auto lines = lines_of(kMember);
  const auto v = parse_view(lines, "view_1");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->name, "VIEW_1");
  EXPECT_EQ(v->type, 0);
  EXPECT_EQ(v->normal, "PAGE_N") << "lines are upper-cased";
  EXPECT_EQ(v->lit, "PAGE_L");
  EXPECT_EQ(v->plate, "PLATE");
  EXPECT_TRUE(v->plate2.empty());
  EXPECT_TRUE(v->unlock_all) << "no PLATE2";
  EXPECT_EQ(v->pages, 2);
  EXPECT_EQ(v->music, 3);
  EXPECT_EQ(v->thumb_width, 100);
  EXPECT_EQ(v->thumb_height, 80);
  EXPECT_EQ(v->thumbs[1].x, 100);
  EXPECT_EQ(v->thumbs[1].y, 100);
  // Negative positions are kept as written; 50 is the highest thumbnail number.
  EXPECT_EQ(v->thumbs[50].x, -20);
  EXPECT_EQ(v->thumbs[2].x, -999) << "a thumbnail without a position stays off the page";
  EXPECT_EQ(v->next.x1, 600);
  EXPECT_EQ(v->next.y2, 590);
  EXPECT_EQ(v->prev.x1, 100);
  EXPECT_EQ(v->exit.x2, 450);
  EXPECT_FALSE(v->caption.defined());
  EXPECT_EQ(v->per_num, "DIGITS");
  EXPECT_EQ(v->per_x, 600);
  EXPECT_EQ(v->per_y, 500);

  const ViewButton& p0 = v->page_buttons[0];
  EXPECT_EQ(p0.rect.x1, 10);
  // P0 gives only a rectangle, so its page range falls back to 0-99 and its target to 0. P17 ends
  // in 2,5,1: first page, last page, target.
  EXPECT_EQ(p0.first, 0);
  EXPECT_EQ(p0.last, 99);
  EXPECT_EQ(p0.target, 0);
  const ViewButton& p17 = v->page_buttons[17];
  EXPECT_EQ(p17.first, 2);
  EXPECT_EQ(p17.last, 5);
  EXPECT_EQ(p17.target, 1);
  EXPECT_TRUE(p17.active_on(2));
  EXPECT_FALSE(p17.active_on(6));
  EXPECT_FALSE(v->page_buttons[1].rect.defined());

  EXPECT_EQ(v->view_buttons[1].rect.x1, 700) << "from :VIEW_0";
  EXPECT_EQ(v->view_buttons[2].rect.x2, 5) << "the view's own M2 overrides :VIEW_0's";
  // :VIEW_0 limits M2 to pages 1-3. The view's own M2 names no range, so 99 here shows that the
  // old limit of 3 does not survive the override.
  EXPECT_EQ(v->view_buttons[2].last, 99);

  ASSERT_EQ(v->page_blocks.size(), 2u);
  const auto& page0 = v->page_blocks[0].lines;
  ASSERT_EQ(page0.size(), 2u);
  EXPECT_EQ(page0[0].number, 1);
  EXPECT_EQ(page0[0].pictures, (std::vector<std::string>{"CG01", "CG01B", "CG01C"}))
      << "names part at commas and colons";
  EXPECT_EQ(page0[1].pictures, std::vector<std::string>{"CG02"});
  EXPECT_EQ(v->normal_of(0), "PAGE_N") << "page 0 has no GRA of its own";
  EXPECT_EQ(v->normal_of(1), "P2N");
  EXPECT_EQ(v->lit_of(1), "P2L");
}

// A scene line parts at commas into E flag, script and caption. A colon inside the script part
// starts the label, whereas in a picture line it only separates names. Captions are upper-cased
// like the rest of the line.
TEST(GalleryView, SceneLinesKeepTheLabelAndCaption) {
  const auto v = parse_view(lines_of(kMember), "SCENES");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->type, 1);
  EXPECT_TRUE(v->caption.defined());
  ASSERT_EQ(v->page_blocks.size(), 1u);
  const auto& l = v->page_blocks[0].lines;
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].e_flag, 12);
  EXPECT_EQ(l[0].script, "SCENE_A");
  EXPECT_TRUE(l[0].label.empty());
  EXPECT_EQ(l[0].caption, "FIRST SCENE");
  EXPECT_EQ(l[1].script, "SCENE_B");
  EXPECT_EQ(l[1].label, "PART2");
}

TEST(GalleryView, ListsComeFromTheFirstTwoViewsAndTheSceneViews) {
  Gallery g;
  gallery::build_lists(g, lines_of(kMember));
  EXPECT_EQ(g.pictures, (std::vector<std::string>{"CG01", "CG01B", "CG01C", "CG02", "WIDE", "CG03"}));
  // Page 0 of VIEW_1 gives four names and page 1 gives WIDE, so VIEW_2's pictures start at index
  // 5. That index is the CG flag number, so the order of this list matters to saved flags.
  EXPECT_EQ(g.first_view_pictures, 5);
  ASSERT_EQ(g.scenes.size(), 2u);
  EXPECT_EQ(g.scenes[0].e_flag, 12);
  EXPECT_EQ(g.scenes[0].script, "SCENE_A");
  EXPECT_EQ(g.scenes[1].e_flag, 13);
  EXPECT_EQ(g.scenes[1].script, "SCENE_B");
}

// The page count comes from SET, cut to 0-kViewMaxPages, while the blocks are those really
// present: SET:5 with one block gives 5 and 1. Of the odd thumbnail keys only 007 survives, read
// as 7.
TEST(GalleryView, BrokenMembersReadWithoutFault) {
  struct Case {
    const char* name;
    std::string member;
    bool found;
    int pages, blocks, lines_on_page0;
  } cases[] = {
      {"absent view", ":VIEW_2\nSET:1\n}\n1:A\n}\n", false, 0, 0, 0},
      {"empty member", "", false, 0, 0, 0},
      {"label only", ":VIEW_1", true, 0, 0, 0},
      {"fewer page blocks than SET", ":VIEW_1\nSET:5\n}\n1:A\n}\n", true, 5, 1, 1},
      {"next label ends the pages", ":VIEW_1\nSET:3\n}\n1:A\n:VIEW_2\n1:B\n}\n", true, 3, 1, 1},
      {"SET beyond the limit", ":VIEW_1\nSET:100000\n}\n", true, kViewMaxPages, 0, 0},
      {"negative SET", ":VIEW_1\nSET:-4\n}\n1:A\n}\n", true, 0, 0, 0},
      {"thumbnails outside 1-50 and bad keys",
       ":VIEW_1\nSET:1\n}\n0:A\n51:B\n007:C\nX:D\n:\n}\n", true, 1, 1, 1},
      {"lines without colons", ":VIEW_1\nSET\n1\n}\nGRA\n1\n}\n", true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto v = parse_view(lines_of(c.member), "VIEW_1");
    ASSERT_EQ(v.has_value(), c.found);
    // The count columns mean nothing for a view that is not found.
    if (!v) continue;
    EXPECT_EQ(v->pages, c.pages);
    ASSERT_EQ(static_cast<int>(v->page_blocks.size()), c.blocks);
    // A view may have no blocks at all, and indexing the empty vector would be undefined.
    if (c.blocks) {
      EXPECT_EQ(static_cast<int>(v->page_blocks[0].lines.size()), c.lines_on_page0);
    }
  }
}

TEST(GalleryView, OddValuesAreCutOrDefaulted) {
  std::string names;
  for (int i = 0; i < 60; ++i) names += (i ? "," : "") + std::string("N") + std::to_string(i);
  // P18 and M10 lie just past the last valid button numbers, P5 lacks its second corner, and the
  // sizes and positions reach the ends of the int range.
  const auto v = parse_view(lines_of(":VIEW_1\nP18:1,2,3,4\nM10:1,2,3,4\nP5:1,2\n"
                                     "THM_SIZE:abc,2147483647\nPLATE2:\n1:2147483647,-2147483648\n"
                                     "SET:1\n}\n1:" + names + "\n}\n"),
                            "VIEW_1");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->page_blocks[0].lines[0].pictures.size(), 50u) << "at most 50 pictures a line";
  EXPECT_EQ(v->page_blocks[0].lines[0].pictures.back(), "N49");
  for (const auto& b : v->view_buttons) EXPECT_FALSE(b.rect.defined()) << "M10 is no button";
  // P5 counts as defined although half of it is missing, so defined() alone does not mean that the
  // button can be hit.
  for (int n = 0; n < kViewPageButtons; ++n)
    EXPECT_EQ(v->page_buttons[static_cast<size_t>(n)].rect.defined(), n == 5) << n;
  EXPECT_EQ(v->page_buttons[5].rect.y2, -1) << "missing corners leave the rectangle open";
  EXPECT_FALSE(v->page_buttons[5].rect.contains(1, 2));
  EXPECT_EQ(v->thumb_width, 0);
  // Rectangles are position plus size: huge numbers are cut so that the sums stay in range.
  EXPECT_LE(v->thumb_height, INT32_MAX / 2);
  // Half the range is the limit because two such values still add up: 1073741823 twice is
  // 2147483646, one below INT32_MAX.
  EXPECT_LE(v->thumbs[1].x, INT32_MAX / 2);
  EXPECT_GE(v->thumbs[1].y, INT32_MIN / 2);
  EXPECT_GT(v->thumbs[1].x, 800) << "still off the screen";
  EXPECT_FALSE(v->unlock_all) << "PLATE2 without a picture still turns the rule off";
}

// Upper-casing must skip the second byte of a Shift-JIS pair. 思 is 8E 76, and 76 is also ASCII
// "v"; changed byte by byte it would become 8E 56, another character.
TEST(GalleryView, JapaneseNamesAndCaptionsStayShiftJis) {
  const std::string member = sjis::lit(":画廊\nTYPE:1\nSET:1\n}\n1:3,scene,思い出\n}\n");
  const auto v = parse_view(lines_of(member), sjis::lit("画廊"));
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->page_blocks[0].lines[0].caption, sjis::lit("思い出"));
}

// The result is always three characters, padded with spaces on the left, so each digit keeps its
// slot on the page. 0 of 0 counts as complete and must not reach a division; 1 of 1000 shows as 0.
TEST(GalleryView, CompletionDigits) {
  struct Case {
    int seen, total;
    const char* digits;
  } cases[] = {{0, 0, "100"}, {3, 3, "100"}, {0, 7, "  0"}, {1, 3, " 33"},
               {2, 5, " 40"}, {1, 20, "  5"}, {99, 100, " 99"}, {1, 1000, "  0"}};
  for (const Case& c : cases)
    EXPECT_EQ(gallery::completion_digits(c.seen, c.total), c.digits) << c.seen << "/" << c.total;
}

}  // namespace
}  // namespace vestra
