// The selection tree's part of TForm1.
#include "shell/engine.h"

namespace vestra {

void TForm1::cmd_seltree(int32_t) {}
void TForm1::selection_tree_hover(int, int) {}
void TForm1::selection_tree_click(bool) {}
void TForm1::close_selection_tree() {}
void TForm1::cmd_chgprm() {}

}  // namespace vestra
