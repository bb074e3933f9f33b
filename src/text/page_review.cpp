// Page review: the recorded pages of the text window shown again one at a time,
// each over the scene it was shown on, in yellow, with its first voice.
#include <algorithm>

#include "graphics/layers.h"
#include "shell/engine.h"
#include "text/logview.h"

namespace vestra {

namespace {

constexpr int kOldestStep = kBacklogPages;

// S039 is a script's to set: worked out wide.
int64_t shown_index(const TForm1& e) {
  return int64_t{e.text.backlog_count} + e.banks.S(39) - e.logview.review.position;
}

std::pair<std::string_view, std::string_view> split_scene(std::string_view scene) {
  const size_t comma = scene.find(',');
  if (comma == std::string_view::npos) return {scene, {}};
  return {scene.substr(0, comma), scene.substr(comma + 1)};
}

void set_scene(TForm1& e, std::string_view background, std::string_view sprites,
               const int32_t* positions) {
  for (int i = 0; i < 20; ++i) e.banks.S(80 + i) = positions[i];
  if (background.empty()) {
    // No picture had been set yet: the scene was the black of start-up.
    e.graphics.surfaces.background.fill(0);
    e.layers.background_name.clear();
  } else {
    set_background(e, background);
  }
  set_sprites(e, sprites);
}

// The recorded text drawn as the page would be, every character in colour 4; the
// story's own page is put back untouched.
void draw_recorded_text(TForm1& e, const BacklogPage& page) {
  TextPage& t = e.text;
  const auto grid = t.grid;
  const auto colours = t.colours;
  const bool empty = t.empty;
  t.grid = page.text;
  t.colours.fill(4);
  t.empty = false;
  e.RedrawPage();
  t.grid = grid;
  t.colours = colours;
  t.empty = empty;
}

void show_entry(TForm1& e, int64_t index) {
  const BacklogPage& page =
      e.text.backlog[static_cast<size_t>(((index % kBacklogPages) + kBacklogPages) % kBacklogPages)];
  int32_t positions[20];
  std::copy(page.sprite_x.begin(), page.sprite_x.end(), positions);
  std::copy(page.sprite_y.begin(), page.sprite_y.end(), positions + 10);
  const auto [background, sprites] = split_scene(page.scene);
  set_scene(e, background, sprites, positions);
  compose_scene(e);
  e.invalidate_text_window_cache();

  SurfaceSet& s = e.graphics.surfaces;
  e.banks.S(150) = page.novel;
  if (page.novel != 0) {
    e.BuildTextWindowImage();
    s.frame.copy_from(s.novel);
  } else {
    s.frame.copy_from(s.scene);
    e.BuildTextWindowImage();
    s.frame.copy_from(e.text_window.image, e.definition.TXW_OFS_X, e.definition.TXW_OFS_Y);
  }
  draw_recorded_text(e, page);

  const std::string_view voices(page.voices);
  const std::string_view first = voices.substr(0, std::min(voices.find(' '), size_t{128}));
  if (!first.empty()) e.PlayVoice(first);
  present_frame(e);
}

}  // namespace

void OpenPageReview(TForm1& e) {
  if (e.banks.S(28) == 0 || e.modes.screen_type == kPageReview) return;
  PageReviewState& r = e.logview.review;
  // Nothing to go back to before the page before the newest was recorded.
  if (int64_t{e.text.backlog_count} + e.banks.S(39) - 2 < 0) return;
  r.novel = e.banks.S(150);
  r.background = e.layers.background_name;
  r.background_picture = e.graphics.surfaces.background;
  r.sprite_args = e.layers.sprite_line;
  for (int i = 0; i < 20; ++i) r.sprite_positions[static_cast<size_t>(i)] = e.banks.S(80 + i);
  e.modes.menu_lock = true;
  e.refresh_menu_enabling();
  r.position = 2;
  e.modes.screen_type = kPageReview;
  show_entry(e, shown_index(e));
}

void StepPageReview(TForm1& e, int direction) {
  PageReviewState& r = e.logview.review;
  if (e.modes.screen_type != kPageReview) return;
  if (direction > 0) {
    if (r.position >= kOldestStep || shown_index(e) <= 0) return;
    ++r.position;
    show_entry(e, shown_index(e));
    return;
  }
  --r.position;
  if (r.position <= 1) ClosePageReview(e);
  else show_entry(e, shown_index(e));
}

void ClosePageReview(TForm1& e) {
  if (e.modes.screen_type != kPageReview) return;
  PageReviewState& r = e.logview.review;
  e.banks.S(37) = static_cast<int32_t>(kWhite);
  e.reset_text_colour_state();
  e.banks.S(60) = 0;
  // The scene the story was in: the newest page's, unless the script changed it
  // after that page was recorded.
  e.banks.S(150) = r.novel;
  e.modes.screen_type = kStory;
  for (int i = 0; i < 20; ++i) e.banks.S(80 + i) = r.sprite_positions[static_cast<size_t>(i)];
  e.graphics.surfaces.background = std::move(r.background_picture);
  r.background_picture = Surface();
  e.layers.background_name = r.background;
  set_sprites(e, r.sprite_args);
  r.position = 0;
  e.update_screen(1);
  e.modes.menu_lock = false;
  e.refresh_menu_enabling();
}

}  // namespace vestra
