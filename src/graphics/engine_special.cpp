// The `special` screen effects of TForm1.
#include "shell/engine.h"

namespace vestra {

void TForm1::special_flash() {}
void TForm1::special_jolt() {}
void TForm1::special_darken_bands(int32_t, int32_t, int32_t) {}
void TForm1::special_sepia() {}
void TForm1::draw_completion_count(int32_t) {}

}  // namespace vestra
