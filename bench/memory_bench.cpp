// Resident memory: ten virtual minutes of the demo headless, left on its first
// screen and played through its scenes, as new processes, beside the floor of
// a program linked to the same libraries that does nothing; then the played run
// once in this process, its resident memory by part where it was highest.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "headless_engine.h"
#include "quiet_run.h"
#include "sound/mixer.h"
#include "text/glyph_renderer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace vestra;

constexpr uint32_t kRunMs = 600000;

// The demo played as a player clicks through it: the story started from the
// title, then every step and a half a page turned, with the name entry, the
// save list, the configuration screen and the schedule map each answered where
// they ask (an answer to what is not showing does nothing).
std::string played_input() {
  std::string in = "2400 click 400 350\n";
  for (uint32_t t = 3000; t + 600 < kRunMs; t += 1500) {
    const char* steps[] = {"item Button2", "item Button1", "item Button4",
                           "click 700 548", "click 300 447", "click 400 255"};
    for (int k = 0; k < 6; ++k) in += std::to_string(t + 100 * k) + " " + steps[k] + "\n";
  }
  return in;
}

// Peak resident kilobytes of a program run to its end, output thrown away.
long peak_kb(std::vector<std::string> args) {
  const QuietRun r = quiet_run(std::move(args));
  return r.status == -1 ? -1 : r.use.ru_maxrss;
}

