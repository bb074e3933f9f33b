// The developer tools' part of TForm1: the developer controls and their dialogs.
#include "shell/engine.h"

namespace vestra {

void TForm1::refresh_debug_watchers() { developer_controls::refresh(*this); }
int32_t TForm1::show_script_editor(int32_t offset) { return script_editor::show(*this, offset); }
void TForm1::show_variable_editor() { variable_editor::show(*this); }
std::string TForm1::show_script_selector() { return script_selector::show(*this); }

}  // namespace vestra
