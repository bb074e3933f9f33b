// The text part of TForm1: the font, the text window and the text log. The page
// and the log are kept here; drawing them is still to come.
#include <nlohmann/json.hpp>

#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra {

namespace {

uint16_t code(std::string_view c) {
  if (c.size() < 2) return 0;
  return static_cast<uint16_t>((static_cast<uint8_t>(c[0]) << 8) | static_cast<uint8_t>(c[1]));
}

// Characters that may not begin a line: they hang past the margin instead.
bool line_start_forbidden(uint16_t c) {
  static constexpr uint16_t kCodes[] = {
      0x8140, 0x8141, 0x8142, 0x8148, 0x8149, 0x815B, 0x8160, 0x816A, 0x8176, 0x8178, 0x8193,
      0x81F4, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC,
      0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8396};
  for (uint16_t k : kCodes)
    if (k == c) return true;
  return false;
}

}  // namespace

void TForm1::create_text_font() {}
void TForm1::reset_text_colour_state() {}
void TForm1::reset_font_state() {}
void TForm1::reapply_text_font() {}

void TForm1::clear_text_log() {
  for (auto& l : text.log) l.fill(0);
  text.log_count = 0;
  text.log_length = 0;
}

void TForm1::advance_text_window() { NewPage(); }
void TForm1::animate_click_wait_mark() {}

void TForm1::ClearPageBuffer() {
  text.grid.fill(0);
  text.colours.fill(0);
  text.column = text.line = 0;
  text.wide = false;
  text.colour_number = 0;
  text.characters = 0;
  banks.S(38) = 0;
  text.empty = true;
}

void TForm1::NewPage() {
  ClearPageBuffer();
  banks.S(37) = static_cast<int32_t>(kWhite);
  text.shown = true;
  text.speaker.clear();
}

void TForm1::NewLine() { ++text.line; }

void TForm1::EndTextLine() {
  banks.S(154) = 0;
  CommitLogLine();
  text.column = 0;
  ++text.line;
  script.name_line = false;
}

void TForm1::PutChar(std::string_view c) {
  if (c.empty()) return;
  if (!text.shown) NewPage();
  const bool novel = banks.S(150) != 0;
  if (!novel && text.column == 0 && text.line == 0 && !script.name_line) text.line = 1;
  const uint16_t cc = code(c);
  const int32_t margin = novel ? definition.MOJI_MAX2_X : definition.MOJI_MAX_X;
  if (text.column >= margin && !(line_start_forbidden(cc) && text.column < margin + 2)) {
    text.column = 0;
    ++text.line;
    CommitLogLine();
    banks.S(38) = 1;
  }
  if (!novel) {
    if (text.column == 0 && text.line != 0 && cc != 0x8175 && cc != 0x8169 && cc != 0x8177)
      text.column = 2;
    if (text.column == 2 && banks.S(38) && cc == 0x8140) return;
  }
  for (size_t i = 0; i < c.size(); ++i)
    text.store(text.line, text.column + static_cast<int>(i), static_cast<uint8_t>(c[i]));
  text.empty = false;
  ++text.characters;
  text.column += (text.wide && !novel) ? 3 : static_cast<int32_t>(c.size());
}

void TForm1::ShowNamePlate(std::string_view name) {
  uint32_t colour = kWhite;
  for (int i = 1; i < static_cast<int>(definition.speakers.size()); ++i) {
    const Speaker& s = definition.speakers[static_cast<size_t>(i)];
    if (s.defined && s.name == name) {
      colour = s.colour;
      break;
    }
  }
  if (modes.screen_type == kPageReview) colour = kYellow;
  banks.S(37) = static_cast<int32_t>(colour);
  // Line 0 holds the name in window mode, so that a redraw can show the plate again.
  if (banks.S(150) == 0) {
    for (int col = 0; col < kPageColumns; ++col)
      text.store(0, col, col < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[static_cast<size_t>(col)]) : 0);
    text.empty = false;
  }
}

void TForm1::DrawRuby(std::string_view) {
  if (banks.S(150) == 0 && text.column == 0 && text.line == 0 && !script.name_line) text.line = 1;
}

