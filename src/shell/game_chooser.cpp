/*
 * Runs a small folder browser until a game is picked or the player gives up. Platform events go to
 * Chooser::use, which changes the chooser's fields, and Chooser::dialog builds the whole dialog
 * anew from those fields after each event that is handled. The functions before it supply places
 * to start from, the remembered game and the demo, and they share one test of what a game folder
 * is.
 */
#include "shell/game_chooser.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "common/files.h"
#include "common/file_lookup.h"
#include "common/log.h"
#include "common/sjis.h"

namespace vestra::game_chooser {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSection = "games";
constexpr std::string_view kLastName = "last";

// The one spelling of a folder: absolute, without "." or ".." steps or a
// trailing "/" ("/games/" names the same folder as "/games").
fs::path tidy(const fs::path& folder) {
  std::error_code ec;
  fs::path out = fs::absolute(folder, ec).lexically_normal();
  // "/games/x/../a/" becomes "/games/a/", whose file name is empty, and then "/games/a". With the
  // slash left on, the parent would be "/games/a" again and ".." would go nowhere. The root itself
  // is kept.
  if (!out.has_filename() && out != out.root_path()) out = out.parent_path();
  return out;
}

}  // namespace

bool is_game_folder(const fs::path& folder) {
  std::error_code ec;
  // With the error code given, a folder that cannot be examined counts as holding no game instead
  // of throwing.
  return fs::is_regular_file(FileLookup().find(folder, "vs_data.vsa"), ec);
}

std::optional<fs::path> last_game(platform::Registry& store) {
  auto stored = store.read_string(kLauncherKey, kSection, kLastName);
  if (!stored || stored->empty()) return std::nullopt;
  fs::path game = sjis::to_utf8(*stored);
  // Tested again on each reading, as the folder may have been moved or emptied since it was
  // stored.
  if (!is_game_folder(game)) return std::nullopt;
  return game;
}

void remember(platform::Registry& store, const fs::path& game) {
  auto stored = sjis::from_utf8(tidy(game).string());
  // The store takes Shift-JIS, and last_game converts back. When the name has no such form, the
  // value stored earlier stays.
  if (!stored) {
    log("game folder ", game.string(), ": the name has no Shift-JIS form and is not remembered");
    return;
  }
  store.write_string(kLauncherKey, kSection, kLastName, *stored);
}

std::optional<fs::path> demo_game(const fs::path& program) {
  const fs::path bin = program.parent_path();
  // The installed place is tried before the build tree: /usr/bin/vestra leads to
  // /usr/share/vestra/demo.
  for (const fs::path& at : {bin / ".." / "share" / "vestra" / "demo", bin / ".." / "demo-game"}) {
    if (is_game_folder(at)) return tidy(at);
  }
  return std::nullopt;
}

void Chooser::open(const fs::path& at) {
  folder = tidy(at);
  selected = -1;
  entries = {".."};
  // Runs parallel to entries: both must grow together, as dialog reads them by the same row
  // number.
  games = {false};
  for (std::string& name : subfolder_names(folder)) {
    if (name.starts_with(".")) continue;  // hidden folders stay hidden, as in a file manager
    // Must come before the next line, which moves the name away.
    games.push_back(is_game_folder(folder / name));
    entries.push_back(std::move(name));
  }
}

fs::path Chooser::target() const {
  if (selected < 0) return folder;
  // Row 0 is "..". At the root the parent is the root itself, so going up stays there.
  return selected == 0 ? folder.parent_path() : folder / entries[static_cast<size_t>(selected)];
}

