#pragma once
// The one interface between the engine and the machine it runs on. The engine
// never includes a toolkit header: the desktop (SDL2) and the headless runner
// implement this, and the same engine code runs on both.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/surface.h"

namespace vestra::platform {

// Windows virtual-key codes: the key handlers are written in these.
namespace vk {
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11,
              Escape = 0x1B, Space = 0x20, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
              F1 = 0x70;  // F1..F12 = 0x70..0x7B; '0'-'9' and 'A'-'Z' are their ASCII codes
}

enum class MouseButton { Left, Right, Middle };

// A game controller's buttons, by the place they have on the common layout (A
// the lower face button, B the right one, X the left one, Y the upper one).
enum class PadButton { A, B, X, Y, LB, RB, Back, Start, Up, Down, Left, Right };
inline constexpr int kPadButtons = 12;

struct InputEvent {
  enum class Kind {
    MouseMove,  // x, y
    MouseDown,  // x, y, button
    MouseUp,    // x, y, button
    Wheel,      // notches: positive up
    KeyDown,    // key (virtual key)
    KeyUp,      // key
    Char,       // key (the character code, as a key press delivers it)
    Pad,        // pad, pressed: a controller button went down (true) or up
    Text,       // text: UTF-8 typed into the focused field of a dialog
    Item,       // text: control name, value: its argument
    Focus,      // focused
    Close,      // the window's close button
    Resize,     // the player resized or maximised the window
    ToggleFullScreen,  // Alt+Enter
    Dump,       // text: path of the state dump to write
    PopupClosed,  // the popup menu went away without a choice
    Terminate,    // the system asks the game to end (a signal): as a confirmed close, unasked
  };
  Kind kind = Kind::MouseMove;
  int x = 0, y = 0;
  MouseButton button = MouseButton::Left;
  int notches = 0;
  int key = 0;
  PadButton pad = PadButton::A;
  bool pressed = true;
  bool shift = false, control = false;
  bool focused = true;
  std::string text, value;
};

// The player's mouse, keys and typing: what an open modal dialog keeps from the
// game behind it.
inline bool is_player_input(InputEvent::Kind k) {
  return k <= InputEvent::Kind::Text;
}

// What the window shows around the picture: the tool strip and a popup menu. The
// platform draws them; a click on a control arrives as an Item event named after it.
struct UiControl {
  std::string name;     // "SpeedButton1", "N6"; empty for a separator
  std::string caption;  // UTF-8
  bool visible = true, enabled = true;
};

struct UiMenu {
  std::string name;
  std::vector<UiControl> items;
};

// A modal dialog as the platform shows it over the picture. Using a control
// sends an Item event named after it: a button or check box with no value (a
// check box toggles), an edit field with its whole text, a list with the row
// clicked ("3"), "accept" for a double click and "sort C" for a click on the
// header of column C; a radio group, drop-down list or tab strip the index of
// the choice taken; a slider its new position; a picture the mouse on it in
// picture pixels: "down L 40 56", "move 41 57", "up L" (L, R or M); a memo
// its whole text, lines joined by "\n", after an Item "<name>.Caret" with the
// caret's line (from 0) whenever that line changes.
struct UiDialogControl {
  enum class Kind { Label, Button, Edit, List, CheckBox, RadioGroup, TrackBar, ComboBox, Tabs, GroupBox, ColourBox, Image, Memo };
  Kind kind = Kind::Label;
  std::string name, caption;  // UTF-8; an edit field's caption is its text
  int x = 0, y = 0, width = 0, height = 0;  // in the dialog's client area
  bool enabled = true;
  std::vector<std::string> columns;  // List: headers, UTF-8
  std::vector<int> column_widths;
  std::vector<std::vector<std::string>> rows;  // List: cells, UTF-8
  int selected = -1;  // List, RadioGroup, ComboBox, Tabs
  std::vector<std::string> items;  // RadioGroup, ComboBox, Tabs: the choices, UTF-8
  bool checked = false;            // CheckBox
  int value = 0, minimum = 0, maximum = 0;  // TrackBar; upright when taller than wide
  uint32_t colour = 0;             // ColourBox: red in the low byte
  Surface picture;                 // Image: drawn at width x height
  int caret_line = -1, top_line = 0, font_size = 0;  // Memo: -1 no caret; its caption is the text
};

struct UiDialog {
  std::string name;  // "TForm9"; empty: no dialog is showing
  std::string caption;
  int width = 0, height = 0;  // client area
  bool closable = true;  // a close box, which sends Button4
  // A controller moves through the list's rows and accepts and closes the dialog
  // through the engine; the controls of any other dialog are the platform's to
  // move through with it.
  bool pad_rows = false;
  std::vector<UiDialogControl> controls;
};

struct UiState {
  bool strip_shown = true, strip_enabled = true;
  std::vector<UiControl> buttons;
  std::string popup;  // the menu showing, or empty
  int popup_x = 0, popup_y = 0;  // picture pixels
  std::vector<UiMenu> menus;
  UiDialog dialog;
  // Beside the game, not modal: a tool window (its close box sends an Item named
  // after it) and the developer controls below the picture. Empty name: none.
  UiDialog tool, developer;
};

enum class BoxKind { Error, Information, OkCancel };
enum class BoxAnswer { Ok, Cancel };

struct Size {
  int width = 0, height = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The monotonic millisecond clock (virtual in headless runs).
  virtual uint32_t now_ms() = 0;
  virtual void sleep_ms(uint32_t ms) = 0;

