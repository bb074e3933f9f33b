/*
 * Holds the values of the definition block as one plain record, with a small record per speaker.
 * The parser fills it through a table of field accessors, then cuts the sizes to the screen, and
 * the same table reads it back for JSON. Field names double as the block's key names, so renaming
 * a field changes which key is read. Texts stay in the block's Shift-JIS encoding.
 */
#pragma once
// The game definition: everything in the "_config" block that differs between
// games and is not script logic. Integers start at 0, texts empty.
#include <array>
#include <cstdint>
#include <string>

namespace vestra {

struct Speaker {
  std::string name;
  // Set by a NAME line, even one with an empty name, which tells such a speaker from one never
  // mentioned.
  bool defined = false;
  uint32_t colour = 0;  // red + green * 256 + blue * 65536
};

struct GameDefinition {
  std::string TITLE, MAKER, MAKER_REG, GAME_ID;
  std::string DEFAULT_NAME, DEFAULT_NAME2, DEFAULT_NAME3, DEFAULT_NAME4;
  // The sizes are cut to 0 up to the screen's after parsing; the offsets may be negative.
  int32_t TXW_OFS_X = 0, TXW_OFS_Y = 0, TXW_SIZE_X = 0, TXW_SIZE_Y = 0;
  int32_t TXW_COLOR_R = 0, TXW_COLOR_G = 0, TXW_COLOR_B = 0, TXW_ALPHA = 0, TXW_ALPHA2 = 0;
  std::string FONT_NAME;
  int32_t FONT_SIZE = 0;
  int32_t SELECT_Y_POS = 0, SELECT_Y_PITCH = 0, SELECT_EXPAND = 0;
  int32_t CLICK_WAIT_OFS_X = 0, CLICK_WAIT_OFS_Y = 0, CLICK_WAIT_SIZE_X = 0,
          CLICK_WAIT_SIZE_Y = 0, CLICK_WAIT_PAT = 0, CLICK_WAIT_TIMING = 0;
  int32_t NP_OFS_X = 0, NP_OFS_Y = 0, NP_SZ_X = 0, NP_SZ_Y = 0;
  int32_t TX_OFS_X = 0, TX_OFS_Y = 0, TX_PITCH_X = 0, TX_PITCH_Y = 0, MOJI_MAX_X = 0,
          MOJI_MAX_Y = 0;
  int32_t TX2_OFS_X = 0, TX2_OFS_Y = 0, TX2_PITCH_X = 0, TX2_PITCH_Y = 0, MOJI_MAX2_X = 0,
          MOJI_MAX2_Y = 0;
  int32_t VSD_GRA = 0, VSD_GJP = 0, VSD_GDT = 0, VSD_WAV = 0, VSD_OGG = 0, VSD_SE = 0,
          VSD_ANIM = 0;
  int32_t VOLUME1 = 0, VOLUME2 = 0, VOLUME3 = 0, VOLUME4 = 0;
  int32_t TACHI_TYPE = 0;
  std::array<std::string, 2> CFG_GRA;
  std::string CFG_VOL_KNOB, CFG_AUTO_KNOB;
  // Configuration-screen button rectangles (4 ints each).
  std::array<int32_t, 4> CFG_WM_WIN{}, CFG_WM_FULL{}, CFG_GM_NORMAL{}, CFG_GM_FAST{},
      CFG_TM_NORMAL{}, CFG_TM_FAST{}, CFG_MS_STOP{}, CFG_MS_NONE{}, CFG_MW_SCENE{},
      CFG_MW_LOG{}, CFG_CLOSE{}, CFG_DETAIL{}, CFG_DEFAULT{}, CFG_VOL_CVTEST{},
      CFG_VOL_DEFAULT{}, CFG_AUTO{};
  std::array<int32_t, 2> CFG_VOL_BAR{}, CFG_VOL1{}, CFG_VOL2{}, CFG_VOL3{}, CFG_VOL4{};
  std::array<int32_t, 12> CFG_RIGHT_CLICK{}, CFG_HSE{};
  std::array<int32_t, 10> CFG_SOUND{};
  std::array<int32_t, 2> CFG_SHASEL_SIZE{};
  std::array<int32_t, 18> CFG_SHASEL{};  // CFG_SHASEL1..3, 6 ints each, one after another
  int32_t PANEL_USE = 0;
  std::array<int32_t, 2> PANEL_BASE{}, PANEL_YES{}, PANEL_NO{};
  // The array's length is the bound for NAME indexes: 0 to 59.
  std::array<Speaker, 60> speakers;
};

}  // namespace vestra
