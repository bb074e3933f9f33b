/*
 * Drives the engine from two sides: process_messages hands queued events to dispatch and fires a
 * 55 ms timer, while AppIdle makes one pass of the current screen and steps the script. Waits and
 * modal dialogs go through sleep_pumping, which keeps calling process_messages, so input and timer
 * ticks continue during them. The sides meet in shared state such as wait_state, text_wait and
 * voice_wait, which hold the script back until a click or a tick clears them.
 */
#include "shell/engine.h"

namespace vestra {

void TForm1::process_messages() {
  for (const auto& e : platform.pump()) {
    dispatch(e);
    // Once an event has closed the engine, the rest of the batch and the timer are dropped.
    if (closed_) return;
  }
  pad_tick();
  uint32_t now = platform.now_ms();
  // The signed difference keeps the comparison right when the millisecond counter wraps. in_timer_
  // stops a tick from starting inside another one that pumps messages.
  if (!in_timer_ && static_cast<int32_t>(now - next_timer_ms_) >= 0) {
    // A late timer fires once, as a window system's timer does, not in a burst.
    next_timer_ms_ += 55;
    // Due at 1000 and run at 1010, the next tick is 1055, which keeps the rhythm. Run at 1200,
    // 1055 has already passed, so it becomes 1255.
    if (static_cast<int32_t>(now - next_timer_ms_) >= 0) next_timer_ms_ = now + 55;
    in_timer_ = true;
    Timer1Timer();
    in_timer_ = false;
  }
}

void TForm1::sleep_pumping(uint32_t ms) {
  uint32_t until = platform.now_ms() + ms;
  while (!closed_) {
    process_messages();
    int32_t left = static_cast<int32_t>(until - platform.now_ms());
    if (left <= 0) break;
    platform.sleep_ms(static_cast<uint32_t>(std::min(left, 10)));
  }
}

void TForm1::run_modal(bool& open) {
  // The caller's flag is watched by reference, so a handler run by the pump ends the loop by
  // clearing it. Publishing before and after makes the dialog appear and disappear.
  publish_ui();
  while (open && !closed_) sleep_pumping(20);
  open = false;
  publish_ui();
}

void TForm1::AppIdle() {
  ++modes.idle_counter;
  const uint32_t start = platform.now_ms();
  if (modes.click_debounce) --modes.click_debounce;

  // Fills a pass up to 20 ms: after 7 ms of work it sleeps 13.
  auto pace = [&] {
    uint32_t spent = platform.now_ms() - start;
    if (spent < 20) platform.sleep_ms(20 - spent);
  };
  if (modes.backlog_open || modes.confirmation_panel || modes.config_screen_open) {
    pace();
    return;
  }
  switch (modes.screen_type) {
    case kTitleMap: title_map_step(); break;
    case kGallery: gallery_step(); break;
    case kStory: {
      if (modes.first_start) {
        start_routine();
        modes.first_start = false;
        pace();
        return;
      }
      if (modes.modal_busy) {
        pace();
        return;
      }
      random.next();  // the sequence advances with real time
      if (modes.close_request) {
        close();
        if (closed_) return;
      }
      if (modes.skip_mode && modes.wait_state) {
        if (modes.wait_state == 1 || modes.wait_state == 4 || modes.wait_state == 5)
          advance_text_window();
        modes.wait_state = 0;
      }
      // Leaves the switch instead of returning, so screen animation still advances while the
      // script waits.
      if (modes.input_mode || modes.text_wait || modes.wait_state || modes.voice_wait) break;
      if (modes.sleep_counter) {
        if (modes.sleep_counter > 0) --modes.sleep_counter;
        break;
      }
      if (script.running) step_script();
      if (int32_t speed = banks.S(26); speed != 0) {
        // In auto mode the pass has its own length: speed 4 gives 4 * 4 + 15 = 31 ms, speed 16
        // gives 79.
        uint32_t until = start + static_cast<uint32_t>(speed * 4 + 15);
        int32_t left = static_cast<int32_t>(until - platform.now_ms());
        if (left > 0) platform.sleep_ms(static_cast<uint32_t>(left));
        return;
      }
      break;
    }
    default: break;
  }
  advance_screen_animation();
  pace();
}

void TForm1::Timer1Timer() {
  ++modes.timer_counter;
  SoundTick();
  if (movie_countdown() != 0) {
    movie_tick();
    return;
  }
  if (modes.config_screen_open) return;
  refresh_debug_watchers();
  effect_tick();
  if (modes.screen_type == kRecollection) {
    recollection_tick();
    return;
  }
  if (modes.screen_type == kHelpScreen) return;
  if (modes.backlog_open || modes.modal_busy || modes.screen_type != kStory) return;
  if (modes.input_mode && !modes.confirmation_panel) {
    choice_tick();
    return;
  }
  if (!voice_playing()) modes.voice_wait = false;
  if (modes.text_wait) {
    --modes.text_wait;
    return;
  }
  if (mouse_moved) {
    mouse_moved = false;
    hover_watch();
  }
  switch (modes.delayed_music) {
    // A value of 3 needs two ticks to reach 1, and the third requests the track.
    case 1:
      modes.delayed_music = 0;
      request_music(modes.delayed_track);
      break;
    case 2: modes.delayed_music = 1; break;
    case 3: modes.delayed_music = 2; break;
    default: break;
  }
  if (modes.wait_state && !modes.modal_busy && modes.screen_type == kStory) {
    if (banks.S(26) == 0) {
      if (modes.wait_state != 5) animate_click_wait_mark();
      return;
    }
    bool voice = voice_playing();
    // The page turns once the countdown is over and the voice is silent, since a playing voice
    // holds the count at 1.
    if (modes.auto_countdown) {
      if (--modes.auto_countdown == 0 && voice) modes.auto_countdown = 1;
    } else if (voice) {
      modes.auto_countdown = 1;
    }
    if (modes.auto_countdown) return;
    // A window that is not showing stays closed: the wait only ends.
    const bool page_end = modes.wait_state == 1 || modes.wait_state == 4 || modes.wait_state == 5;
    if (page_end && text.shown) advance_text_window();
    modes.wait_state = 0;
  }
}

}  // namespace vestra
