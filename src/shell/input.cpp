// Input routing: every mouse, key and wheel event goes where the engine-wide
// modes send it, in the order the checks are made here.
#include "common/log.h"
#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra {

using Kind = platform::InputEvent::Kind;
using platform::MouseButton;
namespace vk = platform::vk;

// Each handler in the chain returns true once it has consumed the event, so the order decides
// which open layer wins: the popup menu, then the script editor, then the other dialogs, and the
// game's own handlers last. Moving a check up lets that layer swallow events that another one
// receives now.
void TForm1::dispatch(const platform::InputEvent& e) {
  if (e.kind == Kind::Pad) {
    pad_input(e.pad, e.pressed);
    return;
  }
  if (popup_input(e)) return;
  if (script_editor::input(*this, e)) return;
  if (list_dialog_input(e) || name_entry::input(*this, e) || settings_dialog::input(*this, e) ||
      recollection_slot_dialog::input(*this, e) || developer_controls::input(*this, e))
    return;
  switch (e.kind) {
    case Kind::MouseMove: PBMouseMove(e.x, e.y); break;
    case Kind::MouseDown: PBMouseDown(e.button, e.x, e.y); break;
    case Kind::MouseUp: PBMouseUp(e.button, e.x, e.y); break;
    case Kind::Wheel: FormMouseWheel(e.notches); break;
    case Kind::KeyDown: FormKeyDown(e.key); break;
    case Kind::KeyUp: FormKeyUp(e.key); break;
    case Kind::Char: FormKeyPress(e.key); break;
    case Kind::Pad: break;  // taken above, dialogs included
    case Kind::Text: break;  // no text field is focused outside a dialog
    // A false result means the name cannot be used at the moment, for example "N9" while
    // PopupMenu3 is not the open menu. It is logged and otherwise ignored.
    case Kind::Item:
      if (!activate_control(e.text, e.value)) log("input: ", e.text, " is not available");
      break;
    case Kind::Focus: modes.window_focused = e.focused; break;
    case Kind::Close: close(); break;
    case Kind::Resize: FormResize(); break;
    case Kind::ToggleFullScreen: toggle_full_screen(*this); break;
    case Kind::Dump: write_dump(e.text); break;
    case Kind::PopupClosed: dismiss_popup(); break;
    case Kind::Terminate: terminate(); break;
  }
}

// As on a desktop, a popup menu up takes the next click anywhere but on its
// items, and Esc: either closes it and goes no further. The second right click
// that the right-click rule closes the menu with is one of those clicks.
bool TForm1::popup_input(const platform::InputEvent& e) {
  // The press that closed the menu left its button number here, and its release must vanish too,
  // or PBMouseUp would get a release whose press the game never saw. The menu is already gone by
  // then, so this test has to come before the check for an empty popup.
  if (e.kind == Kind::MouseUp && menus.held_button == static_cast<int>(e.button)) {
    menus.held_button = -1;
    return true;
  }
  // One stroke of Esc arrives as key down, character 27 and key up. If the key down closed the
  // menu, escape_held swallows the other two, and the key up clears it; if not, the flag is false
  // and both pass on to the game.
  if ((e.kind == Kind::Char && e.key == 27) || (e.kind == Kind::KeyUp && e.key == vk::Escape)) {
    const bool held = menus.escape_held;
    if (e.kind == Kind::KeyUp) menus.escape_held = false;
    return held;
  }
  if (menus.popup.empty()) return false;
  if (e.kind == Kind::MouseDown) {
    menus.held_button = static_cast<int>(e.button);
  } else if (e.kind == Kind::KeyDown && e.key == vk::Escape) {
    menus.escape_held = true;
  } else {
    return false;
  }
  dismiss_popup();
  return true;
}

// The popup-shown flag goes with the menu, whatever closed it: a flag left
// behind would make the next right click close nothing.
void TForm1::dismiss_popup() {
  modes.popup_shown = false;
  close_popup();
}

