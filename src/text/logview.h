#pragma once
// The viewers of past text and the two screens that cover the story: the text
// log list, page review, the hidden window and the panic picture.
#include <array>
#include <cstdint>
#include <string>

#include "common/surface.h"

namespace vestra {

class TForm1;

inline constexpr int kLogRows = 29;  // rows of the text log list

struct TextLogViewer {
  int32_t offset = 0;  // lines back from the newest
  int drag = 0;        // 0 none, 1 up button held, 2 down button held, 3 dragging the track
  int hovered = 0;     // row under the mouse
  int highlight = 0;   // button drawn highlighted: 0 none, 1 up, 2 down
  std::array<std::string, kLogRows> row_voice;
  Surface saved;       // the frame the log was opened over
  Surface background;  // the darkened scene with the scroll bar
  Surface bar, thumb, mark, mark_hover;  // "sys_bl_bar", "sys_bl_cur", "sys_blVR", "sys_blVR2"
};

struct PageReviewState {
  int32_t position = 0;  // 2 = the page before the newest; 0 while closed
  int32_t novel = 0;     // S150 at opening
  // The scene the story was in at opening, put back on closing.
  std::string background, sprite_args;
  Surface background_picture;
  std::array<int32_t, 20> sprite_positions{};  // S080-S099
};

struct LogView {
  TextLogViewer log;
  PageReviewState review;
  Surface hidden_frame;  // the frame while the window is hidden
  bool panic = false;
  Surface panic_frame;  // the frame under the panic picture
};

// The text log list (backlog.cpp).
void OpenTextLog(TForm1& e);
void CloseTextLog(TForm1& e);
void DrawTextLog(TForm1& e);
void TextLogMouseDown(TForm1& e, bool right, int x, int y);
void TextLogMouseMove(TForm1& e, int x, int y);
void TextLogMouseUp(TForm1& e);
void TextLogWheel(TForm1& e, int direction);  // > 0 up (older), < 0 down

// Page review (page_review.cpp).
void OpenPageReview(TForm1& e);
void StepPageReview(TForm1& e, int direction);  // +1 older, -1 newer
void ClosePageReview(TForm1& e);

// The hidden window and the panic picture (scene_only.cpp).
void ViewSceneOnly(TForm1& e);
void EndSceneOnly(TForm1& e);
void ShowPanic(TForm1& e);
void EndPanic(TForm1& e);

}  // namespace vestra
