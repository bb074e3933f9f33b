/*
 * Runs the player's settings window as plain data: ui describes the current page, and control
 * applies a text value to one named control. Most controls are rows of one table that ties a
 * control to an integer setting and its key in the store, so display, range checks and saving
 * share the same row. show loads a working copy from the store, opens the dialog and hands its
 * open flag to run_modal; the close button clears that flag. A setting changed here goes at once
 * into the working copy, the engine's settings and the store, except that the screen mode leaves
 * the engine's value alone.
 */
#include "screens/settings_dialog.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "common/sjis.h"
#include "shell/engine.h"
#include "text/font_list.h"
#include "text/glyph_renderer.h"

namespace vestra::settings_dialog {

namespace {

using C = platform::UiDialogControl;
using Field = int32_t& (*)(PlayerSettings&);

// The values are the tab positions: they index kPageCaptions and are what PageControl1 sends, so
// the order of both lists must agree.
enum Page { kSystem, kSound, kText, kCredits, kPreference };

// A control bound to one integer setting.
struct Bound {
  // The name is how control finds the row, while key is the setting's name in the store. The two
  // are independent, and set_bound picks its follow-up work by the key.
  const char* name;
  int page;
  C::Kind kind;
  const char* caption;  // UTF-8 source text
  std::vector<const char*> items;
  int x, y, width, height;
  const char* key;
  // Returns a reference into whichever PlayerSettings it is given, so one row can read and write
  // the working copy as well as the engine's settings.
  Field field;
  int minimum = 0, maximum = 0;  // TrackBar
};

// A lambda can reach an array element such as Vol[2], which a pointer to member could not. It
// captures nothing, so it converts to the plain function pointer in Field.
#define VESTRA_FIELD(member) [](PlayerSettings& s) -> int32_t& { return s.member; }

// clang-format off
const std::vector<Bound>& bound_controls() {
  // A radio group stores the position of its chosen item, so reordering items changes the meaning
  // of stored values. The volume keys count from one and the array from zero: "Vol3" is Vol[2],
  // the music, while the voice is Vol[0].
  static const std::vector<Bound> table = {
      {"RadioGroup1", kSystem, C::Kind::RadioGroup, "スクリーンモード", {"ウィンドウ", "全画面"}, 8, 36, 140, 60, "SMode",
       VESTRA_FIELD(SMode)},
      {"RadioGroup2", kSystem, C::Kind::RadioGroup, "グラフィック表示", {"通常", "高速"}, 156, 36, 140, 60, "GMode",
       VESTRA_FIELD(GMode)},
      {"RadioGroup3", kSystem, C::Kind::RadioGroup, "文字表示速度", {"通常", "高速"}, 304, 36, 140, 60, "Delay",
       VESTRA_FIELD(Delay)},
      {"RadioGroup4", kSystem, C::Kind::RadioGroup, "右クリック割り当て", {"メニュー", "枠消し", "スキップ", "オート", "パニック"}, 8,
       104, 140, 110, "RC_MODE", VESTRA_FIELD(RC_MODE)},
      {"RadioGroup5", kSystem, C::Kind::RadioGroup, "ホイール割り当て", {"シーン巻き戻し", "バックログ"}, 156, 104, 160, 60,
       "WHEEL_MODE", VESTRA_FIELD(WHEEL_MODE)},
      {"RadioGroup6", kSystem, C::Kind::RadioGroup, "Ctrl Shift", {"Ctrl-スキップ Shift-オート",
       "Ctrl-オート Shift-スキップ"}, 8, 222, 300, 60, "CS_SWAP", VESTRA_FIELD(CS_SWAP)},
      {"CheckBox1", kSystem, C::Kind::CheckBox, "未読でスキップ等を止める", {}, 8, 290, 400, 20, "Seen",
       VESTRA_FIELD(Seen)},
      {"CheckBox2", kSystem, C::Kind::CheckBox, "選択時にスキップ等を解除", {}, 8, 312, 400, 20, "BreakonSelect",
       VESTRA_FIELD(BreakonSelect)},
      {"CheckBox3", kSystem, C::Kind::CheckBox, "メモリ使用を節約する（推奨しません）", {}, 8, 334, 400, 20, "MemorySaveMode",
       VESTRA_FIELD(MemorySaveMode)},
      {"CheckBox4", kSystem, C::Kind::CheckBox, "スキップ時、揺らし等を抑制", {}, 8, 356, 400, 20, "EFX_CUT",
       VESTRA_FIELD(EFX_CUT)},
      {"CheckBox5", kSystem, C::Kind::CheckBox, "簡易設定を使わない", {}, 8, 378, 400, 20, "CONFIG_MODE",
       VESTRA_FIELD(CONFIG_MODE)},
      {"CheckBox6", kSound, C::Kind::CheckBox, "BGM", {}, 16, 56, 80, 20, "BGM_ENA", VESTRA_FIELD(BGM_ENA)},
      {"CheckBox7", kSound, C::Kind::CheckBox, "ボイス", {}, 104, 56, 80, 20, "CV1", VESTRA_FIELD(CV1)},
      {"CheckBox8", kSound, C::Kind::CheckBox, "効果音", {}, 192, 56, 80, 20, "SE_ENA", VESTRA_FIELD(SE_ENA)},
      {"TrackBar2", kSound, C::Kind::TrackBar, "BGM", {}, 100, 132, 280, 20, "Vol3", VESTRA_FIELD(Vol[2]),
       -3000, 0},
      {"TrackBar3", kSound, C::Kind::TrackBar, "ボイス", {}, 100, 156, 280, 20, "Vol1", VESTRA_FIELD(Vol[0]),
       -3000, 0},
      {"TrackBar4", kSound, C::Kind::TrackBar, "その他", {}, 100, 180, 280, 20, "Vol2", VESTRA_FIELD(Vol[1]),
       -3000, 0},
      {"CheckBox9", kSound, C::Kind::CheckBox, "SE0", {}, 16, 236, 80, 20, "SE0", VESTRA_FIELD(SE[0])},
      {"CheckBox10", kSound, C::Kind::CheckBox, "SE1", {}, 104, 236, 80, 20, "SE1", VESTRA_FIELD(SE[1])},
      {"CheckBox11", kSound, C::Kind::CheckBox, "SE2", {}, 192, 236, 80, 20, "SE2", VESTRA_FIELD(SE[2])},
      {"CheckBox12", kSound, C::Kind::CheckBox, "SE3", {}, 280, 236, 80, 20, "SE3", VESTRA_FIELD(SE[3])},
      {"CheckBox13", kSound, C::Kind::CheckBox, "SE4", {}, 368, 236, 80, 20, "SE4", VESTRA_FIELD(SE[4])},
      {"CheckBox14", kSound, C::Kind::CheckBox, "クリックで音声再生を止めない", {}, 8, 270, 400, 20, "CV_THROUGH",
       VESTRA_FIELD(CV_THROUGH)},
      {"CheckBox15", kText, C::Kind::CheckBox, "太字", {}, 370, 36, 80, 20, "FONTBold",
       VESTRA_FIELD(FONTBold)},
      {"RadioGroup7", kText, C::Kind::RadioGroup, "フォント描画方法", {"アンチ処理あり（※）", "アンチ処理なし"}, 8, 92, 220, 60,
       "FONTAA", VESTRA_FIELD(FONTAA)},
      // Upright sliders: the top end is 255.
      {"TrackBar5", kText, C::Kind::TrackBar, "R", {}, 24, 206, 24, 120, "TXBG_R", VESTRA_FIELD(TXBG_R), 0,
       255},
      {"TrackBar6", kText, C::Kind::TrackBar, "G", {}, 64, 206, 24, 120, "TXBG_G", VESTRA_FIELD(TXBG_G), 0,
       255},
      {"TrackBar7", kText, C::Kind::TrackBar, "B", {}, 104, 206, 24, 120, "TXBG_B", VESTRA_FIELD(TXBG_B), 0,
       255},
      {"TrackBar8", kText, C::Kind::TrackBar, "A", {}, 144, 206, 24, 120, "TXBG_A", VESTRA_FIELD(TXBG_A), 0,
       255},
  };
  return table;
}
// clang-format on

#undef VESTRA_FIELD

const char* const kPageCaptions[] = {"システム設定", "音設定", "テキスト設定", "著作権表示",
                                     "フィニッシュ"};
// These groups are not in the table. ui builds them in a loop as RadioGroup8 and onward, following
// the table's RadioGroup7.
constexpr int kPreferenceGroups = 3;

const char kCreditText[] =
    "Ogg Vorbis (libogg, libvorbis)\n"
    "Copyright (c) 2002-2020 Xiph.org Foundation\n\n"
    "Redistribution and use in source and binary forms, with or without\n"
    "modification, are permitted provided that the following conditions\n"
    "are met:\n"
    "- Redistributions of source code must retain the above copyright\n"
    "  notice, this list of conditions and the following disclaimer.\n"
    "- Redistributions in binary form must reproduce the above copyright\n"
    "  notice, this list of conditions and the following disclaimer in the\n"
    "  documentation and/or other materials provided with the distribution.\n"
    "- Neither the name of the Xiph.org Foundation nor the names of its\n"
    "  contributors may be used to endorse or promote products derived from\n"
    "  this software without specific prior written permission.\n\n"
    "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS\n"
    "``AS IS'' AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT\n"
    "LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR\n"
    "A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE FOUNDATION\n"
    "OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL,\n"
    "SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES ARISING IN ANY WAY OUT\n"
    "OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF\n"
    "SUCH DAMAGE.";

// Both pictures must be named before ui offers the CONFIG_MODE check box. When it is left out,
// control refuses it too, because it looks for its target among the controls of ui.
bool defines_config_pictures(const TForm1& e) {
  return !e.definition.CFG_GRA[0].empty() && !e.definition.CFG_GRA[1].empty();
}

// The entire text has to be one number that fits an int. "-300" passes, while "", "12x", " 5" and
// "+5" give nullopt.
std::optional<int> whole_number(std::string_view text) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

void fill(TForm1& e) {
  SettingsDialog& d = e.settings_dialog;
  PlayerSettings engine = e.settings;  // the defaults of missing values
  // The plain copy supplies what the table does not cover, such as the font name and size. The
  // loop then lets stored values win over the engine's, so a screen mode that is stored but not
  // yet taken up shows as chosen.
  d.shown = e.settings;
  for (const Bound& b : bound_controls())
    b.field(d.shown) = e.store.read_int(b.key, b.field(engine));
  // The list is rebuilt at each opening. Installed names arrive as UTF-8 and are kept in
  // Shift-JIS, and those that do not convert are left out.
  d.fonts.clear();
  for (const std::string& family : font::installed_families())
    if (auto name = sjis::from_utf8(family); name && offered_font(*name)) d.fonts.push_back(*name);
  d.font_size_text = std::to_string(d.shown.FONTSIZE);
  d.page = 0;
  d.look_changed = false;
}

// Every font change rebuilds the glyphs at once.
void font_changed(TForm1& e) {
  const PlayerSettings& s = e.settings;
  // Without a glyph renderer only the look_changed mark is set. The rebuild follows all three
  // setters, so one call serves a change of face, weight, size or smoothing.
  if (auto& glyphs = e.text_window.glyphs) {
    glyphs->set_font(s.FontName, s.FONTBold != 0);
    glyphs->set_font_size(s.FONTSIZE);
    glyphs->set_antialias(s.FONTAA);
    glyphs->RebuildGlyphCache();
  }
  e.settings_dialog.look_changed = true;
}

// The value is stored as given, so callers check the range first where one applies. The settings
// are written before the follow-up calls, because font_changed reads them from the engine's copy.
void set_bound(TForm1& e, const Bound& b, int32_t value) {
  const std::string_view key = b.key;
  b.field(e.settings_dialog.shown) = value;
  // The screen mode is taken up when the dialog closes, by comparing the stored
  // value with the engine's.
  if (key != "SMode") b.field(e.settings) = value;
  e.store.write_setting(b.key, value);
  if (key == "BGM_ENA")
    e.RestartMusic();
  else if (key.starts_with("Vol"))
    e.ApplyVolumes();
  else if (key.starts_with("FONT"))
    font_changed(e);
  else if (key.starts_with("TXBG_"))
    e.settings_dialog.look_changed = true;
}

// Goes through set_bound so that the change is also saved and marked. A key that is not in the
// table does nothing.
void set_int(TForm1& e, std::string_view key, int32_t value) {
  for (const Bound& b : bound_controls())
    if (b.key == key) set_bound(e, b, value);
}

}  // namespace

bool offered_font(std::string_view sjis_name) {
  // On Windows a leading '@' marks the variant of a font for vertical writing, which is not
  // offered.
  if (sjis_name.empty() || sjis_name.front() == '@') return false;
  // At least one byte must lie outside ASCII, so a name in Latin letters alone is left out. The
  // cast is needed because char may be signed, and a byte such as 0x82 would then be negative and
  // fail the test.
  return std::any_of(sjis_name.begin(), sjis_name.end(),
                     [](char c) { return static_cast<uint8_t>(c) >= 128; });
}

int32_t font_size_from(std::string_view typed) {
  // Reading stops at the first character that is not a digit, so "18pt" gives 18. Empty text,
  // letters or a number too large for 32 bits leave n at 0, which is then clamped like any other
  // value.
  int32_t n = 0;
  std::from_chars(typed.data(), typed.data() + typed.size(), n);
  return std::clamp(n, kFontSizeMin, kFontSizeMax);
}

void show(TForm1& e) {
  SettingsDialog& d = e.settings_dialog;
  // A second call while the dialog is open returns at once and does not reload the working copy.
  if (d.open) return;
  fill(e);
  // The flag must be set before run_modal receives it. ui also returns an empty dialog as long as
  // it is false.
  d.open = true;
  e.run_modal(d.open);
}

// Returns false for a refused value or control, and each branch makes its checks before it changes
// anything. An accepted change is published and returns true.
bool control(TForm1& e, std::string_view name, std::string_view value) {
  SettingsDialog& d = e.settings_dialog;
  // Looking the name up in the current description limits control to what the page shows: a
  // control of another tab, or any control while the dialog is closed, is not found. The local
  // copy also keeps `it` valid while the settings change below.
  const platform::UiDialog shown = ui(e);
  const auto it = std::find_if(shown.controls.begin(), shown.controls.end(),
                               [&](const C& c) { return c.name == name; });
  if (it == shown.controls.end() || !it->enabled || it->kind == C::Kind::Label) return false;
  // Parsed once for all branches. Whether a missing number is an error depends on the control, as
  // buttons, check boxes and the font size do not use it.
  const std::optional<int> number = whole_number(value);

  if (name == "PageControl1") {
    if (!number || *number < 0 || *number > kPreference) return false;
    d.page = *number;
  } else if (name == "Button1") {
    d.open = false;
  } else if (name == "Button2") {
    e.play_test_voice();
  } else if (name == "Button3") {
    const GameDefinition& g = e.definition;
    // The defaults come from the game's definition and are saved like a change made by hand, so
    // they replace the stored background values.
    set_int(e, "TXBG_R", g.TXW_COLOR_R);
    set_int(e, "TXBG_G", g.TXW_COLOR_G);
    set_int(e, "TXBG_B", g.TXW_COLOR_B);
    set_int(e, "TXBG_A", g.TXW_ALPHA);
  } else if (name == "TrackBar1") {
    if (!number) return false;
    // The master volume belongs to the sound object and is not written to the store. Its limits
    // come from the slider that ui built, so -5000 becomes -3000.
    e.sound.master_volume = std::clamp(*number, it->minimum, it->maximum);
    e.ApplyVolumes();
  } else if (name == "ComboBox1") {
    // The number is a position in d.fonts, which ui lists in the same order.
    if (!number || *number < 0 || *number >= static_cast<int>(d.fonts.size())) return false;
    const std::string& font = d.fonts[static_cast<size_t>(*number)];
    d.shown.FontName = e.settings.FontName = font;
    e.store.write_setting("FontName", font);
    font_changed(e);
  } else if (name == "SpinEdit1") {
    // The typed text is kept as it is while the clamped size takes effect, so the field does not
    // change under the player's hands while a number is half typed.
    d.font_size_text = std::string(value);
    d.shown.FONTSIZE = e.settings.FONTSIZE = font_size_from(value);
    e.store.write_setting("FONTSIZE", e.settings.FONTSIZE);
    font_changed(e);
  } else if (name.starts_with("RadioGroup") && d.page == kPreference) {
    if (!number || *number < 0 || *number >= static_cast<int>(it->items.size())) return false;
    e.banks.V(200 + (name.back() - '8')) = *number;
  } else {
    const auto b = std::find_if(bound_controls().begin(), bound_controls().end(),
                                [&](const Bound& x) { return x.name == name; });
    if (b == bound_controls().end()) return false;
    if (b->kind == C::Kind::CheckBox) {
      // A check box carries no value and simply flips. Any stored value other than 0 counts as
      // checked and becomes 0.
      if (!value.empty()) return false;
      set_bound(e, *b, b->field(d.shown) ? 0 : 1);
    } else if (b->kind == C::Kind::RadioGroup) {
      // A position outside the item list is refused, while a slider value outside its range is
      // clamped below: 300 for a background colour becomes 255.
      if (!number || *number < 0 || *number >= static_cast<int>(b->items.size())) return false;
      set_bound(e, *b, *number);
    } else {
      if (!number) return false;
      set_bound(e, *b, std::clamp(*number, b->minimum, b->maximum));
    }
  }
  e.publish_ui();
  return true;
}

// While the dialog is open this answers true for player input. Other kinds of event, and all
// events while it is closed, give false.
bool input(TForm1& e, const platform::InputEvent& ev) {
  return e.settings_dialog.open && platform::is_player_input(ev.kind);
}

// Builds the whole description afresh from the state and changes nothing, so it can be called at
// any time. control depends on it to decide which names are valid.
platform::UiDialog ui(const TForm1& e) {
  const SettingsDialog& d = e.settings_dialog;
  platform::UiDialog out;
  if (!d.open) return out;
  out.name = "TForm11";
  out.caption = "設定";
  out.width = 470;
  out.height = 440;
  out.closable = false;  // only "閉じる" closes it
  auto add = [&](C c) { out.controls.push_back(std::move(c)); };
  auto label = [&](std::string name, std::string caption, int x, int y) {
    add(C{C::Kind::Label, std::move(name), std::move(caption), x, y, 0, 0});
  };
  auto group = [&](std::string name, std::string caption, int x, int y, int w, int h) {
    add(C{C::Kind::GroupBox, std::move(name), std::move(caption), x, y, w, h});
  };
  auto radio_group = [&](std::string name, std::string caption, std::vector<std::string> items,
                         int selected, int x, int y, int w, int h) {
    C c{C::Kind::RadioGroup, std::move(name), std::move(caption), x, y, w, h};
    c.items = std::move(items);
    c.selected = selected;
    add(std::move(c));
  };

  // The tabs are added on every page, or control would refuse PageControl1 and the player could
  // not leave the page.
  C tabs{C::Kind::Tabs, "PageControl1", "", 8, 8, 454, 20};
  for (const char* caption : kPageCaptions) tabs.items.push_back(std::string(caption));
  tabs.selected = d.page;
  add(tabs);

  // The table's accessors take a modifiable PlayerSettings, and e is const here, so they are given
  // a copy.
  PlayerSettings values = d.shown;
  for (const Bound& b : bound_controls()) {
    if (b.page != d.page) continue;
    if (std::string_view(b.key) == "CONFIG_MODE" && !defines_config_pictures(e)) continue;
    const int32_t v = b.field(values);
    if (b.kind == C::Kind::RadioGroup) {
      radio_group(b.name, b.caption, {b.items.begin(), b.items.end()}, v, b.x, b.y, b.width,
                  b.height);
      continue;
    }
    C c{b.kind, b.name, b.caption, b.x, b.y, b.width, b.height};
    // The same value fills both fields, so a check box and a slider need no separate code. The
    // limits are 0 for a check box, as its table row sets none.
    c.checked = v != 0;
    c.value = v;
    c.minimum = b.minimum;
    c.maximum = b.maximum;
    // A slider's caption moves into a label of its own. An upright slider has it underneath: R at
    // (24, 206), 120 high, gets its label at (30, 330). A level one has it at the left edge of the
    // same row, so the music label is at (16, 132).
    if (b.kind == C::Kind::TrackBar) {
      c.caption.clear();
      if (b.height > b.width)
        label("Label" + std::string(b.key), b.caption, b.x + 6, b.y + b.height + 4);
      else
        label("Label" + std::string(b.key), b.caption, 16, b.y);
    }
    add(std::move(c));
  }

  switch (d.page) {
    case kSound: {
      group("GroupBox1", "音声出力", 8, 36, 454, 44);
      group("GroupBox2", "ボリューム", 8, 88, 454, 120);
      group("GroupBox3", "効果音詳細設定", 8, 216, 454, 44);
      label("Label1", "全体音量", 16, 108);
      // Built by hand because its value lives in the sound object and not in the settings. control
      // reads the limits given here.
      C master{C::Kind::TrackBar, "TrackBar1", "", 100, 108, 280, 20};
      master.value = e.sound.master_volume;
      master.minimum = -3000;
      master.maximum = 0;
      add(master);
      add(C{C::Kind::Button, "Button2", "ボイス", 388, 156, 60, 20});
      break;
    }
    case kText: {
      label("Label2", "フォント指定(※)", 8, 40);
      // The caption shows the font in use when the list does not hold its name.
      C fonts{C::Kind::ComboBox, "ComboBox1", sjis::to_utf8(d.shown.FontName), 120, 36, 240, 20};
      for (size_t i = 0; i < d.fonts.size(); ++i) {
        fonts.items.push_back(sjis::to_utf8(d.fonts[i]));
        // The names are compared in Shift-JIS, as both are stored, and only the displayed items
        // are converted to UTF-8.
        if (d.fonts[i] == d.shown.FontName) fonts.selected = static_cast<int>(i);
      }
      add(fonts);
      label("Label3", "フォントサイズ", 8, 68);
      add(C{C::Kind::Edit, "SpinEdit1", d.font_size_text, 120, 64, 60, 20});
      label("Label4", "※. 問題が生ずる場合、readme.txt をご確認ください。", 8, 160);
      group("GroupBox4", "テキスト背景", 8, 184, 454, 170);
      C sample{C::Kind::ColourBox, "Shape1", "", 200, 206, 120, 120};
      // Red is in the lowest byte: R 255, G 128 and B 0 give 0x0080FF. Each part is clamped first,
      // because a value above 255 would spill into the next colour.
      sample.colour = static_cast<uint32_t>(std::clamp(values.TXBG_R, 0, 255)) |
                      static_cast<uint32_t>(std::clamp(values.TXBG_G, 0, 255)) << 8 |
                      static_cast<uint32_t>(std::clamp(values.TXBG_B, 0, 255)) << 16;
      add(sample);
      add(C{C::Kind::Button, "Button3", "Default", 340, 206, 80, 24});
      break;
    }
    case kCredits:
      label("Label5", "本製品は以下の技術及び著作物を利用しております", 8, 40);
      label("Memo1", kCreditText, 8, 64);
      break;
    case kPreference:
      for (int i = 0; i < kPreferenceGroups; ++i) {
        // The selection comes from the variable banks and not from the working copy of the
        // settings.
        const int32_t chosen = e.banks.vars[static_cast<size_t>(Banks::kVBase + 200 + i)];
        // i = 0 gives RadioGroup8 at x = 8, and i = 1 gives RadioGroup9 at x = 156.
        radio_group("RadioGroup" + std::to_string(8 + i), "設定" + std::to_string(i + 1),
                    {"選択肢を表示", "固定1", "固定2"}, chosen, 8 + 148 * i, 36, 140, 80);
      }
      break;
    default:
      break;
  }
  // Added after the page's own controls whatever the tab, since the window itself cannot be closed
  // and the player needs this button on every page.
  add(C{C::Kind::Button, "Button1", "閉じる", 382, 408, 80, 24});
  return out;
}

}  // namespace vestra::settings_dialog
