// The effect and animation commands of TForm1, and the idle and timer services
// that keep comic symbols and background animations running.
#include <algorithm>
#include <cstdio>

#include "archive/jpeg_picture.h"
#include "common/log.h"
#include "common/sjis.h"
#include "graphics/animation.h"
#include "graphics/effects.h"
#include "graphics/image_loader.h"
#include "graphics/layers.h"
#include "graphics/mmx.h"
#include "graphics/transitions.h"
#include "script/script_store.h"
#include "shell/engine.h"

namespace vestra {

namespace {

// The window's place is the one the engine gave it at start-up.
void offset_window(TForm1& e, int dx, int dy) {
  // The shift counts from the place in the settings, not from where the window is now, so
  // successive offsets do not add up and (0, 0) puts the window back.
  e.platform.place_window(e.settings.Left + dx, e.settings.Top + dy);
}

// Nested loops take clicks and keys as a request to stop; what is left of the
// request afterwards must not cut the next transition short.
class Interruptible {
 public:
  // The earlier running flag is kept so that one loop may run inside another. Clearing the abort
  // count here stops an older click from ending the new loop at once.
  explicit Interruptible(TForm1& e) : e_(e), was_(e.modes.transition_running) {
    e_.modes.transition_running = true;
    e_.modes.transition_abort = 0;
  }
  ~Interruptible() {
    e_.modes.transition_running = was_;
    e_.modes.transition_abort = 0;
  }
  // A copy would restore the flags a second time, and too early.
  Interruptible(const Interruptible&) = delete;
  Interruptible& operator=(const Interruptible&) = delete;
  bool aborted() const { return e_.modes.transition_abort != 0; }