// The position is stored before any early return because Tab, Enter, Z and X act at the last
// pointer position, whatever mode was active when it moved. Timer1Timer picks up mouse_moved and
// clears it.
void TForm1::PBMouseMove(int x, int y) {
  last_mouse_x = x;
  last_mouse_y = y;
  mouse_moved = true;
  if (modes.modal_busy || modes.transition_running) return;
  if (modes.config_screen_open) {
    config_screen_hover(x, y);
    return;
  }
  if (graphics.full_screen || graphics.borderless) {
    bool near = y < 30 && x < 400;
    // The strip belongs to the top left corner, x below 400 and y below 30. The UI is published
    // only when the pointer crosses that border, not on every move.
    if (near != menus.strip_shown) {
      menus.strip_shown = near;
      publish_ui();
    }
  }
  if (modes.confirmation_panel) {
    confirmation_hover(x, y);
    return;
  }
  if (modes.backlog_open) {
    backlog_hover(x, y);
    return;
  }
  switch (modes.screen_type) {
    case kTitleMap:
    case kHelpScreen: title_map_hover(x, y); return;
    case kGallery: gallery_hover(x, y); return;
    case kRecollection: recollection_hover(x, y); return;
    case kPageReview: quick_button_hover(x, y); return;
    case kStory: break;
    default: return;
  }
  switch (modes.input_mode) {
    case 0:
      if (!modes.skip_mode) quick_button_hover(x, y);
      break;
    case 1:
    case 2:
      quick_button_hover(x, y);
      choice_hover(x, y);
      break;
    case 4: choice_hover(x, y); break;
    case 6: selection_tree_hover(x, y); break;
    default: break;
  }
}

// The checks run from the outermost layer inwards, and the first that applies takes the click.
// FormKeyPress also calls this for Enter, Z and X, so a change here alters those keys as well.
void TForm1::PBMouseDown(MouseButton button, int x, int y) {
  const bool left = button == MouseButton::Left, right = button == MouseButton::Right;
  if (movie_click()) return;  // the movie covers the picture
  // 2. A script may take over the next click.
  switch (banks.S(56)) {
    // A right click is ignored and leaves the request standing. Another button ends whatever is
    // holding the script, namely its sleep, voice, transition or confirmation, and then uses up
    // the request.
    case 56:
      if (right) return;
      modes.sleep_counter = 0;
      stop_voice();
      if (modes.transition_running) modes.transition_abort = 1;
      if (modes.confirmation_panel) end_confirmation(false);
      banks.S(56) = 0;
      return;
    case 57:
      // The request is cleared before the jump, so it serves one click, and a new value set during
      // the jump would not be overwritten.
      banks.S(56) = 0;
      jump_to_label(banks.registers[8]);
      return;
    // Clicks are swallowed for as long as the value stays at 66, since nothing is reset here.
    case 66: return;
    default: break;
  }
  // 3-5.
  if (modes.transition_running) {
    if (!settings.CV_THROUGH) stop_voice();
    // The click only asks the transition to stop; it does not also advance the text or press a
    // button.
    modes.transition_abort = 1;
    return;
  }
  if (modes.confirmation_panel) {
    answer_confirmation(button);
    return;
  }
  if (panic_shown()) {
    EndPanic();
    return;
  }
  // 6-9.
  if (left) modes.popup_shown = false;
  if (modes.modal_busy) return;
  if (modes.config_screen_open) {
    config_screen_click(button, x, y);
    return;
  }
  // A story click sets click_debounce to 5 and AppIdle takes one off per pass, so after three
  // passes it is 2 and a left click can stop the voice again. Quick repeated clicks therefore
  // leave a newly started voice alone.
  if (left && modes.wait_state != 4 && modes.click_debounce < 3 && !settings.CV_THROUGH)
    stop_voice();
  if (modes.backlog_open) {
    if (right) close_backlog();
    else backlog_click(x, y);
    return;
  }
  // 10. Screens with their own clicks.
  switch (modes.screen_type) {
    case kStory: break;
    case kWindowHidden: EndSceneOnly(); return;
    case 2: backlog_click(x, y); return;
    case kRollPlayer: roll_click(); return;
    case kTitleMap:
    case kHelpScreen: title_map_click(button, x, y); return;
    case kScrollRoll: scroll_roll_click(); return;
    case kGallery: gallery_click(button, x, y); return;
    case kRecollection: recollection_click(button, x, y); return;
    case kPageReview:
      if (right) close_page_review();
      else if (left) quick_button_click(x, y);
      return;
    default: return;
  }
  story_click(button, x, y);
  // This is set after story_click, which must still see the value left by earlier clicks: it
  // accepts a choice only at 0. Even a click that was turned down starts the count again.
  if (!right) modes.click_debounce = 5;
}

