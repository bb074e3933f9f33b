// The roll player of `roll` and the parser of its language.
#include "screens/roll_player.h"

#include <algorithm>

#include "common/sjis.h"
#include "graphics/graphics.h"
#include "graphics/image_loader.h"
#include "graphics/mmx.h"
#include "screens/scroll_roll.h"
#include "script/expressions.h"
#include "script/script_store.h"
#include "shell/engine.h"
#include "text/font_text.h"

namespace vestra::roll {
namespace {

bool separator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

// The keyword ends at a separator or after ten characters, and the one character that ended it is
// dropped. "*GRA title,2" gives keyword "GRA" and argument "title,2"; "@PUT" gives an empty
// argument.
std::optional<Command> split_command(std::string_view line) {
  if (line.empty() || (line[0] != '*' && line[0] != '@')) return std::nullopt;
  size_t end = 1;
  while (end < line.size() && end - 1 < kKeywordLimit && !separator(line[end])) ++end;
  Command c;
  c.keyword = sjis::upper(line.substr(1, end - 1));
  c.argument = end < line.size() ? line.substr(end + 1) : std::string_view();
  return c;
}

// A line without "*" or "@" is kept whole as text, an empty one included, which becomes a blank
// row in the block. An unknown keyword keeps the default Op::Ignored, so it draws nothing but
// still counts as a command between text lines.
Step parse_line(std::string_view line) {
  Step s;
  const auto command = split_command(line);
  if (!command) {
    s.op = Op::Text;
    s.text = std::string(line);
    return s;
  }
  const std::string& k = command->keyword;
  const std::string_view arg = command->argument;
  if (k == "MUSIC") {
    s.op = Op::Music;
    s.n = parse_signed_number(arg);
  } else if (k == "GRA") {
    s.op = Op::Gra;
    size_t end = 0;
    while (end < arg.size() && !separator(arg[end]) && arg[end] != ',') ++end;
    s.text = std::string(arg.substr(0, end));
    // A name without a comma gets fade 1: "title" gives 1, "title,2" gives 2.
    s.n = 1;
    if (end < arg.size() && arg[end] == ',') {
      size_t at = end + 1;
      s.n = parse_signed_number(arg, at);
    }
  } else if (k == "WIN") {
    s.op = Op::Win;
    size_t at = 0;
    int32_t* fields[] = {&s.x1, &s.y1, &s.x2, &s.y2};
    // The four numbers share one cursor, and the comma after each is stepped over here because the
    // number parser does not take it.
    for (int32_t* f : fields) {
      *f = parse_signed_number(arg, at);
      if (at < arg.size() && arg[at] == ',') ++at;
    }
  } else if (k == "PUT" || k == "ERA" || k == "WAIT") {
    s.op = k == "PUT" ? Op::Put : k == "ERA" ? Op::Era : Op::Wait;
    s.n = parse_signed_number(arg);
  } else if (k == "RESET" || k == "HOOK") {
    s.op = Op::Reset;
  } else if (k == "CENTER") {
    s.op = Op::Center;
    // Letters may come in any order, and the last of X and R wins. "XY" centres both ways; an
    // argument with none of the letters means left and top, the defaults of Step.
    for (size_t i = 0; i < arg.size(); ++i) {
      const char c = arg[i];
      if (!sjis::is_single(static_cast<uint8_t>(c))) {
        ++i;  // a two-byte character is one letter, whatever its trail byte
        continue;
      }
      if (c == 'X' || c == 'x') s.horizontal = 1;
      else if (c == 'R' || c == 'r') s.horizontal = 2;
      else if (c == 'Y' || c == 'y') s.vertical = true;
    }
  }
  return s;
}

std::vector<Step> parse_script(std::span<const uint8_t> block) {
  std::vector<Step> steps;
  int32_t position = 0;
  // The read position is a 32-bit signed number, so a larger block is cut to what it can reach.
  const auto size = static_cast<int32_t>(std::min<size_t>(block.size(), INT32_MAX));
  while (position < size) steps.push_back(parse_line(read_block_line(block, position)));
  return steps;
}

namespace {

constexpr uint32_t kFramePeriod = 30;

// Carries out the steps one by one on e.roll_player, which holds what must last from one step to
// the next: rectangle, text lines, alignment and time mark. The stop and pause flags are only read
// here.
class Player {
 public:
  explicit Player(TForm1& e) : e_(e), r_(e.roll_player), font_(sjis::lit("ＭＳ 明朝"), kTextHeight) {}

