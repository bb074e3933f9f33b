// A game controller as a player expects it to drive the game: A clicks, B is the
// right button, the face and shoulder buttons stand for the keys the player
// would press, and the directions step between choices, click-map regions and
// list rows where there are such, and move the pointer elsewhere.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "graphics/graphics.h"
#include "shell/engine.h"

namespace vestra {

using platform::MouseButton;
using platform::PadButton;
namespace vk = platform::vk;

namespace {

constexpr int kWindowChoices = 1, kNovelChoices = 2, kClickMap = 4;

size_t index(PadButton b) { return static_cast<size_t>(b); }

bool is_direction(PadButton b) {
  return b == PadButton::Up || b == PadButton::Down || b == PadButton::Left || b == PadButton::Right;
}

size_t direction_index(PadButton b) { return index(b) - index(PadButton::Up); }

struct Step {
  int dx, dy;
};

Step step_of(PadButton b) {
  switch (b) {
    case PadButton::Up: return {0, -1};
    case PadButton::Down: return {0, 1};
    case PadButton::Left: return {-1, 0};
    default: return {1, 0};
  }
}

// The dialog's own way out, pressed for B; nothing where leaving could lose
// work (the script editor) or where the dialog has no way out (the name entry).
std::string_view cancel_control(std::string_view dialog) {
  if (dialog == "TForm11") return "Button1";  // 閉じる
  if (dialog == "TForm6" || dialog == "TForm7" || dialog == "SelectDirectory") return "Button2";  // キャンセル
  if (dialog == "TForm5") return "Button4";  // its close box
  return {};
}

bool usable_rect(const ChoiceRect& r) { return r.width() > 1 && r.height() > 1; }

int centre_x(const ChoiceRect& r) { return (r.left + r.right) / 2; }
int centre_y(const ChoiceRect& r) { return (r.top + r.bottom) / 2; }

}  // namespace

void TForm1::pad_input(PadButton button, bool pressed) {
  const size_t b = index(button);
  if (pad.held[b] == pressed) return;  // a press while held, or a release of nothing
  pad.held[b] = pressed;
  const uint32_t now = platform.now_ms();
  if (is_direction(button) && pressed) {
    pad.since[direction_index(button)] = now;
    pad.next_step[direction_index(button)] = now + kPadRepeatDelay;
  }
  if (!pressed) {
    if (std::exchange(pad.delivered[b], false)) pad_release(button);
    return;
  }
  if (save.list.open) {
    pad.delivered[b] = pad_list_press(button);
    return;
  }
  const std::string dialog = modal_dialog_name();
  if (!dialog.empty()) {
    // The platform moves through the dialog's controls with the pad; the engine
    // only gives B its way out.
    if (button == PadButton::B) {
      if (auto name = cancel_control(dialog); !name.empty()) activate_control(name, "");
    }
    return;
  }
  if (!menus.popup.empty()) {
    // The menu's items are the platform's to move through; B, or Start under the
    // "終了" menu, takes it down.
    if (button == PadButton::B || (button == PadButton::Start && menus.popup == "PopupMenu1"))
      dismiss_popup();
    return;
  }
  pad.delivered[b] = true;
  switch (button) {
    case PadButton::A: PBMouseDown(MouseButton::Left, last_mouse_x, last_mouse_y); break;
    case PadButton::B: PBMouseDown(MouseButton::Right, last_mouse_x, last_mouse_y); break;
    case PadButton::X: FormKeyPress('w'); break;
    case PadButton::Y: FormKeyPress(vk::Back); break;
    case PadButton::LB: FormKeyDown(vk::Left); break;
    // Skip, whichever key the player's swap of Shift and Control gives it.
    case PadButton::RB: FormKeyDown(swapped_key(vk::Control)); break;
    case PadButton::Back: FormKeyPress(' '); break;
    case PadButton::Start:
      if (const Control* c = menus.find("SpeedButton1"); c && c->enabled && menus.strip_enabled)
        press_quit_button();
      break;
    default:
      if (pad_navigation()) {
        pad_step(button);
      } else {
        pad_move_pointer(step_of(button).dx * kPadNudge, step_of(button).dy * kPadNudge);
      }
      break;
  }
}

void TForm1::pad_release(PadButton button) {
  if (save.list.open) {
    if (button == PadButton::Up || button == PadButton::Down) {
      platform::InputEvent e;
      e.kind = platform::InputEvent::Kind::KeyUp;
      e.key = button == PadButton::Up ? vk::Up : vk::Down;
      list_dialog_input(e);
    }
    return;
  }
  // A dialog that came up meanwhile keeps the release from the game, as it
  // would a mouse button's or a key's.
  if (!modal_dialog_name().empty()) return;
  switch (button) {
    case PadButton::A: PBMouseUp(MouseButton::Left, last_mouse_x, last_mouse_y); break;
    case PadButton::B: PBMouseUp(MouseButton::Right, last_mouse_x, last_mouse_y); break;
    case PadButton::LB: FormKeyUp(vk::Left); break;
    case PadButton::RB: FormKeyUp(swapped_key(vk::Control)); break;
    default: break;
  }
}

// The save list: the directions step through its rows as the arrow keys do, A
// accepts the row and B closes the list. True when the release matters too.
bool TForm1::pad_list_press(PadButton button) {
  platform::InputEvent e;
  e.kind = platform::InputEvent::Kind::KeyDown;
  switch (button) {
    case PadButton::Up:
    case PadButton::Down:
      e.key = button == PadButton::Up ? vk::Up : vk::Down;
      list_dialog_input(e);
      return true;
    case PadButton::A: list_accept(); break;
    case PadButton::B:
      e.key = vk::Escape;
      list_dialog_input(e);
      break;
    default: break;
  }
  publish_ui();
  return false;
}

// Whether the directions step between things now rather than move the pointer.
bool TForm1::pad_navigation() {
  if (save.list.open) return true;
  if (modes.confirmation_panel) return true;
  if (modes.backlog_open) return false;
  if (modes.screen_type == kPageReview) return true;
  if (modes.screen_type != kStory) return false;
  const ChoiceState& c = choices;
  switch (modes.input_mode) {
    case kWindowChoices:
    case kNovelChoices: return c.count > 0;
    case kClickMap:
      for (int i = 0; i < c.count; ++i) {
        const auto n = static_cast<size_t>(i);
        if (c.enabled[n] && !c.regions[n].colour && usable_rect(c.rects[n])) return true;
      }
      return false;
    default: return false;
  }
}

void TForm1::pad_step(PadButton direction) {
  if (save.list.open) {
    if (direction == PadButton::Up || direction == PadButton::Down) pad_list_press(direction);
    return;
  }
  if (modes.modal_busy || modes.transition_running) return;
  const Step s = step_of(direction);
  if (modes.confirmation_panel) {
    // Left and up lead to yes, right and down to no.
    const ChoiceRect r = confirmation_button_rect(s.dx < 0 || s.dy < 0 ? 1 : 2);
    platform.warp_mouse(centre_x(r), centre_y(r));
    return;
  }
  if (modes.screen_type == kPageReview) {
    if (s.dx != 0) FormKeyDown(s.dx < 0 ? vk::Left : vk::Right);
    return;
  }
  const ChoiceState& c = choices;
  if (modes.input_mode == kWindowChoices) {
    if (s.dy != 0) move_cursor_to_choice(s.dy < 0);
    return;
  }
  if (modes.input_mode == kNovelChoices) {
    if (s.dy == 0) return;
    const int h = c.hovered;
    int item = s.dy > 0 ? (h < 1 ? 1 : std::min(h + 1, c.count)) : (h < 1 ? c.count : std::max(h - 1, 1));
    const ChoiceRect& r = c.rects[static_cast<size_t>(item - 1)];
    platform.warp_mouse(centre_x(r), centre_y(r));
    return;
  }
  if (modes.input_mode != kClickMap) return;
  // The region nearest in the direction, reckoning sideways distance double;
  // from no region, the nearest one anywhere when none lies that way.
  const bool from_region = c.hovered > 0 && c.hovered <= c.count;
  const int fx = from_region ? centre_x(c.rects[static_cast<size_t>(c.hovered - 1)]) : last_mouse_x;
  const int fy = from_region ? centre_y(c.rects[static_cast<size_t>(c.hovered - 1)]) : last_mouse_y;
  int best = -1, nearest = -1;
  long best_score = std::numeric_limits<long>::max(), nearest_score = best_score;
  for (int i = 0; i < c.count; ++i) {
    const auto n = static_cast<size_t>(i);
    if (!c.enabled[n] || c.regions[n].colour || !usable_rect(c.rects[n]) || i + 1 == c.hovered) continue;
    const long dx = centre_x(c.rects[n]) - fx, dy = centre_y(c.rects[n]) - fy;
    const long along = dx * s.dx + dy * s.dy, across = std::abs(dx * s.dy - dy * s.dx);
    if (along > 0 && along + 2 * across < best_score) {
      best = i;
      best_score = along + 2 * across;
    }
    if (dx * dx + dy * dy < nearest_score) {
      nearest = i;
      nearest_score = dx * dx + dy * dy;
    }
  }
  if (best < 0 && !from_region) best = nearest;
  if (best < 0) return;
  const ChoiceRect& r = c.rects[static_cast<size_t>(best)];
  platform.warp_mouse(centre_x(r), centre_y(r));
}

void TForm1::pad_move_pointer(double dx, double dy) {
  if (!pad.moving) {
    pad.x = last_mouse_x;
    pad.y = last_mouse_y;
    pad.moving = true;
  }
  const int before_x = static_cast<int>(std::lround(pad.x)), before_y = static_cast<int>(std::lround(pad.y));
  pad.x = std::clamp(pad.x + dx, 0.0, kScreenWidth - 1.0);
  pad.y = std::clamp(pad.y + dy, 0.0, kScreenHeight - 1.0);
  const int x = static_cast<int>(std::lround(pad.x)), y = static_cast<int>(std::lround(pad.y));
  if (x != before_x || y != before_y) platform.warp_mouse(x, y);
}

// Held directions: steps between choices repeat, the pointer glides.
void TForm1::pad_tick() {
  const uint32_t now = platform.now_ms();
  const uint32_t elapsed = std::min<uint32_t>(now - pad.last_tick, 100);
  pad.last_tick = now;
  bool any = false;
  for (PadButton d : {PadButton::Up, PadButton::Down, PadButton::Left, PadButton::Right})
    any = any || (pad.held[index(d)] && pad.delivered[index(d)]);
  if (!any) {
    pad.moving = false;
    return;
  }
  const bool stepping = pad_navigation();
  double dx = 0, dy = 0;
  for (PadButton d : {PadButton::Up, PadButton::Down, PadButton::Left, PadButton::Right}) {
    const size_t i = direction_index(d);
    if (!pad.held[index(d)] || !pad.delivered[index(d)]) continue;
    if (stepping) {
      if (static_cast<int32_t>(now - pad.next_step[i]) >= 0) {
        pad.next_step[i] = now + kPadRepeatEvery;
        pad_step(d);
      }
      continue;
    }
    const uint32_t held = now - pad.since[i];
    if (held < kPadGlide) continue;
    const double rise = std::min(1.0, static_cast<double>(held - kPadGlide) / kPadSpeedUp);
    const double pixels = (kPadSlowSpeed + (kPadFastSpeed - kPadSlowSpeed) * rise) * elapsed / 1000.0;
    dx += step_of(d).dx * pixels;
    dy += step_of(d).dy * pixels;
  }
  if (dx != 0 || dy != 0) pad_move_pointer(dx, dy);
}

}  // namespace vestra
