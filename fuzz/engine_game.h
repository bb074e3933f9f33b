#pragma once
// A small game written into a folder of the current one, and a headless
// engine running it, for the targets that reach the engine as a player would:
// whatever the engine writes stays in that folder.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/packed_picture_encoder.h"
#include "common/sjis.h"
#include "platform/headless/headless_platform.h"
#include "platform/registry.h"
#include "shell/engine.h"
// The text window the tests use, shared with them.
#include "../tests/support/window_config.h"

namespace vestra::fuzz {

namespace fs = std::filesystem;

// Thrown by the platform when an input's time budget runs out.
struct TimeUp {};

// The virtual time one input may play: many times what any input's play takes
// when nothing holds it. A script that holds a picture or moves a sprite for
// longer is cut there, since every virtual second of waiting costs real time
// (a tenth of a second or more in the instrumented build) and two minutes of it
// come near the fuzzer's time-out for one input.
inline constexpr uint32_t kInputBudgetMs = 30000;

// Scripts are UTF-8 text, one line per "\n"; pictures go into vs_gra.vsa.
struct GameSources {
  std::map<std::string, std::string> scripts;
  std::map<std::string, Surface> pictures;
};

inline Surface solid(int w, int h, uint32_t colour) {
  Surface s(w, h);
  s.fill(colour);
  return s;
}

// A game's definition: its title, id and settings key, and the text window the
// tests use (over the lower third, its mark at (760, 560)).
inline std::string game_config(const std::string& title, const std::string& id) {
  return "TITLE:" + title + "\nGAME_ID:" + id + "\nMAKER_REG:Software\\VestraFuzz\n" +
         vestra::test::kTestWindowDefinition;
}

// The window's pictures: its skin, its tint mask and a four-frame mark.
inline void add_window_pictures(GameSources& g) {
  g.pictures["sys_tw"] = solid(800, 400, 0x808080);
  g.pictures["sys_tw1"] = solid(800, 200, 0xFFFFFF);
  g.pictures["sys_clickw"] = solid(96, 48, 0xFFFFFF);
}

inline bool write_file(const fs::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

inline bool write_game(const fs::path& dir, const GameSources& g) {
  fs::create_directories(dir);
  std::vector<ArchiveMember> scripts, pictures;
  for (const auto& [name, text] : g.scripts) {
    std::string bytes = sjis::lit(text);
    for (char& c : bytes)
      if (c == '\n') c = '\0';
    Bytes data(bytes.begin(), bytes.end());
    negate_bytes(data);
    scripts.push_back({name, std::move(data)});
  }
  for (const auto& [name, picture] : g.pictures) {
    auto packed = encode_packed_picture(picture);
    if (!packed) return false;
    pictures.push_back({name, std::move(*packed)});
  }
  std::string error;
  auto a = build_archive(ArchiveLayout::A, 0, scripts, error);
  auto b = build_archive(ArchiveLayout::B, 32, pictures, error);
  return a && b && write_file(dir / "vs_data.vsa", *a) && write_file(dir / "vs_gra.vsa", *b);
}

// An engine over the game in DIR/game that keeps its saves in DIR/save. The
// folder is named after the process, so that targets run side by side in one
// folder keep apart; it is removed again when the engine goes.
class RunningGame {
 public:
  RunningGame(const std::string& name, const GameSources& g, bool developer = false)
      : dir_(fs::absolute(name + "." + std::to_string(::getpid()))) {
    remove_left_behind(name);
    fs::remove_all(dir_);
    ok_ = write_game(dir_ / "game", g);
    EngineOptions options;
    options.game_dir = dir_ / "game";
    options.save_dir = dir_ / "save";
    options.seed = 1;
    options.developer = developer;
    engine = std::make_unique<TForm1>(platform, registry, options);
    engine->FormCreate();
  }
  ~RunningGame() {
    engine.reset();
    std::error_code ec;
    fs::current_path(dir_.parent_path(), ec);
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }

  // Runs one input's play within `budget_ms` of the virtual clock. A script
  // may wait as long as it likes (a picture shown for a day); a run that does
  // is cut off, and false says the engine is left inside a loop of its own and
  // must not be used again.
  template <typename F>
  bool within(uint32_t budget_ms, F play) {
    const uint32_t now = platform.now_ms();
    platform.set_time_limit(now + std::min(budget_ms, UINT32_MAX - now));
    try {
      play();
    } catch (const TimeUp&) {
      return false;
    }
    platform.set_time_limit(UINT32_MAX);
    return true;
  }

  void idle() {
    engine->process_messages();
    if (!engine->closed()) engine->AppIdle();
  }
  void send(platform::InputEvent e) { engine->dispatch(e); }
  void click(int x, int y, platform::MouseButton b = platform::MouseButton::Left) {
    send({.kind = platform::InputEvent::Kind::MouseDown, .x = x, .y = y, .button = b});
    send({.kind = platform::InputEvent::Kind::MouseUp, .x = x, .y = y, .button = b});
  }
  // `calls` idle calls (20 ms of the virtual clock each) with a click every `every`.
  void play(int calls, int every) {
    for (int i = 0; i < calls && !engine->closed(); ++i) {
      idle();
      if (every > 0 && i % every == every - 1) click(400, 300);
    }
  }

  // Each input has a time budget of its own (within); past it the platform
  // throws, out of whatever loop the engine is in.
  headless::HeadlessPlatform platform{
      headless::Options{.max_ms = UINT32_MAX, .on_time_limit = [] { throw TimeUp{}; }}};
  platform::MemoryRegistry registry;
  std::unique_ptr<TForm1> engine;

 private:
  // The folders of earlier runs that ended without removing theirs (a fault found).
  static void remove_left_behind(const std::string& name) {
    std::error_code ec;
    for (fs::directory_iterator it(fs::current_path(), ec), end; !ec && it != end; it.increment(ec)) {
      const std::string f = it->path().filename().string();
      if (f.size() <= name.size() + 1 || f.compare(0, name.size() + 1, name + ".") != 0) continue;
      const std::string pid = f.substr(name.size() + 1);
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (::kill(std::stoi(pid), 0) != 0 && errno == ESRCH) fs::remove_all(it->path(), ec);
    }
  }

  fs::path dir_;
  bool ok_ = false;
};

}  // namespace vestra::fuzz
