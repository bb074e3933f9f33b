// The text part of TForm1: the font, the text window and the text log.
#include <nlohmann/json.hpp>

#include "shell/engine.h"

namespace vestra {

void TForm1::create_text_font() {}
void TForm1::reset_text_colour_state() {}
void TForm1::reset_font_state() {}
void TForm1::clear_text_log() {}
void TForm1::advance_text_window() {}
void TForm1::animate_click_wait_mark() {}
void TForm1::dump_text(nlohmann::json&) {}

}  // namespace vestra
