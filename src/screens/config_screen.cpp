// The configuration screen: lit rectangles from the parts picture for the current
// settings, volume and auto-speed knobs, a vertical slide in and out.
#include "screens/config_screen.h"

#include <algorithm>

#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "shell/engine.h"

namespace vestra::config_screen {

namespace {

// Volumes run from this value at the left end of a bar up to 0 at the right end.
constexpr int32_t kLowest = -3000;

Rect rect4(const std::array<int32_t, 4>& r) { return {r[0], r[1], r[2], r[3]}; }

// Switch i of a group laid out as width, height, then (x, y) pairs.
template <size_t N>
Rect switch_rect(const std::array<int32_t, N>& g, int i) {
  // A zero width marks a group that the game does not define, and an index whose y would lie past
  // the array is refused too; both give an empty rectangle. Switch 2 has its pair at g[6] and
  // g[7].
  if (g[0] == 0 || 2 + 2 * static_cast<size_t>(i) + 1 >= N) return {};
  const int x = g[2 + 2 * static_cast<size_t>(i)], y = g[3 + 2 * static_cast<size_t>(i)];
  return {x, y, x + g[0], y + g[1]};
}

const std::array<int32_t, 2>& bar_origin(const GameDefinition& d, int knob) {
  switch (knob) {
    case 1: return d.CFG_VOL1;
    case 2: return d.CFG_VOL2;
    case 3: return d.CFG_VOL3;
    default: return d.CFG_VOL4;
  }
}

// Knob 1 is the master volume, which the settings do not keep; 2-4 are Vol1-Vol3.
int32_t& volume_of(TForm1& e, int knob) {
  // Returned by reference, so drag_volume writes straight into the live value. Knob 2 is Vol[0]
  // and knob 4 is Vol[2].
  if (knob == 1) return e.sound.master_volume;
  return e.settings.Vol[static_cast<size_t>(knob - 2)];
}

int knob_width(const Surface& knob) { return knob.width() / 2; }

Rect auto_bar(const GameDefinition& d) { return d.CFG_AUTO[0] == 0 ? Rect{} : rect4(d.CFG_AUTO); }

// Source and target share their coordinates, so the parts picture must have its lit controls at
// the same places as the base picture.
void light(Surface& frame, const Surface& from, const Rect& r) {
  frame.copy_rect(from, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, r.x1, r.y1);
}

// A push button's look drawn and shown at once.
void show_look(TForm1& e, int control, bool lit) {
  // The unlit look comes from the base picture, which undoes a lit one. Frame and screen are both
  // changed, so that a later showing of the whole frame agrees with what is seen now.
  ConfigScreen& c = e.config_screen;
  const Rect r = control_rect(e.definition, control);
  Surface& frame = e.graphics.surfaces.frame;
  light(frame, lit ? c.parts : c.base, r);
  e.platform.screen().copy_rect(frame, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, r.x1, r.y1);
  e.platform.present();
}

// These controls keep no state, so draw leaves them unlit; their lit look comes from hover, press
// and release through show_look.
bool push_button(int control) {
  return control == kDetail || control == kClose || control == kVoiceTest ||
         control == kVolumeDefaults || control == kDefaults;
}

void draw(TForm1& e) {
  ConfigScreen& c = e.config_screen;
  const GameDefinition& d = e.definition;
  PlayerSettings& s = e.settings;
  Surface& frame = e.graphics.surfaces.frame;
  // Starting from the base picture erases the earlier lights and knobs, so a switch that went off
  // needs no step of its own.
  frame.copy_from(c.base);
  auto lit = [&](int control) { light(frame, c.parts, control_rect(d, control)); };
  if (s.SMode == 0 || s.SMode == 1) lit(s.SMode == 0 ? kWindow : kFullScreen);
  lit(s.GMode == 0 ? kEffectsNormal : kEffectsFast);
  lit(s.Delay == 0 ? kTextNormal : kTextFast);
  lit(s.Seen ? kSkipStops : kSkipGoesOn);
  lit(s.WHEEL_MODE == 0 ? kWheelScene : kWheelLog);
  for (int k = 1; k <= 4; ++k) {
    const auto& o = bar_origin(d, k);
    mmx::side_by_side_draw(frame, knob_x(volume_of(e, k), o[0], d.CFG_VOL_BAR[0], knob_width(c.knob)),
                           c.knob, o[1]);
  }
  // This is a reference, so the bank itself is corrected. A drag to the right end of the auto bar
  // can give speed 0, which becomes 1 here.
  int32_t& remembered = e.banks.S(27);
  if (remembered < 1) remembered = 1;
  // Placed by the kept offset and not by the speed, so the knob follows the pointer smoothly
  // between two speed steps. Whoever sets the speed must set auto_offset as well.
  if (d.CFG_AUTO[0] != 0)
    mmx::side_by_side_draw(frame, d.CFG_AUTO[0] + c.auto_offset, c.auto_knob, d.CFG_AUTO[1]);
  if (s.RC_MODE >= 0 && s.RC_MODE <= 4) lit(kRightClick0 + s.RC_MODE);
  for (int i = 0; i < 5; ++i)
    if (s.SE[static_cast<size_t>(i)]) lit(kAdult0 + i);
  const int32_t sound[4] = {s.BGM_ENA, s.CV1, s.SE_ENA, s.CV2};
  for (int i = 0; i < 4; ++i)
    if (sound[i]) lit(kMusic + i);
  // V(200) to V(202) hold one choice of 0 to 2 per selector; another value lights nothing in that
  // row.
  for (int sel = 0; sel < 3; ++sel) {
    const int32_t choice = e.banks.V(200 + sel);
    if (choice >= 0 && choice <= 2) lit(kSelector0 + sel * 3 + choice);
  }
}

void draw_and_show(TForm1& e) {
  draw(e);
  present_frame(e);
}

// The top `rows` rows of the screen show `top` squeezed into them, the rest shows
// `bottom` squeezed into what is left.
void squeeze(TForm1& e, const Surface& top, const Surface& bottom, int rows) {
  Surface& screen = e.platform.screen();
  const int h = std::min(screen.height(), kScreenHeight);
  auto sample = [&](const Surface& from, int r, int step, int dest) {
    const int y = std::min((r * step) >> 8, from.height() - 1);
    if (y < 0) return;
    screen.copy_rect(from, 0, y, from.width(), 1, 0, dest);
  };
  // Steps are in 1/256 of a source row, and 153600 is 600 * 256: with 300 rows the step is 512, so
  // row 10 shows source row 20. The lower bound of 1 avoids a division by zero when one part has
  // no rows.
  const int top_step = 153600 / std::max(rows, 1), bottom_step = 153600 / std::max(h - rows, 1);
  for (int r = 0; r < rows && r < h; ++r) sample(top, r, top_step, r);
  for (int r = 0; rows + r < h; ++r) sample(bottom, r, bottom_step, rows + r);
  e.platform.present();
}

}  // namespace

// The slides pump messages; the transition flag keeps the input handlers out.
void slide(TForm1& e, bool in) {
  // The earlier value is put back at the end instead of false, so a slide begun during another
  // transition does not end that one's guard.
  const bool running = e.modes.transition_running;
  e.modes.transition_running = true;
  const SurfaceSet& s = e.graphics.surfaces;
  start_frame_clock(e);
  if (in) {
    // The loop stops before the frame fills the screen, so the caller must show the whole frame
    // afterwards, as open does. Rows advance by 32 times the count from wait_frame, and closing
    // the program ends the slide early.
    for (uint32_t f = 32; f < 600 && !e.closed();) {
      squeeze(e, s.frame, s.previous, static_cast<int>(f));
      f += 32 * wait_frame(e, 10);
    }
  } else {
    // Signed, because the last step can take it below zero; an unsigned count would wrap round and
    // keep the loop going.
    for (int64_t b = 568; b > 0 && !e.closed();) {
      squeeze(e, s.frame, s.previous, static_cast<int>(b));
      b -= 32 * static_cast<int64_t>(wait_frame(e, 10));
    }
  }
  e.modes.transition_running = running;
}

namespace {

void write_settings(TForm1& e) {
  SettingsStore& st = e.store;
  const PlayerSettings& s = e.settings;
  st.write_setting("GMode", s.GMode);
  st.write_setting("SMode", s.SMode);
  st.write_setting("Seen", s.Seen);
  st.write_setting("Delay", s.Delay);
  st.write_setting("BreakonSelect", s.BreakonSelect);
  // Volumes are numbered from 1 but the SE switches below from 0. The stored names depend on these
  // numbers, so shifting either would lose touch with values already stored.
  for (int i = 0; i < 3; ++i) st.write_setting(numbered_name("Vol", i + 1), s.Vol[static_cast<size_t>(i)]);
  st.write_setting("CV1", s.CV1);
  st.write_setting("CV2", s.CV2);
  st.write_setting("BGM_ENA", s.BGM_ENA);
  st.write_setting("SE_ENA", s.SE_ENA);
  for (int i = 0; i < 5; ++i) st.write_setting(numbered_name("SE", i), s.SE[static_cast<size_t>(i)]);
  st.write_setting("RC_MODE", s.RC_MODE);
  st.write_setting("WHEEL_MODE", s.WHEEL_MODE);
  st.write_setting("CS_SWAP", s.CS_SWAP);
}

void close(TForm1& e) {
  ConfigScreen& c = e.config_screen;
  Modes& m = e.modes;
  m.modal_busy = 1;
  slide(e, false);
  // The kept frame and the stored mode must be taken out before the reset below clears them. The
  // slide comes earlier still, since it needs the configuration picture in the frame and the old
  // picture in `previous`.
  e.graphics.surfaces.frame.copy_from(c.kept_frame);
  const int32_t was = c.stored_mode;
  c = ConfigScreen();
  m.config_screen_open = false;
  write_settings(e);
  // Pressing a window switch just stores SMode; the change of mode is carried out here, from the
  // mode noted at opening to the one now chosen.
  e.take_up_screen_mode(was, e.settings.SMode);
  m.modal_busy = 0;
  m.menu_lock = false;
  e.refresh_menu_enabling();
  present_frame(e);
}

// Resets knobs 2 to 4; the master volume of knob 1 stays as it is.
void volumes_to_defaults(TForm1& e) {
  const GameDefinition& d = e.definition;
  e.settings.Vol[0] = d.VOLUME1;
  e.settings.Vol[1] = d.VOLUME2;
  e.settings.Vol[2] = d.VOLUME3;
  e.ApplyVolumes();
}

void all_to_defaults(TForm1& e) {
  PlayerSettings& s = e.settings;
  volumes_to_defaults(e);
  // Music is restarted only if it was switched off, so music that is already enabled is not
  // interrupted.
  if (!s.BGM_ENA) {
    s.BGM_ENA = 1;
    e.RestartMusic();
  }
  s.SE_ENA = 1;
  s.Delay = 0;
  s.GMode = 0;
  s.SMode = 0;
  s.Seen = 1;
  s.SkipMode = 0;
  s.BreakonSelect = 1;
  s.RC_MODE = 0;
  s.WHEEL_MODE = 0;
  s.CS_SWAP = 0;
  s.EFX_CUT = 1;
  s.CV1 = 1;
  s.CV2 = 1;
  s.SE.fill(1);
  for (int i = 0; i < 3; ++i) e.banks.V(200 + i) = 0;
  e.banks.S(27) = 5;
  const Rect bar = auto_bar(e.definition);
  // Matches the speed of 5 set above: auto_offset_for gives 16 - 5 = 11 steps of a fifteenth of
  // the bar.
  e.config_screen.auto_offset = (bar.x2 - bar.x1) / 15 * 11;
}

// Knob k follows the pointer; true when its volume changed.
bool drag_volume(TForm1& e, int k, int x) {
  const GameDefinition& d = e.definition;
  const int32_t v = volume_at(x, bar_origin(d, k)[0], d.CFG_VOL_BAR[0], knob_width(e.config_screen.knob));
  int32_t& volume = volume_of(e, k);
  if (v == volume) return false;
  volume = v;
  return true;
}

}  // namespace

// Drawing and hit testing both take their rectangles from here, so a control lights up where it
// can be clicked. An unknown number gives an empty rectangle.
Rect control_rect(const GameDefinition& d, int control) {
  switch (control) {
    case kWindow: return rect4(d.CFG_WM_WIN);
    case kFullScreen: return rect4(d.CFG_WM_FULL);
    case kEffectsNormal: return rect4(d.CFG_GM_NORMAL);
    case kEffectsFast: return rect4(d.CFG_GM_FAST);
    case kTextNormal: return rect4(d.CFG_TM_NORMAL);
    case kTextFast: return rect4(d.CFG_TM_FAST);
    case kSkipStops: return rect4(d.CFG_MS_STOP);
    case kSkipGoesOn: return rect4(d.CFG_MS_NONE);
    case kDetail: return rect4(d.CFG_DETAIL);
    case kClose: return rect4(d.CFG_CLOSE);
    case kVoiceTest: return rect4(d.CFG_VOL_CVTEST);
    case kVolumeDefaults: return rect4(d.CFG_VOL_DEFAULT);
    case kWheelScene: return rect4(d.CFG_MW_SCENE);
    case kWheelLog: return rect4(d.CFG_MW_LOG);
    case kAutoBar: return auto_bar(d);
    case kDefaults: return rect4(d.CFG_DEFAULT);
    default: break;
  }
  if (control >= kVolumeBar1 && control <= kVolumeBar4) {
    const auto& o = bar_origin(d, control - kVolumeBar1 + 1);
    return {o[0], o[1], o[0] + d.CFG_VOL_BAR[0], o[1] + d.CFG_VOL_BAR[1]};
  }
  if (control >= kRightClick0 && control < kRightClick0 + 5)
    return switch_rect(d.CFG_RIGHT_CLICK, control - kRightClick0);
  if (control >= kAdult0 && control < kAdult0 + 5) return switch_rect(d.CFG_HSE, control - kAdult0);
  if (control >= kMusic && control <= kVoice2) return switch_rect(d.CFG_SOUND, control - kMusic);
  if (control >= kSelector0 && control < kSelector0 + 9) {
    // CFG_SHASEL holds three (x, y) pairs per selector, six numbers in all: choice 2 of selector 1
    // is at 1 * 6 + 2 * 2 = 10 and 11.
    const int sel = (control - kSelector0) / 3, i = (control - kSelector0) % 3;
    if (d.CFG_SHASEL_SIZE[0] == 0) return {};
    const int x = d.CFG_SHASEL[static_cast<size_t>(sel * 6 + i * 2)];
    const int y = d.CFG_SHASEL[static_cast<size_t>(sel * 6 + i * 2 + 1)];
    return {x, y, x + d.CFG_SHASEL_SIZE[0], y + d.CFG_SHASEL_SIZE[1]};
  }
  return {};
}

// The first match wins, so the order decides where rectangles overlap. Zero means no control.
int control_at(const GameDefinition& d, int x, int y) {
  static constexpr int kOrder[] = {
      kWindow, kFullScreen, kEffectsNormal, kEffectsFast, kTextNormal, kTextFast, kSkipStops,
      kSkipGoesOn, kDetail, kClose, kVoiceTest, kVolumeDefaults, kDefaults, kWheelScene,
      kWheelLog, 11, 12, 13, 14, kAutoBar};
  for (int c : kOrder)
    if (control_rect(d, c).contains(x, y)) return c;
  for (int c = kRightClick0; c <= kSelector0 + 8; ++c)
    if (control_rect(d, c).contains(x, y)) return c;
  return 0;
}

// The pointer stands for the knob's middle, so half a knob at either end of the bar gives the
// extreme value. With bar_x 100, length 220 and a knob of 20, the travel is 200, and x = 210 gives
// 100 * 3000 / 200 - 3000 = -1500.
int32_t volume_at(int x, int bar_x, int length, int knob_width) {
  const int half = knob_width / 2;
  if (x - bar_x < half) return kLowest;
  if (x > bar_x + length - half) return 0;
  const int travel = length - knob_width;
  if (travel <= 0) return 0;
  const int64_t v = static_cast<int64_t>(x - bar_x - half) * 3000 / travel - 3000;
  return static_cast<int32_t>(std::clamp<int64_t>(v, kLowest, 0));
}

// The inverse of volume_at, but for the knob's left edge: with the same bar, -1500 gives 100 + 200
// * 1500 / 3000 = 200, which puts the middle at 210.
int knob_x(int32_t volume, int bar_x, int length, int knob_width) {
  const int64_t v = std::clamp(volume, kLowest, 0);
  return bar_x + static_cast<int>(static_cast<int64_t>(length - knob_width) * (v + 3000) / 3000);
}

// Higher speeds lie further left: 16 is offset 0 and 1 is fifteen steps. On a bar 160 wide a step
// is 10, so speed 5 gives 110.
int auto_offset_for(int32_t speed, const Rect& bar) {
  return (16 - speed) * ((bar.x2 - bar.x1) / 15);
}

// Sets the knob's offset along with the speed, to keep the two together. On a bar 160 wide, offset
// 110 gives 16 - 11 = 5 and the far end gives 0. The bounds keep an empty bar from dividing by
// zero.
int32_t auto_speed_at(int x, const Rect& bar, int& offset) {
  const int width = bar.x2 - bar.x1;
  offset = std::clamp(x - bar.x1, 0, std::max(width, 0));
  return 16 - offset / std::max(width / 16, 1);
}

void open(TForm1& e) {
  Modes& m = e.modes;
  const GameDefinition& d = e.definition;
  e.PlayVoice("SSE07");
  m.modal_busy = 1;
  e.script.running = false;
  m.menu_lock = true;
  e.refresh_menu_enabling();
  // Without both pictures the screen cannot be drawn, so the settings dialog takes its place.
  // CONFIG_MODE stays changed, so later openings take that way too.
  if (d.CFG_GRA[0].empty() || d.CFG_GRA[1].empty()) e.settings.CONFIG_MODE = 1;
  if (e.settings.CONFIG_MODE != 0) {
    e.show_settings_dialog();
    e.reload_display_settings(false);
    m.menu_lock = false;
    e.refresh_menu_enabling();
    e.script.running = true;
    m.modal_busy = 0;
    return;
  }
  m.modal_busy = 0;
  ConfigScreen& c = e.config_screen;
  // Clears the hovered control and the drag left from an earlier opening.
  c = ConfigScreen();
  load_image(e.archives, d.CFG_GRA[0], c.base);
  load_image(e.archives, d.CFG_GRA[1], c.parts);
  load_image(e.archives, d.CFG_VOL_KNOB, c.knob);
  if (!d.CFG_AUTO_KNOB.empty()) load_image(e.archives, d.CFG_AUTO_KNOB, c.auto_knob);
  SurfaceSet& s = e.graphics.surfaces;
  // The old frame is copied twice before draw overwrites it: here for close to put back, and into
  // `previous` for the slides to show beside the new picture.
  c.kept_frame = s.frame;
  c.auto_offset = auto_offset_for(e.banks.S(27), auto_bar(d));
  c.stored_mode = e.settings.SMode;
  m.config_screen_open = true;
  s.previous.copy_from(s.frame);
  draw(e);
  slide(e, true);
  present_frame(e);
}

void hover(TForm1& e, int x, int y) {
  ConfigScreen& c = e.config_screen;
  const GameDefinition& d = e.definition;
  // A drag of 5 is the auto knob, 1 to 4 are the volume knobs. While one is held, `hovered` is
  // left alone, so crossing other controls neither lights nor selects them.
  if (c.drag == 5) {
    e.banks.S(27) = auto_speed_at(x, auto_bar(d), c.auto_offset);
    draw_and_show(e);
    return;
  }
  if (c.drag >= 1 && c.drag <= 4) {
    if (drag_volume(e, c.drag, x)) {
      draw_and_show(e);
      e.ApplyVolumes();
    }
    return;
  }
  const int control = control_at(d, x, y);
  if (control == c.hovered) return;
  if (push_button(c.hovered)) show_look(e, c.hovered, false);
  if (push_button(control)) show_look(e, control, true);
  c.hovered = control;
}

// Acts on the control that hover last found, not on the pointer's position, so hover must have run
// for this place first. Only the bars use x.
void press(TForm1& e, int x, int /*y*/) {
  ConfigScreen& c = e.config_screen;
  PlayerSettings& s = e.settings;
  const int control = c.hovered;
  switch (control) {
    case kWindow:
    // Relies on the paired controls having consecutive numbers: the first stores 0, the second 1.
    case kFullScreen: s.SMode = control - kWindow; break;
    case kEffectsNormal:
    case kEffectsFast: s.GMode = control - kEffectsNormal; break;
    case kTextNormal:
    case kTextFast: s.Delay = control - kTextNormal; break;
    case kSkipStops: s.Seen = 1; break;
    case kSkipGoesOn: s.Seen = 0; break;
    case kDetail:
      close(e);
      e.show_settings_dialog();
      e.reload_display_settings(false);
      e.script.running = true;
      e.modes.modal_busy = 0;
      // Returns without the redraw at the end, because close has emptied the pictures and put the
      // game's frame back.
      return;
    case kClose:
      e.script.running = true;
      e.modes.modal_busy = 0;
      close(e);
      return;
    case kVoiceTest:
      e.play_test_voice();
      // Dark while held down; release lights it again.
      show_look(e, control, false);
      break;
    case kVolumeDefaults:
      show_look(e, control, false);
      volumes_to_defaults(e);
      break;
    case kWheelScene:
    case kWheelLog: s.WHEEL_MODE = control - kWheelScene; break;
    case kAutoBar:
      e.banks.S(27) = auto_speed_at(x, auto_bar(e.definition), c.auto_offset);
      // From now on hover moves this knob, until release clears the drag.
      c.drag = 5;
      break;
    case kMusic:
      s.BGM_ENA = !s.BGM_ENA;
      e.RestartMusic();
      break;
    case kVoice1: s.CV1 = !s.CV1; break;
    case kEffects: s.SE_ENA = !s.SE_ENA; break;
    case kVoice2: s.CV2 = !s.CV2; break;
    case kDefaults: all_to_defaults(e); break;
    default:
      if (control >= kVolumeBar1 && control <= kVolumeBar4) {
        const int k = control - kVolumeBar1 + 1;
        drag_volume(e, k, x);
        e.ApplyVolumes();
        c.drag = k;
      } else if (control >= kRightClick0 && control < kRightClick0 + 5) {
        s.RC_MODE = control - kRightClick0;
      } else if (control >= kAdult0 && control < kAdult0 + 5) {
        int32_t& on = s.SE[static_cast<size_t>(control - kAdult0)];
        on = !on;
      } else if (control >= kSelector0 && control < kSelector0 + 9) {
        // With kSelector0 + 5, V(201) becomes 2.
        e.banks.V(200 + (control - kSelector0) / 3) = (control - kSelector0) % 3;
      }
      break;
  }
  draw_and_show(e);
}

void release(TForm1& e) {
  ConfigScreen& c = e.config_screen;
  c.drag = 0;
  if (c.hovered == kVoiceTest || c.hovered == kVolumeDefaults) show_look(e, c.hovered, true);
}

}  // namespace vestra::config_screen
