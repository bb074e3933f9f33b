#pragma once
// What the persistence subsystem keeps in the engine object: where the files go,
// the recollection slots of kaiso.dat, the play counter and the list dialog's
// comment box.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "save/list_dialog.h"

namespace vestra {

// The layer state a save slot carries; the graphics subsystem gives and takes it.
struct SlotLayers {
  std::string background;   // at most 29 bytes in a slot
  std::string sprite_args;  // the last spr argument text, at most 59 bytes
  std::string overlay;      // at most 29 bytes
  bool grb = false;         // a later bg only prepares
  bool second_flag = false; // stored and restored only
};

inline constexpr int kRecollectionSlots = 10, kRecollectionEntries = 50;

struct RecollectionSlots {
  std::array<std::array<int32_t, kRecollectionEntries>, kRecollectionSlots> entries{};
  std::array<std::string, kRecollectionSlots> names;  // at most 63 bytes each
};

inline constexpr int kQuickSlot = 99;

struct SaveData {
  // The folder that holds "save/" and the system files; chosen at first use.
  std::filesystem::path root;
  bool root_chosen = false;
  RecollectionSlots recollection;
  int32_t play_counter = 0;  // kept in the CG block of save0.dat
  // A system file that is there but could not be read (or set aside) is never
  // written over: the run keeps its data in memory.
  bool system_file_kept = false, recollection_file_kept = false;
  std::string comment_box;   // the list dialog's Edit1
  std::string notice;        // the notice band's text while it is up
  uint32_t loads = 0;        // games loaded so far: a roll playing inside a command stops at one
  ListDialog list;
};

}  // namespace vestra
