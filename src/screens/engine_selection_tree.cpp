// The selection tree's part of TForm1.
#include "graphics/graphics.h"
#include "screens/selection_tree.h"
#include "shell/engine.h"

namespace vestra {

void TForm1::cmd_seltree(int32_t number) { selection_tree::open(*this, number); }
void TForm1::selection_tree_hover(int x, int y) { selection_tree::hover(*this, x, y); }
void TForm1::selection_tree_click(bool right_button) { selection_tree::click(*this, right_button); }
void TForm1::close_selection_tree() { selection_tree::close(*this); }
// The frame as it stands, without a transition.
void TForm1::cmd_chgprm() { present_frame(*this); }

}  // namespace vestra
