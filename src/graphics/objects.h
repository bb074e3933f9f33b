#pragma once
// Object control: small stacked pictures (picture over mask) that a script puts
// straight onto the screen or into the frame, and a back buffer it builds a
// picture in before showing it or adopting it as the frame.
#include <array>
#include <string_view>

#include "common/surface.h"

namespace vestra {

class TForm1;

inline constexpr int kObjectCount = 32;

struct ObjectEntry {
  Surface picture;  // top half the picture, bottom half its mask
  Surface work;     // the picture's width, half its height
  bool loaded = false;
};

struct ObjectControl {
  std::array<ObjectEntry, kObjectCount> entries;
  Surface back;  // 800x600 between b_make and b_end
  bool back_active = false;
};

// One "obj_" line; `rest` is what follows "obj_". Unknown sub-commands, entries
// that are not loaded and numbers outside 0-31 do nothing.
void run_object_command(TForm1& engine, std::string_view rest);

// The "fix" command: the picture on the screen becomes the scene and the frame.
void fix_screen(TForm1& engine);

}  // namespace vestra
