// The graphics part of TForm1: layers and effects (surfaces, presentation and
// full screen are in presentation.cpp).
#include <algorithm>

#include <nlohmann/json.hpp>

#include "common/sjis.h"
#include "graphics/image_loader.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/transitions.h"
#include "script/expressions.h"
#include "script/script_store.h"
#include "shell/engine.h"

namespace vestra {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The comma-separated fields of `s`, each trimmed.
std::vector<std::string_view> fields(std::string_view s) {
  // The views point into the text behind `s`, so that text must outlive the result; cmd_ptset
  // keeps its upper-cased copy in a local for this reason.
  std::vector<std::string_view> out;
  // An empty `s` still gives one empty field, so callers may read f[0] without a size check. Empty
  // fields keep their place: "a,,b" gives three.
  for (size_t start = 0;;) {
    const size_t c = s.find(',', start);
    out.push_back(trimmed(s.substr(start, c == std::string_view::npos ? std::string_view::npos : c - start)));
    if (c == std::string_view::npos) return out;
    start = c + 1;
  }
}

// Runs the member through load_script and parses the definition block this leaves in e.script; a
// member that fails to load gives empty definitions.
SetDefinitions read_sets(TForm1& e, std::string_view member) {
  if (!e.load_script(member, kDefinitionBlock)) return {};
  // The size is held between 0 and the buffer's length, so the span below cannot reach past the
  // buffer.
  const size_t n = static_cast<size_t>(std::clamp<int32_t>(e.script.definition_size, 0,
                                                           static_cast<int32_t>(e.script.definition.size())));
  return parse_set_definitions(std::span<const uint8_t>(e.script.definition.data(), n));
}

}  // namespace

void TForm1::init_object_control() { objects = ObjectControl{}; }

void TForm1::read_layer_definitions() {
  layers.sprite_sets = read_sets(*this, "_sprset");
  layers.background_sets = read_sets(*this, "_bgset");
  if (layers.background_sets.debug_out) export_background_sets(*this);
}

void TForm1::dump_layers(nlohmann::json& out) {
  using sjis::to_utf8;
  nlohmann::json sprites = nlohmann::json::array(), cache = nlohmann::json::array();
  for (int k = 0; k < 4; ++k) sprites.push_back(to_utf8(layers.positions[static_cast<size_t>(k)]));
  for (const std::string& n : layers.cache_names) cache.push_back(to_utf8(n));
  out["layers"] = {{"background", to_utf8(layers.background_name)},
                   {"overlay", banks.S(35) ? to_utf8(layers.overlay_name) : ""},
                   {"sprite_args", to_utf8(layers.sprite_line)},
                   {"sprites", sprites},
                   {"count", layers.count},
                   {"cache", cache},
                   {"buffered", layers.buffered}};
}

void TForm1::cmd_gra(std::string_view arg, bool grb) {
  const PictureCommand c = parse_picture_command(arg, true);
  const std::string& name = c.name;
  // Clearing bit 0x20 folds an ASCII letter to upper case: 'b' (0x62) becomes 'B' (0x42). An empty
  // name gives 0, which matches no branch.
  const char kind = name.empty() ? 0 : static_cast<char>(name[0] & ~0x20);
  // The flag outlives this command: while it is set, cmd_bg changes the background without showing
  // it.
  layers.buffered = grb;
  if (kind == 'A') {
    set_background(*this, name);
    if (!grb || c.transition > 0) {
      clear_sprites(layers);
      update_screen(c.transition);
    }
    layers.record.background = layers.background_name;
    layers.record.background_line = script.line_start;
    layers.record.sprite_count = 0;
  } else if (kind == 'B') {
    auto& pos = layers.positions;
    std::string line;
    if (c.side == 0) {
      layers.count = 1;
      line = name;
      for (int k = 0; k < 4; ++k) pos[static_cast<size_t>(k)].clear();
    } else {
      // Position 0 is the left sprite and 1 the right. With a count of 1, a right-hand picture
      // drops what position 0 held: "B01" there and a new "B02" give the line ",B02". A following
      // left-hand "B03" gives "B03,B02".
      if (c.side == 'R') {
        if (layers.count == 1) pos[0].clear();
        pos[1] = name;
      } else {
        pos[0] = name;
      }
      line = pos[0] + "," + pos[1];
    }
    // In this mode the positions, and the count for a single sprite, are already updated, but the
    // record, the sprites and the screen stay as they were.
    if (modes.skip_mode == 2) return;
    layers.record.sprite_line = line;
    layers.record.sprite_count = layers.count;
    layers.record.sprite_line_start = script.line_start;
    set_sprites(*this, line);
    if (!grb) update_screen(c.transition);
  } else if (kind == 'S') {
    // A solid colour bypasses set_background, so the name and the changed flag, which
    // update_screen tests, are set by hand here.
    graphics.surfaces.background.fill(solid_colour(name));
    layers.background_name = name;
    layers.background_changed = true;
    if (!grb) {
      clear_sprites(layers);
      update_screen(c.transition);
    }
  }
}