  // Pause is looked at after each step, so a fade or wait under way finishes first. The pause loop
  // keeps handling messages, otherwise nothing could end it.
  void run(const std::vector<Step>& steps) {
    resize_images();
    for (const Step& s : steps) {
      execute(s);
      while (r_.pause && !stopped()) {
        e_.process_messages();
        e_.platform.sleep_ms(100);
      }
      if (stopped()) return;
    }
  }

 private:
  int width() const { return r_.x2 - r_.x1; }
  int height() const { return r_.y2 - r_.y1; }
  bool stopped() const { return r_.stop || e_.closed(); }
  SurfaceSet& surfaces() { return e_.graphics.surfaces; }

  // Both surfaces are addressed from the rectangle's corner, so they must be resized whenever the
  // rectangle changes.
  void resize_images() {
    r_.block.resize(width(), height());
    r_.fade.resize(width(), height());
  }

  void execute(const Step& s) {
    switch (s.op) {
      case Op::Text:
        // The first text line after a command starts a new block, and further ones add to it.
        // After text A, text B, PUT, text C, the list holds only C.
        if (r_.after_command) r_.lines.clear();
        r_.lines.push_back(s.text);
        r_.after_command = false;
        return;
      case Op::Music: e_.cmd_music(s.n); break;
      case Op::Gra: gra(s.text, s.n); break;
      case Op::Win: win(s); break;
      case Op::Put: put(s.n); break;
      case Op::Era: era(s.n); break;
      case Op::Reset: r_.mark = e_.platform.now_ms(); break;
      case Op::Wait: wait(s.n); break;
      case Op::Center:
        r_.horizontal = s.horizontal;
        r_.vertical = s.vertical;
        break;
      case Op::Ignored: break;
    }
    r_.after_command = true;
  }

  // A rectangle that is empty or larger than the screen would leave nothing
  // sensible to draw and could ask for any amount of memory: the old one stays.
  void win(const Step& s) {
    // The subtraction is done in 64 bits, since script numbers of opposite sign could overflow 32.
    // Only the size is checked: the rectangle may lie partly off the screen, and show_rect_fade
    // clips it.
    const int64_t w = int64_t{s.x2} - s.x1, h = int64_t{s.y2} - s.y1;
    if (w <= 0 || h <= 0 || w > kScreenWidth || h > kScreenHeight) return;
    r_.x1 = s.x1, r_.y1 = s.y1, r_.x2 = s.x2, r_.y2 = s.y2;
    resize_images();
  }

  void gra(const std::string& name, int32_t m) {
    SurfaceSet& sf = surfaces();
    Surface picture;
    // A picture that fails to load leaves the scene as it was, and the fade still runs.
    if (load_image(e_.archives, name, picture)) sf.scene.copy_from(picture);
    if (m == 1 || m == 2) {
      const int step = m == 1 ? 16 : 8;
      start_frame_clock(e_);
      for (int level = 0; level < 255;) {
        // The blend goes to the work surface so that frame stays the unmixed starting picture for
        // every level. It takes the scene only after the loop.
        mmx::frame_crossfade(sf.scene, sf.frame, level, sf.work);
        present_surface(e_, sf.work);
        if (stopped()) return;
        level += step * static_cast<int>(wait_frame(e_, kFramePeriod));
      }
    }
    sf.frame.copy_from(sf.scene);
    present_frame(e_);
  }

  // Shows over the rectangle the blend of `fresh` (its rectangle at (fx, fy))
  // at `level` with the frame surface's rectangle.
  void show_rect_fade(const Surface& fresh, int fx, int fy, int level) {
    const Surface& frame = surfaces().frame;
    Surface& screen = e_.platform.screen();
    // The part of the rectangle on the screen.
    const int left = std::max(r_.x1, 0), top = std::max(r_.y1, 0);
    const int right = std::min({r_.x2, frame.width(), screen.width()});
    const int bottom = std::min({r_.y2, frame.height(), screen.height()});
    // The clipped-off part is skipped in the source too: with x1 = -50, left is 0 and ox is 50, so
    // column 50 of the block lands on screen column 0.
    const int ox = left - r_.x1, oy = top - r_.y1;
    const int w = std::min(right - left, fresh.width() - fx - ox);
    const int h = std::min(bottom - top, fresh.height() - fy - oy);
    if (w > 0 && h > 0) {
      const auto& k = mmx::kernels();
      for (int y = 0; y < h; ++y)
        k.weighted(frame.row(top + y) + left * 3, fresh.row(fy + oy + y) + (fx + ox) * 3,
                   static_cast<size_t>(w) * 3, level, r_.fade.row(oy + y) + ox * 3);
      screen.copy_rect(r_.fade, ox, oy, w, h, left, top);
    }
    e_.platform.present();
  }

