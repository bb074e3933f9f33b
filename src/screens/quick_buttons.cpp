// The quick buttons: drawn from their image sheets over the backgrounds the text
// window leaves for them, lit by the S060-S071 states, and acted on by click and key.
#include "screens/quick_buttons.h"

#include <algorithm>

#include "common/sjis.h"
#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "shell/engine.h"

namespace vestra::quick_buttons {

namespace {

// As a panel_x it marks a button that is not drawn on the panel and has no hit area there.
constexpr int kOff = -99;

// The hide button's hot spot, smaller than its picture.
constexpr int kHotWidth = 24, kHotHeight = 23;

// Button 1 is S(60) and button 12 is S(71). The result is a reference, so callers set the script
// variable itself.
int32_t& state(TForm1& e, int button) { return e.banks.S(59 + button); }

bool story_or_review(const TForm1& e) {
  return e.modes.screen_type == kStory || e.modes.screen_type == kPageReview;
}

// Blends `rows` rows of `width` pixels of `sheet` at (sx, sy), its mask `mask_dx`
// columns to the right, over `target` at (dx, dy); clipped to both pictures.
void blend_sheet(Surface& target, int dx, int dy, const Surface& sheet, int sx, int sy,
                 int mask_dx, int width, int rows) {
  // The mask lies on the same sheet, so its columns must fit as well: the sheet's limit is reduced
  // by mask_dx. Only the right side is clipped; a negative dx or sx drops the whole draw. An empty
  // sheet gives no width and draws nothing.
  width = std::min({width, target.width() - dx, sheet.width() - sx - mask_dx});
  if (width <= 0 || dx < 0 || sx < 0) return;
  const mmx::RowKernels& k = mmx::kernels();
  for (int r = 0; r < rows; ++r) {
    const int ty = dy + r, y = sy + r;
    // Rows outside either picture are skipped one at a time, so a draw partly above or below still
    // shows the rest.
    if (ty < 0 || ty >= target.height() || y < 0 || y >= sheet.height()) continue;
    uint8_t* t = target.row(ty) + dx * 3;
    k.masked(t, sheet.row(y) + sx * 3, sheet.row(y) + (sx + mask_dx) * 3,
             static_cast<size_t>(width) * 3, t);
  }
}

void draw_gauge(TForm1& e) {
  QuickButtons& q = e.quick_buttons;
  int32_t& speed = e.banks.S(26);
  if (speed != 0) {
    q.gauge.copy_from(q.gauge_back);
    mmx::side_by_side_draw(q.gauge, 0, q.pictures.autobar, 0);
    // A smaller S(26) is faster and shows more bars. Speed 4 draws 13 of them, from y 169 up to y
    // 49 in steps of 10; speed 16 draws one.
    for (int i = 0; i < 17 - speed; ++i) q.gauge.copy_from(q.pictures.bar, 2, 169 - 10 * i);
    e.banks.S(61) = 2;
  } else {
    // With auto off the gauge is painted over with the scene behind it, so refresh can copy it to
    // the frame either way.
    q.gauge.copy_rect(e.graphics.surfaces.scene, QuickButtons::kGaugeX, QuickButtons::kGaugeY,
                      q.gauge.width(), q.gauge.height(), 0, 0);
    // Only the "on" value is cleared, so a hover value of 1 on the auto button survives.
    if (e.banks.S(61) == 2) e.banks.S(61) = 0;
  }
}

void show(TForm1& e, const Surface& from, int x, int y, int w, int h) {
  e.platform.screen().copy_rect(from, x, y, w, h, x, y);
}

// Lit, drawn and shown for a moment, then back to normal at the next refresh.
void flash(TForm1& e, int button) {
  // During a transition this refresh returns without drawing, but the wait and the reset still
  // happen.
  state(e, button) = 2;
  refresh(e, 1);
  e.platform.sleep_ms(50);
  state(e, button) = 0;
}

bool rect_contains(int x, int y, int rx, int ry, int w, int h) {
  return x >= rx && x < rx + w && y >= ry && y < ry + h;
}

// Quick save, quick load, the help screen and the load list: buttons of the
// story alone, refused during replays.
bool story_only(int button) { return button == 4 || button == 5 || button == 11 || button == 12; }

}  // namespace

// Entry n - 1 belongs to button n. The same numbers are used by the state variables, by
// kKeyButtons and by the switch in click, so the order must not change.
const std::array<Button, 12> kButtons{{
    {0, 72, 88, 18, 0, 72},      // 1 skip
    {0, 54, 88, 18, 0, 54},      // 2 auto
    {kOff, 0, 88, 23, 0, 0},     // 3 hide the window (its own hot spot)
    {0, 0, 88, 18, 0, 0},        // 4 quick save
    {0, 18, 88, 18, 0, 18},      // 5 quick load
    {0, 90, 88, 18, 0, 90},      // 6 text log
    {0, 36, 88, 18, 0, 36},      // 7 replay the voice
    {0, 108, 88, 18, 0, 108},    // 8 configuration
    {kOff, 0, 18, 18, 0, 0},     // 9 auto slower
    {kOff, 0, 18, 18, 0, 0},     // 10 auto faster
    {kOff, 0, 72, 18, 0, 0},     // 11 help
    {kOff, 0, 64, 18, 0, 0},     // 12 load list
}};

// Entry k - 1 is the button for key k: key 1 gives button 8, the configuration, and key 3 gives
// button 11, the help.
const std::array<int, 12> kKeyButtons{8, 12, 11, 6, 1, 10, 2, 9, 5, 3, 7, 4};

void load(TForm1& e) {
  QuickButtons& q = e.quick_buttons;
  QuickButtonPictures& p = q.pictures;
  // A failed load leaves an empty surface, which blend_sheet then passes over, instead of a
  // picture from an earlier load.
  if (!load_image(e.archives, "sys_qbtn", p.sheet)) p.sheet = Surface();
  if (!load_image(e.archives, "sys_qbtn2", p.hide)) p.hide = Surface();
  if (!load_image(e.archives, "sys_autobar", p.autobar)) p.autobar = Surface();
  if (!load_image(e.archives, "sys_auto", p.bar)) p.bar = Surface();
  q.panel.resize(QuickButtons::kPanelWidth, QuickButtons::kPanelHeight);
  q.panel_back.resize(QuickButtons::kPanelWidth, QuickButtons::kPanelHeight);
  q.hide.resize(QuickButtons::kHideWidth, QuickButtons::kHideHeight);
  q.hide_back.resize(QuickButtons::kHideWidth, QuickButtons::kHideHeight);
  q.gauge.resize(p.autobar.width() / 2, p.autobar.height());
  q.gauge_back.resize(p.autobar.width() / 2, p.autobar.height());
}

void take_backgrounds(TForm1& e) {
  QuickButtons& q = e.quick_buttons;
  const Surface& image = e.text_window.image;
  q.gauge_back.copy_rect(e.graphics.surfaces.scene, QuickButtons::kGaugeX, QuickButtons::kGaugeY,
                         q.gauge_back.width(), q.gauge_back.height(), 0, 0);
  // The window image must carry no buttons at this point. The refresh at the end paints them into
  // this same image, so taking it again without restoring it would save drawn buttons as
  // background.
  q.panel_back.copy_rect(image, QuickButtons::kPanelX, QuickButtons::kPanelY,
                         QuickButtons::kPanelWidth, QuickButtons::kPanelHeight, 0, 0);
  q.hide_back.copy_rect(image, QuickButtons::kHideX, QuickButtons::kHideY,
                        QuickButtons::kHideWidth, QuickButtons::kHideHeight, 0, 0);
  refresh(e, 2);
}

// `kind` chooses the targets: 0 draws into the frame only, 1 into the frame, the screen and the
// window pictures, 2 into the window pictures only.
void refresh(TForm1& e, int kind) {
  // The engine keeps one transition flag, which the screen update sets before it
  // composes; only drawing onto the screen waits for the transition to end.
  if (kind == 1 && e.modes.transition_running) return;
  if (e.screen_animation_active() || !story_or_review(e)) return;
  QuickButtons& q = e.quick_buttons;
  const QuickButtonPictures& p = q.pictures;
  // Each refresh starts again from the saved background, so blended edges do not build up and an
  // old lit look does not remain.
  q.panel.copy_from(q.panel_back);
  draw_gauge(e);
  // Hovering sets the states to 0, so skip mode puts its lit state back here, before the loop
  // reads it.
  if (e.modes.skip_mode && e.banks.S(60) == 0) e.banks.S(60) = 2;
  for (int n = 1; n <= 12; ++n) {
    const Button& b = kButtons[static_cast<size_t>(n - 1)];
    const int32_t s = state(e, n);
    // Bit 8 of a state hides its button. It affects only the drawing; button_at does not test it.
    if (b.panel_x == kOff || (s & 8)) continue;
    blend_sheet(q.panel, b.panel_x, b.panel_y, p.sheet, b.sheet_x, b.sheet_y + band_of_state(s),
                QuickButtons::kPanelWidth, b.width, b.height);
  }
  q.hide.copy_from(q.hide_back);
  blend_sheet(q.hide, 0, 0, p.hide, 0, 0, QuickButtons::kHideWidth, QuickButtons::kHideWidth,
              QuickButtons::kHideHeight);

  const GameDefinition& d = e.definition;
  const int px = d.TXW_OFS_X + QuickButtons::kPanelX, py = d.TXW_OFS_Y + QuickButtons::kPanelY;
  const int hx = d.TXW_OFS_X + QuickButtons::kHideX, hy = d.TXW_OFS_Y + QuickButtons::kHideY;
  // A nonzero S(150) draws the buttons into the frame even when the text window is not shown.
  if (kind != 2 && (e.text_window_shown() || e.banks.S(150) != 0)) {
    Surface& frame = e.graphics.surfaces.frame;
    frame.copy_from(q.panel, px, py);
    frame.copy_from(q.hide, hx, hy);
    frame.copy_from(q.gauge, QuickButtons::kGaugeX, QuickButtons::kGaugeY);
    if (kind == 1) {
      // Copies from the finished frame, so the screen gets the buttons together with whatever the
      // frame holds around them.
      show(e, frame, px, py, q.panel.width(), q.panel.height());
      show(e, frame, hx, hy, q.hide.width(), q.hide.height());
      show(e, frame, QuickButtons::kGaugeX, QuickButtons::kGaugeY, q.gauge.width(),
           q.gauge.height());
      e.platform.present();
    }
  }
  if (kind != 0) {
    for (Surface* image : {&e.text_window.image, &e.text_window.cache}) {
      // Positions here are relative to the window picture, so the TXW_OFS offsets used for the
      // frame are left out. Both pictures are updated so that they agree.
      image->copy_from(q.panel, QuickButtons::kPanelX, QuickButtons::kPanelY);
      image->copy_from(q.hide, QuickButtons::kHideX, QuickButtons::kHideY);
    }
  }
}

int button_at(TForm1& e, int x, int y) {
  const GameDefinition& d = e.definition;
  const int px = d.TXW_OFS_X + QuickButtons::kPanelX, py = d.TXW_OFS_Y + QuickButtons::kPanelY;
  int hit = 0;
  for (int n = 1; n <= 12 && !hit; ++n) {
    const Button& b = kButtons[static_cast<size_t>(n - 1)];
    if (b.panel_x != kOff && rect_contains(x, y, px + b.panel_x, py + b.panel_y, b.width, b.height))
      hit = n;
  }
  // Tested last and without regard to an earlier hit, so the hide button wins where it overlaps
  // another.
  if (rect_contains(x, y, d.TXW_OFS_X + QuickButtons::kHideX, d.TXW_OFS_Y + QuickButtons::kHideY,
                    kHotWidth, kHotHeight))
    hit = 3;
  const Modes& m = e.modes;
  // From here on the hit is filtered by what can be used now: a page review leaves only skip and
  // voice replay.
  if (m.screen_type == kPageReview && hit != 1 && hit != 7) hit = 0;
  // The speed buttons answer only while auto mode runs, that is while S(26) is not 0.
  if ((hit == 9 || hit == 10) && e.banks.S(26) == 0) hit = 0;
  // With the Seen setting on, skip can be hit only while mark_already_read is set.
  if (hit == 1 && !e.script.mark_already_read && e.settings.Seen) hit = 0;
  if (hit == 6 && m.input_mode != 0) hit = 0;
  if (story_only(hit) &&
      (e.script.replay_mode != 0 || e.screen_animation_active() || m.screen_type != kStory))
    hit = 0;
  return hit;
}

bool hover(TForm1& e, int x, int y) {
  if (!story_or_review(e)) return false;
  // Clears the lit states of skip and auto as well; refresh sets them to 2 again from skip_mode
  // and S(26) when it next draws.
  for (int n = 1; n <= 12; ++n) state(e, n) = 0;
  int hit = button_at(e, x, y);
  QuickButtons& q = e.quick_buttons;
  if (hit != q.hovered) {
    if (state(e, hit) == 0) state(e, hit) = 1;
    else hit = 0;
    refresh(e, 1);
  }
  q.hovered = hit;
  return hit != 0;
}

bool click(TForm1& e) {
  QuickButtons& q = e.quick_buttons;
  Modes& m = e.modes;
  int32_t& speed = e.banks.S(26);
  int32_t& remembered = e.banks.S(27);
  if (m.screen_type == kPageReview) {
    // In a page review each click makes a step, even with nothing hovered; the argument tells
    // whether the voice button was under the pointer.
    e.page_review_step(q.hovered == 7);
    refresh(e, 1);
    return true;
  }
  // The button comes from `hovered`, not from a position, which is how `key` can use this function
  // too.
  const int button = q.hovered;
  switch (button) {
    case 1:
      // Skip and auto exclude each other in their lit states; draw_gauge sets S(61) back to 2 if
      // the speed is still nonzero.
      e.banks.S(61) = 0;
      if (m.skip_mode) {
        e.banks.S(60) = 0;
        m.skip_mode = 0;
      } else {
        e.banks.S(60) = 2;
        m.skip_mode = 1;
      }
      refresh(e, 1);
      break;
    case 2:
      if (speed != 0) {
        e.banks.S(61) = 0;
        // S(27) keeps the speed while auto is off. Turning off at 7 stores 7 and turning on brings
        // it back; a stored value outside 1 to 16 becomes 4.
        remembered = speed;
        speed = 0;
      } else {
        e.banks.S(61) = 2;
        if (remembered < 1 || remembered > 16) remembered = 4;
        speed = remembered;
      }
      refresh(e, 1);
      break;
    case 3:
      // Auto mode stops before the window is hidden. The speed is not copied to S(27) here, so the
      // next start of auto uses the value stored earlier.
      speed = 0;
      e.banks.S(61) = 0;
      flash(e, 3);
      e.hide_text_window();
      break;
    case 4:
      flash(e, 4);
      e.quick_save();
      refresh(e, 1);
      break;
    case 5:
      flash(e, 5);
      e.ask_confirmation(sjis::lit("ロードしてよろしいですか？"), 1);
      refresh(e, 1);
      break;
    case 6:
      speed = 0;
      e.banks.S(61) = 0;
      // The log button stays lit while open_backlog runs, and its state is cleared once that
      // returns.
      e.banks.S(65) = 2;
      refresh(e, 1);
      e.open_backlog();
      e.banks.S(65) = 0;
      break;
    case 7: e.replay_last_voice(); break;
    case 8: e.open_configuration(); break;
    case 9:
      // A higher number is slower, with 16 as the end. The test against 0 keeps this button from
      // turning auto mode on.
      if (speed != 0 && speed < 16) ++speed;
      refresh(e, 1);
      break;
    case 10:
      // Stops at 1, since 0 would mean that auto mode is off.
      if (speed > 1) --speed;
      refresh(e, 1);
      break;
    case 11: e.open_help_screen(); break;
    case 12:
      refresh(e, 1);
      // No list opens during a transition, and the click is reported as not handled.
      if (m.transition_running) return false;
      e.PlayVoice("SSE06");
      e.open_list_dialog(TForm1::kListLoad);
      break;
    default: return false;
  }
  // Forgetting the button makes the next pointer move over it count as a change and light it
  // again. Buttons 8 to 12 stay hovered, so the speed buttons can be clicked repeatedly without
  // moving the pointer.
  if (button <= 7) q.hovered = 0;
  return true;
}

void key(TForm1& e, int k) {
  if (k < 1 || k > 12) return;
  int button = kKeyButtons[static_cast<size_t>(k - 1)];
  const int32_t s000 = e.banks.S(0), s026 = e.banks.S(26);
  // Keys skip the checks in button_at, so they have their own. A refused key becomes button 0,
  // which reaches the default branch of click during the story.
  if ((button == 4 || button == 11) && s000 > 1) button = 0;
  if ((button == 5 || button == 12) && (s000 > 0 || e.banks.S(28) == 0)) button = 0;
  // By key the speed changes only from 1 to 10, a narrower range than the 1 to 16 of a click.
  if ((button == 9 || button == 10) && (s026 == 0 || s026 > 10)) button = 0;
  // As the pointer: a replayed scene must not be saved over the player's quick
  // slot, nor a game loaded into it.
  if (story_only(button) && e.script.replay_mode != 0) button = 0;
  e.quick_buttons.hovered = button;
  click(e);
}

void watch_hover(TForm1& e) {
  QuickButtons& q = e.quick_buttons;
  // The top left 400 x 30 pixels count as the menu strip while it is shown in full-screen or
  // borderless mode.
  const bool strip = (e.graphics.full_screen || e.graphics.borderless) && e.menus.strip_shown &&
                     e.last_mouse_y < 30 && e.last_mouse_x < 400;
  const int control = strip ? 1 : 0;
  // Acts only when the pointer enters or leaves the strip, so repeated calls do not cancel a
  // normal hover. At either change the lit button is put out and redrawn.
  if (control == q.control_under) return;
  q.control_under = control;
  if (q.hovered == 0) return;
  state(e, q.hovered) = 0;
  q.hovered = 0;
  if (e.modes.screen_type == kStory || e.modes.screen_type == kPageReview) refresh(e, 1);
}

}  // namespace vestra::quick_buttons
