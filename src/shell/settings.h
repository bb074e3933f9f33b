#pragma once
// The player's settings: values in the per-user store under the key and section
// the game definition names (MAKER_REG, GAME_ID), each read with its default.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/registry.h"
#include "script/game_definition.h"

namespace vestra {

struct PlayerSettings {
  std::string CDDir = "NULL";
  int32_t Left = 0, Top = 0;
  int32_t BGM_ENA = 1, SE_ENA = 1, Delay = 0, GMode = 0, SMode = 0;
  int32_t screen_mode = 0;  // SMode as the engine uses it (the 600-pixel rule applied)
  int32_t Clear = 0, Seen = 1, SkipMode = 0, BreakonSelect = 1, MemorySaveMode = 0;
  std::string FontName;
  int32_t DirectSoundGlobal = 0, AnimQuality = 0, RC_MODE = 0, WHEEL_MODE = 0, CS_SWAP = 0,
          EFX_CUT = 1, CONFIG_MODE = 0, DatePanel = 1, TXWStyle = 1, CV_THROUGH = 0;
  int32_t CV1 = 1, CV2 = 1;
  std::array<int32_t, 5> SE{1, 1, 1, 1, 1};
  std::array<int32_t, 5> SE_LVL{};
  std::array<int32_t, 4> Vol{};
  int32_t FONTAA = 0, FONTSIZE = 19, FONTBold = 0;
  std::string PlayerName, PlayerName2;
  int32_t LastSaveSlot = 0;
  std::array<int32_t, 10> GV{};
  int32_t TXBG_R = 0, TXBG_G = 0, TXBG_B = 0, TXBG_A = 0, TXBG_A2 = 0;
};

// The window's outer size in window mode, for centring it.
inline constexpr int kWindowWidth = 808, kWindowHeight = 624;

// The maker-wide store of the clear counter.
inline constexpr std::string_view kMakerKey = "Software\\Brinmoor";
inline constexpr std::string_view kMakerSection = "oryx";
// The developer settings live in a key of their own beside the game's.
inline constexpr std::string_view kDeveloperKey = "vestra\\developer";
inline constexpr int32_t kFontSizeLimit = 100;  // points, as FONTSIZE holds them

// "SE0", "GV07": a value name made of a prefix and a zero-padded number.
std::string numbered_name(std::string_view prefix, int n, int digits = 1);

class SettingsStore {
 public:
  SettingsStore(platform::Registry& registry, const GameDefinition& definition)
      : registry_(registry), definition_(definition) {}

  // CDDir alone: it is needed before the window's caption is set.
  std::string read_media_folder();
  // Every value in start-up order with its default. The desktop's size gives the
  // centred window position and the 600-pixel rule of SMode.
  PlayerSettings read_settings(platform::Size desktop);

  int32_t read_int(std::string_view name, int32_t fallback);
  void write_setting(std::string_view name, int32_t value);
  void write_setting(std::string_view name, std::string_view value);

  // The maker-wide clear counter ("Software\Brinmoor", "oryx", "Clear").
  int32_t read_clear_count();
  void write_clear_count(int32_t value);

  // Developer settings: section "DBG" and the game's own section.
  int32_t read_developer_int(std::string_view section, std::string_view name, int32_t fallback);
  std::string read_developer_string(std::string_view section, std::string_view name,
                                    std::string_view fallback);
  void write_developer(std::string_view section, std::string_view name, int32_t value);
  void write_developer(std::string_view section, std::string_view name, std::string_view value);

 private:
  std::string read_string(std::string_view name, std::string_view fallback);

  platform::Registry& registry_;
  const GameDefinition& definition_;
};

}  // namespace vestra