  void compose_block() {
    // Starting from the scene rather than the frame keeps text put earlier from showing through
    // the new block.
    r_.block.copy_rect(surfaces().scene, r_.x1, r_.y1, width(), height(), 0, 0);
    const int lines = static_cast<int>(r_.lines.size());
    // Three lines in a rectangle 400 high start at (400 - 96) / 2 = 152. With more lines than fit,
    // the start is negative and the block loses rows at both ends.
    const int c = r_.vertical ? (height() - lines * kTextHeight) / 2 : 0;
    for (int i = 0; i < lines; ++i) {
      const std::string& line = r_.lines[static_cast<size_t>(i)];
      const int y = c + kTextHeight * i;
      if (y >= height()) break;
      if (y + kTextHeight + 2 <= 0) continue;
      int x = 0;
      if (r_.horizontal != 0) {
        const int text = font_.width(line);
        x = r_.horizontal == 1 ? (width() - text) / 2 : width() - text;
      }
      // The black copy, two pixels right and down, is the shadow and must be drawn before the
      // white text.
      font_.draw(r_.block, x + 2, y + 2, line, 0x000000);
      font_.draw(r_.block, x, y, line, 0xFFFFFF);
    }
  }

  void put(int32_t m) {
    if (m == 0 || m == 1) compose_block();
    if (m == 1) {
      start_frame_clock(e_);
      for (int level = 0; level < 255;) {
        show_rect_fade(r_.block, 0, 0, level);
        level += 8 * static_cast<int>(wait_frame(e_, kFramePeriod));
      }
    }
    // The block enters the frame only after the fade, which needs the old frame to blend from.
    // Modes other than 0 and 1 just present the frame again.
    if (m == 0 || m == 1) surfaces().frame.copy_from(r_.block, r_.x1, r_.y1);
    present_frame(e_);
  }

  void era(int32_t m) {
    SurfaceSet& sf = surfaces();
    if (m == 0) {
      // Mode 0 puts back the whole scene, while mode 1 fades and restores only the rectangle.
      sf.frame.copy_from(sf.scene);
    } else if (m == 1) {
      start_frame_clock(e_);
      for (int level = 0; level < 255;) {
        show_rect_fade(sf.scene, r_.x1, r_.y1, level);
        if (stopped()) break;
        level += 8 * static_cast<int>(wait_frame(e_, kFramePeriod));
      }
      sf.frame.copy_rect(sf.scene, r_.x1, r_.y1, width(), height(), r_.x1, r_.y1);
    }
    present_frame(e_);
  }

  void wait(int32_t n) {
    if (r_.mark) {
      // The number counts tenths of a second from the last mark, not from now, so time spent in
      // fades is taken off. With the mark at 5000, WAIT 30 aims at 8000; if the clock already
      // shows 7200, only 800 ms are waited.
      const uint32_t target = *r_.mark + static_cast<uint32_t>(int64_t{n} * 100);
      for (;;) {
        // The signed difference stays right when the 32-bit clock wraps: target 16 less now
        // 4294967280 gives 32.
        const int32_t left = static_cast<int32_t>(target - e_.platform.now_ms());
        if (left <= 0) break;
        e_.process_messages();
        if (stopped()) break;
        if (left < 100) {
          e_.platform.sleep_ms(static_cast<uint32_t>(left));
          break;
        }
        e_.platform.sleep_ms(100);
      }
    }
    // The next wait counts from the moment this one really ended, so a late one moves those after
    // it.
    r_.mark = e_.platform.now_ms();
  }

  TForm1& e_;
  RollPlayer& r_;
  font::TextFont font_;
};

}  // namespace

void play(TForm1& e, std::string_view name) {
  const auto block = load_roll_block(e, name);
  if (!block) return;
  // The steps own copies of their text, so playing does not depend on the script buffer that the
  // block points into.
  const std::vector<Step> steps = parse_script(*block);
  e.roll_player = RollPlayer{};
  e.roll_player.running = true;
  e.modes.screen_type = kRollPlayer;
  Player(e).run(steps);
  // The reset frees the surfaces and clears the running flag along with everything the script set.
  e.roll_player = RollPlayer{};
  e.modes.screen_type = kStory;
}

}  // namespace vestra::roll
