// Game folders as players bring them: copied from a Windows installation or a
// disc, with every name in upper or mixed case, and Windows save folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "save/system_file.h"
#include "support/game_builder.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

std::string upper_name(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// "Vs_DaTa.VsA": every other letter upper-cased.
std::string mixed_name(std::string name) {
  bool up = true;
  for (char& c : name) {
    if (c < 'a' || c > 'z') continue;
    if (up) c = static_cast<char>(c - 'a' + 'A');
    up = !up;
  }
  return name;
}

// A copy of the demo game with every file name passed through `rename`.
fs::path copy_demo(const fs::path& to, std::string (*rename)(std::string)) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(VESTRA_DEMO_GAME))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), to / rename(entry.path().filename().string()));
  return to;
}

// What a player sees and the engine holds along one playthrough.
struct Playthrough {
  RunResult result;
  std::vector<nlohmann::json> dumps;
  std::vector<std::string> shots;
};

// A step every 1.5 s from the title's はじめから on, each with a shot and a dump
// just before it. A step turns the page (where it also takes a choice's second
// row) unless the step's entry holds what the demo asked for there.
using Answers = std::map<int, std::vector<std::string>>;
constexpr int kSteps = 60;

Playthrough play_demo(const fs::path& game, const fs::path& out, const Answers& answers, bool shots = true) {
  fs::remove_all(out);
  fs::create_directories(out);
  std::string input = "2400 click 400 350\n";
  for (int i = 1; i <= kSteps; ++i) {
    const int t = 3000 + i * 1500;
    const std::string n = std::to_string(i);
    if (shots) input += std::to_string(t - 100) + " shot " + (out / (n + ".png")).string() + "\n";
    input += std::to_string(t - 100) + " dump " + (out / (n + ".json")).string() + "\n";
    auto answer = answers.find(i);
    const std::vector<std::string> steps =
        answer == answers.end() ? std::vector<std::string>{"click 400 255"} : answer->second;
    for (size_t k = 0; k < steps.size(); ++k) input += std::to_string(t + 100 * static_cast<int>(k)) + " " + steps[k] + "\n";
  }
  input += std::to_string(3000 + (kSteps + 1) * 1500) + " quit\n";
  Playthrough p;
  p.result = run_headless(game, input, {"--seed", "7", "--save-dir", (out / "saves").string()});
  for (int i = 1; i <= kSteps; ++i) {
    p.dumps.push_back(read_json(out / (std::to_string(i) + ".json")));
    if (shots) p.shots.push_back(read_text(out / (std::to_string(i) + ".png")));
  }
  return p;
}

// What a state of the demo asks a player for, or nothing when a click on the
// page goes on: the name entry takes the default names, the configuration
// screen its close button, the save list is closed without saving, and the
// schedule map takes its first bar.
std::vector<std::string> asked_for(const nlohmann::json& d) {
  if (d["ui"]["dialog"] == "TForm2") return {"item Button2", "item Button1"};
  if (d["ui"]["dialog"] == "TForm9") return {"item Button4"};
  if (d["script"]["line"].get<std::string>().starts_with("*config")) {
    const auto& r = d["definition"]["CFG_CLOSE"];
    return {"click " + std::to_string((r[0].get<int>() + r[2].get<int>()) / 2) + " " +
            std::to_string((r[1].get<int>() + r[3].get<int>()) / 2)};
  }
  if (d["script"]["screen_type"] == 4) return {"click 300 447"};
  return {};
}

// The demo grows: what it asks for where is found by playing it, one answer
// more each time, rather than written down.
Answers answers_for_demo(const fs::path& out) {
  Answers answers;
  for (int runs = 0; runs < 16; ++runs) {
    const Playthrough p = play_demo(VESTRA_DEMO_GAME, out, answers, false);
    int step = 0;
    for (int i = 1; i <= kSteps && step == 0; ++i) {
      const auto& d = p.dumps[static_cast<size_t>(i - 1)];
      if (!answers.contains(i) && !asked_for(d).empty()) step = i;
      EXPECT_TRUE(d["ui"]["dialog"] == "" || !asked_for(d).empty()) << "teach the test to answer " << d["ui"]["dialog"];
    }
    if (step == 0) return answers;
    answers[step] = asked_for(p.dumps[static_cast<size_t>(step - 1)]);
  }
  ADD_FAILURE() << "the demo kept asking";
  return answers;
}

