/*
 * Gathers the engine's state into one JSON object and writes it to a file as a single line.
 * dump_state fills in the clock, variable banks, flags, settings and menu state, and hands the
 * same object to the other dump methods, which add their own parts. Names and texts held in
 * Shift-JIS are turned into UTF-8 on the way in, because the JSON library throws when it has to
 * write a string that is not valid UTF-8.
 */
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/sjis.h"
#include "shell/engine.h"

namespace vestra {

using nlohmann::json;

namespace {

// The caller must keep from + count within Banks::kSize, as the iterators do no checking.
json range(const std::array<int32_t, Banks::kSize>& vars, int from, int count) {
  return json(std::vector<int32_t>(vars.begin() + from, vars.begin() + from + count));
}

// Gives the indexes of the set bits: bits 0, 3 and 7 give [0,3,7]. Starting from json::array()
// makes an empty bank come out as [] and not null.
json set_bits(const BitBank& bank) {
  json out = json::array();
  for (int i = 0; i < bank.size(); ++i)
    if (bank.test(i)) out.push_back(i);
  return out;
}

// The keys are the value names of the settings store, so a dump can be laid beside it. screen_mode
// is left out, being derived from SMode and the desktop's width.
json settings_json(const PlayerSettings& s) {
  auto u = [](const std::string& t) { return sjis::to_utf8(t); };
  json j = {{"CDDir", u(s.CDDir)},       {"Left", s.Left},
            {"Top", s.Top},              {"BGM_ENA", s.BGM_ENA},
            {"SE_ENA", s.SE_ENA},        {"Delay", s.Delay},
            {"GMode", s.GMode},          {"SMode", s.SMode},
            {"Clear", s.Clear},          {"Seen", s.Seen},
            {"SkipMode", s.SkipMode},    {"BreakonSelect", s.BreakonSelect},
            {"MemorySaveMode", s.MemorySaveMode}, {"FontName", u(s.FontName)},
            {"DirectSoundGlobal", s.DirectSoundGlobal}, {"AnimQuality", s.AnimQuality},
            {"RC_MODE", s.RC_MODE},      {"WHEEL_MODE", s.WHEEL_MODE},
            {"CS_SWAP", s.CS_SWAP},      {"EFX_CUT", s.EFX_CUT},
            {"CONFIG_MODE", s.CONFIG_MODE}, {"DatePanel", s.DatePanel},
            {"TXWStyle", s.TXWStyle},    {"CV_THROUGH", s.CV_THROUGH},
            {"CV1", s.CV1},              {"CV2", s.CV2},
            {"FONTAA", s.FONTAA},        {"FONTSIZE", s.FONTSIZE},
            {"FONTBold", s.FONTBold},    {"PlayerName", u(s.PlayerName)},
            {"PlayerName2", u(s.PlayerName2)}, {"LastSaveSlot", s.LastSaveSlot},
            {"TXBG_R", s.TXBG_R},        {"TXBG_G", s.TXBG_G},
            {"TXBG_B", s.TXBG_B},        {"TXBG_A", s.TXBG_A},
            {"TXBG_A2", s.TXBG_A2}};
  // The names must be built with the same prefixes, offsets and digits as in read_settings, or the
  // dump would no longer match the store.
  for (int i = 0; i < 5; ++i) {
    j[numbered_name("SE", i)] = s.SE[i];
    j[numbered_name("SE_LVL", i)] = s.SE_LVL[i];
  }
  for (int i = 0; i < 4; ++i) j[numbered_name("Vol", i + 1)] = s.Vol[i];
  for (int i = 0; i < 10; ++i) j[numbered_name("GV", i, 2)] = s.GV[i];
  return j;
}

}  // namespace

json TForm1::dump_state() {
  json out;
  out["time_ms"] = platform.now_ms();
  out["shell"] = {{"idle_counter", modes.idle_counter},
                  {"timer_counter", modes.timer_counter},
                  {"first_start", modes.first_start},
                  {"window_focused", modes.window_focused}};
  dump_script(out);
  // The four banks are stretches of the one array banks.vars, each with its own base; G has 10
  // values where the others have 1000.
  out["V"] = range(banks.vars, Banks::kVBase, 1000);
  out["S"] = range(banks.vars, Banks::kSBase, 1000);
  out["G"] = range(banks.vars, Banks::kGBase, 10);
  out["P"] = range(banks.vars, Banks::kPBase, 1000);
  out["flags"] = {{"F", set_bits(banks.F)},   {"E", set_bits(banks.E)},
                  {"T", set_bits(banks.T)},   {"CG", set_bits(banks.CG)},
                  {"scene", set_bits(banks.scene)}, {"read", set_bits(banks.read)}};
  json regs = json::array();
  for (const auto& r : banks.registers) regs.push_back(sjis::to_utf8(r));
  out["registers"] = regs;
  out["title_text"] = sjis::to_utf8(banks.title_text);
  out["settings"] = settings_json(settings);
  out["ui"] = {{"popup", menus.popup},
               {"dialog", modal_dialog_name()},
               {"confirmation", modes.confirmation_panel},
               {"menu_lock", modes.menu_lock},
               {"full_screen", graphics.full_screen || graphics.borderless},
               {"cursor", choices.cursor}};
  dump_layers(out);
  dump_text(out);
  dump_choices(out);
  dump_sound(out);
  return out;
}

// Output to a stream that failed to open does nothing and leaves it failed, so the one test after
// writing also catches a path that could not be opened. Binary mode keeps the line end a single
// byte on Windows.
void TForm1::write_dump(const std::filesystem::path& path) {
  std::ofstream f(path, std::ios::binary);
  f << dump_state().dump() << '\n';
  if (!f) log("dump: cannot write ", path.string());
}

}  // namespace vestra