// Steps 11-17 of a click on the story screen.
void TForm1::story_click(MouseButton button, int x, int y) {
  const bool left = button == MouseButton::Left, right = button == MouseButton::Right;
  // This is a reference into the bank, so setting it to 0 below switches auto mode off for the
  // script and the timer too.
  int32_t& auto_speed = banks.S(26);
  if (auto_speed != 0 && text_window_shown() && !modes.skip_mode) {
    if (left && auto_speed_bar_click(x, y)) return;
    // With no choice pending, auto mode takes the click whatever the button. With one pending, the
    // click falls through to the choice handling further down.
    if (modes.input_mode == 0) {
      if (right) {
        auto_speed = 0;
        banks.S(61) = 0;
        refresh_quick_buttons();
      } else if (left && !quick_button_hover(x, y)) {
        // A countdown of 1 runs out on the next timer step that reaches it, so the page turns
        // almost at once; a voice still playing holds it at 1.
        if (modes.auto_countdown) modes.auto_countdown = 1;
        else set_flush_line();
      } else if (left) {
        quick_button_click(x, y);
      }
      return;
    }
  }
  // This does not return: the same click can still end a sleep, stop skipping or press a button
  // below.
  if (settings.Delay == 0 && modes.wait_state == 0 && modes.input_mode == 0) set_flush_line();
  // A click cuts the sleep short and records that in S(19). AppIdle counts down only positive
  // values, so a negative count stays until something such as this click clears it.
  if (modes.sleep_counter) {
    modes.sleep_counter = 0;
    banks.S(19) = 1;
    return;
  }
  // The click that stops skipping is used up by that, so it neither turns the page nor presses a
  // quick button.
  if (modes.skip_mode && modes.input_mode == 0) {
    modes.skip_mode = 0;
    banks.S(60) = 0;
    banks.S(61) = 0;
    refresh_quick_buttons();
    return;
  }
  if (left && modes.input_mode == 0 && quick_button_hover(x, y)) {
    quick_button_click(x, y);
    return;
  }
  if (left) {
    if (modes.input_mode == 0) {
      end_wait_as_click();
    } else if (modes.click_debounce == 0) {
      choice_click(button, x, y);
      quick_button_click(x, y);
    }
    return;
  }
  // A middle click neither advances nor chooses.
  if (!right) return;
  if (modes.input_mode == 4 || modes.input_mode == 6) choice_click(button, x, y);
  else right_click_action(x, y);
}

// The speed bar at the right edge while auto mode runs; true when it took the click.
bool TForm1::auto_speed_bar_click(int x, int y) {
  // The end buttons move the speed by one and the bar sets it directly, all within 1 to 16. On the
  // bar, y = 419 gives 0 / 10 + 1 = 1 and y = 570 gives 151 / 10 + 1 = 16.
  int32_t& speed = banks.S(26);
  if (x > 775 && x < 808 && y > 578 && y < 597) speed = std::min(speed + 1, 16);
  else if (x >= 776 && x <= 807 && y >= 400 && y <= 418) speed = std::max(speed - 1, 1);
  else if (x >= 776 && x <= 807 && y >= 419 && y <= 570) speed = (y - 419) / 10 + 1;
  else return false;
  // S(27) remembers the speed, so that auto mode resumes at it after S(26) has been 0.
  banks.S(27) = speed;
  refresh_quick_buttons();
  return true;
}

// AppIdle does not step the script while wait_state is set, so clearing it is what lets the story
// go on. States 1, 4 and 5 also turn the page, and state 2 only removes its mark.
void TForm1::end_wait_as_click() {
  switch (modes.wait_state) {
    case 1:
    case 4:
    case 5: advance_text_window(); break;
    case 2: erase_click_wait_mark(); break;
    default: break;
  }
  modes.wait_state = 0;
}