void TForm1::cmd_bg(std::string_view arg) {
  layers.record.background = layers.background_name;
  layers.record.background_line = script.line_start;
  layers.record.sprite_count = 0;
  const PictureCommand c = parse_picture_command(arg, false);
  set_background(*this, c.name);
  if (layers.buffered) return;
  clear_sprites(layers);
  update_screen(c.transition);
}

int32_t TForm1::cmd_spr(std::string_view sprite_line) { return set_sprites(*this, sprite_line); }

void TForm1::cmd_clrb(std::string_view arg) {
  const char last = arg.empty() ? 0 : static_cast<char>(arg.back() & ~0x20);
  auto& pos = layers.positions;
  if (last == 'L' || last == 'R') {
    pos[last == 'L' ? 0 : 1].clear();
    layers.sprite_line = pos[0] + "," + pos[1];
  } else {
    clear_sprites(layers);
  }
  // The whole argument is parsed as the transition number; a result of 0 clears without redrawing,
  // since update_screen then returns at once.
  update_screen(parse_number(arg));
}

void TForm1::cmd_ovr(std::string_view arg) {
  size_t i = 0;
  while (i < arg.size() && arg[i] != ',' && arg[i] != ' ') ++i;
  const std::string name(arg.substr(0, std::min<size_t>(i, kPictureNameSize)));
  while (i < arg.size() && arg[i] == ' ') ++i;
  int32_t transition = 1;
  // After the name come the transition, then expressions for S(21) and S(22): "PIC ,3,10,20" gives
  // transition 3, S(21) = 10 and S(22) = 20. Variables whose fields are missing keep their values,
  // and the transition defaults to 1.
  if (i < arg.size() && arg[i] == ',') {
    const auto f = fields(arg.substr(i + 1));
    transition = parse_number(f[0]);
    if (f.size() > 1) banks.S(21) = evaluate_expression(script_context(), f[1]);
    if (f.size() > 2) banks.S(22) = evaluate_expression(script_context(), f[2]);
  }
  layers.overlay_name = name;
  if (sjis::equal_nocase(name, "OFF")) {
    // S(35) is the overlay's on switch; turning it off leaves the overlay surface's pixels alone.
    banks.S(35) = 0;
  } else {
    load_image(archives, name, graphics.surfaces.overlay);
    banks.S(35) = 1;
  }
  update_screen(transition);
}

void TForm1::cmd_partsload(std::string_view arg) {
  const auto f = fields(arg);
  load_image(archives, f[0], graphics.surfaces.parts);
  if (f.size() > 1) load_image(archives, f[1], graphics.surfaces.work);
  // S(15) reflects the number of fields given, not the result of load_image.
  banks.S(15) = f.size() > 1 ? 1 : 0;
}