void TForm1::CommitLogLine() {
  if (text.log_count < kLogLines) {
    ++text.log_count;
  } else {
    for (int i = 0; i < kLogLines; ++i) text.log[static_cast<size_t>(i)] = text.log[static_cast<size_t>(i + 1)];
  }
  text.log[static_cast<size_t>(text.log_count)].fill(0);
  text.log_length = 0;
  banks.S(38) = 0;
}

void TForm1::RecordPage() {
  BacklogPage& p = text.backlog[static_cast<size_t>(((text.backlog_count % kBacklogPages) + kBacklogPages) % kBacklogPages)];
  p.text = text.grid;
  p.scene.clear();  // the layers fill it in once they exist
  for (int i = 0; i < 10; ++i) {
    p.sprite_x[static_cast<size_t>(i)] = banks.S(80 + i);
    p.sprite_y[static_cast<size_t>(i)] = banks.S(90 + i);
  }
  p.novel = banks.S(150);
  p.s023 = banks.S(23);
  p.voices = text.voice_collector;
  banks.S(39) = 0;
  text.voice_collector.clear();
  ++text.backlog_count;
}

bool TForm1::AfterCharacter() {
  if (script.name_line) return false;
  if (script.character_delay == 0) return false;
  if (script.flush_line || modes.skip_mode) return false;
  if (settings.Delay == 1 && banks.S(26) == 0) return false;
  modes.text_wait = script.character_delay == 1 ? 0 : script.character_delay - 1;
  return true;
}

void TForm1::SetNovelMode(int32_t n) {
  banks.S(37) = static_cast<int32_t>(kWhite);
  if (banks.S(150) != n) {
    ClearPageBuffer();
    if (banks.S(150) != 0) {
      banks.S(150) = 0;
      refresh_quick_buttons();
    } else {
      banks.S(150) = 1;
      text.shown = true;  // novel mode opens the window over the whole scene
    }
  }
  update_screen(6);
}

void TForm1::OpenTextWindow() {
  if (text.shown) return;
  text.shown = true;
}

void TForm1::CloseTextWindow() {
  if (banks.S(150) != 0 || !text.shown) return;
  text.column = text.line = 0;
  text.wide = false;
  text.colour_number = 0;
  text.shown = false;
  text.empty = true;
}

void TForm1::tw_set(int32_t n) {
  ClearPageBuffer();
  text.shown = n != 0;
}

void TForm1::dump_text(nlohmann::json& out) {
  using sjis::to_utf8;
  nlohmann::json page = nlohmann::json::array();
  const auto lines = text.lines();
  size_t used = lines.size();
  while (used > 0 && lines[used - 1].empty()) --used;
  for (size_t i = 0; i < used; ++i) page.push_back(to_utf8(lines[i]));
  out["text"] = {{"shown", text.shown},
                 {"novel", banks.S(150) != 0},
                 {"page", page},
                 {"speaker", to_utf8(text.speaker)},
                 {"column", text.column},
                 {"line", text.line},
                 {"colour", banks.S(37)},
                 {"empty", text.empty},
                 {"wide", text.wide},
                 {"colour_number", text.colour_number},
                 {"characters", text.characters},
                 {"pages_recorded", text.backlog_count}};
  nlohmann::json log = nlohmann::json::array();
  for (int i = 0; i < text.log_count; ++i) log.push_back(to_utf8(text.log_line(i)));
  out["log"] = log;
}

// Backlog, page review and screen hiding arrive with their own work.
bool TForm1::text_window_shown() { return text.shown; }
void TForm1::set_flush_line() { script.flush_line = true; }
void TForm1::erase_click_wait_mark() {}
void TForm1::hide_text_window() {}
void TForm1::show_text_window() {}
void TForm1::EndSceneOnly() {}
bool TForm1::panic_shown() { return false; }
void TForm1::ShowPanic() {}
void TForm1::EndPanic() {}
void TForm1::open_backlog() {}
void TForm1::close_backlog() {}
void TForm1::backlog_click(int, int) {}
void TForm1::backlog_hover(int, int) {}
void TForm1::backlog_release() {}
void TForm1::backlog_scroll(int) {}
void TForm1::OpenPageReview() {}
void TForm1::close_page_review() {}
void TForm1::page_review_step(bool) {}

}  // namespace vestra