void TForm1::right_click_action(int x, int y) {
  switch (settings.RC_MODE) {
    case 0:
      // A second call closes the menu. This matters for Tab, which popup_input lets through while
      // the menu is up; a second right click is already consumed there.
      if (modes.popup_shown) {
        close_popup();
        modes.popup_shown = false;
      } else {
        // refresh_menu_enabling does not touch these four items, so they are enabled here each
        // time the menu opens.
        menus.set_enabled({"SM01", "SM02", "SM04", "SM05"}, true);
        show_popup("PopupMenu3", x + 16, y);
        modes.popup_shown = true;
      }
      break;
    case 1: hide_text_window(); break;
    case 2:
      stop_voice();
      banks.S(60) = 2;
      refresh_quick_buttons();
      modes.skip_mode = 1;
      break;
    case 3:
      if (banks.S(27) == 0) banks.S(27) = 5;
      banks.S(26) = banks.S(27);
      refresh_quick_buttons();
      break;
    case 4: ShowPanic(); break;
    default: break;
  }
}

void TForm1::PBMouseUp(MouseButton button, int x, int y) {
  if (modes.config_screen_open) {
    config_screen_release(button, x, y);
    return;
  }
  if (modes.backlog_open) {
    backlog_release();
    return;
  }
  if (modes.screen_type == kStory) {
    // Only a release with one of these set redraws the quick buttons. FormKeyPress leaves S(65) at
    // 1 after opening the backlog, for instance.
    if (banks.S(63) || banks.S(64) || banks.S(65)) {
      banks.S(63) = banks.S(64) = banks.S(65) = 0;
      refresh_quick_buttons();
    }
  } else if (modes.screen_type == kRecollection) {
    recollection_release(button, x, y);
  }
}

// Shift and Control change places when the player asked for it.
int TForm1::swapped_key(int key) const {
  if (!settings.CS_SWAP) return key;
  if (key == vk::Shift) return vk::Control;
  if (key == vk::Control) return vk::Shift;
  return key;
}

void TForm1::FormKeyDown(int key) {
  if (modes.confirmation_panel || modes.backlog_open || modes.transition_running ||
      modes.modal_busy)
    return;
  if (modes.input_mode == 1) {
    if (key == vk::Up || key == vk::Down) move_cursor_to_choice(key == vk::Up);
    return;
  }
  if (modes.screen_type == kPageReview) {
    if ((key == vk::Left || key == vk::Right) && modes.input_mode == 0 &&
        !screen_animation_active())
      page_review_step(key == vk::Left);
    return;
  }
  if (modes.screen_type != kStory) return;
  // The swap comes after the choice and page review branches, which use only arrow keys. FormKeyUp
  // must apply the same swap, or releasing the key would not end the skipping it began.
  key = swapped_key(key);
  if (key == vk::Tab) {
    right_click_action(last_mouse_x, last_mouse_y);
  } else if (key == vk::Shift) {
    modes.skip_mode = 0;
    // Shift toggles auto mode. With S(26) and S(27) both 0 the speed becomes 4, the next press
    // sets S(26) to 0, and the one after brings 4 back from S(27).
    if (banks.S(27) == 0) banks.S(27) = 4;
    banks.S(26) = banks.S(26) ? 0 : banks.S(27);
    refresh_quick_buttons();
  } else if (key == vk::Control) {
    // The old state is read before the reset, so a press while skipping only stops it. Otherwise
    // skipping starts, auto mode ends, and FormKeyUp stops the skipping on release.
    const bool was_skipping = modes.skip_mode != 0;
    modes.skip_mode = 0;
    banks.S(60) = 0;
    banks.S(61) = 0;
    if (!was_skipping) {
      banks.S(26) = 0;
      stop_voice();
      banks.S(60) = 2;
      modes.skip_mode = 1;
    }
    refresh_quick_buttons();
  } else if (key == vk::Left) {
    if (modes.input_mode == 0 && !screen_animation_active()) OpenPageReview();
  } else if (key >= vk::F1 && key < vk::F1 + 12) {
    // F1 to F12 become quick buttons 1 to 12.
    quick_button(key - vk::F1 + 1);
  }
}

