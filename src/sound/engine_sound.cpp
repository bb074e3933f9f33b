// The sound part of TForm1: the device, its slots, music, voices and movies.
#include <algorithm>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/sjis.h"
#include "shell/engine.h"
#include "sound/ogg.h"
#include "sound/sound_rules.h"

namespace vestra {

namespace fs = std::filesystem;

namespace {

// One slot holds one sound, so a new voice cuts off the last voice but not an effect, a loop or
// the music.
constexpr int kVoiceSlot = 0, kEffectSlot = 1, kLoopSlot = 2, kMusicSlot = 3, kMusicSpare = 4,
              kAnimationSlot = 5;

// Whatever the output's thread reads changes only under its lock.
class AudioLock {
 public:
  // The lock lasts as long as the object, so early returns release it too. Functions here finish
  // calls that take the lock themselves before they take it; keep to that order unless the
  // platform's lock is known to nest.
  explicit AudioLock(platform::Platform& p) : p_(p) { p_.lock_audio(); }
  ~AudioLock() { p_.unlock_audio(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  platform::Platform& p_;
};

// The old sound goes first, so a null pcm, as after a failed decode, leaves the slot silent though
// the new name is recorded. Loading resets the slot to full volume, which is why the volume is set
// after load and before play. One lock covers all the steps, so the output cannot mix a
// half-prepared slot.
void start_slot(TForm1& f, int slot, std::string_view name, std::shared_ptr<const sound::Pcm> pcm,
                bool looping, int32_t volume) {
  SoundState& s = f.sound;
  AudioLock lock(f.platform);
  s.mixer.release(slot);
  s.names[static_cast<size_t>(slot)] = name;
  if (!pcm || !s.mixer.load(slot, std::move(pcm))) return;
  s.mixer.set_volume(slot, volume);
  s.mixer.play(slot, looping);
}

void release_slot(TForm1& f, int slot) {
  AudioLock lock(f.platform);
  f.sound.mixer.release(slot);
}

bool slot_playing(TForm1& f, int slot) {
  AudioLock lock(f.platform);
  return f.sound.mixer.playing(slot);
}

// Pictures and sound may end at different times, and the movie lasts until both are done. Without
// sound the slot is not playing and the pictures alone decide.
bool movie_playing(TForm1& f) {
  return f.sound.movie && (!f.sound.movie->pictures_done() || slot_playing(f, SoundState::kMovieSlot));
}

// Does nothing without a movie, so a second call is harmless. Resetting sound.movie is what lets
// the loop in cmd_movie finish. The full-screen state must be read before leave_full_screen, since
// it decides whether full screen is entered again at the end.
void end_movie(TForm1& f) {
  if (!f.sound.movie) return;
  f.PBPaint();
  const bool was_full = f.graphics.full_screen || f.graphics.borderless;
  f.leave_full_screen();
  f.platform.sleep_ms(50);
  release_slot(f, SoundState::kMovieSlot);
  f.sound.movie_countdown = 0;
  f.sound.movie.reset();
  f.modes.modal_busy = 0;
  f.modes.menu_lock = false;
  f.refresh_menu_enabling();
  if (was_full) f.enter_full_screen();
}

// Decodes as much of the movie's sound as the ring has room for.
void feed_movie_sound(TForm1& f) {
  SoundState& s = f.sound;
  if (!s.movie || !s.movie->has_sound()) return;
  size_t room;
  {
    // The lock covers the ring's bookkeeping only. Decoding runs outside it, so that slow decoding
    // does not hold up the output.
    AudioLock lock(f.platform);
    room = s.movie_ring.update(s.mixer, SoundState::kMovieSlot);
  }
  if (room == 0) return;
  // Room and got count stereo frames, hence two samples for each.
  s.movie_block.resize(room * 2);
  const size_t got = s.movie->read_sound(s.movie_block.data(), room);
  // Only update moves the ring's played count, so put finds the same room that was decoded for.
  // Fewer frames than asked for mean that the sound has ended, and put then marks the end.
  AudioLock lock(f.platform);
  s.movie_ring.put(s.mixer, SoundState::kMovieSlot, std::span(s.movie_block).first(got * 2),
                   got < room);
}

void start_movie_sound(TForm1& f, std::string_view name) {
  SoundState& s = f.sound;
  {
    AudioLock lock(f.platform);
    s.mixer.release(SoundState::kMovieSlot);
    s.names[SoundState::kMovieSlot] = name;
    if (!s.movie->has_sound() ||
        !s.movie_ring.start(s.mixer, SoundState::kMovieSlot, SoundState::kDeviceRate,
                            SoundState::kMovieRingFrames))
      return;
  }
  // The ring is filled before play starts, so the first block mixed already has sound in it. It
  // plays as a loop because the same buffer is written over and over; StreamRing::update pauses it
  // at the end.
  feed_movie_sound(f);
  AudioLock lock(f.platform);
  s.mixer.set_volume(SoundState::kMovieSlot, f.settings.Vol[3]);
  s.mixer.play(SoundState::kMovieSlot, true);
}

// Music from the archive (stream state 1) or from an animation's data (2): what
// played in the music slots goes first, then the first four seconds go in.
void start_music_stream(TForm1& f, std::string_view name, int32_t state, std::optional<Bytes> bytes) {
  // Clearing fade_level matters: a fade still running from the old track would otherwise go on and
  // stop the new one.
  SoundState& s = f.sound;
  s.music_level = f.settings.Vol[2];
  s.fade_level = 0;
  {
    AudioLock lock(f.platform);
    s.mixer.release(kMusicSlot);
    s.mixer.release(kMusicSpare);
  }
  // The state stays 0 until a new stream has opened, so null bytes or data that will not open
  // leave no music at all: the old track is already gone.
  s.stream_state = 0;
  s.music.reset();
  if (!bytes) return;
  s.music = sound::MusicStream::open(std::move(*bytes));
  if (!s.music) return;
  s.stream_state = state;
  AudioLock lock(f.platform);
  // S(57) goes in by reference as the decoder's play_once value, here and at each refill, so the
  // decoder can change the script's variable.
  s.names[kMusicSlot] = name;
  if (!s.ring.start(s.mixer, kMusicSlot, *s.music, s.music_level, f.banks.S(57))) {
    s.stream_state = 0;
    s.music.reset();
  }
}

}  // namespace

// A second call returns at once because output is already set. If the device cannot be opened,
// sound_device_present turns false and the playing methods below give up early. The callback holds
// this object's address, so the object must outlive the output.
void TForm1::StartSound() {
  SoundState& s = sound;
  if (s.output) return;
  if (sound_device_present) {
    sound_device_present = platform.open_audio(
        SoundState::kDeviceRate, [this](int16_t* out, size_t frames) { sound.mixer.mix(out, frames); });
  }
  if (!sound_device_present) return;
  s.output = &platform;
  s.master_volume = 0;
  s.stream_state = 0;
  ApplyVolumes();
}

// --- the slots and their volumes ---

void TForm1::ApplyVolumes() {
  if (!sound_device_present) return;
  SoundState& s = sound;
  AudioLock lock(platform);
  s.mixer.set_master_volume(s.paused || s.focus_muted ? sound::kSilentVolume : s.master_volume);
  for (int i = 0; i < sound::kSlotCount; ++i)
    if (s.mixer.exists(i)) s.mixer.set_volume(i, sound::slot_volume(i, settings.Vol, s.music_level));
}

void TForm1::PauseSound() {
  sound.paused = true;
  ApplyVolumes();
}

void TForm1::ResumeSound() {
  sound.paused = false;
  ApplyVolumes();
}

void TForm1::StopAllSlots() {
  if (!sound_device_present) return;
  // stop_music takes the lock itself, so it runs before the lock here. It also drops the decoder,
  // which releasing the slots would not do.
  stop_music();
  AudioLock lock(platform);
  for (int i = 0; i < sound::kSlotCount; ++i) sound.mixer.release(i);
}

// An effect counts as well as a voice, but the looping slot does not: a loop has no end, and
// waiting for one would not finish.
bool TForm1::voice_playing() {
  if (!sound_device_present) return false;
  AudioLock lock(platform);
  return sound.mixer.playing(kVoiceSlot) || sound.mixer.playing(kEffectSlot);
}

void TForm1::stop_voice() {
  if (sound_device_present) release_slot(*this, kVoiceSlot);
}

void TForm1::stop_looping_sound() {
  if (!sound_device_present) return;
  sound.looping_effect_name.clear();
  release_slot(*this, kLoopSlot);
}

void TForm1::cmd_seoff() { stop_looping_sound(); }

std::string TForm1::looping_effect_name() { return sound.looping_effect_name; }

// --- sounds by name ---

int TForm1::PlayNamedSound(std::string_view name_in) {
  // Returns 0 when the name was found and handed to a slot, even if decoding failed, and also when
  // an unfocused window suppresses it. It returns 1 when there is no device, no such name, an
  // unreadable member or effects are switched off. Voices are searched before effects, so a name
  // present in both plays as a voice.
  if (!sound_device_present) return 1;
  const std::string name = sjis::upper(name_in);
  // The sample voice is let through without focus, so play_test_voice is heard even then.
  if (name != "SAMPLECV" && !modes.window_focused) return 0;
  if (settings.CV1) {
    // The first archive holding the name wins, so 2 takes precedence over 1 and 1 over 0. CV2
    // switches off archive 1 only, while CV1 switches off all three and leaves the name to the
    // effects.
    for (int a : {2, 1, 0}) {
      if (a == 1 && !settings.CV2) continue;
      const ArchiveIndex& index = archives.voice[static_cast<size_t>(a)];
      const int32_t m = index.find_member(name);
      if (m < 0) continue;
      auto bytes = read_member(index, m);
      if (!bytes) return 1;
      std::shared_ptr<const sound::Pcm> pcm;
      if (auto decoded = sound::DecodeOgg(*bytes)) pcm = std::make_shared<sound::Pcm>(std::move(*decoded));
      start_slot(*this, kVoiceSlot, name, std::move(pcm), false, settings.Vol[0]);
      return 0;
    }
  }
  if (!settings.SE_ENA) return 1;
  for (int a = 0; a < 3; ++a) {
    const ArchiveIndex& index = archives.effect[static_cast<size_t>(a)];
    const int32_t m = index.find_member(name);
    if (m < 0) continue;
    auto bytes = read_member(index, m);
    if (!bytes) return 1;
    std::shared_ptr<const sound::Pcm> pcm;
    if (auto decoded = sound::DecodeWadyEffect(*bytes))
      pcm = std::make_shared<sound::Pcm>(std::move(*decoded));
    // Everything in the third effect archive loops.
    const bool loops = a == 2;
    // The name is kept so that looping_effect_name can report it; stop_looping_sound clears it.
    if (loops) sound.looping_effect_name = name;
    start_slot(*this, loops ? kLoopSlot : kEffectSlot, name, std::move(pcm), loops, settings.Vol[1]);
    return 0;
  }
  return 1;
}

// Asks about the archives only and ignores the switches in the settings, so true does not promise
// that PlayNamedSound would play the name.
bool TForm1::VoiceExists(std::string_view name_in) {
  const std::string name = sjis::upper(name_in);
  auto in = [&](const auto& indexes) {
    return std::any_of(indexes.begin(), indexes.end(),
                       [&](const ArchiveIndex& i) { return i.find_member(name) >= 0; });
  };
  return in(archives.voice) || in(archives.wave) || in(archives.effect);
}

void TForm1::PlayVoice(std::string_view voice) {
  if (modes.skip_mode) return;
  PlayNamedSound(voice);
}

void TForm1::play_test_voice() { PlayNamedSound("SAMPLECV"); }

void TForm1::replay_last_voice() { PlayVoice(script.last_voice); }

void TForm1::cmd_cv(std::string_view voice) {
  // Names are cut to kNameSize - 1 characters, and the "X" variant is chosen only if it still fits
  // that limit and exists.
  std::string name(voice.substr(0, std::min(voice.size(), kNameSize - 1)));
  if (banks.S(6) != 0 && name.size() + 1 < kNameSize && VoiceExists(name + "X")) name += 'X';
  // The collector stops at 255 characters, counting the space after each name. With 250 in it a
  // name of 4 fits (250 + 4 + 1 = 255), and one of 5 is left out whole.
  if (text.voice_collector.size() + name.size() + 1 <= 255) text.voice_collector += name + ' ';
  PlayVoice(name);
  // Recorded even when skip mode kept the voice silent, so replay_last_voice can play it once
  // skipping is over.
  script.last_voice = name;
  text.log_append("@" + name);
  CommitLogLine();
}

void TForm1::cmd_se(std::string_view name) {
  const std::string n = sjis::upper(name);
  if (sound::effect_category_muted(n, settings.SE)) return;
  PlayNamedSound(n);
}

// Muting is judged by the plain name; the variant for the SE_LVL setting is chosen only
// afterwards.
void TForm1::cmd_seloop(std::string_view name) {
  const std::string n = sjis::upper(name);
  if (sound::effect_category_muted(n, settings.SE)) return;
  PlayNamedSound(sound::looping_effect_variant(n, settings.SE_LVL));
}

// --- music ---

void TForm1::cmd_music(int32_t track) {
  // A positive track starts that music, 0 stops it at once, and a negative number fades it out by
  // that amount a tick: -100 takes 100 off at each SoundTick. S(3) holds what was asked for and
  // S(5) what counts as playing.
  if (!sound_device_present) return;
  int32_t fade = 0;
  if (track < 0) {
    // The smallest int32_t has no positive counterpart, so negating it would overflow; the largest
    // value stands in.
    fade = track == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -track;
    track = 0;
  }
  banks.S(3) = track;
  // Asking for the track that already counts as playing leaves it running, without a restart.
  if (track == banks.S(5)) return;
  if (settings.BGM_ENA) {
    if (track > 0) {
      request_music(track);
    } else if (fade > 0) {
      // A fade_level of 0 means no fade, so the start lies one below the current level. From
      // volume 0 with step 100 the ticks give -101, -201 and so on, and the 30th reaches -3001,
      // below the limit of -3000, where SoundTick stops the music.
      sound.fade_level = sound.music_level - 1;
      sound.fade_step = fade;
    } else {
      stop_music();
    }
    banks.S(5) = track;
  } else {
    // With music switched off S(5) becomes 0 while S(3) keeps the request, which is what
    // RestartMusic needs to start the track later.
    if (banks.S(5) != 0) stop_music();
    banks.S(5) = 0;
  }
}

void TForm1::request_music(int32_t track) {
  if (!sound_device_present) return;
  // Without focus the track is only noted, with a countdown, and whatever is playing goes on.
  if (!modes.window_focused) {
    modes.delayed_music = 3;
    modes.delayed_track = track;
    return;
  }
  const std::string name = sound::music_member_name(track);
  const int32_t m = archives.music.find_member(name);
  // An unknown track leaves the old music playing, whereas a member that is found but cannot be
  // read stops it, because start_music_stream clears the slots first.
  if (m < 0) return;
  start_frame_clock(*this);
  start_music_stream(*this, name, 1, read_member(archives.music, m));
}

void TForm1::stop_music() {
  if (!sound.stream_state) return;
  sound.stream_state = 0;
  release_slot(*this, kMusicSlot);
  sound.music.reset();
}

void TForm1::RestartMusic() {
  // The request has to be saved, since cmd_music(0) overwrites S(3). That call also sets S(5) to
  // 0, without which the second would take the track as already playing and return.
  const int32_t requested = banks.S(3);
  cmd_music(0);
  cmd_music(requested);
  banks.S(3) = requested;
}

void TForm1::SoundTick() {
  if (!sound_device_present) return;
  SoundState& s = sound;
  // Without sticky focus the output falls silent while another window is active,
  // as a sound device that follows the focus does.
  const bool muted = !settings.DirectSoundGlobal && !modes.window_focused;
  if (muted != s.focus_muted) {
    s.focus_muted = muted;
    ApplyVolumes();
  }
  {
    AudioLock lock(platform);
    // With no music slot there is nothing to fade or refill, so the rest of the tick is skipped.
    if (!s.mixer.exists(kMusicSlot)) return;
    if (!s.paused && ++s.ticks % 8 == 0)
      s.mixer.set_master_volume(s.focus_muted ? sound::kSilentVolume : s.master_volume);
  }
  if (s.fade_level != 0) {
    // The step can be as large as the int32_t maximum, so the subtraction is done in 64 bits: -101
    // minus that would not fit in 32.
    const int64_t level = static_cast<int64_t>(s.fade_level) - s.fade_step;
    if (level < -3000) {
      stop_music();
      s.fade_level = 0;
      return;
    }
    s.fade_level = static_cast<int32_t>(level);
    s.music_level = s.fade_level;
  } else {
    // Outside a fade the level is taken from the settings at each tick, so a changed music volume
    // is heard without a restart.
    s.music_level = settings.Vol[2];
  }
  AudioLock lock(platform);
  if (s.stream_state != 0 && s.music) s.ring.refill(s.mixer, kMusicSlot, *s.music, banks.S(57));
  s.mixer.set_volume(kMusicSlot, s.music_level);
  s.mixer.set_volume(kAnimationSlot, s.music_level);
}

// --- the animation player's sound ---

void TForm1::PlayAnimationEffect(std::span<const uint8_t> bytes) {
  if (!sound_device_present) return;
  std::shared_ptr<const sound::Pcm> pcm;
  if (auto decoded = sound::DecodeWadyWhole(bytes)) pcm = std::make_shared<sound::Pcm>(std::move(*decoded));
  start_slot(*this, kAnimationSlot, "", std::move(pcm), false, settings.Vol[1]);
}

void TForm1::StopAnimationEffect() {
  if (sound_device_present) release_slot(*this, kAnimationSlot);
}

void TForm1::PlayAnimationMusic(std::span<const uint8_t> animation, size_t position) {
  if (!sound_device_present) return;
  // A position at the very end is refused as well, as no bytes would be left to decode.
  if (position >= animation.size()) {
    log("animation sound at ", position, " lies past the member's ", animation.size(), " bytes");
    return;
  }
  const auto from = animation.subspan(position);
  // The stream gets its own copy of the bytes, so the caller's animation data need not outlive the
  // music.
  start_music_stream(*this, "", 2, Bytes(from.begin(), from.end()));
}

void TForm1::StopAnimationMusic() {
  if (sound_device_present) stop_music();
}

// --- movies ---

int TForm1::movie_countdown() { return sound.movie_countdown; }

// The countdown runs from 20 to 1 in 19 ticks and stays at 1. Only then does the tick look for the
// movie's end, and only then can a click close it.
void TForm1::movie_tick() {
  if (sound.movie_countdown > 1) {
    --sound.movie_countdown;
    return;
  }
  if (!movie_playing(*this)) end_movie(*this);
}

bool TForm1::movie_click() {
  // True tells the caller that the click belonged to the movie, even when it came too early to end
  // it.
  if (!sound.movie) return false;
  if (sound.movie_countdown == 1) end_movie(*this);
  return true;
}

void TForm1::cmd_movie(std::string_view file) {
  // Events are still handled while the loop below waits, so a second request can arrive during a
  // movie; it is ignored.
  if (sound.movie) return;
  auto name = sound::movie_file(file);
  if (name) name = files.find(name->string());
  std::error_code ec;
  if (!name || !fs::is_regular_file(*name, ec)) return;
  // A link inside the folder may still lead out of it.
  const fs::path base = fs::canonical(fs::current_path(ec), ec);
  const fs::path real = fs::canonical(*name, ec);
  if (ec) return;
  // Paths are compared by whole components, not characters: a base of /game accepts /game/op.mpg
  // and refuses /game2/op.mpg.
  const auto [b, r] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
  if (b != base.end()) {
    log("movie ", name->string(), ": outside the game folder");
    return;
  }
  sound.movie = sound::Movie::open(real, SoundState::kDeviceRate);
  if (!sound.movie) return;
  if (sound_device_present) start_movie_sound(*this, sjis::upper(file));
  sound.movie_countdown = 20;
  modes.modal_busy = 1;
  const uint32_t start = platform.now_ms();
  // The script waits here; the timer ends the movie, or a click does.
  while (sound.movie && !closed()) {
    if (sound_device_present) feed_movie_sound(*this);
    if (sound.movie->draw_due(platform.now_ms() - start, platform.screen())) platform.present();
    // Ticks and clicks run inside this call and may destroy the movie, so sound.movie must be
    // tested again before it is used; the loop condition does that.
    sleep_pumping(10);
  }
}

// --- the state dump ---

void TForm1::dump_sound(nlohmann::json& out) {
  SoundState& s = sound;
  nlohmann::json slots = nlohmann::json::array();
  {
    // One lock for the whole loop makes the slots a picture of a single moment. Releasing a slot
    // does not clear its name, so a silent slot still shows the last sound it was given.
    AudioLock lock(platform);
    for (int i = 0; i < sound::kSlotCount; ++i)
      slots.push_back({{"slot", i},
                       {"name", sjis::to_utf8(s.names[static_cast<size_t>(i)])},
                       {"playing", s.mixer.playing(i)},
                       {"looping", s.mixer.looping(i)},
                       {"volume", s.mixer.exists(i) ? s.mixer.volume(i) : 0}});
  }
  out["sound"] = {{"device", sound_device_present},
                  {"slots", slots},
                  {"music", {{"requested", banks.S(3)}, {"playing", banks.S(5)}, {"streaming", s.stream_state != 0}}},
                  {"last_voice", sjis::to_utf8(script.last_voice)}};
}

}  // namespace vestra
