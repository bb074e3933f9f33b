// The command dispatcher: the commands that steer the script itself, and the
// hand-over of the others to the subsystems that own their effects.
#include <string>

#include "common/sjis.h"
#include "graphics/transitions.h"
#include "script/command_table.h"
#include "script/script_text.h"
#include "shell/engine.h"

namespace vestra {

using script_text::at;
using script_text::from;

namespace {

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Keywords are plain ASCII, so folding single bytes is enough: a trail byte can
// only follow a lead byte, which no keyword holds.
bool keyword_matches(std::string_view line, std::string_view keyword) {
  if (line.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i)
    if (fold(line[i]) != fold(keyword[i])) return false;
  return true;
}

constexpr size_t kLabelSize = 127;

// Both views point into the parsed line, so they last only as long as it is unchanged; `chain` and
// `call` copy them into strings before loading a script.
struct Target {
  std::string_view name, label;
  bool has_label = false;
};

// SCRIPT[:LABEL] from `arg`, the name ending at a blank, a colon or the end of
// the line, scanning no further than `limit` bytes into the line.
Target parse_target(std::string_view line, size_t arg, size_t limit) {
  // `limit` counts from the start of the line, not from `arg`. In "*call SUB:TOP" the argument
  // starts at 6, the scan stops at the colon at 9, and the result is name "SUB" with label "TOP".
  size_t i = arg;
  const size_t end = std::min(line.size(), limit);
  while (i < end && line[i] != ' ' && line[i] != ':') ++i;
  Target t;
  t.name = line.substr(std::min(arg, line.size()), i > arg ? i - arg : 0);
  if (at(line, i) == ':') {
    t.label = from(line, i + 1);
    t.has_label = true;
  }
  return t;
}

std::string name_field(std::string_view name) {
  return std::string(script_text::cut(name, kNameSize - 1));
}

// The ranges hold 38 + 31 + 50 + 37 + 44 + 21 + 7 = 228 flags, the divisor `special 6` uses for
// its percentage. A change to a range must change that number too.
int32_t count_completion_flags(const BitBank& e) {
  static constexpr int kRanges[][2] = {{1, 38},    {101, 131}, {201, 250}, {301, 337},
                                       {401, 444}, {501, 521}, {601, 607}};
  int32_t n = 0;
  for (const auto& r : kRanges)
    for (int i = r[0]; i <= r[1]; ++i) n += e.test(i);
  return n;
}

}  // namespace

// The result is both the table position and the Command value, so table and enum must keep the
// same order. Since a prefix is enough, "exitgame" has to stand before "exit" or it could not be
// reached.
int find_command(std::string_view after_marker) {
  for (size_t i = 0; i < kCommands.size(); ++i)
    if (keyword_matches(after_marker, kCommands[i].keyword)) return static_cast<int>(i);
  return -1;
}

// The callback captures nothing and gets the form back through the owner pointer.
// run_assignment_list calls it after storing S000 or S028.
ScriptContext TForm1::script_context() {
  return ScriptContext{banks, random, [](void* owner) { static_cast<TForm1*>(owner)->refresh_menu_enabling(); },
                       this};
}

// Without `force` the BreakonSelect setting decides whether skipping survives a choice or a menu;
// `break`, `roll` and `viewer` force the stop. A nonzero S(26) also makes `sleep` pass without
// waiting, so it is cleared here as well.
void TForm1::stop_skip_and_auto(bool force) {
  if (!force && !settings.BreakonSelect) return;
  modes.skip_mode = 0;
  banks.S(60) = 0;
  banks.S(61) = 0;
  banks.S(26) = 0;
  if (modes.screen_type == kStory) refresh_quick_buttons();
}

void TForm1::jump_to_label(std::string_view label) {
  // The view is limited to the bytes really held, even if script.size is negative or larger than
  // the image.
  const std::string_view image(reinterpret_cast<const char*>(script.image.data()),
                               static_cast<size_t>(std::clamp<int32_t>(script.size, 0, static_cast<int32_t>(script.image.size()))));
  // Labels hold at most 127 bytes; a longer one is compared by its first 127.
  label = script_text::cut(label, kLabelSize);
  const int32_t at_colon = script_text::find_named_line(image, 0, ":", label);
  // An unknown label leaves the read position alone, so the script simply goes on with its next
  // line.
  if (at_colon < 0) return;
  // Steps over the colon, the label and the terminating NUL: a colon at 100 with label "TOP" gives
  // 105, the start of the following line.
  script.read_offset = at_colon + 1 + static_cast<int32_t>(label.size()) + 1;
  script.need_line = true;
}

// The call stack must not be empty; `end` checks that first. The name and offset are set after the
// load so that the caller's saved values are the ones that remain.
void TForm1::return_to_caller() {
  const CallFrame frame = script.call_stack.back();
  script.call_stack.pop_back();
  load_script(frame.name, 1);
  script.name = frame.name;
  script.read_offset = frame.offset;
  script.need_line = true;
}

// Runs one command; `index` must be a valid table position, not the -1 of find_command. A result
// of 2 means that script.line has been replaced by the command behind an `if`. `line` and `arg`
// are views into script.line and must not be used after it is assigned.
int TForm1::dispatch_command(int index) {
  const std::string_view line = script.line;
  const CommandKeyword& k = kCommands[static_cast<size_t>(index)];
  // One byte for the marker, then the keyword and its separator: "*shake 3,8" gives 1 + 5 + 1 = 7,
  // so the argument is "3,8". Keywords that end in a blank already include their separator.
  const size_t arg_at = 1 + k.keyword.size() + (k.separator ? 1 : 0);
  const std::string_view arg = from(line, arg_at);
  auto number = [&] { return parse_number(arg); };
  // `music` fades out at a negative speed; `mark` leaves negative numbers alone.
  auto signed_number = [&] { return parse_signed_number(arg); };
  const bool effects_cut = modes.skip_mode && settings.EFX_CUT;

  switch (static_cast<Command>(index)) {
    case kGra: {
      cmd_gra(arg, false);
      // The abort request is taken and cleared at once, so that a later `gra` does not see it
      // again; only the value 2 leads to the quit question.
      const int32_t abort = modes.transition_abort;
      if (abort == 0) return 0;
      modes.transition_abort = 0;
      if (abort == 2) ask_quit_after_transition(*this);
      return 1;
    }
    case kGrb: cmd_gra(arg, true); return 0;
    case kMusic: cmd_music(signed_number()); return 0;
    case kCv: cmd_cv(arg); return 0;
    case kGo: jump_to_label(arg); return 0;
    case kClrb: cmd_clrb(arg); return 0;
    case kSelect: stop_skip_and_auto(false); cmd_select(); return 1;
    case kClickmap: stop_skip_and_auto(false); cmd_clickmap(arg); return 1;
    case kSwitch: cmd_switch(arg); return 1;
    case kChain: {
      const Target t = parse_target(line, arg_at, 128);
      // `chain` gives up all callers, so an `end` in the new script has nowhere to return to. The
      // label is looked up only after a successful load, because the search runs over the loaded
      // image.
      script.call_stack.clear();
      script.name = name_field(t.name);
      reset_script_runtime();
      const std::string name(t.name), label(t.label);
      if (load_script(name, 1) && t.has_label) jump_to_label(label);
      return 1;
    }
    case kWaitVEnd:
      if (sound_device_present) modes.voice_wait = true;
      return 1;
    case kSpr: update_screen(cmd_spr(arg)); return 0;
    case kCalc: run_assignment_list(script_context(), arg); return 0;
    case kIf: {
      // Offset 4 is the marker plus "if ". For "*if (V001=3) *go TOP" a true condition leaves "*go
      // TOP" as the new line and returns 2, while "*if (V001=3) TOP" jumps straight to the label.
      if (!evaluate_condition(script_context(), from(line, 4))) return 1;
      size_t i = 4;
      const size_t scan = std::min<size_t>(line.size(), 200);
      while (i < scan && line[i] != ')') ++i;
      if (at(line, i) == ')') ++i;
      while (at(line, i) == ' ') ++i;
      const char first = at(line, i);
      if (first == '*' || first == '@' || first == '!') {
        // A target too long for the rewrite is not run.
        if (line.size() - i >= 200) return 1;
        // The copy is built before the assignment, since its source lies inside the string being
        // replaced.
        script.line = std::string(from(line, i));
        return 2;
      }
      jump_to_label(std::string(from(line, i)));
      return 1;
    }
    case kPtset: cmd_ptset(arg); return 0;
    case kCall: {
      const Target t = parse_target(line, arg_at, 100);
      // A tenth level has no room on the stack: the call is refused and the
      // script goes on after it.
      if (script.call_stack.size() >= static_cast<size_t>(kCallDepth)) return 1;
      // The return place is taken before the load and pushed only when the load succeeds, so a
      // failed call leaves the stack as it was.
      const CallFrame frame{script.name, script.read_offset};
      const std::string label(t.label);
      bool loaded;
      if (at(arg, 0) == '$') {
        // "$3" takes the script name from register 3, and a character that is no digit selects
        // register 0. A label still comes from the command line itself.
        const char d = at(arg, 1);
        const std::string reg = banks.registers[d >= '0' && d <= '9' ? static_cast<size_t>(d - '0') : 0];
        script.name = name_field(reg);
        loaded = load_script(reg, 1);
      } else {
        const std::string name(t.name);
        loaded = load_script(name, 1);
        if (loaded) script.name = name_field(name);
      }
      if (loaded) {
        reset_script_runtime();
        script.call_stack.push_back(frame);
        if (t.has_label) jump_to_label(label);
      }
      return 1;
    }
    case kEnd:
      // Inside a called script `end` only goes back one level. With no caller it acts like `exit`
      // and `vend`, which never look at the stack.
      if (!script.call_stack.empty()) {
        return_to_caller();
        return 1;
      }
      [[fallthrough]];
    case kExit:
    case kVend:
      if (script.replay_mode == 1) return_to_gallery();
      else if (script.replay_mode == 2) end_recollection_scene();
      return 1;
    case kMode: SetNovelMode(number()); return 1;
    case kLoad: stop_skip_and_auto(false); cmd_load(); return 1;
    case kGameinit:
      // Only F, T and the thousand V variables are reset; the S and G variables and the E, CG and
      // read bits keep their values.
      banks.F.clear();
      banks.T.clear();
      std::fill(banks.vars.begin() + Banks::kVBase, banks.vars.begin() + Banks::kVBase + 1000, 0);
      reset_effects();
      return 0;
    case kWinClose: CloseTextWindow(); return 0;
    case kSpecial: {
      if (effects_cut) return 1;
      switch (at(arg, 0)) {
        case '0': special_flash(); break;
        case '1': special_jolt(); break;
        case '2': {
          int32_t v[3] = {};
          // Each pass finds the next comma and reads the number behind it, with `p` moving past
          // its digits. "2,10,20" gives 10, 20 and 0, as missing values stay 0.
          size_t p = 0;
          for (auto& x : v) {
            p = arg.find(',', p);
            if (p == std::string_view::npos) break;
            x = parse_number(arg, ++p);
          }
          special_darken_bands(v[0], v[1], v[2]);
          break;
        }
        case '3': case '4':
          // modal_busy is a counter, so each increment needs its own decrement.
          ++modes.modal_busy;
          special_sepia();
          --modes.modal_busy;
          break;
        case '5': ending_roll(); break;
        case '6': draw_completion_count(count_completion_flags(banks.E) * 100 / 228); break;
        default: break;
      }
      return 1;
    }
    case kGameclr: {
      // The unsigned addition wraps at the top of the range, where a signed one would be
      // undefined.
      const int32_t count = static_cast<int32_t>(static_cast<uint32_t>(store.read_clear_count()) + 1u);
      store.write_clear_count(count);
      banks.S(100) = count;
      banks.E.set(999);
      // Written last, after S(100) and flag E999 have taken their new values.
      write_system_save();
      return 0;
    }
    case kPartsload: cmd_partsload(arg); return 0;
    case kMovie: cmd_movie(arg); return 0;
    case kMark: cmd_mark(signed_number()); return 0;
    case kBg: cmd_bg(arg); return 0;
    case kFix:
      cmd_fix();
      banks.S(23) = 0;
      return 0;
    case kSleep: {
      // While skipping, or with S(26) set, the script goes on without a pause.
      if (modes.skip_mode || banks.S(26) != 0) return 0;
      // The argument is divided by 30 with the fraction dropped: 1000 gives 33. Anything below 30
      // would give 0 and is stored as -1 instead.
      const int32_t idle_calls = number() / 30;
      modes.sleep_counter = idle_calls == 0 ? -1 : idle_calls;
      return 1;
    }
    case kSeltree: stop_skip_and_auto(false); cmd_seltree(number()); return 1;
    case kString: {
      // The digit picks the register and the text starts two bytes in: "3 abc" puts "abc" into
      // register 3.
      const char d = at(arg, 0);
      // Only the ten registers exist; another register number changes nothing.
      if (d >= '0' && d <= '9')
        banks.registers[static_cast<size_t>(d - '0')] = std::string(script_text::cut(from(arg, 2), 63));
      return 0;
    }
    case kDirect: cmd_direct(arg); return 0;
    case kSave: stop_skip_and_auto(false); cmd_save(); return 1;
    case kBreak: stop_skip_and_auto(true); return 1;
    case kWinOpen: OpenTextWindow(); return 0;
    case kTitle: banks.title_text = std::string(script_text::cut(arg, 63)); return 0;
    case kBackto: banks.S(10) = script.line_start; return 0;
    case kMap: stop_skip_and_auto(false); cmd_map(arg); return 1;
    case kBgAnim: cmd_bg_anim(arg); return 0;
    case kRoll: stop_skip_and_auto(true); cmd_roll(arg); return 1;
    case kAnim: cmd_anim(arg); return 1;
    case kShake: {
      if (effects_cut) return 1;
      // These defaults stand for values left out: "3" shakes with 3, 20 and 50, "3,8" with 3, 8
      // and 50. Commas are looked for only in the first 50 bytes of the line.
      int32_t amplitude = 20, period = 50;
      const std::string_view head = script_text::cut(line, 50);
      if (const size_t c1 = head.find(','); c1 != std::string_view::npos) {
        amplitude = parse_number(from(line, c1 + 1));
        if (const size_t c2 = head.find(',', c1 + 1); c2 != std::string_view::npos)
          period = parse_number(from(line, c2 + 1));
      }
      cmd_shake(number(), amplitude, period);
      return 1;
    }
    case kCjmp: {
      // A bare `cjmp` branches on S(6), where `setname` leaves its result.
      const int32_t v = arg.empty() ? banks.S(6) : evaluate_expression(script_context(), arg);
      const std::string_view image(reinterpret_cast<const char*>(script.image.data()),
                                   static_cast<size_t>(std::clamp<int32_t>(script.size, 0, static_cast<int32_t>(script.image.size()))));
      const size_t start = static_cast<size_t>(std::max(script.read_offset, 0));
      const int32_t close = script_text::find_line_starting(image, start, '}');
      // Without its closing line the blocks run to the end of the script.
      const int64_t past = close >= 0 ? int64_t{close} + 2 : script_text::kNowhere;
      // Counts "{" lines from 0: value 1 continues two bytes after the second one, past the brace
      // and its NUL. A value with no block goes past the closing "}" line, and a negative value
      // just reads on with the next line.
      if (v >= 0) {
        int64_t target = past;
        int32_t n = 0;
        for (size_t p = start; p < image.size(); p = script_text::next_line(image, p)) {
          if (image[p] != '{') continue;
          // A "{" line behind the closing line belongs to another group and must not be counted.
          if (static_cast<int64_t>(p) >= past) break;
          if (n++ == v) {
            target = static_cast<int64_t>(p) + 2;
            break;
          }
        }
        script.read_offset = static_cast<int32_t>(target);
      }
      script.need_line = true;
      return 0;
    }
    case kSetname:
      ++modes.modal_busy;
      stop_skip_and_auto(false);
      show_name_entry();
      // 0 means that both names are still the defaults, 1 that at least one differs.
      banks.S(6) = (banks.registers[0] == definition.DEFAULT_NAME &&
                    banks.registers[1] == definition.DEFAULT_NAME2)
                       ? 0
                       : 1;
      --modes.modal_busy;
      return 1;
    case kOvr:
      cmd_ovr(arg);
      text.shown = false;
      return 1;
    case kViewer: stop_skip_and_auto(true); cmd_viewer(arg); return 1;
    case kSe:
      if (!effects_cut) cmd_se(arg);
      return 0;
    case kSeloop:
      if (!effects_cut) cmd_seloop(arg);
      return 0;
    case kSeoff: cmd_seoff(); return 0;
    case kExitgame: close(); return 1;
    case kRec:
      banks.F.clear();
      std::fill(banks.vars.begin() + Banks::kVBase, banks.vars.begin() + Banks::kVBase + 1000, 0);
      script.scene_start_name = name_field(script.last_loaded);
      // A value of 2 in S(151) is kept along with S(152); any other value starts again at 1 with
      // S(152) cleared.
      if (banks.S(151) == 2) {
        banks.S(153) = 0;
      } else {
        banks.S(151) = 1;
        banks.S(152) = 0;
        banks.S(153) = 0;
      }
      return 0;
    case kTwSet: tw_set(number()); return 0;
    case kObj: cmd_obj(arg); return 0;
    case kSroll: cmd_sroll(); return 1;
    case kScroll: cmd_scroll(arg); return 1;
    case kKaisou: cmd_kaisou(); return 1;
    case kChgprm: cmd_chgprm(); return 1;
    case kCgfull: {
      // A count above the CG bank's 4000 bits does no harm, as BitBank::set ignores numbers
      // outside its range.
      const int32_t n = gallery_picture_count();
      for (int32_t i = 0; i < n; ++i) banks.CG.set(i);
      return 1;
    }
    case kEffect:
      if (!effects_cut) cmd_effect(arg);
      return 1;
    case kManpu: cmd_manpu(arg); return 0;
    case kSprmv: cmd_sprmv(arg); return 1;
    case kEfxanim: cmd_efxanim(arg); return 1;
    case kWipeset: cmd_wipeset(arg); return 1;
    case kConfig: cmd_config(); return 1;
    case kWeb: platform.open_url(sjis::to_utf8(arg)); return 1;
  }
  return 0;
}

}  // namespace vestra
