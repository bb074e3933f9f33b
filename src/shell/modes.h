#pragma once
// The engine-wide mode values that the idle handler, the timer and the input
// handlers dispatch on.
#include <cstdint>

namespace vestra {

enum ScreenType : int32_t {
  kStory = 0,
  kWindowHidden = 1,
  kRollPlayer = 3,
  kTitleMap = 4,
  kScrollRoll = 5,
  kGallery = 6,
  kScrollPicture = 7,
  kRecollection = 8,
  kPageReview = 9,
  kHelpScreen = 10,
  kNoSaving = 11,
};

struct Modes {
  int32_t screen_type = kStory;
  int32_t input_mode = 0;    // 1, 2 choices; 4 click map; 6 selection tree
  int32_t wait_state = 0;    // 1, 4, 5 page-end waits; 2 in-page wait
  int32_t skip_mode = 0;
  int32_t text_wait = 0;     // 55 ms ticks
  int32_t sleep_counter = 0; // idle calls; -1 waits for a click
  bool voice_wait = false;
  int32_t auto_countdown = 0;
  int32_t idle_counter = 0;
  int32_t timer_counter = 0;
  int32_t click_debounce = 0;
  bool backlog_open = false;
  int32_t confirmation_panel = 0;  // 1 quick load, 2 back to gallery, 3 back to title
  bool config_screen_open = false;
  int32_t modal_busy = 0;
  bool transition_running = false;
  int32_t transition_abort = 0;  // 1 asked to stop; 2 a close was attempted
  bool close_request = false;
  bool first_start = false;
  bool menu_lock = false;
  bool popup_shown = false;
  int32_t delayed_music = 0;  // 0 idle, then 3, 2, 1 ticks to the retry
  int32_t delayed_track = 0;
  bool window_focused = true;
};

}  // namespace vestra
