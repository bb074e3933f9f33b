/*
 * Reads and writes the player's settings through the platform's registry object. Most calls use
 * the key and section that the game definition names; the clear counter and the developer values
 * go to fixed keys of their own. A read hands back a default when the store holds no value, so a
 * first start still yields a full PlayerSettings, and nothing is written by reading. There is no
 * cache: a write changes the store but not a PlayerSettings that was read earlier.
 */
#include "shell/settings.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vestra {

// Pads on the left and does not cut: ("GV", 7, 2) gives "GV07", while 123 with two digits stays
// "123". The size test also keeps the unsigned subtraction from wrapping round to a huge count.
std::string numbered_name(std::string_view prefix, int n, int digits) {
  std::string number = std::to_string(n);
  if (static_cast<int>(number.size()) < digits) number.insert(0, digits - number.size(), '0');
  return std::string(prefix) + number;
}

// The fallback is returned but not stored, so a value the player never set goes on following its
// default.
int32_t SettingsStore::read_int(std::string_view name, int32_t fallback) {
  return registry_.read_int(definition_.MAKER_REG, definition_.GAME_ID, name).value_or(fallback);
}

std::string SettingsStore::read_string(std::string_view name, std::string_view fallback) {
  return registry_.read_string(definition_.MAKER_REG, definition_.GAME_ID, name)
      .value_or(std::string(fallback));
}

// Takes off one trailing separator, so "D:\GAME\" becomes "D:\GAME". An empty value is tested
// first because back() must not be called on an empty string.
std::string SettingsStore::read_media_folder() {
  std::string dir = read_string("CDDir", "NULL");
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

PlayerSettings SettingsStore::read_settings(platform::Size desktop) {
  const GameDefinition& d = definition_;
  PlayerSettings s;
  s.CDDir = read_media_folder();
  // On a 1920 x 1080 desktop the defaults are (1920 - 808) / 2 = 556 and (1080 - 624) / 2 = 228.
  // They go negative when the desktop is smaller than the window.
  s.Left = read_int("Left", (desktop.width - kWindowWidth) / 2);
  s.Top = read_int("Top", (desktop.height - kWindowHeight) / 2);
  s.BGM_ENA = read_int("BGM_ENA", 1);
  s.SE_ENA = read_int("SE_ENA", 1);
  s.Delay = read_int("Delay", 0);
  s.GMode = read_int("GMode", 0);
  s.SMode = read_int("SMode", 0);
  // SMode keeps the stored choice and screen_mode the one in force: a stored 0 becomes 2 on a
  // desktop at most 600 pixels wide, and other values pass unchanged.
  s.screen_mode = (s.SMode == 0 && desktop.width <= 600) ? 2 : s.SMode;
  s.Clear = read_int("Clear", 0);
  s.Seen = read_int("Seen", 1);
  s.SkipMode = read_int("SkipMode", 0);
  s.BreakonSelect = read_int("BreakonSelect", 1);
  s.MemorySaveMode = read_int("MemorySaveMode", 0);
  s.FontName = read_string("FontName", d.FONT_NAME);
  s.DirectSoundGlobal = read_int("DirectSoundGlobal", 0);
  s.AnimQuality = read_int("AnimQuality", 0);
  s.RC_MODE = read_int("RC_MODE", 0);
  s.WHEEL_MODE = read_int("WHEEL_MODE", 0);
  s.CS_SWAP = read_int("CS_SWAP", 0);
  s.EFX_CUT = read_int("EFX_CUT", 1);
  s.CONFIG_MODE = read_int("CONFIG_MODE", 0);
  s.DatePanel = read_int("DatePanel", 1);
  s.TXWStyle = read_int("TXWStyle", 1);
  s.CV_THROUGH = read_int("CV_THROUGH", 0);
  s.CV1 = read_int("CV1", 1);
  s.CV2 = read_int("CV2", 1);
  // These names count from 0, "SE0" to "SE4", while the volumes below count from 1: Vol[0] is
  // stored as "Vol1" and Vol[3] as "Vol4".
  for (int i = 0; i < 5; ++i) s.SE[i] = read_int(numbered_name("SE", i), 1);
  for (int i = 0; i < 5; ++i) s.SE_LVL[i] = read_int(numbered_name("SE_LVL", i), 0);
  const int32_t vol_defaults[4] = {d.VOLUME1, d.VOLUME2, d.VOLUME3, d.VOLUME4};
  for (int i = 0; i < 4; ++i) s.Vol[i] = read_int(numbered_name("Vol", i + 1), vol_defaults[i]);
  s.FONTAA = read_int("FONTAA", 0);
  // Points: a hand-edited size far past the glyph cell would only make the
  // renderer draw pictures no cell can hold.
  s.FONTSIZE = std::clamp(read_int("FONTSIZE", 19), 1, kFontSizeLimit);
  s.FONTBold = read_int("FONTBold", 0);
  s.PlayerName = read_string("PlayerName", d.DEFAULT_NAME);
  s.PlayerName2 = read_string("PlayerName2", d.DEFAULT_NAME2);
  s.LastSaveSlot = read_int("LastSaveSlot", 0);
  for (int i = 0; i < 10; ++i) s.GV[i] = read_int(numbered_name("GV", i, 2), 0);
  s.TXBG_R = read_int("TXBG_R", d.TXW_COLOR_R);
  s.TXBG_G = read_int("TXBG_G", d.TXW_COLOR_G);
  s.TXBG_B = read_int("TXBG_B", d.TXW_COLOR_B);
  s.TXBG_A = read_int("TXBG_A", d.TXW_ALPHA);
  s.TXBG_A2 = read_int("TXBG_A2", d.TXW_ALPHA2);
  return s;
}

void SettingsStore::write_setting(std::string_view name, int32_t value) {
  registry_.write_int(definition_.MAKER_REG, definition_.GAME_ID, name, value);
}

void SettingsStore::write_setting(std::string_view name, std::string_view value) {
  registry_.write_string(definition_.MAKER_REG, definition_.GAME_ID, name, value);
}

// This is a different value from the "Clear" that read_settings loads: it lies under the fixed
// maker key, whatever the game definition names.
int32_t SettingsStore::read_clear_count() {
  return registry_.read_int(kMakerKey, kMakerSection, "Clear").value_or(0);
}

void SettingsStore::write_clear_count(int32_t value) {
  registry_.write_int(kMakerKey, kMakerSection, "Clear", value);
}

int32_t SettingsStore::read_developer_int(std::string_view section, std::string_view name,
                                          int32_t fallback) {
  return registry_.read_int(kDeveloperKey, section, name).value_or(fallback);
}

std::string SettingsStore::read_developer_string(std::string_view section,
                                                 std::string_view name,
                                                 std::string_view fallback) {
  return registry_.read_string(kDeveloperKey, section, name).value_or(std::string(fallback));
}

void SettingsStore::write_developer(std::string_view section, std::string_view name,
                                    int32_t value) {
  registry_.write_int(kDeveloperKey, section, name, value);
}

void SettingsStore::write_developer(std::string_view section, std::string_view name,
                                    std::string_view value) {
  registry_.write_string(kDeveloperKey, section, name, value);
}

}  // namespace vestra
