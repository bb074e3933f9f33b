#pragma once
// The gallery viewer of the `viewer` command: pages of thumbnails from the
// "view" member, unlocked pictures shown full screen, scenes replayed and
// returned from, and the music room. The picture list built at start-up gives
// every gallery picture its CG flag; the scene list gives scene scripts their
// E flags.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/surface.h"
#include "platform/platform.h"
#include "screens/gallery_view.h"
#include "script/script_state.h"

namespace vestra {

class TForm1;

// Hovered items: 1-50 thumbnails, then the buttons.
inline constexpr int kGalleryNext = 51, kGalleryPrev = 52, kGalleryExit = 53;
inline constexpr int kGalleryPageButton = 60, kGallerySwitchButton = 80, kGalleryItems = 90;
inline constexpr int kGalleryLit = 16;

struct GalleryScene {
  int32_t e_flag = 0;
  std::string script;  // upper-cased
};

struct GalleryThumbnail {
  int state = 0;  // 0 undefined, 1 locked, 2 partly seen or always active, 3 seen
  int line = -1;  // its line in the page block
  std::vector<int32_t> flags;  // the CG flags of its pictures, in their order
};

struct GalleryReturnPoint {
  std::string name;
  int32_t read_offset = 0;
  std::vector<CallFrame> call_stack;
};

struct Gallery {
  // Built at start-up.
  std::vector<std::string> pictures;  // CG flag n belongs to pictures[n]
  int32_t first_view_pictures = 0;    // how many of them "VIEW_1" gave
  std::vector<GalleryScene> scenes;

  // The open view.
  bool open = false;
  ViewDefinition view;
  std::vector<std::array<GalleryThumbnail, kViewThumbnails + 1>> thumbnails;  // per page
  int32_t seen = 0, total = 0;
  int page = 0;
  int hovered = 0;
  std::array<int, kGalleryItems> levels{};
  int32_t steps = 0;
  bool full_screen = false, scrolling = false;
  int full_thumbnail = 0;
  size_t cursor = 0;
  std::string full_name;  // the picture full screen now
  int scroll_phase = 0;   // 0 not shown yet, 1 at its far end, 2 at its start
  int32_t music_current = 0, music_last = 0;
  GalleryReturnPoint return_point;
  bool replaying = false;
  Surface normal, lit, plate, plate2, digits, full;
};

namespace gallery {

// The picture list from "VIEW_1" then "VIEW_2", and the scene list from every
// scene view, out of the member's lines.
void build_lists(Gallery& g, const std::vector<std::string>& lines);
// The first and last thumbnail digits of the completion: "100" when all is seen.
std::string completion_digits(int32_t seen, int32_t total);
// The highlight weight of a level, 0-256.
inline int level_weight(int level) { return level * 8; }

void read_lists(TForm1& e);
void scene_entered(TForm1& e, std::string_view upper_name);
void picture_shown(TForm1& e, std::string_view upper_name);
void open(TForm1& e, std::string_view name);
void step(TForm1& e);
void hover(TForm1& e, int x, int y);
void click(TForm1& e, platform::MouseButton button, int x, int y);
void return_from_scene(TForm1& e);
// A load: a replay ends where it is, and the view goes.
void let_go(TForm1& e);
void release(Gallery& g);

}  // namespace gallery
}  // namespace vestra
