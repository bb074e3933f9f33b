#pragma once
// The 67 script commands in table order: a keyword's index is its position, and
// the first keyword that prefixes the command line wins.
#include <array>
#include <string_view>

namespace vestra {

struct CommandKeyword {
  std::string_view keyword;
  bool separator;  // the argument starts one byte after the keyword
};

inline constexpr std::array<CommandKeyword, 67> kCommands{{
    {"gra ", false},      {"music ", false},   {"cv ", false},       {"go ", false},
    {"clrb", true},       {"select", false},   {"clickmap ", false}, {"switch", true},
    {"chain ", false},    {"wait_v_end", false}, {"spr ", false},    {"calc ", false},
    {"if ", false},       {"ptset ", false},   {"call ", false},     {"end", false},
    {"mode ", false},     {"load", false},     {"gameinit", false},  {"grb ", false},
    {"win_close", false}, {"special ", false}, {"gameclr", false},   {"partsload ", false},
    {"movie ", false},    {"mark ", false},    {"bg ", false},       {"fix", false},
    {"sleep ", false},    {"seltree", true},   {"string ", false},   {"direct ", false},
    {"save", false},      {"break", false},    {"win_open", false},  {"title ", false},
    {"backto", false},    {"map", true},       {"bg_anim", true},    {"roll ", false},
    {"anim", true},       {"shake", true},     {"cjmp", true},       {"setname", false},
    {"ovr", true},        {"viewer", true},    {"se ", false},       {"seloop ", false},
    {"seoff", false},     {"exitgame", false}, {"rec", false},       {"tw_set ", false},
    {"exit", false},      {"obj_", false},     {"sroll", false},     {"scroll ", false},
    {"kaisou", false},    {"chgprm", false},   {"cgfull", false},    {"effect", true},
    {"vend", false},      {"manpu ", false},   {"sprmv ", false},    {"efxanim ", false},
    {"wipeset ", false},  {"config", false},   {"web ", false},
}};

enum Command : int {
  kGra, kMusic, kCv, kGo, kClrb, kSelect, kClickmap, kSwitch, kChain, kWaitVEnd, kSpr, kCalc,
  kIf, kPtset, kCall, kEnd, kMode, kLoad, kGameinit, kGrb, kWinClose, kSpecial, kGameclr,
  kPartsload, kMovie, kMark, kBg, kFix, kSleep, kSeltree, kString, kDirect, kSave, kBreak,
  kWinOpen, kTitle, kBackto, kMap, kBgAnim, kRoll, kAnim, kShake, kCjmp, kSetname, kOvr,
  kViewer, kSe, kSeloop, kSeoff, kExitgame, kRec, kTwSet, kExit, kObj, kSroll, kScroll,
  kKaisou, kChgprm, kCgfull, kEffect, kVend, kManpu, kSprmv, kEfxanim, kWipeset, kConfig,
  kWeb,
};

// The command of a line that begins with "*" or "@" (the line without that
// byte); -1 when no keyword matches.
int find_command(std::string_view after_marker);

}  // namespace vestra