// Standard error without the film decoder's own notes, which name addresses.
std::string engine_lines(const std::string& err) {
  std::string out;
  size_t at = 0;
  while (at < err.size()) {
    size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    if (err[at] != '[') out += err.substr(at, end - at + 1);
    at = end + 1;
  }
  return out;
}

TEST(GameFolders, TheDemoWithItsNamesInAnyLetterCasePlaysAsTheOriginal) {
  TempDir dir;
  const Answers answers = answers_for_demo(dir / "probe");
  const Playthrough original = play_demo(VESTRA_DEMO_GAME, dir / "original", answers);
  ASSERT_EQ(original.result.exit_code, 0) << original.result.err;
  EXPECT_EQ(count_lines_with(original.result.err, "input:"), 0) << original.result.err;
  // The comparison covers the film, the music, the voices, the pictures and the
  // animations of the effect scene.
  bool film = false, music = false, voice = false, sprites = false, effects = false;
  for (const auto& d : original.dumps) {
    film = film || d["sound"]["slots"][7]["name"] == "DEMO.AVI";
    music = music || d["sound"]["slots"][3]["playing"] == true;
    voice = voice || d["sound"]["last_voice"] != "";
    sprites = sprites || d["layers"]["sprites"][1] == "B02A";
    effects = effects || d["script"]["name"] == "effect_demo";
  }
  EXPECT_TRUE(film);
  EXPECT_TRUE(music);
  EXPECT_TRUE(voice);
  EXPECT_TRUE(sprites);
  EXPECT_TRUE(effects);

  for (auto [label, rename] : {std::pair{"upper", &upper_name}, {"mixed", &mixed_name}}) {
    SCOPED_TRACE(label);
    const fs::path game = copy_demo(dir / (std::string(label) + "-game"), rename);
    ASSERT_TRUE(fs::exists(game / rename("vs_data.vsa")));
    ASSERT_FALSE(fs::exists(game / "vs_data.vsa"));
    const Playthrough copy = play_demo(game, dir / label, answers);
    ASSERT_EQ(copy.result.exit_code, 0) << copy.result.err;
    EXPECT_EQ(engine_lines(copy.result.err), engine_lines(original.result.err));
    for (size_t i = 0; i < original.dumps.size(); ++i) {
      EXPECT_EQ(copy.dumps[i], original.dumps[i]) << "dump " << i + 1;
      EXPECT_TRUE(copy.shots[i] == original.shots[i]) << "shot " << i + 1;
    }
  }
}

// The media folder that the settings name (CDDir) and the volumes in it, found
// in any letter case; a name the settings hold in Japanese reaches the file
// system as it is written there.
struct MediaFolder {
  const char* on_disk;
  const char* in_settings;
  const char* volume;
  friend void PrintTo(const MediaFolder& m, std::ostream* os) { *os << m.in_settings << "/" << m.volume; }
};

class MediaFolders : public ::testing::TestWithParam<MediaFolder> {};

