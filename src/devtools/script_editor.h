#pragma once
// The script editor (TForm3): the running script's source scrolled to the
// current line, a picture browser over the archives' names with thumbnails,
// the composition of background and sprite lines with a preview, saving with
// the edit note, and restarting the story ten lines earlier.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archives.h"
#include "common/surface.h"
#include "devtools/edit_note.h"
#include "devtools/script_folder.h"
#include "graphics/layers.h"
#include "platform/platform.h"

namespace vestra {

class TForm1;

// A source file as the editor holds it: Shift-JIS lines, and how the file
// wrote them so that saving keeps its form.
struct SourceText {
  std::vector<std::string> lines;
  bool utf8 = false, bom = false, crlf = false;
};

struct FilterPreset {
  std::string name;
  std::array<std::string, 8> words;
  std::string second;
  int32_t combination = 0;  // 0 AND, 1 OR, 2 NOT
  int32_t trim_start = 50, trim_size = 200;
};

struct GridLayout {
  int per_row = 5, cell_width = 192, cell_height = 150;
};

// The stand selector: "BG", "１体", "左", "右" and three positions.
enum Stand { kStandBackground, kStandOne, kStandLeft, kStandRight, kStandFirst, kStandSecond, kStandThird };
inline constexpr int kStands = 7;

// Edit kinds collected while the text changes.
enum EditKind { kEditPicture = 1, kEditCommand = 2, kEditVariable = 4, kEditText = 8, kEditBranch = 16, kEditOther = 32 };

// The game's picture state while the preview borrows the layers.
struct PictureSnapshot {
  Surface background, scene;
  std::string background_name, sprite_line, overlay_name;
  std::array<std::string, 5> positions;
  int32_t count = 0;
  bool background_changed = false, buffered = false;
  int32_t play_counter = 0;
  std::vector<uint8_t> cg;
};

struct EditorDialog {
  bool open = false;
  int32_t position = 0;  // the read offset the caller goes on from
  int source = -1;       // the running script in the folder lists
  SourceText text;       // Memo1
  std::vector<int32_t> source_map;  // offset of each source line, as loaded
  int caret_line = -1;   // -1: the caret is on no line
  int top_line = 0;
  bool modified = false;
  int32_t edit_kinds = 0, last_edited_line = 0;

  std::array<std::string, 8> words;  // Edit1-Edit8
  int active_word = 0;               // RadioButton1-RadioButton8
  std::string second;                // Edit18
  int32_t combination = 0;           // RadioGroup1
  int32_t trim_start = 50, trim_size = 200;  // CSpinEdit1, CSpinEdit2
  std::vector<FilterPreset> presets;         // ListBox1
  int selected_preset = -1;
  std::string preset_name;  // Edit9

  std::vector<std::string> hits;
  bool trimming = false;
  GridLayout layout;
  int hovered = -1;
  int drawn = 0;  // the progress bar
  Surface grid{960, 300}, preview{289, 225};  // Image1, Image2
  bool showing_hit = false;  // a right button holds a hit in the preview

  int stand = kStandBackground;
  std::array<std::string, kStands> fields;  // the name fields by stand (BG unused)
  std::string background, sprite_text;      // what the preview shows
  std::string line;                         // Edit17
  int32_t background_offset = 0, picture_offset = 0;  // the last background and picture lines

  std::string folder, folder_at_open;  // Edit10, UTF-8
  int32_t font_size = 12;              // CSpinEdit3
  int32_t win_top = 0, win_left = 0;
  PictureSnapshot saved;
};

struct ScriptEditor {
  ScriptFolder folder;
  FolderDialog folder_dialog;
  EditorDialog dialog;
  EditNote note;
};

namespace script_editor {

inline constexpr int kMaxHits = 60;
inline constexpr size_t kMaxPresets = 100;

// The source's lines as the archive tool packs them: a UTF-8 byte-order mark
// dropped, lines cut at "\n" with a "\r" before it removed, no line after a
// final line end. Nothing when the text is neither UTF-8 with Shift-JIS forms
// nor Shift-JIS.
std::optional<SourceText> decode_source(std::string_view bytes);
// Lines cut at "\n", a "\r" before it removed; no line after a last line end.
std::vector<std::string> split_lines(std::string_view text);
std::string encode_source(const SourceText& text);
// The script offset at which each line begins: each line is stored as its
// Shift-JIS bytes and a NUL.
std::vector<int32_t> source_map(const std::vector<std::string>& lines);
// The first line whose offset reaches `offset`; the line count when none does.
int first_line_reaching(const std::vector<int32_t>& map, int32_t offset);

// Whether a name is taken for the search words (upper case) and combination.
bool name_matches(std::string_view name, std::string_view word, std::string_view second,
                  int32_t combination);
// The JPEG archive's names, then graphics volumes 1, 2 and 3; each scan stops
// once more than 60 names are listed.
std::vector<std::string> search(const Archives& archives, std::string_view word,
                                std::string_view second, int32_t combination);
GridLayout grid_layout(int hits);
// The cell a point of the grid falls in, or -1.
int cell_at(const GridLayout& layout, int hits, int x, int y);
// The rectangle of a picture a thumbnail shows: the left half with side-by-side
// masks, a bust-up with trimming.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};
Rect thumbnail_source(int width, int height, bool left_half, bool trimming, int32_t trim_start,
                      int32_t trim_size);
// Nearest-pixel stretch of `from` (cut to `src`) into `to` at `dst`; pixels
// outside `src` keep what `to` had.
void stretch(const Surface& src, const Rect& from, Surface& to, const Rect& dst);

// The edit kind of a changed line (0 for an empty one).
int32_t classify(std::string_view line);

std::string format_preset(const FilterPreset& p);
std::optional<FilterPreset> parse_preset(std::string_view line);

// The composed line of a stand from the name fields.
std::string compose_line(int stand, const std::array<std::string, kStands>& fields,
                         std::string_view background);
// The sprite text the preview runs for a stand.
std::string stand_sprites(int stand, const std::array<std::string, kStands>& fields);

// Opens the editor at `offset` and returns the offset to go on from.
int32_t show(TForm1& e, int32_t offset);
bool control(TForm1& e, std::string_view name, std::string_view value);
bool input(TForm1& e, const platform::InputEvent& ev);
platform::UiDialog ui(const TForm1& e);
// The dialog showing in the dialog slot, "" when none.
std::string_view showing(const TForm1& e);

}  // namespace script_editor
}  // namespace vestra