void TForm1::cmd_ptset(std::string_view arg) {
  std::string text = sjis::upper(arg);
  std::replace(text.begin(), text.end(), '\t', ' ');
  const auto f = fields(text);
  // Source left, top, right and bottom, then destination x and y; missing fields count as 0.
  std::array<int32_t, 6> v{};
  for (size_t i = 0; i < v.size() && i < f.size(); ++i) v[i] = evaluate_expression(script_context(), f[i]);
  const Surface& parts = graphics.surfaces.parts;
  // Drawn straight onto the screen and not into the frame surface, so the next present_frame
  // paints over it.
  Surface& screen = platform.screen();
  // Cut to both pictures; pure cyan is the transparent colour.
  int sx = v[0], sy = v[1], w = v[2] - v[0], h = v[3] - v[1], dx = v[4], dy = v[5];
  // Cutting one side shifts the other by the same amount to keep the pixels aligned: sx = -10, w =
  // 50, dx = 100 becomes sx = 0, w = 40, dx = 110.
  if (sx < 0) w += sx, dx -= sx, sx = 0;
  if (sy < 0) h += sy, dy -= sy, sy = 0;
  if (dx < 0) w += dx, sx -= dx, dx = 0;
  if (dy < 0) h += dy, sy -= dy, dy = 0;
  // This may leave a size of zero or less when the pictures do not overlap; the loops then copy
  // nothing.
  w = std::min({w, parts.width() - sx, screen.width() - dx});
  h = std::min({h, parts.height() - sy, screen.height() - dy});
  for (int r = 0; r < h; ++r) {
    const uint8_t* p = parts.row(sy + r) + static_cast<size_t>(sx) * 3;
    uint8_t* d = screen.row(dy + r) + static_cast<size_t>(dx) * 3;
    for (int x = 0; x < w; ++x, p += 3, d += 3)
      if (!(p[0] == 255 && p[1] == 255 && p[2] == 0)) d[0] = p[0], d[1] = p[1], d[2] = p[2];
  }
  platform.present();
}

void TForm1::cmd_direct(std::string_view arg) {
  // Taken before the picture loads, so loading time counts towards the hold.
  const uint32_t start = platform.now_ms();
  const bool was_running = script.running;
  script.running = false;
  const auto f = fields(arg);
  // The fields are name, hold in milliseconds, x and y; a missing number is 0.
  auto number = [&](size_t i) { return i < f.size() ? evaluate_expression(script_context(), f[i]) : 0; };
  Surface& parts = graphics.surfaces.parts;
  load_image(archives, f[0], parts);
  platform.screen().copy_from(parts, number(2), number(3));
  platform.present();
  const int32_t ms = number(1);
  // A game loaded during the hold ends it, and goes on as the load left it.
  const uint32_t loads = save.loads;
  const uint32_t until = start + static_cast<uint32_t>(std::max(ms, 0));
  // The signed difference stays right when the millisecond counter wraps: at 0xFFFFFFF0 with a 32
  // ms hold, `until` is 0x10 and `left` is still 32. Sleeping at most 10 ms at a time lets a close
  // or a load end the hold promptly.
  for (int32_t left; save.loads == loads && !closed() &&
                     (left = static_cast<int32_t>(until - platform.now_ms())) > 0;)
    sleep_pumping(static_cast<uint32_t>(std::min(left, 10)));
  if (save.loads == loads) script.running = was_running;
}
void TForm1::cmd_obj(std::string_view rest) { run_object_command(*this, rest); }
void TForm1::cmd_fix() { fix_screen(*this); }
void TForm1::update_screen(int32_t t) {
  if (t == 0) return;
  SurfaceSet& s = graphics.surfaces;
  modes.transition_running = true;
  // Must come before the composing calls, because the transition starts from the old frame.
  s.previous.copy_from(s.frame);
  compose_scene(*this);
  const int32_t s009 = banks.S(9);
  // Two stages: the bare scene comes in with the requested transition, then the finished frame
  // follows with transition 6. S(9) = 1 asks for this when the background has changed, 2 on every
  // update, and S(150) must be nonzero for either.
  if (banks.S(150) != 0 && ((s009 == 1 && layers.background_changed) || s009 == 2)) {
    s.frame.copy_from(s.scene);
    run_transition(*this, t);
    // The second stage has to start from the scene just shown, not from the frame before the
    // update.
    s.previous.copy_from(s.frame);
    layers.background_changed = false;
    t = 6;
  }
  compose_frame(*this);
  run_transition(*this, t);
}

SlotLayers TForm1::slot_layers() {
  return SlotLayers{layers.background_name, layers.sprite_line, layers.overlay_name, layers.buffered, false};
}

// Rebuilds the layers from a slot but draws nothing, so the caller must update the screen
// afterwards. An empty background name leaves the current background in place.
void TForm1::restore_layers_after_load(const SlotLayers& saved) {
  layers.buffered = saved.grb;
  layers.overlay_name = saved.overlay;
  if (!saved.background.empty()) set_background(*this, saved.background);
  // Reads S(35) to decide whether the overlay is on, so the variable banks must already hold the
  // loaded values.
  if (banks.S(35) != 0) load_image(archives, saved.overlay, graphics.surfaces.overlay);
  set_sprites(*this, saved.sprite_args);
}

}  // namespace vestra