long median(std::vector<long> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Resident kilobytes of this process now, by the kind of mapping.
struct Resident {
  long total = 0, libraries = 0, fonts = 0, other_files = 0, heap = 0, anonymous = 0, stacks = 0;
};

Resident resident_now() {
  Resident r;
  std::ifstream smaps("/proc/self/smaps");
  std::string line, name;
  while (std::getline(smaps, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        line.find('-') < line.find(' ')) {
      std::istringstream f(line);
      std::string range, perms, offset, dev, inode;
      f >> range >> perms >> offset >> dev >> inode;
      name.clear();
      std::getline(f >> std::ws, name);
      continue;
    }
    if (!line.starts_with("Rss:")) continue;
    const long kb = std::strtol(line.c_str() + 4, nullptr, 10);
    r.total += kb;
    const bool library = name.find(".so") != std::string::npos || name.ends_with("/memory_bench");
    const bool font = name.ends_with(".ttf") || name.ends_with(".ttc") || name.ends_with(".otf");
    if (library) r.libraries += kb;
    else if (font) r.fonts += kb;
    else if (name == "[heap]") r.heap += kb;
    else if (name.starts_with("[stack")) r.stacks += kb;
    else if (name.empty() || name.starts_with("[anon")) r.anonymous += kb;
    else if (name.starts_with("/")) r.other_files += kb;
    else r.anonymous += kb;
  }
  return r;
}

long statm_resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, res = 0;
  statm >> size >> res;
  return res * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the engine's own parts hold, in kilobytes.
struct Parts {
  long surfaces = 0, glyph_caches = 0, archive_indexes = 0, sound = 0, malloc_in_use = 0;
  // Of the surfaces: the engine's own picture set, the background animation's
  // frames, the text window's images.
  long picture_set = 0, animation_frames = 0, text_window = 0;
};

long bytes_of(std::initializer_list<const Surface*> list) {
  long n = 0;
  for (const Surface* s : list) n += static_cast<long>(s->size_bytes());
  return n;
}

long archive_index_bytes(const ArchiveIndex& a) {
  long n = 0;
  for (const auto& s : a.names) n += static_cast<long>(sizeof(std::string) + (s.capacity() > 15 ? s.capacity() + 1 : 0));
  // The offsets and sizes, and the name table (a node, its name and a bucket each).
  return n + static_cast<long>(a.names.size()) * (8 + 64);
}

Parts parts_now(TForm1& e) {
  Parts p;
  p.surfaces = static_cast<long>(PixelBuffer::bytes_held() / 1024);
  const SurfaceSet& g = e.graphics.surfaces;
  long set = bytes_of({&g.background, &g.scene, &g.frame, &g.previous, &g.work, &g.choice,
                       &g.wipe_mask, &g.overlay, &g.novel, &g.scratch, &g.parts});
  for (size_t i = 0; i < g.sprite_pictures.size(); ++i)
    set += bytes_of({&g.sprite_pictures[i], &g.sprite_masks[i]});
  p.picture_set = set / 1024;
  long frames = 0;
  for (const auto& f : e.effects.background.frames) frames += bytes_of({&f.picture, &f.clean, &f.window});
  p.animation_frames = frames / 1024;
  const TextWindow& w = e.text_window;
  p.text_window = bytes_of({&w.gaiji, &w.skin, &w.click_source, &w.image, &w.cache, &w.plate_background,
                            &w.plate_image, &w.click_image, &w.band_saved, &w.band_dark}) / 1024;
  if (e.text_window.glyphs)
    p.glyph_caches = static_cast<long>((e.text_window.glyphs->cache_size() * sizeof(font::Glyph) +
                                        65536 * sizeof(uint16_t)) / 1024);
  long a = 0;
  Archives& ar = e.archives;
  a += archive_index_bytes(ar.script_patch) + archive_index_bytes(ar.script) +
       archive_index_bytes(ar.jpeg) + archive_index_bytes(ar.music);
  for (const auto& x : ar.graphics) a += archive_index_bytes(x);
  for (const auto& x : ar.wave) a += archive_index_bytes(x);
  for (const auto& x : ar.effect) a += archive_index_bytes(x);
  for (const auto& x : ar.voice) a += archive_index_bytes(x);
  for (const auto& x : ar.animation) a += archive_index_bytes(x);
  p.archive_indexes = a / 1024;
  p.sound = static_cast<long>((e.sound.mixer.bytes_held() + e.sound.movie_block.capacity() * 2) / 1024);
  const auto m = mallinfo2();
  p.malloc_in_use = static_cast<long>(m.uordblks / 1024 + m.hblkhd / 1024);
  return p;
}

double mb(long kb) { return static_cast<double>(kb) / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  char scratch_template[] = "/tmp/vestra-memory-XXXXXX";
  const fs::path scratch = mkdtemp(scratch_template) ? fs::path(scratch_template) : fs::path("/tmp");
  std::ofstream(scratch / "played.in") << played_input();
  std::ofstream(scratch / "idle.in") << "";
  // Every run plays a fresh copy of the demo, whose saves and settings it
  // leaves in its own folder.
  const fs::path demo = scratch / "demo";
  auto fresh_demo = [&] {
    std::error_code ec;
    fs::remove_all(demo, ec);
    fs::copy(VESTRA_DEMO_GAME, demo, fs::copy_options::recursive, ec);
    return demo.string();
  };

  std::vector<long> reference, idle, played;
  for (int i = 0; i < runs; ++i) {
    reference.push_back(peak_kb({VESTRA_MEMORY_REFERENCE}));
    idle.push_back(peak_kb({VESTRA_BIN, "--headless", "--input", (scratch / "idle.in").string(),
                            "--max-ms", std::to_string(kRunMs), fresh_demo()}));
    played.push_back(peak_kb({VESTRA_BIN, "--headless", "--seed", "7", "--input",
                              (scratch / "played.in").string(), "--max-ms", std::to_string(kRunMs),
                              fresh_demo()}));
  }
  const long ref = median(reference);
  std::printf("MemoryReference peak_mb=%.1f\n", mb(ref));
  std::printf("DemoTenMinutesIdle peak_mb=%.1f ratio=%.3f above_reference_mb=%.1f\n", mb(median(idle)),
              static_cast<double>(median(idle)) / static_cast<double>(ref), mb(median(idle) - ref));
  std::printf("DemoTenMinutesPlayed peak_mb=%.1f ratio=%.3f above_reference_mb=%.1f\n",
              mb(median(played)), static_cast<double>(median(played)) / static_cast<double>(ref),
              mb(median(played) - ref));

  // The played run in this process: its parts where its resident memory was
  // highest. Lines the run writes for answers to what is not showing are dropped.
  std::fflush(stderr);
  const int saved_err = dup(2);
  const int null = ::open("/dev/null", O_WRONLY);
  dup2(null, 2);
  headless::Options o;
  o.max_ms = 0xFFFFFFFF;
  o.events = headless::parse_input(played_input()).events;
  platform::MemoryRegistry registry;
  headless::HeadlessPlatform platform(o);
  auto engine = std::make_unique<TForm1>(platform, registry,
                                         EngineOptions{fresh_demo(), {}, 7, false});
  engine->FormCreate();
  long highest = 0;
  uint32_t highest_at = 0;
  Resident at_peak;
  Parts parts_at_peak;
  while (!engine->closed() && platform.now_ms() < kRunMs) {
    engine->process_messages();
    if (engine->closed()) break;
    engine->AppIdle();
    const long now = statm_resident_kb();
    if (now > highest) {
      highest = now;
      highest_at = platform.now_ms();
      at_peak = resident_now();
      parts_at_peak = parts_now(*engine);
    }
  }
  dup2(saved_err, 2);
  ::close(null);
  ::close(saved_err);
  const Resident& r = at_peak;
  const Parts& p = parts_at_peak;
  std::printf("InProcessPlayed peak_mb=%.1f at_ms=%u\n", mb(highest), highest_at);
  std::printf("  resident by mapping: libraries %.1f, fonts %.1f, other files %.1f, heap %.1f, "
              "anonymous %.1f, stacks %.1f (MB)\n",
              mb(r.libraries), mb(r.fonts), mb(r.other_files), mb(r.heap), mb(r.anonymous),
              mb(r.stacks));
  std::printf("  held by part: surfaces %.1f, glyph caches %.1f, archive indexes %.1f, "
              "sound buffers %.1f; all allocations in use %.1f (MB)\n",
              mb(p.surfaces), mb(p.glyph_caches), mb(p.archive_indexes), mb(p.sound),
              mb(p.malloc_in_use));
  std::printf("  of the surfaces: the picture set %.1f, background animation frames %.1f, text "
              "window %.1f, the rest %.1f (MB)\n",
              mb(p.picture_set), mb(p.animation_frames), mb(p.text_window),
              mb(p.surfaces - p.picture_set - p.animation_frames - p.text_window));
  std::error_code ec;
  fs::remove_all(scratch, ec);
}