bool Chooser::use(std::string_view name, std::string_view value) {
  if (name == "Edit1") {
    open(fs::path(value));
  } else if (name == "ListBox1" && value == "accept") {
    // A double click plays a game's folder and enters any other.
    if (selected < 0) return true;
    if (is_game_folder(target())) {
      chosen = target();
      done = true;
    } else {
      // target returns a path of its own, so open can replace the folder and the entries while
      // using it.
      open(target());
    }
  } else if (name == "ListBox1") {
    // Digits alone keep stoul from throwing, and nine of them at most, up to 999999999, fit an
    // int.
    if (value.empty() || value.size() > 9 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    const size_t row = std::stoul(std::string(value));
    if (row >= entries.size()) return false;
    selected = static_cast<int>(row);
  } else if (name == "Button1") {
    // Tested here as well as in dialog, because the Return key comes straight to this branch even
    // while the button is disabled.
    if (!is_game_folder(target())) return false;
    chosen = target();
    done = true;
  } else if (name == "Button2") {
    if (!demo) return false;
    chosen = demo;
    done = true;
  } else if (name == "Button3" || name == "Button4") {
    // Leaves chosen empty, which choose passes on as giving up.
    done = true;
  } else {
    return false;
  }
  return true;
}

platform::UiDialog Chooser::dialog() const {
  using C = platform::UiDialogControl;
  platform::UiDialog out;
  out.name = "GameChooser";
  out.caption = "Vestra - ゲームを選ぶ";  // the dialog face has no dash
  out.width = 560;
  out.height = 380;
  const bool game = is_game_folder(target());
  C list{C::Kind::List, "ListBox1", "", 8, 60, 544, 260};
  list.selected = selected;
  list.columns = {"フォルダ", ""};
  list.column_widths = {440, 90};
  for (size_t i = 0; i < entries.size(); ++i)
    list.rows.push_back({entries[i], games[i] ? "ゲーム" : std::string()});
  C play{C::Kind::Button, "Button1", "遊ぶ", 292, 348, 80, 24};
  play.enabled = game;
  C demo_button{C::Kind::Button, "Button2", "デモ", 380, 348, 80, 24};
  demo_button.enabled = demo.has_value();
  out.controls = {
      {C::Kind::Label, "Label1", "遊ぶゲームのフォルダ（vs_data.vsa のあるフォルダ）を選んでください", 8, 8, 544, 20},
      {C::Kind::Edit, "Edit1", folder.string(), 8, 32, 544, 20},
      list,
      {C::Kind::Label, "Label2",
       game ? "「遊ぶ」でこのゲームを始めます" : "ゲームのフォルダではありません（ダブルクリックで開きます）",
       8, 326, 544, 20},
      play,
      demo_button,
      {C::Kind::Button, "Button3", "終了", 468, 348, 84, 24},
  };
  return out;
}

std::optional<fs::path> choose(platform::Platform& machine, const fs::path& start,
                               const std::optional<fs::path>& demo) {
  Chooser chooser;
  chooser.demo = demo;
  chooser.open(start);
  machine.set_title("Vestra");
  machine.screen().fill(0x50281E);  // a deep blue
  machine.show_window();
  platform::UiState ui;
  ui.strip_shown = false;
  auto publish = [&] {
    ui.dialog = chooser.dialog();
    machine.set_ui(ui);
  };
  publish();
  while (!chooser.done) {
    for (const platform::InputEvent& e : machine.pump()) {
      using Kind = platform::InputEvent::Kind;
      if (e.kind == Kind::Item) {
        if (!chooser.use(e.text, e.value)) log("input: ", e.text, " is not available");
      } else if (e.kind == Kind::Close) {
        chooser.done = true;
      } else if (e.kind == Kind::KeyDown && e.key == platform::vk::Return) {
        chooser.use("Button1", "");
      } else if (e.kind == Kind::KeyDown && e.key == platform::vk::Escape) {
        chooser.done = true;
      } else {
        // Other events change nothing, so the dialog is not published again.
        continue;
      }
      publish();
      // Events left in this batch are dropped once the choice is made, so they cannot alter it.
      if (chooser.done) break;
    }
    if (!chooser.done) machine.sleep_ms(20);
  }
  // Takes the chooser's dialog down before the caller goes on with the same window.
  machine.set_ui({});
  return chooser.chosen;
}

}  // namespace vestra::game_chooser
