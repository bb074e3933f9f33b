// The persistence part of TForm1: system save data and the recollection file.
#include "shell/engine.h"

namespace vestra {

void TForm1::load_recollection_data() {}
void TForm1::load_system_save() {}
void TForm1::write_system_save() {}

// Script commands whose effect is still to come.
void TForm1::cmd_load() {}
void TForm1::cmd_save() {}
void TForm1::cmd_mark(int32_t) {}

void TForm1::open_list_dialog(int) {}
void TForm1::quick_save() {}
void TForm1::quick_load() {}

}  // namespace vestra