void TForm1::FormKeyUp(int key) {
  if (modes.backlog_open) return;
  if (swapped_key(key) == vk::Control && modes.screen_type == kStory) {
    banks.S(60) = 0;
    modes.skip_mode = 0;
    refresh_quick_buttons();
  }
}

void TForm1::FormKeyPress(int c) {
  if (modes.confirmation_panel) return;
  if (modes.backlog_open) {
    if (c == vk::Back) close_backlog();
    return;
  }
  // These keys are handled before the transition check below because a click has work to do in a
  // transition: it aborts it.
  if (c == '\r' || c == 'Z' || c == 'z') {
    PBMouseDown(MouseButton::Left, last_mouse_x, last_mouse_y);
    return;
  }
  if (c == 'X' || c == 'x') {
    PBMouseDown(MouseButton::Right, last_mouse_x, last_mouse_y);
    return;
  }
  if (c == 'V' || c == 'v') {
    replay_last_voice();
    return;
  }
  if (modes.transition_running || modes.modal_busy) return;
  const bool story_idle = modes.screen_type == kStory && !screen_animation_active();
  // A replayed scene is not the player's game: it is neither saved nor loaded over.
  const bool may_save_or_load = story_idle && script.replay_mode == 0;
  switch (c) {
    case vk::Back:
      if (story_idle) {
        // The quick buttons are refreshed with S(65) at 2 before the backlog opens. It is then
        // left at 1 for PBMouseUp to clear.
        banks.S(65) = 2;
        refresh_quick_buttons();
        open_backlog();
        banks.S(65) = 1;
      }
      break;
    case vk::Escape: modes.popup_shown = false; break;
    case ' ':
      // Space toggles auto mode and keeps the running speed in S(27). A stored speed outside 1 to
      // 16 is replaced by 4 before use.
      if (banks.S(26)) {
        banks.S(61) = 0;
        banks.S(27) = banks.S(26);
        banks.S(26) = 0;
      } else {
        banks.S(61) = 2;
        if (banks.S(27) < 1 || banks.S(27) > 16) banks.S(27) = 4;
        banks.S(26) = banks.S(27);
      }
      banks.S(60) = 0;
      refresh_quick_buttons();
      break;
    case 'C':
    case 'c': press_settings_button(); break;
    case 'L':
    case 'l':
      // Loading is still allowed with S(0) at 1, while saving needs 0; refresh_menu_enabling draws
      // the same line for the menu items.
      if (banks.S(0) <= 1 && may_save_or_load) {
        PlayVoice("SSE06");
        open_list_dialog(kListLoad);
      }
      break;
    case 'Q':
    case 'q':
      if (banks.S(0) == 0 && may_save_or_load) quick_save();
      break;
    case 'S':
    case 's':
      if (banks.S(0) == 0 && may_save_or_load) {
        PlayVoice("SSE05");
        open_list_dialog(kListSave);
      }
      break;
    case 'W':
    case 'w':
      if (modes.screen_type == kWindowHidden) show_text_window();
      else if (modes.screen_type == kStory) hide_text_window();
      break;
    default: break;
  }
}

void TForm1::FormMouseWheel(int notches) {
  // If anything under wheel() pumps messages, a wheel event arriving there is dropped instead of
  // starting a second step inside the first.
  if (in_wheel_) return;
  in_wheel_ = true;
  wheel(notches);
  in_wheel_ = false;
}

void TForm1::wheel(int notches) {
  if (modes.backlog_open) {
    backlog_scroll(notches);
    return;
  }
  if (modes.confirmation_panel || modes.modal_busy || screen_animation_active()) return;
  if (modes.screen_type == kPageReview) {
    // Wheel up passes true, as the Left key does, so both step the same way.
    page_review_step(notches > 0);
    return;
  }
  if (modes.screen_type != kStory || modes.input_mode != 0) return;
  if (notches > 0) {
    if (settings.WHEEL_MODE == 1) FormKeyPress(vk::Back);
    else OpenPageReview();
  } else {
    // Wheel down ends a wait as a left click does, but it does not set click_debounce or test the
    // quick buttons.
    if (!settings.CV_THROUGH) stop_voice();
    end_wait_as_click();
  }
}

}  // namespace vestra