  // Takes the input that has arrived since the last call, in order.
  virtual std::vector<InputEvent> pump() = 0;

  // The 800x600 picture the player sees; present() shows its current contents.
  virtual Surface& screen() = 0;
  virtual void present() = 0;
  // As present(), when nothing but the w x h rectangle at (x, y) changed.
  virtual void present_area(int /*x*/, int /*y*/, int /*w*/, int /*h*/) { present(); }

  virtual Size desktop() = 0;
  // The window's caption (UTF-8) and its place on the desktop.
  virtual void set_title(std::string_view utf8) = 0;
  virtual void place_window(int left, int top) = 0;
  virtual void show_window() = 0;
  // 0 the window, 1 exclusive full screen at 800x600, 2 a borderless window over
  // the desktop; false when the display refuses the mode.
  virtual bool set_screen_mode(int mode) { return mode == 0; }

  // The tool strip and popup menu to show from now on.
  virtual void set_ui(const UiState& ui) = 0;

  // A system message box; texts in UTF-8.
  virtual BoxAnswer message_box(std::string_view title, std::string_view text, BoxKind kind) = 0;

  // Whether sound can be played at all (a wave-out device exists).
  virtual bool has_sound_device() = 0;

  // The audio output: the platform calls `fill` for every block it plays, asking
  // for `frames` frames of interleaved signed 16-bit stereo at the rate open_audio
  // was given; `out` is null when the output plays nothing and only consumes the
  // time. `fill` may run on a thread of the platform's: whatever it reads is
  // changed only between lock_audio() and unlock_audio(). False when no output
  // can be opened.
  using AudioFill = std::function<void(int16_t* out, size_t frames)>;
  virtual bool open_audio(uint32_t /*rate*/, AudioFill /*fill*/) { return false; }
  virtual void close_audio() {}
  virtual void lock_audio() {}
  virtual void unlock_audio() {}

  // Opens an http:// or https:// address in the player's browser; anything else
  // is refused (false).
  virtual bool open_url(std::string_view url) = 0;

  // Moves the pointer to (x, y) in picture pixels; the move arrives as input.
  virtual void warp_mouse(int /*x*/, int /*y*/) {}
  // The pointer over the picture: 0 the default arrow, else one of the game's
  // cursor numbers (a click-map colour region's number + 29).
  virtual void set_cursor(int /*cursor*/) {}
};

}  // namespace vestra::platform

namespace vestra::platform {

// http:// or https:// followed by at least one character, with no control bytes.
inline bool is_web_address(std::string_view url) {
  bool scheme = url.starts_with("http://") || url.starts_with("https://");
  if (!scheme || url.size() <= (url[4] == 's' ? 8u : 7u)) return false;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace vestra::platform
