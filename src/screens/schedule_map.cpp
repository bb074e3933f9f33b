// The schedule map: a strip naming the step and three option bars that slide in,
// light up under the pointer and blink when chosen; and the day indicator.
#include "screens/schedule_map.h"

#include <algorithm>
#include <vector>

#include "common/sjis.h"
#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "graphics/transitions.h"
#include "script/script_store.h"
#include "shell/engine.h"

namespace vestra::schedule_map {

namespace {

// Blank lines count towards this limit too.
constexpr int kMaxBlockLines = 20;
constexpr int kStripX = 60, kStripY = 350, kStripWidth = 680, kStripRows = 70;
// The bars rest at rows 430, 480 and 530; option_at holds the matching pointer areas and must
// change with them.
constexpr int kBarX = 190, kBarY = 430, kBarPitch = 50, kSlideStart = 380;
constexpr int kFirstChoice = 110;

// The option number a key names, 0 for any other key.
int option_key(std::string_view key) {
  // Nine keys serve three steps of three: "1" to "3" belong to the first step, "7" to "9" to the
  // last.
  return key.size() == 1 && key[0] >= '1' && key[0] <= '9' ? key[0] - '0' : 0;
}

// Key and value: the first two fields of a line split at commas and colons.
std::pair<std::string_view, std::string_view> fields(std::string_view line) {
  // "BG:town,x" gives "BG" and "town"; a line with neither mark is all key, with an empty value.
  // The results point into the line, which must outlive them.
  const size_t a = line.find_first_of(",:");
  if (a == std::string_view::npos) return {line, {}};
  std::string_view rest = line.substr(a + 1);
  return {line.substr(0, a), rest.substr(0, rest.find_first_of(",:"))};
}

// Picture of one name, or an 800 x 600 black one when the name has none.
void load_full_screen(TForm1& e, std::string_view name, Surface& out) {
  Surface loaded;
  out = Surface(kScreenWidth, kScreenHeight);
  if (load_image(e.archives, name, loaded)) out.copy_from(loaded);
}

void draw_named(TForm1& e, Surface& onto, std::string_view name, int x, int y) {
  Surface picture;
  if (load_image(e.archives, name, picture)) mmx::side_by_side_draw(onto, x, picture, y);
}

void load_pictures(TForm1& e) {
  ScheduleMap& m = e.schedule_map;
  // The day is part of the comparison, so a change of V100 alone is enough to have the pictures
  // built again.
  const std::string day = day_picture_name(e.banks.V(100));
  // A load made while another map showed leaves that map's pictures behind.
  if (m.loaded && m.loaded_bg == m.block.bg && m.loaded_sel == m.block.sel && m.loaded_day == day)
    return;
  load_full_screen(e, m.block.bg, m.map);
  draw_named(e, m.map, "hs_meter_base", 0, 0);
  draw_named(e, m.map, day, 630, 20);
  // Emptied first, so that a failed load cannot leave the strip of an earlier map; draw_strip
  // skips an empty one.
  m.strip = Surface();
  load_image(e.archives, m.block.sel, m.strip);
  m.bar = Surface();
  load_image(e.archives, "hs_sel", m.bar);
  m.loaded = true;
  m.loaded_bg = m.block.bg;
  m.loaded_sel = m.block.sel;
  m.loaded_day = day;
}

// The current step's strip blended into `onto` at its place.
void draw_strip(TForm1& e, Surface& onto) {
  const ScheduleMap& m = e.schedule_map;
  if (m.strip.empty()) return;
  // The band is as wide as the whole strip, picture and mask together, because the draw needs both
  // halves. Step 2 takes rows 140 to 209.
  Surface band(m.strip.width(), kStripRows);
  band.copy_rect(m.strip, 0, m.step * kStripRows, m.strip.width(), kStripRows, 0, 0);
  mmx::side_by_side_draw(onto, kStripX, band, kStripY);
}

// The strip band of `out`: (top x a + map x (256 - a)) >> 8.
void mix_strip_band(const Surface& map, const Surface& top, int a, Surface& out) {
  const auto& k = mmx::kernels();
  const int rows = std::min({map.height(), top.height(), out.height()}) - kStripY;
  const int width = std::min({map.width(), top.width(), out.width()}) - kStripX;
  if (width <= 0) return;
  const size_t n = static_cast<size_t>(std::min(kStripWidth, width)) * 3;
  // show_bars passes the frame as both top and out, so each row is mixed in a buffer before it is
  // written back.
  std::vector<uint8_t> row(n);
  for (int y = kStripY; y < kStripY + std::min(kStripRows, rows); ++y) {
    k.weighted(map.row(y) + kStripX * 3, top.row(y) + kStripX * 3, n, a, row.data());
    std::copy(row.begin(), row.end(), out.row(y) + kStripX * 3);
  }
}

// Bar i's mask becomes the "hs_sel" mask x factor / 256.
void scale_bar_mask(ScheduleMap& m, int i, int factor) {
  Surface& bar = m.bars[static_cast<size_t>(i)];
  // The right half is the mask. It is always scaled from the untouched m.bar, so repeated calls do
  // not darken it further: 256 keeps it, 128 halves it, 0 blacks it out. The picture half with the
  // option text is not changed.
  const int half = m.bar.width() / 2;
  // Bars not yet made from the current m.bar differ in size and are skipped, which keeps the row
  // access within bounds.
  if (bar.width() != m.bar.width() || bar.height() != m.bar.height() || half == 0) return;
  const size_t n = static_cast<size_t>(m.bar.width() - half) * 3;
  for (int y = 0; y < bar.height(); ++y)
    mmx::kernels().scale(m.bar.row(y) + half * 3, n, factor, bar.row(y) + half * 3);
}

// Frame = map, the bars with their mask factors at their rows, the strip; shown.
void show_bars(TForm1& e, const std::array<int, 3>& factor, const std::array<int, 3>& y,
               int strip_level = 256) {
  ScheduleMap& m = e.schedule_map;
  Surface& frame = e.graphics.surfaces.frame;
  // Each call rebuilds the frame from the clean map, so bars that moved or dimmed leave no trace.
  frame.copy_from(m.map);
  for (int i = 0; i < 3; ++i) {
    scale_bar_mask(m, i, factor[static_cast<size_t>(i)]);
    mmx::side_by_side_draw(frame, kBarX, m.bars[static_cast<size_t>(i)], y[static_cast<size_t>(i)]);
  }
  draw_strip(e, frame);
  if (strip_level < 256) mix_strip_band(m.map, frame, strip_level, frame);
  present_frame(e);
}

std::array<int, 3> resting_rows() { return {kBarY, kBarY + kBarPitch, kBarY + 2 * kBarPitch}; }

// Brings in the step held in m.step: the strip fades in first, then the three bars slide down from
// row 380. It blocks until both are done, so callers set busy around it to keep hover and click
// out.
void enter_step(TForm1& e) {
  ScheduleMap& m = e.schedule_map;
  Surface& frame = e.graphics.surfaces.frame;
  Surface& screen = e.platform.screen();
  frame.copy_from(m.map);
  draw_strip(e, frame);
  start_frame_clock(e);
  for (uint32_t a = 0; a < 256 && !e.closed();) {
    // The mix goes straight to the screen, leaving the frame with the finished strip as the source
    // for every level.
    mix_strip_band(m.map, frame, static_cast<int>(a), screen);
    e.platform.present();
    a += 4 * wait_frame(e, 10);
  }
  // The loop ends without drawing level 256, so the full strip is shown here.
  present_frame(e);

  for (int i = 0; i < 3; ++i) {
    Surface& bar = m.bars[static_cast<size_t>(i)];
    // A fresh copy removes the text of the step before. Bar 2 of step 1 then takes options[5], the
    // value of key "6".
    bar = m.bar;
    const std::string& text = m.block.options[static_cast<size_t>(3 * m.step + i)];
    if (e.text_window.glyphs && !bar.empty())
      e.text_window.glyphs->DrawStringCentredPitch(text, 200, 11, bar, 0, 3);
  }
  start_frame_clock(e);
  for (int i = 0; i <= 32 && !e.closed(); i += 2) {
    // At i = 16 the mask factor is 64 and the bars are at rows 405, 430 and 455. At i = 32 they
    // reach 128 and the resting rows, just what hover draws for unlit bars, so nothing jumps
    // afterwards.
    const int f = i * 4;
    show_bars(e, {f, f, f},
              {kSlideStart + i * 50 / 32, kSlideStart + i * 100 / 32, kSlideStart + i * 150 / 32});
    wait_frame(e, 20);
  }
}

}  // namespace

std::optional<MapBlock> read_block(std::span<const uint8_t> member, std::string_view label) {
  const std::string wanted = ":" + std::string(label);
  const auto size = static_cast<int32_t>(std::min<size_t>(member.size(), INT32_MAX));
  int32_t pos = 0;
  bool found = false;
  while (!found && pos < size) found = sjis::upper(read_block_line(member, pos)) == wanted;
  if (!found) return std::nullopt;
  MapBlock b;
  for (int n = 0; n < kMaxBlockLines && pos < size; ++n) {
    // Values are upper-cased with their keys, so picture names and option texts come out in
    // capitals. A repeated key keeps its last value, and unknown keys are passed over.
    const std::string line = sjis::upper(read_block_line(member, pos));
    if (!line.empty() && line[0] == ':') break;
    if (line.empty()) continue;
    const auto [key, value] = fields(line);
    if (key == "BG") b.bg = value;
    else if (key == "SEL") b.sel = value;
    else if (const int k = option_key(key)) b.options[static_cast<size_t>(k - 1)] = value;
  }
  return b;
}

std::string day_picture_name(int32_t v100) {
  switch (v100) {
    case -2: return "dayep";
    case -1: return "dayed";
    case 0: return "dayop";
    default: return numbered_name("day", v100, 2);
  }
}

// The limits are strict: x runs from 190 to 615 and each bar covers 34 rows, such as 430 to 463.
// The gaps between bars give 0.
int option_at(int x, int y) {
  if (x <= 189 || x >= 616) return 0;
  if (y > 429 && y < 464) return 1;
  if (y > 479 && y < 514) return 2;
  if (y > 529 && y < 564) return 3;
  return 0;
}

void open(TForm1& e, std::string_view label) {
  if (!e.load_script("mapctrl", kDefinitionBlock)) return;
  const auto size = std::clamp<int32_t>(e.script.definition_size, 0,
                                        static_cast<int32_t>(e.script.definition.size()));
  auto block = read_block(std::span<const uint8_t>(e.script.definition).first(static_cast<size_t>(size)), label);
  if (!block) return;
  ScheduleMap& m = e.schedule_map;
  // The block must be in place before load_pictures, which compares its names with the loaded
  // ones.
  m.block = std::move(*block);
  m.busy = true;
  m.step = 0;
  SurfaceSet& s = e.graphics.surfaces;
  s.previous.copy_from(s.frame);
  load_pictures(e);
  s.frame.copy_from(m.map);
  // The running flag is put back as the caller had it. The abort flag is cleared before the
  // crossfade so an old one does not affect it, and after it so one raised meanwhile does not
  // linger.
  const bool running = e.modes.transition_running;
  e.modes.transition_abort = 0;
  crossfade(e, 4, 10);
  e.modes.transition_running = running;
  e.modes.transition_abort = 0;

  ++e.modes.modal_busy;
  enter_step(e);
  // The screen type changes only once the first step stands complete.
  e.modes.screen_type = kTitleMap;
  m.hovered = 0;
  --e.modes.modal_busy;
  m.busy = false;
}

void step(TForm1& e) {
  // Tests the last pointer position once in every 16 idle counts, so a bar lights up even when it
  // appears under a pointer that is not moving.
  if (e.modes.idle_counter % 16 == 14) hover(e, e.last_mouse_x, e.last_mouse_y);
}

void hover(TForm1& e, int x, int y) {
  ScheduleMap& m = e.schedule_map;
  if (m.busy) return;
  const int option = option_at(x, y);
  // Without a change of option nothing is redrawn.
  if (option == m.hovered) return;
  std::array<int, 3> factor{128, 128, 128};
  if (option) factor[static_cast<size_t>(option - 1)] = 256;
  show_bars(e, factor, resting_rows());
  m.hovered = option;
}

void click(TForm1& e, platform::MouseButton button) {
  ScheduleMap& m = e.schedule_map;
  if (m.busy) return;
  if (button == platform::MouseButton::Right) {
    if (m.step == 0) return;
    m.busy = true;
    --m.step;
    enter_step(e);
    m.busy = false;
    return;
  }
  if (button != platform::MouseButton::Left || m.hovered == 0) return;
  m.busy = true;
  const int chosen = m.hovered;
  // The choice of steps 0, 1 and 2 goes to V110, V111 and V112. Going back and choosing again
  // overwrites it.
  e.banks.V(kFirstChoice + m.step) = chosen;
  start_frame_clock(e);
  for (int i = 0; i <= 32 && !e.closed(); ++i) {
    std::array<int, 3> factor;
    factor.fill(128 - 4 * i);
    // The chosen bar is dark for four frames and lit for four, ending dark at i = 32, while the
    // others fade from 128 to 0 and the strip from 256 to 0.
    factor[static_cast<size_t>(chosen - 1)] = (i >> 2) & 1 ? 256 : 0;
    show_bars(e, factor, resting_rows(), (32 - i) * 8);
    wait_frame(e, 20);
  }
  if (m.step == 2) {
    e.modes.screen_type = kStory;
    release(e);
    e.text.shown = false;
  } else {
    ++m.step;
    m.hovered = 0;
    enter_step(e);
  }
  m.busy = false;
}

void release(TForm1& e) {
  ScheduleMap& m = e.schedule_map;
  // The day picture belongs to the story screen and is carried over the reset. Everything else
  // goes, the loaded flag included, so the next open loads its pictures anew.
  Surface kept = std::move(m.day_indicator);
  m = ScheduleMap();
  m.day_indicator = std::move(kept);
}

void preload_day_indicator(TForm1& e) { load_image(e.archives, "day00", e.schedule_map.day_indicator); }

void draw_day_indicator(TForm1& e, bool show) {
  if (e.banks.S(4) == 0 || e.banks.F.test(20)) return;
  Surface& day = e.schedule_map.day_indicator;
  Surface& frame = e.graphics.surfaces.frame;
  load_image(e.archives, numbered_name("day", e.banks.S(110), 2), day);
  mmx::side_by_side_draw(frame, 15, day, 15);
  // The first level icon is numbered by the day and shown only while S111 is set.
  if (e.banks.S(111) > 0) draw_named(e, frame, numbered_name("level", e.banks.S(110) - 1, 2), 643, 21);
  // The second icon's numbers start after an offset of 4: S112 = 1 asks for number 5.
  if (e.banks.S(112) > 0) draw_named(e, frame, numbered_name("level", e.banks.S(112) + 4, 2), 671, 50);
  if (show) {
    // Only half the width is copied, since the other half of the picture is its mask. Without
    // show, just the frame surface changes.
    e.platform.screen().copy_rect(frame, 10, 10, day.width() / 2, day.height(), 10, 10);
    e.platform.present();
  }
}

}  // namespace vestra::schedule_map