 private:
  TForm1& e_;
  bool was_;
};

// Inverting the bits of a byte gives 255 minus its value, so 200 becomes 55.
void negative_of(const Surface& in, Surface& out) {
  out.resize(in.width(), in.height());
  const size_t n = static_cast<size_t>(in.width()) * 3;
  for (int y = 0; y < in.height(); ++y) {
    const uint8_t* s = in.row(y);
    uint8_t* d = out.row(y);
    for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(~s[i]);
  }
}

}  // namespace

// --- comic symbols ---

void TForm1::cmd_manpu(std::string_view arg) {
  const auto f = split_fields(arg);
  ComicSymbol& m = effects.symbol;
  if (!load_image(archives, f[0], m.picture)) return;
  const int w = m.picture.width() / 2, h = m.picture.height();
  // The three surfaces must match the symbol's size because they are later copied whole onto the
  // screen. They are reused while the size stays the same.
  if (m.saved.width() != w || m.saved.height() != h) {
    m.saved.resize(w, h);
    m.with_symbol.resize(w, h);
    m.plain.resize(w, h);
  }
  // A missing mode field keeps the mode of the symbol before. Likewise the position stays what
  // S(32) and S(33) hold unless both coordinates are given.
  if (f.size() > 1 && !f[1].empty()) m.mode = parse_number(f[1]);
  if (f.size() > 3) {
    banks.S(32) = signed_field(f[2]);
    banks.S(33) = signed_field(f[3]);
  }
  // The position is copied out of the S bank because a script may change S(32) and S(33) while the
  // symbol is up, and the region must go back where it was taken.
  m.active = true;
  m.x = banks.S(32);
  m.y = banks.S(33);
  const SurfaceSet& s = graphics.surfaces;
  // The region is taken from the scene surface, not the screen, so a symbol already showing there
  // does not get into the saved copy.
  m.saved.copy_rect(s.scene, m.x, m.y, w, h, 0, 0);
  m.with_symbol.copy_from(m.saved);
  m.plain.copy_from(m.saved);
  mmx::side_by_side_draw(m.with_symbol, 0, m.picture, 0);
  platform.screen().copy_from(m.with_symbol, m.x, m.y);
  // The arguments run target, x, picture, y. In mode 1 the symbol goes into the frame surface as
  // well as onto the screen.
  if (m.mode == 1) mmx::side_by_side_draw(graphics.surfaces.frame, m.x, m.picture, m.y);
  platform.present();
}

void TForm1::effect_tick() {
  ComicSymbol& m = effects.symbol;
  if (!m.active) return;
  const int32_t tick = modes.timer_counter;
  // Bit 2 of the tick changes at multiples of 4, so the symbol blinks with four ticks on and four
  // off: tick 4 shows it, tick 8 the plain region, tick 12 shows it again.
  if (m.mode == 2 && tick % 4 == 0) {
    platform.screen().copy_from((tick & 4) ? m.with_symbol : m.plain, m.x, m.y);
    platform.present();
  } else if (m.mode == 1) {
    platform.screen().copy_from(m.plain, m.x, m.y);
    platform.present();
  }
}

// Puts the saved region back but does not present it, so the change is seen with the next present.
// Clearing the flag makes a second call do nothing and stops effect_tick from painting the symbol
// again.
void remove_comic_symbol(TForm1& e) {
  ComicSymbol& m = e.effects.symbol;
  if (!m.active) return;
  e.platform.screen().copy_from(m.saved, m.x, m.y);
  m.active = false;
}

// --- effect ---

void TForm1::cmd_effect(std::string_view arg) {
  if (!load_script("effect", kDefinitionBlock)) return;
  // The size is clamped to the buffer so that a negative or too large count cannot make the span
  // reach past the block.
  const size_t size = static_cast<size_t>(
      std::clamp<int32_t>(script.definition_size, 0, static_cast<int32_t>(script.definition.size())));
  const auto steps = parse_effect_definition(std::span<const uint8_t>(script.definition.data(), size),
                                             trim_blanks(arg));
  if (!steps) return;
  SurfaceSet& s = graphics.surfaces;
  Surface& screen = platform.screen();
  Interruptible running(*this);
  // The negative is built once and kept in s.work for later Negative steps. A Tint step draws into
  // the same surface and so clears this flag; any new step kind that writes to s.work must do so
  // too.
  bool negative_ready = false;
  start_frame_clock(*this);
  for (const EffectStep& step : *steps) {
    switch (step.kind) {
      case EffectStep::Offset: offset_window(*this, step.a, step.b); break;
      case EffectStep::Frame: present_frame(*this); break;
      case EffectStep::Colour:
        screen.fill(static_cast<uint32_t>(step.a));
        platform.present();
        break;
      case EffectStep::Tint:
        // Both s.previous and s.work serve as scratch here and lose what they held, while s.frame
        // stays as it is for the following steps.
        s.previous.fill(static_cast<uint32_t>(step.a));
        s.work.fill(static_cast<uint32_t>(step.a));
        mmx::frame_crossfade(s.previous, s.frame, step.b, s.work);
        present_surface(*this, s.work);
        negative_ready = false;
        break;
      case EffectStep::Negative:
        if (!negative_ready) negative_of(s.frame, s.work);
        negative_ready = true;
        present_surface(*this, s.work);
        break;
      default: break;
    }
    // The count returned by wait_frame is dropped, unlike in cmd_efxanim, so a late sequence still
    // goes through its steps one by one.
    wait_frame(*this, step.ms);
  }
  // The last step may have left a fill, a tint, a negative or a shifted window, so both the
  // picture and the window's place are restored.
  present_frame(*this);
  offset_window(*this, 0, 0);
}

// --- efxanim ---

void TForm1::cmd_efxanim(std::string_view arg) {
  const auto f = split_fields(arg);
  const std::string base(f[0]);
  const uint32_t period = f.size() > 1 && !f[1].empty() ? static_cast<uint32_t>(parse_number(f[1])) : 50;
  std::vector<int32_t> entries;
  for (size_t i = 2; i < f.size() && !f[i].empty() && entries.size() < 100; ++i)
    entries.push_back(parse_number(f[i]));
  // Without a list the pictures 0 to 99 are tried in turn, and the first one that fails to load
  // ends the play. A set of 12 pictures therefore needs no count in the command.
  if (f.size() <= 2 || f[2].empty())
    for (int32_t i = 0; i < 100; ++i) entries.push_back(i);
  SurfaceSet& s = graphics.surfaces;
  Interruptible running(*this);
  start_frame_clock(*this);
  for (uint32_t i = 0; i < entries.size() && i <= 99;) {
    char name[96];
    // The base name "FX" and entry 7 give "FX_007".
    std::snprintf(name, sizeof name, "%s_%03d", base.c_str(), entries[i]);
    if (!load_image(archives, name, s.previous)) break;
    // Picture left, mask right: anything narrower or shorter has no mask to use.
    if (s.previous.width() < 2 * kScreenWidth || s.previous.height() < kScreenHeight) break;
    // The picture is blended over s.frame into s.work, so pictures do not pile up on each other.
    // The mask row starts one screen width of three-byte pixels further on, and the count is in
    // groups of 8 bytes: 300 for a width of 800.
    for (int y = 0; y < kScreenHeight; ++y)
      mmx::row_mask_blend(s.frame.row(y), s.previous.row(y), s.previous.row(y) + kScreenWidth * 3,
                          kScreenWidth * 3 / 8, s.work.row(y));
    present_surface(*this, s.work);
    // wait_frame says how many entries to move on, so a slow machine leaves pictures out instead
    // of playing longer.
    i += wait_frame(*this, period);
  }
  present_frame(*this);
  // Loading gave s.previous the size of a picture with its mask. It goes back to screen size
  // because other commands, such as cmd_effect, blend it with the frame.
  s.previous.resize(kScreenWidth, kScreenHeight);
}

void TForm1::cmd_wipeset(std::string_view name) {
  load_image(archives, trim_blanks(name), graphics.surfaces.wipe_mask);
}

// --- sprite moves ---

void TForm1::reset_effects() { load_sprite_defaults(*this); }

void TForm1::cmd_sprmv(std::string_view arg) {
  const SpriteMoveCommand c = parse_sprite_move(arg);
  if (c.init) {
    load_sprite_defaults(*this);
    return;
  }
  if (c.moves.empty()) return;
  CloseTextWindow();
  const int n = static_cast<int>(c.moves.size());
  layers.count = n;
  // Holds the numbers of a sprite's two S variables and the values they had before the move.
  // Positions are worked out from these starting values at each step, so rounding does not build
  // up.
  struct Track {
    int xv, yv;
    int32_t sx, sy;
  };
  std::vector<Track> tracks;
  std::string names;
  for (int i = 0; i < n; ++i) {
    const int xv = sprite_x_variable(n, i), yv = sprite_y_variable(n, i);
    tracks.push_back({xv, yv, banks.S(xv), banks.S(yv)});
    names += (i ? "," : "") + c.moves[static_cast<size_t>(i)].name;
  }
  set_sprites(*this, names);
  SurfaceSet& s = graphics.surfaces;
  auto draw = [&] {
    compose_scene(*this);
    present_surface(*this, s.scene);
  };
  Interruptible running(*this);
  bool cut_short = false;
  start_frame_clock(*this);
  for (int64_t t = 0;;) {
    bool moved = false;
    for (int i = 0; i < n; ++i) {
      const SpriteMove& m = c.moves[static_cast<size_t>(i)];
      const Track& k = tracks[static_cast<size_t>(i)];
      int64_t x = k.sx, y = k.sy;
      // From 100 to 200 in 10 frames, t = 3 gives 100 + 100 x 3 / 10 = 130; 64 bits keep the
      // product from overflowing. Once t reaches the frame count the target is set exactly, even
      // if late steps jumped past it. A count of 0 or less leaves the sprite at its start.
      if (m.frames > 0 && t < m.frames) {
        x = k.sx + (int64_t{m.x} - k.sx) * t / m.frames;
        y = k.sy + (int64_t{m.y} - k.sy) * t / m.frames;
        moved = true;
      } else if (m.frames > 0) {
        x = m.x, y = m.y;
      }
      banks.S(k.xv) = static_cast<int32_t>(x);
      banks.S(k.yv) = static_cast<int32_t>(y);
    }
    // After an abort the loop runs on without drawing or waiting, one step at a time, so that the
    // S variables still end at their targets. One draw after the loop then shows the result.
    cut_short = cut_short || running.aborted();
    if (!cut_short) draw();
    if (!moved) break;
    t += cut_short ? 1 : wait_frame(*this, 30);
  }
  if (cut_short) {
    // S(19) tells the script that the move was cut short.
    banks.S(19) = 1;
    draw();
  }
  // The loop presented s.scene directly, so the frame surface and the cached text window still
  // show the old sprite places and are brought up to date here.
  invalidate_text_window_cache();
  s.frame.copy_from(s.scene);
}

// --- shake ---

void TForm1::cmd_shake(int32_t kind, int32_t amplitude, int32_t period) {
  // Up, up-right, right, down-right, down, down-left, left, up-left.
  static constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  Interruptible running(*this);
  start_frame_clock(*this);
  for (int64_t a = amplitude; a > 0;) {
    // Bit 1 of the amplitude flips as it drops by 2, which makes the window swing: 8 gives -8,
    // then +6, -4, +2 and the end. Kind 2 uses the unsigned size with a random direction instead.
    const int v = static_cast<int>(a), signed_v = (a & 2) ? v : -v;
    if (kind == 0) {
      offset_window(*this, 0, signed_v);
    } else if (kind == 1) {
      offset_window(*this, signed_v, 0);
    } else if (kind == 2) {
      const int d = random.next() % 8;
      offset_window(*this, kDx[d] * v, kDy[d] * v);
    }
    // Late steps take more off the amplitude, so the shake lasts about as long on a slow machine.
    a -= 2 * int64_t{wait_frame(*this, static_cast<uint32_t>(std::max(period, 0)))};
  }
  offset_window(*this, 0, 0);
}

// --- scroll ---

void TForm1::cmd_scroll(std::string_view arg) {
  const auto f = split_fields(arg);
  auto number = [&](size_t i) { return i < f.size() ? parse_number(f[i]) : 0; };
  const int32_t direction = number(1), transition = number(3);
  const uint32_t period = static_cast<uint32_t>(number(2));
  gallery_picture_shown(sjis::upper(f[0]));
  Surface picture;
  if (!load_image(archives, f[0], picture)) return;
  const int W = picture.width(), H = picture.height();
  // A picture no larger than the screen has nothing to scroll, and the distance stays 0. At
  // 800x1400 on an 800x600 screen the vertical distance is 800: direction 0 starts at y = 800 and
  // ends at 0, direction 2 runs the other way.
  const int vertical = std::max(0, H - kScreenHeight), horizontal = std::max(0, W - kScreenWidth);
  int distance = 0;
  auto at = [&](int t, int& x, int& y) {
    x = y = 0;
    switch (direction) {
      case 0: y = vertical - t; break;
      case 1: x = t; break;
      case 2: y = t; break;
      case 3: x = horizontal - t; break;
      default: break;
    }
  };
  if (direction == 0 || direction == 2) distance = vertical;
  if (direction == 1 || direction == 3) distance = horizontal;
  SurfaceSet& s = graphics.surfaces;
  Surface& screen = platform.screen();
  auto window_into = [&](Surface& target, int t) {
    int x, y;
    at(t, x, y);
    target.copy_rect(picture, x, y, kScreenWidth, kScreenHeight, 0, 0);
  };
  // With this screen type advance_screen_animation does not draw, so a background animation cannot
  // paint over the scrolling picture.
  modes.screen_type = kScrollPicture;
  // The transition needs the old picture in s.previous and the new one in s.frame, so the copy
  // must come before the first view is drawn.
  s.previous.copy_from(s.frame);
  window_into(s.frame, 0);
  run_transition(*this, transition);
  {
    // Made after the transition, so a click that cut the transition short does not end the scroll
    // as well. The inner block clears the request again before the final view is presented.
    Interruptible running(*this);
    start_frame_clock(*this);
    for (int64_t t = 0; t < distance;) {
      window_into(screen, static_cast<int>(t));
      platform.present();
      process_messages();
      if (running.aborted()) break;
      t += wait_frame(*this, period);
    }
  }
  // The steps went straight to the screen. The frame gets the end position here, whether the
  // scroll ran to its end or was stopped by a click.
  window_into(s.frame, distance);
  present_frame(*this);
  modes.screen_type = kStory;
  refresh_quick_buttons();
}

// --- background animation ---

namespace {

void allocate_frame(TForm1& e, size_t k) {
  auto& frames = e.effects.background.frames;
  // Only frame k gets its surfaces, so callers must count k up from 0 without gaps. Growing the
  // vector may move the frames, which would leave the pointers in b.pictures dangling; cmd_bg_anim
  // empties that list first.
  if (frames.size() > k) return;
  frames.resize(k + 1);
  BackgroundFrame& f = frames[k];
  f.picture.resize(kScreenWidth, kScreenHeight);
  f.clean.resize(e.definition.TXW_SIZE_X, e.definition.TXW_SIZE_Y);
  f.window.resize(e.definition.TXW_SIZE_X, e.definition.TXW_SIZE_Y);
}

void cut_clean_region(TForm1& e, BackgroundFrame& f) {
  const GameDefinition& d = e.definition;
  // Must run while the picture has no text window on it, since this copy is what later removes the
  // window.
  f.clean.copy_rect(f.picture, d.TXW_OFS_X, d.TXW_OFS_Y, f.clean.width(), f.clean.height(), 0, 0);
}

// Frame k of the scene form: the scene over itself shifted by (dx, dy), then,
// with a weight, each row blended with the frame's row dy further down, dx across.
void build_scene_frame(TForm1& e, BackgroundFrame& f, const SceneFrame& k) {
  const SurfaceSet& s = e.graphics.surfaces;
  // The unshifted copy fills the edge that the shifted one leaves bare: with dx = 4, columns 0 to
  // 3 keep the plain scene.
  f.picture.copy_from(s.scene);
  f.picture.copy_from(s.scene, k.dx, k.dy);
  if (k.weight != 0 && k.dx > -kScreenWidth && k.dx < kScreenWidth) {
    const int n = kScreenWidth - std::abs(k.dx);
    // With dx = 4, pixels 4 to 799 of a row are blended with pixels 0 to 795 of the other; with dx
    // = -4 the two starts change places. Rows whose partner lies off the screen keep the shifted
    // scene.
    const int p_at = std::max(k.dx, 0), q_at = std::max(-k.dx, 0);
    for (int r = 0; r < kScreenHeight; ++r) {
      const int64_t q_row = int64_t{r} + k.dy;
      if (q_row < 0 || q_row >= kScreenHeight) continue;
      mmx::pixel_count_blend(s.frame.row(r) + p_at * 3, s.frame.row(static_cast<int>(q_row)) + q_at * 3, n,
                             k.weight, f.picture.row(r) + p_at * 3);
    }
  }
  cut_clean_region(e, f);
  // An empty name keeps the picture form from taking this built frame for a picture it loaded
  // earlier.
  f.name.clear();
}

// Frames in play from now on; 0 stops the animation.
void set_active_frames(BackgroundAnimation& b, size_t count) {
  // The pointers stay valid as long as b.frames is not resized or cleared, so call this with 0
  // before doing either.
  b.active = static_cast<int32_t>(std::min(count, b.frames.size()));
  b.pictures.clear();
  for (size_t k = 0; k < static_cast<size_t>(b.active); ++k) b.pictures.push_back(&b.frames[k].picture);
  b.shown = -1;
}

}  // namespace

void TForm1::cmd_bg_anim(std::string_view arg) {
  const BackgroundAnimationCommand c = parse_background_animation(arg);
  BackgroundAnimation& b = effects.background;
  SurfaceSet& s = graphics.surfaces;
  const GameDefinition& d = definition;
  switch (c.kind) {
    case BackgroundAnimationCommand::End: {
      set_active_frames(b, 0);
      if (b.from_scene) {
        set_background(*this, std::string(layers.background_name));
        // The name is passed as a copy, so a change to layers.background_name during the call
        // cannot alter the argument.
        compose_scene(*this);
        compose_frame(*this);
        present_frame(*this);
      } else {
        // In the picture form the frame at the current position becomes the background. Its clean
        // region is copied over it because the text window may be drawn into the picture and must
        // not become part of the background.
        const size_t k = b.sequence[static_cast<size_t>(std::clamp<int32_t>(b.position, 0, static_cast<int32_t>(kAnimationSequence) - 1))];
        if (k >= b.frames.size()) break;
        BackgroundFrame& f = b.frames[k];
        layers.background_name = f.name;
        s.background.copy_from(f.picture);
        s.background.copy_from(f.clean, d.TXW_OFS_X, d.TXW_OFS_Y);
        s.scene.copy_from(s.background);
        invalidate_text_window_cache();
        PaintTextWindow();
      }
      refresh_menu_enabling();
      break;
    }
    case BackgroundAnimationCommand::Release:
      set_active_frames(b, 0);
      // Otherwise the frames stay allocated, and a later Start can use their pictures again by
      // name.
      if (settings.MemorySaveMode) b.frames.clear();
      invalidate_text_window_cache();
      PaintTextWindow();
      refresh_menu_enabling();
      break;
    case BackgroundAnimationCommand::Period:
      // At least 1, because advance_screen_animation takes a remainder by the period.
      b.period = std::max(c.period, 1);
      break;
    case BackgroundAnimationCommand::Start: {
      set_active_frames(b, 0);
      b.period = std::max(c.period, 1);
      for (size_t i = 0; i < kAnimationSequence; ++i) b.sequence[i] = static_cast<uint8_t>(i);
      b.length = 0;
      b.position = 0;
      b.from_scene = c.from_scene;
      size_t count = 0;
      if (c.from_scene) {
        for (const SceneFrame& k : c.scene) {
          allocate_frame(*this, count);
          build_scene_frame(*this, b.frames[count], k);
          ++count;
        }
      } else {
        for (const std::string& name : c.pictures) {
          allocate_frame(*this, count);
          BackgroundFrame& f = b.frames[count];
          // A slot that already holds this picture is not loaded again. Its clean region is not
          // cut again either, because the picture may have the text window on it by now.
          if (!sjis::equal_nocase(f.name, name) && load_image(archives, name, f.picture)) cut_clean_region(*this, f);
          f.name = name;
          ++count;
        }
      }
      std::copy(c.sequence.begin(), c.sequence.end(), b.sequence.begin());
      b.length = static_cast<int32_t>(c.sequence.size());
      if (c.play_once) {
        // The tool strip can load a game meanwhile: that ends the play, which
        // then leaves the loaded game's text window alone.
        const uint32_t loads = save.loads;
        ++modes.modal_busy;
        start_frame_clock(*this);
        // b.active is still 0 here, so the idle service stays out of this play. Period 3 holds an
        // entry for 90 ms; an entry without a frame keeps its time but draws nothing.
        for (size_t i = 0; i < c.sequence.size() && save.loads == loads;) {
          if (c.sequence[i] < count) present_surface(*this, b.frames[c.sequence[i]].picture);
          i += wait_frame(*this, static_cast<uint32_t>(std::min<int64_t>(int64_t{b.period} * 30, UINT32_MAX)));
        }
        --modes.modal_busy;
        if (save.loads == loads) text.shown = false;
        break;
      }
      if (b.length == 0) b.length = static_cast<int32_t>(count);
      // Has to come before compose_frame, since compose_animation_frames does nothing while no
      // frame is active.
      set_active_frames(b, count);
      compose_frame(*this);
      refresh_menu_enabling();
      break;
    }
  }
}

// Draws the text window into the frames in advance, so that advance_screen_animation can present a
// picture as it is. The clean region goes back first, which removes the old window even when no
// new one is drawn.
void compose_animation_frames(TForm1& e) {
  BackgroundAnimation& b = e.effects.background;
  if (b.active == 0) return;
  const GameDefinition& d = e.definition;
  const size_t n = std::min(static_cast<size_t>(b.active), b.frames.size());
  const bool window = e.text_window_shown() && e.banks.S(150) == 0;
  for (size_t k = 0; k < n; ++k) {
    BackgroundFrame& f = b.frames[k];
    f.picture.copy_from(f.clean, d.TXW_OFS_X, d.TXW_OFS_Y);
    if (!window) continue;
    // The window as the frame surface holds it now: skin, buttons and page.
    f.window.copy_rect(e.graphics.surfaces.frame, d.TXW_OFS_X, d.TXW_OFS_Y, f.window.width(), f.window.height(), 0, 0);
    f.picture.copy_from(f.window, d.TXW_OFS_X, d.TXW_OFS_Y);
  }
}

bool TForm1::screen_animation_active() { return effects.background.active != 0; }

void TForm1::stop_screen_animation() { set_active_frames(effects.background, 0); }

void TForm1::advance_screen_animation() {
  BackgroundAnimation& b = effects.background;
  if (b.active == 0 || b.period <= 0 || modes.idle_counter % b.period != 0) return;
  const int32_t length = std::clamp<int32_t>(b.length, 1, static_cast<int32_t>(kAnimationSequence));
  b.position = (b.position + 1) % length;
  const size_t cell = b.sequence[static_cast<size_t>(b.position)];
  // An entry beyond the active frames uses up its turn and leaves the picture before it on the
  // screen.
  if (cell >= static_cast<size_t>(b.active) || cell >= b.frames.size()) return;
  const BackgroundFrame& f = b.frames[cell];
  SurfaceSet& s = graphics.surfaces;
  b.shown = static_cast<int32_t>(cell);
  if (modes.screen_type == kStory) {
    present_surface(*this, f.picture);
  } else if (modes.screen_type == kWindowHidden) {
    // While the window is hidden the frame surface follows the animation, with the clean region
    // laid over the picture so that no text window shows.
    s.frame.copy_from(f.picture);
    s.frame.copy_from(f.clean, definition.TXW_OFS_X, definition.TXW_OFS_Y);
    present_frame(*this);
  }
}

// --- anim ---

namespace {

// The animation archives in search order; nothing when neither has the name.
std::optional<Bytes> read_animation(const Archives& archives, std::string_view name) {
  for (const ArchiveIndex& index : archives.animation) {
    const int32_t m = index.find_member(name);
    // The first archive that has the name decides: if its member cannot be read, the next archive
    // is not tried.
    if (m < 0) continue;
    auto bytes = read_member(index, m);
    if (!bytes) log("animation ", sjis::to_utf8(name), ": cannot read the member");
    return bytes;
  }
  return std::nullopt;
}

// The double-size form draws into pictures of its own, at most this large.
constexpr int32_t kMaxHalfSize = 2048;

}  // namespace

void TForm1::cmd_anim(std::string_view arg) {
  const std::string_view line = script.line;
  const bool doubled = line.size() > 5 && (line[5] == 'q' || line[5] == 'Q');
  const auto f = split_fields(trim_blanks(arg));
  const std::string name(f[0]);
  auto value = [&](size_t i) {
    return i < f.size() && !f[i].empty() ? evaluate_expression(script_context(), sjis::upper(f[i])) : 0;
  };
  const int32_t x = value(1), y = value(2);
  const bool skippable = value(3) != 0;
  const auto member = read_animation(archives, name);
  if (!member) return;
  const auto parsed = parse_animation(*member);
  if (!parsed) {
    log("animation ", sjis::to_utf8(name), ": its tables do not fit in its ", member->size(), " bytes");
    return;
  }
  const Animation& a = *parsed;
  if (doubled && (a.width <= 0 || a.height <= 0 || a.width > kMaxHalfSize || a.height > kMaxHalfSize)) {
    log("animation ", sjis::to_utf8(name), ": a picture of ", a.width, "x", a.height, " cannot be doubled");
    return;
  }
  // The early returns lie above this line, so the buttons disabled here are dealt with by
  // refresh_menu_enabling at the end.
  menus.set_enabled({"SpeedButton1", "SpeedButton2", "SpeedButton3"}, false);
  publish_ui();

  bool music = false, effect = false;
  if (a.sound_length != 0) {
    // A streamed sound needs just its start inside the member, while a short one must fit
    // completely. Both are stopped below, before the member's bytes are freed.
    if (a.sound_length > kAnimationStreamedSound) {
      if (a.sound_offset < member->size()) {
        PlayAnimationMusic(*member, a.sound_offset);
        music = true;
      }
    } else if (const auto sound = sound_data(a, *member); !sound.empty()) {
      PlayAnimationEffect(sound);
      effect = true;
    } else {
      log("animation ", sjis::to_utf8(name), ": the sound lies outside the member");
    }
  }

  SurfaceSet& s = graphics.surfaces;
  Surface& screen = platform.screen();
  Surface decoded, half, full;
  if (doubled) {
    half.resize(a.width, a.height);
    s.frame.fill(0xFFFFFF);
    settings.AnimQuality = 1;
  }
  // A frame that does not decode leaves what was drawn before.
  auto draw = [&](size_t i, bool partial) {
    if (!decode_jpeg(frame_data(a, *member, i), decoded)) return;
    const int dx = partial ? a.frames[i].x : 0, dy = partial ? a.frames[i].y : 0;
    // The half-size surface keeps the movie between draws, so a partial frame lands on what came
    // before and is doubled with it. A frame offset of 10 therefore shows 20 pixels from x.
    if (doubled) {
      half.copy_from(decoded, dx, dy);
      scale_by_two(half, full);
      screen.copy_from(full, x, y);
    } else {
      screen.copy_from(decoded, x + dx, y + dy);
    }
    platform.present();
  };

  ++modes.modal_busy;
  Interruptible running(*this);
  const uint32_t period = a.period;
  // In the doubled form a period of 33 is really a third of 100 ms, so frame 30 is due after 1000
  // ms instead of 990.
  const double schedule = !doubled ? period : period == 33 ? 100.0 / 3 : period == 15 ? 200.0 / 3 : period;
  const uint32_t t0 = platform.now_ms();
  uint32_t skipped = 0;
  for (size_t pos = 0; pos < a.frames.size();) {
    switch (a.frames[pos].kind) {
      case AnimationFrame::Full:
        draw(pos, false);
        skipped = 0;
        break;
      case AnimationFrame::Partial:
        // A partial frame changes part of the picture before it, so after a skip it would be laid
        // over the wrong one and is left out.
        if (skipped == 0) draw(pos, true);
        break;
      case AnimationFrame::Hold:
        if (skipped != 0)
          for (size_t i : hold_redraws(a, pos, skipped)) draw(i, false);
        break;
      default: break;
    }
    process_messages();
    // Due times count from the start of the play, so small errors in the sleeps do not add up.
    const int64_t due = t0 + static_cast<int64_t>(static_cast<double>(pos) * schedule);
    const AnimationStep step = next_animation_step(pos, int64_t{platform.now_ms()} - due, period);
    if (step.sleep != 0) platform.sleep_ms(step.sleep);
    pos = step.next;
    skipped = step.skipped;
    // A request to stop counts only when the command allows it, and S(36) then tells the script.
    // Otherwise it is ignored, and the Interruptible clears it on return.
    if (running.aborted() && skippable) {
      banks.S(36) = 1;
      break;
    }
  }
  // Played out or skipped, the movie ends on its last frame. It goes into the frame surface too,
  // which the loop did not touch, so that the next present of the frame keeps it.
  if (!a.frames.empty() && !doubled) {
    const size_t last = a.frames.size() - 1;
    if (decode_jpeg(frame_data(a, *member, last), decoded)) {
      const bool partial = a.frames[last].kind == AnimationFrame::Partial;
      const int px = x + (partial ? a.frames[last].x : 0), py = y + (partial ? a.frames[last].y : 0);
      s.frame.copy_from(decoded, px, py);
      screen.copy_from(decoded, px, py);
      platform.present();
    }
  }
  if (effect) StopAnimationEffect();
  if (music) StopAnimationMusic();
  --modes.modal_busy;
  refresh_menu_enabling();
}

}  // namespace vestra