TEST_P(MediaFolders, TheFirstPictureArchiveIsFoundThere) {
  TempDir dir;
  const fs::path game = dir / "game", media = dir / GetParam().on_disk;
  ASSERT_TRUE(build_game(game, {{"vs_data",
                                 {{"_config", "MAKER_REG:Software\\T\nGAME_ID:g\nVSD_GRA:1\n"},
                                  {"main", "text\n"}}}}));
  fs::create_directories(media);
  fs::rename(game / "vs_gra.vsa", media / GetParam().volume);
  const fs::path config = dir / "config";
  write_text(config / "Software" / "T.ini",
             "[g]\nCDDir=" + (dir / GetParam().in_settings).string() + "/\n");
  const fs::path d = dir / "d.json";
  auto r = run_headless(game, "100 dump " + d.string() + "\n200 quit\n", {"--config-dir", config.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_lines_with(r.err, "message:"), 0) << r.err;
  EXPECT_TRUE(read_json(d)["script"]["running"]);
}

INSTANTIATE_TEST_SUITE_P(Names, MediaFolders,
                         ::testing::Values(MediaFolder{"disc", "disc", "VS_GRA.VSA"},
                                           MediaFolder{"Disc 1", "DISC 1", "Vs_Gra.vsa"},
                                           MediaFolder{"ディスク", "ディスク", "vs_gra.vsa"}));

// --- files a Windows installation leaves, built from the byte layouts alone ---

// A file image written field by field: 32-bit little-endian integers and
// Shift-JIS texts, each text followed by its terminator and then by `junk`, as
// a writer that does not clear its buffers leaves the rest of a field.
struct Image {
  std::string bytes;
  explicit Image(size_t size) : bytes(size, '\0') {}
  void i32(size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + static_cast<size_t>(k)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
  }
  void text(size_t at, size_t field, const std::string& sjis, char junk = '\xCC') {
    bytes.replace(at, sjis.size(), sjis);
    bytes[at + sjis.size()] = '\0';
    for (size_t i = at + sjis.size() + 1; i < at + field; ++i) bytes[i] = junk;
  }
  void bit(size_t block, int n) { bytes[block + static_cast<size_t>(n >> 3)] |= static_cast<char>(1 << (n & 7)); }
  void fill(size_t at, size_t size, char c) { bytes.replace(at, size, size, c); }
};

// The demo-sized game the slot belongs to: a page, the wait the slot stands at,
// and a second page.
const std::vector<std::string> kMainLines = {
    "!S000=0", "!S028=1", "*title 第一話", "!V001=1", "一頁目", "\\", "!V002=9", "二頁目", "\\", "!V003=3", "\\"};

// Where line `n` of the script starts in its image: each line is its Shift-JIS
// bytes and a terminator.
int32_t line_offset(size_t n) {
  size_t at = 0;
  for (size_t i = 0; i < n; ++i) at += sjis::lit(kMainLines[i]).size() + 1;
  return static_cast<int32_t>(at);
}

std::string main_script() {
  std::string out;
  for (const auto& line : kMainLines) out += line + "\n";
  return out;
}

// Slot 7 as a Windows installation left it: saved at the wait after the first
// page, with V001 = 1, V999 = -5, F3, T9999, read mark 80000, a text log line,
// the page's text, a register, the last voice and the speaker.
std::string windows_slot() {
  Image f(220738);
  // Description: date, two spaces, the title; the comment from byte 96.
  f.text(0, 94, sjis::lit("2024/03/01 12:34:56  第一話"));
  f.bytes[94] = f.bytes[95] = '\0';
  f.text(96, 32, "Windows");
  f.bit(128, 3);                       // F flags
  f.i32(1280 + 4 * 1, 1);              // V001
  f.i32(1280 + 4 * 999, -5);           // V999
  f.i32(5280 + 4 * 28, 1);             // S028: the text log may open
  f.bit(6080, 80000);                  // read marks
  f.bit(16320, 9999);                  // T flags
  const size_t state = 17570;          // the engine state block, 64 integers
  f.fill(state, 256, '\x7F');          // elements 31 and 33-63 carry nothing
  const std::vector<std::pair<int, int32_t>> elements = {
      {0, 0},          // call depth
      {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0},
      {10, 1},         // text window shown
      {11, 0}, {12, 1},
      {13, 1},         // wait state: a page-end wait
      {14, 0}, {15, 0}, {16, 0},
      {17, 0}, {18, 2},  // text column and line
      {19, 0}, {20, 0},
      {21, 2}, {22, 0},  // log count and length: the page's line and the one the wait ended
      {23, 1}, {24, 1},  // script running, need line
      {25, line_offset(5)}, {26, line_offset(6)},  // the wait line, and the line after it
      {27, line_offset(kMainLines.size())},
      {28, 0}, {29, 0}, {30, 0}, {32, 0}};
  for (auto [e, v] : elements) f.i32(state + 4 * static_cast<size_t>(e), v);
  for (size_t i = 0; i < 200; ++i) f.text(17826 + 70 * i, 70, i == 0 ? sjis::lit("昔の行") : "");
  f.text(31826, 2048, "\\");  // the line buffer
  const size_t names = 33874;
  f.fill(names, 1024, '\xCC');
  for (size_t i = 0; i < 9; ++i) f.text(names + 30 * i, 30, "");
  f.text(names + 270, 30, "main");  // current script
  f.text(names + 300, 30, "main");  // last loaded
  for (size_t at : {330, 420, 450, 480}) f.text(names + at, 30, "");
  f.text(names + 360, 60, "");
  f.text(names + 510, 30, "V001");
  f.text(names + 540, 20, sjis::lit("美咲"));
  for (size_t i = 0; i < 10; ++i) f.text(34898 + 64 * i, 64, i == 2 ? "windows" : "");
  // The message grid is a grid of cells, not a text: what follows the page's text is empty.
  f.text(35538 + 100 * 1, 100, sjis::lit("昔の頁"), '\0');
  for (size_t i = 0; i < 50; ++i) {
    f.text(143738 + 128 * i, 128, "");
    f.text(150138 + 256 * i, 256, "");
  }
  for (size_t i = 0; i < 57600; ++i) f.bytes[163138 + i] = static_cast<char>(i % 251);
  return f.bytes;
}

// CRC-32, reflected, bit by bit: the same sum as the engine's table-driven one.
uint32_t crc32_bitwise(std::string_view data, uint32_t r) {
  for (unsigned char b : data) {
    r ^= b;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
  }
  return r;
}

// The system data: E5, CG10, scene 3, read mark 12 and play counter 42.
std::string windows_system_data() {
  Image f(11140);
  f.bit(0, 5);
  f.bit(128, 10);
  f.i32(128 + 508, 42);
  f.bit(640, 3);
  f.bit(896, 12);
  f.i32(11136, static_cast<int32_t>(crc32_bitwise(std::string_view(f.bytes).substr(0, 11136), kChecksumSeed)));
  return f.bytes;
}

// The recollection slots: slot 1 lists scenes 3 and 5 and is named.
std::string windows_recollection() {
  Image f(2640);
  f.i32(0, 3);
  f.i32(4, 5);
  f.text(2000, 64, sjis::lit("思い出"), '\0');
  return f.bytes;
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class WindowsSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(build_game(game.path(), {{"vs_data",
                                          {{"_config", "TITLE:windows\nGAME_ID:wintest\nMAKER_REG:Software\\VestraTest\n"
                                                       "MOJI_MAX_X:40\nMOJI_MAX_Y:5\n"},
                                           {"main", main_script()}}}}));
    fs::create_directories(game / "SAVE");
    write_text(game / "SAVE" / "SAVE07.DAT", windows_slot());
  }
  RunResult play(std::string input) {
    for (size_t at; (at = input.find('@')) != std::string::npos;) input.replace(at, 1, out.path().string() + "/");
    auto r = run_headless(game.path(), input, {"--seed", "5"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r;
  }
  nlohmann::json dump(const std::string& name) { return read_json(out / name); }
  TempDir game, out;
};

// The slot is listed (an empty row would refuse the load), loads with every
// field in place, and the game goes on from the wait it was saved at as it
// does when played there.
TEST_F(WindowsSaves, ASlotInAWindowsSaveFolderIsListedAndLoads) {
  play("1500 click 400 300\n3000 dump @played.json\n3100 quit\n");
  auto r = play("1000 key l\n1100 item ListView1 6\n1200 item Button1\n3000 dump @loaded.json\n"
                "3500 click 400 300\n5000 dump @went_on.json\n5100 quit\n");
  EXPECT_EQ(count_lines_with(r.err, "not loaded"), 0) << r.err;
  const auto d = dump("loaded.json");
  EXPECT_EQ(d["ui"]["dialog"], "") << "the list refused the row: slot 7 was not listed";
  EXPECT_EQ(d["V"][1], 1);
  EXPECT_EQ(d["V"][999], -5);
  EXPECT_EQ(d["V"][2], 0);
  EXPECT_EQ(d["script"]["wait_state"], 1) << "the game stands at the saved wait";
  EXPECT_TRUE(lists_number(d["flags"]["F"], 3));
  EXPECT_TRUE(lists_number(d["flags"]["T"], 9999));
  EXPECT_TRUE(lists_number(d["flags"]["read"], 80000));
  EXPECT_EQ(d["registers"][2], "windows");
  EXPECT_EQ(d["log"], nlohmann::json({"昔の行", ""}));
  EXPECT_EQ(d["text"]["page"], nlohmann::json({"", "昔の頁"}));
  EXPECT_EQ(d["text"]["speaker"], "美咲");
  EXPECT_EQ(d["sound"]["last_voice"], "V001");
  EXPECT_EQ(d["script"]["name"], "main");
  EXPECT_EQ(d["script"]["read_offset"], line_offset(6));
  const auto on = dump("went_on.json"), played = dump("played.json");
  EXPECT_EQ(on["V"][2], 9);
  EXPECT_EQ(on["text"]["page"], played["text"]["page"]);
  EXPECT_EQ(on["text"]["page"].back(), "  二頁目");
}

// Saving over the slot writes the file that was loaded; a new slot goes into
// the same folder under the engine's own name.
TEST_F(WindowsSaves, ASaveOverTheSlotKeepsItsFileName) {
  play("1000 key l\n1100 item ListView1 6\n1200 item Button1\n"
       "2000 click 400 300\n"
       "3000 key s\n3100 item ListView1 6\n3200 item Edit1 上書き\n3300 item Button1\n"
       "4000 key s\n4100 item ListView1 7\n4200 item Button1\n"
       "5000 quit\n");
  EXPECT_FALSE(fs::exists(game / "save")) << "no second save folder";
  EXPECT_EQ(entries(game / "SAVE"), (std::vector<std::string>{"SAVE07.DAT", "save08.dat"}));
  const std::string slot = read_text(game / "SAVE" / "SAVE07.DAT");
  ASSERT_EQ(slot.size(), 220738u);
  EXPECT_EQ(slot.substr(96, 7), sjis::lit("上書き") + '\0');
  EXPECT_EQ(slot[1280 + 8], 9) << "V002 as the game had it when saved over";
}

// The system files are found in their Windows spelling, merged at start-up and
// written back under it.
TEST_F(WindowsSaves, WindowsSystemDataLoadsAndKeepsItsFileNames) {
  write_text(game / "SAVE0.DAT", windows_system_data());
  const std::string recollection = windows_recollection();
  write_text(game / "KAISO.DAT", recollection);
  play("500 dump @start.json\n1000 close\n");
  const auto d = dump("start.json");
  EXPECT_TRUE(lists_number(d["flags"]["E"], 5));
  EXPECT_TRUE(lists_number(d["flags"]["CG"], 10));
  EXPECT_TRUE(lists_number(d["flags"]["scene"], 3));
  EXPECT_TRUE(lists_number(d["flags"]["read"], 12));
  for (const char* own : {"save0.dat", "kaiso.dat", "SAVE0.DAT.bad"}) EXPECT_FALSE(fs::exists(game / own)) << own;
  const std::string system = read_text(game / "SAVE0.DAT");
  ASSERT_EQ(system.size(), 11140u);
  EXPECT_EQ(static_cast<uint8_t>(system[128 + 508]), 42) << "the play counter went through";
  EXPECT_EQ(read_text(game / "KAISO.DAT"), recollection);
}

}  // namespace
}  // namespace vestra::test
