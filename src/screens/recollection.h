#pragma once
// The recollection screen of `kaisou`: the scenes already seen on tabbed pages,
// ten play lists filled by dragging scenes into the slot panel, replays of one
// scene or of a list, and the preview of a scene's pictures.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/surface.h"
#include "platform/platform.h"
#include "save/save_data.h"
#include "screens/recollection_slot_dialog.h"
#include "script/script_state.h"

namespace vestra {

class TForm1;

inline constexpr int kRecollectionTabs = 7, kRecollectionPages = 8, kRecollectionRows = 25;

// What "sys_flashbak" holds: the tabs' page names, and the display and script
// lists side by side; a scene's number is its place in them.
struct SceneList {
  std::vector<std::vector<std::string>> tabs;
  std::vector<std::string> display;  // ":P" labels, "*" headings, display names, ":END"
  std::vector<std::string> scripts;  // the unlocking script of each scene, "" for the rest
};

struct Recollection {
  SceneList list;
  RecollectionSlotDialog dialog;

  bool open = false;
  Surface base, lit, pages, panel;  // "ss_kaiso", "ss_kaiso2", "ss_kaiso_p", the slot panel
  int tab = 0;
  std::array<int, kRecollectionTabs> page{};
  int slot = 0;
  int hovered = 0;  // 1 + cell, 200 + row, 300 + button, 400 + slot tab; 0 none
  std::vector<int32_t> cells;  // the scene in each grid cell, 0 where none is shown
  // The drag: 1 + cell or 200 + row, the scene, the pointer's offset in the label.
  int drag = 0;
  int32_t drag_scene = 0;
  int grab_x = 0, grab_y = 0, label_x = 0, label_y = 0;
  Surface label;
  int countdown = 0;  // timer ticks left for a double click
  int preview = 0;    // 0 idle, 1 running, 2 stop asked

  // Where the script goes on when the screen comes back from a replay.
  std::string return_name;
  int32_t return_offset = 0;
  std::vector<CallFrame> return_stack;

  std::array<int32_t, kRecollectionEntries> queue{};
  int queue_position = 0;
};

namespace recollection {

// Lines are upper-cased; empty ones are skipped; ":END" ends the list.
SceneList parse_scene_list(std::span<const uint8_t> member);
// The entries before the first 0, at most the 25 the screen manages.
int entry_count(std::span<const int32_t> entries);
// A drop into a slot: a panel row `from_row` (-1 for a grid scene) carrying
// `scene` lands on `target` (nothing: outside the panel).
void drop(std::span<int32_t> entries, int from_row, int32_t scene, std::optional<int> target);
// The first scene seen of this upper-cased script name, with its heading.
void mark_seen(TForm1& e, std::string_view name);

void read_scene_list(TForm1& e);
void open(TForm1& e);
void hover(TForm1& e, int x, int y);
void press(TForm1& e, platform::MouseButton button, int x, int y);
void release(TForm1& e, int x, int y);
void tick(TForm1& e);
// `vend` or "シーンスキップ": the next scene of the queue, or back to the screen.
void finish_scene(TForm1& e);
void return_to_screen(TForm1& e);
// A load: a preview stops, a replay ends where it is, and the screen goes.
void let_go(TForm1& e);

}  // namespace recollection
}  // namespace vestra
