/*
 * Converts a SlotRecord to the fixed-size image of a slot file and back. Writer and reader share
 * no field table: both walk the same slot_layout offsets, so a change to one needs the same change
 * in the other. Reading goes through parse_slot, which checks size, text terminators and engine
 * state, and then parse_slot_of, which compares the positions with the game's scripts. A failed
 * check gives a null pointer and a reason, so the caller can refuse the file before it touches the
 * running game. The remaining functions make or read the parts the slot list shows: description,
 * comment and picture.
 */
#include "save/slot_file.h"

#include <algorithm>
#include <cstdio>

#include "archive/archives.h"
#include "common/sjis.h"
#include "script/script_state.h"
#include "script/script_store.h"
#include "shell/modes.h"

namespace vestra {

namespace L = slot_layout;

namespace {

// Neither overload checks bounds: at + size must lie inside the buffer. serialize_slot allocates
// the full file size and parse_slot insists on it before the first access.
std::span<uint8_t> field(Bytes& out, size_t at, size_t size) { return {out.data() + at, size}; }
std::span<const uint8_t> field(std::span<const uint8_t> in, size_t at, size_t size) {
  return in.subspan(at, size);
}

// Values lie back to back as 32-bit little-endian integers, so element 3 starts 12 bytes after
// `at`. The cast keeps the bits of negative values, which get_ints reads back as signed.
void put_ints(Bytes& out, size_t at, std::span<const int32_t> values) {
  for (size_t i = 0; i < values.size(); ++i) write_u32le(out.data() + at + 4 * i, static_cast<uint32_t>(values[i]));
}
void get_ints(std::span<const uint8_t> in, size_t at, std::span<int32_t> values) {
  for (size_t i = 0; i < values.size(); ++i) values[i] = read_i32le(in, at + 4 * i);
}
void put_raw(Bytes& out, size_t at, std::span<const uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}
// The destination decides how many bytes are read, so the array sizes in SlotRecord are part of
// the file format.
void get_raw(std::span<const uint8_t> in, size_t at, std::span<uint8_t> bytes) {
  auto src = in.subspan(at, bytes.size());
  std::copy(src.begin(), src.end(), bytes.begin());
}

// A text field is usable only when its terminator lies inside it.
bool terminated(std::span<const uint8_t> f) { return std::find(f.begin(), f.end(), 0) != f.end(); }

// A text that must be terminated, by its offset in the file; `what` names it in the reason given
// for a refusal.
struct TextField {
  size_t at, size;
  const char* what;
};

// The engine state the engine can act on: every position inside what it
// points into, every count inside its array, waits and delays within the ticks
// a script can ask for. The scripts themselves are the caller's to check.
bool state_in_range(const std::array<int32_t, L::kStateCount>& st, int32_t depth, std::string& reason) {
  // Both ends are permitted values.
  struct Range {
    size_t element;
    int32_t low, high;
    const char* what;
  };
  // A position equal to the buffer size passes, being the end of the script; the tighter limit of
  // the actual script is applied by unrunnable_scripts.
  constexpr int32_t kImage = static_cast<int32_t>(kScriptBufferSize);
  std::vector<Range> ranges = {
      {kTextWait, 0, kWaitTickLimit, "text wait"},
      {kCharacterDelay, 0, kWaitTickLimit, "character delay"},
      {kScreenTypeElement, kStory, kNoSaving, "screen type"},
      {kTextColumn, 0, kTextColumnLimit, "text column"},
      {kTextLine, 0, kTextLineLimit, "text line"},
      {kLineStart, 0, kImage, "line start"},
      {kResumeOffset, 0, kImage, "read offset"},
      {kScriptSize, 0, kImage, "script size"},
      {kLinePosition, 0, static_cast<int32_t>(kLineBufferSize) - 1, "line position"},
      {kBacklogCount, 0, kBacklogCountLimit, "backlog page count"},
  };
  // Element 1 + i holds the offset of caller i, as save_slot stores it. Only the callers in use
  // are checked, and depth must already be known to lie in 0-9, since it decides which elements
  // are read.
  for (int32_t i = 0; i < depth; ++i)
    ranges.push_back({static_cast<size_t>(1 + i), 0, kImage, "caller's read offset"});
  for (const Range& r : ranges) {
    const int32_t v = st[r.element];
    if (v < r.low || v > r.high) {
      reason = std::string(r.what) + " " + std::to_string(v) + " outside " + std::to_string(r.low) +
               "-" + std::to_string(r.high);
      return false;
    }
  }
  const int32_t wait = st[kWaitState], screen = st[kScreenTypeElement];
  // The table knows only a lowest and a highest value, so gaps within a range, here and for the
  // screen type below, are tested one by one.
  if (wait != 0 && wait != 1 && wait != 2 && wait != 4 && wait != 5) {
    reason = "wait state " + std::to_string(wait) + " is none of 0, 1, 2, 4, 5";
    return false;
  }
  if (screen == 2) {
    reason = "screen type 2 is no screen";
    return false;
  }
  return true;
}

}  // namespace

// Makes the block the slot list reads: date and time, two spaces, title and, for the map, a
// suffix. The rest of the block stays zero, which leaves the comment for write_slot_comment to
// fill in later.
std::array<uint8_t, L::kDescriptionSize> make_slot_description(const std::tm& when,
                                                              std::string_view title, bool map) {
  std::array<uint8_t, L::kDescriptionSize> d{};
  char date[80];
  std::snprintf(date, sizeof date, "%04d/%02d/%02d %02d:%02d:%02d  ", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  // With a four-digit year the stamp is 10 + 1 + 8 + 2 = 21 characters. Up to 63 bytes of title
  // make 84 at most, within the 94 given to the text.
  std::string text(date, 21);
  text += title.substr(0, 63);
  put_fixed_text(std::span(d).first(94), text);
  d[94] = d[95] = 0;
  if (map) {
    // The suffix starts where the stored text ends. At 84 bytes of text, 11 bytes remain up to
    // offset 95, enough for the five characters and a terminator.
    const size_t end = fixed_text(std::span(d).first(94)).size();
    put_fixed_text(std::span(d).subspan(end, 95 - end), "(Map)");
  }
  return d;
}

// Also called by the list on files that have not been through parse_slot, so a file too short to
// hold the whole picture gives an empty surface.
Surface slot_thumbnail(std::span<const uint8_t> file) {
  if (file.size() < L::kThumbnail + L::kThumbnailSize) return {};
  Surface picture(L::kThumbWidth, L::kThumbHeight);
  // In the file the rows follow each other without padding, three bytes to a pixel; copying row by
  // row keeps this independent of how the surface spaces its own.
  const size_t row = static_cast<size_t>(L::kThumbWidth) * 3;
  for (int y = 0; y < L::kThumbHeight; ++y) {
    const auto src = file.subspan(L::kThumbnail + row * static_cast<size_t>(y), row);
    std::copy(src.begin(), src.end(), picture.row(y));
  }
  return picture;
}

void make_slot_thumbnail(const Surface& scene, std::array<uint8_t, L::kThumbnailSize>& out) {
  out.fill(0);
  if (scene.empty()) return;
  for (int y = 0; y < L::kThumbHeight; ++y) {
    const int sy = y * 600 / L::kThumbHeight;
    if (sy >= scene.height()) break;
    const uint8_t* src = scene.row(sy);
    for (int x = 0; x < L::kThumbWidth; ++x) {
      const int sx = x * 800 / L::kThumbWidth;
      if (sx >= scene.width()) break;
      uint8_t* p = out.data() + (static_cast<size_t>(y) * L::kThumbWidth + x) * 3;
      std::copy_n(src + sx * 3, 3, p);
    }
  }
}

Bytes serialize_slot(const SlotRecord& r) {
  // Starting from zeros gives unused bytes and gaps between fields a fixed value, so equal records
  // give equal files.
  Bytes out(L::kFileSize, 0);
  put_raw(out, L::kDescription, r.description);
  put_raw(out, L::kF, r.F);
  put_ints(out, L::kV, r.V);
  put_ints(out, L::kS, r.S);
  put_raw(out, L::kRead, r.read);
  put_raw(out, L::kT, r.T);
  put_ints(out, L::kState, r.state);
  for (size_t i = 0; i < r.log.size(); ++i)
    put_fixed_text(field(out, L::kLog + i * kLogLineSize, kLogLineSize), r.log[i]);
  put_fixed_text(field(out, L::kLine, L::kLineSize), r.line);
  const size_t n = L::kNames;
  for (size_t i = 0; i < r.caller_names.size(); ++i)
    put_fixed_text(field(out, n + L::kCallerNames + i * L::kNameField, L::kNameField), r.caller_names[i]);
  // These offsets count from kNames, not from the start of the file, hence the n added below.
  const std::pair<size_t, const std::string*> names[] = {
      {L::kCurrentName, &r.current_name}, {L::kLastLoaded, &r.last_loaded},
      {L::kBackground, &r.background},    {L::kOverlay, &r.overlay},
      {L::kSceneStart, &r.scene_start},   {L::kLoopingEffect, &r.looping_effect},
      {L::kLastVoice, &r.last_voice}};
  for (const auto& [at, text] : names) put_fixed_text(field(out, n + at, L::kNameField), *text);
  put_fixed_text(field(out, n + L::kSpriteArgs, L::kSpriteArgsSize), r.sprite_args);
  put_fixed_text(field(out, n + L::kSpeaker, L::kSpeakerSize), r.speaker);
  for (size_t i = 0; i < r.registers.size(); ++i)
    put_fixed_text(field(out, L::kRegisters + i * L::kRegisterSize, L::kRegisterSize), r.registers[i]);
  put_raw(out, L::kGrid, r.grid);
  put_raw(out, L::kColours, r.colours);
  // The backlog is stored as parallel tables, not page after page: each part of page i sits at
  // index i of its own table. The sprite tables step by 40 bytes, room for ten integers, so page 3
  // begins 120 bytes into each.
  for (size_t i = 0; i < r.backlog.size(); ++i) {
    const BacklogPage& p = r.backlog[i];
    put_raw(out, L::kBacklogText + i * L::kGridSize, p.text);
    write_u32le(out.data() + L::kBacklogS023 + 4 * i, static_cast<uint32_t>(p.s023));
    put_ints(out, L::kBacklogX + 40 * i, p.sprite_x);
    put_ints(out, L::kBacklogY + 40 * i, p.sprite_y);
    put_fixed_text(field(out, L::kBacklogScene + i * L::kSceneSize, L::kSceneSize), p.scene);
    put_fixed_text(field(out, L::kBacklogVoices + i * L::kVoicesSize, L::kVoicesSize), p.voices);
    write_u32le(out.data() + L::kBacklogNovel + 4 * i, static_cast<uint32_t>(p.novel));
  }
  put_raw(out, L::kThumbnail, r.thumbnail);
  return out;
}

// Returns the record, or null with `reason` filled in; on success `reason` is left as it was. The
// checks build on each other: the size makes every fixed offset readable, the terminators bound
// the texts, and the call depth is tested before it is used as a loop limit. Whether the scripts
// exist is not asked here.
std::unique_ptr<SlotRecord> parse_slot(std::span<const uint8_t> in, std::string& reason) {
  // The size must match exactly, so a longer file is refused as well.
  if (in.size() != L::kFileSize) {
    reason = in.size() < L::kFileSize ? "shorter than a save slot file" : "longer than a save slot file";
    return nullptr;
  }
  // Every text that is restored must end inside its field.
  std::vector<TextField> texts = {{L::kLine, L::kLineSize, "line buffer"},
                                  {L::kNames + L::kSpriteArgs, L::kSpriteArgsSize, "sprite arguments"},
                                  {L::kNames + L::kSpeaker, L::kSpeakerSize, "speaker name"}};
  for (size_t i = 0; i < kLogLines; ++i) texts.push_back({L::kLog + i * kLogLineSize, kLogLineSize, "text log line"});
  for (size_t i = 0; i < 9; ++i)
    texts.push_back({L::kNames + L::kCallerNames + i * L::kNameField, L::kNameField, "caller name"});
  for (size_t at : {L::kCurrentName, L::kLastLoaded, L::kBackground, L::kOverlay, L::kSceneStart,
                    L::kLoopingEffect, L::kLastVoice})
    texts.push_back({L::kNames + at, L::kNameField, "picture, sound or script name"});
  for (size_t i = 0; i < 10; ++i)
    texts.push_back({L::kRegisters + i * L::kRegisterSize, L::kRegisterSize, "string register"});
  for (size_t i = 0; i < kBacklogPages; ++i) {
    texts.push_back({L::kBacklogScene + i * L::kSceneSize, L::kSceneSize, "backlog scene text"});
    texts.push_back({L::kBacklogVoices + i * L::kVoicesSize, L::kVoicesSize, "backlog voice names"});
  }
  // Runs before any text is copied, so fixed_text below finds an end inside each of these fields.
  for (const TextField& t : texts) {
    if (!terminated(field(in, t.at, t.size))) {
      reason = std::string("unterminated ") + t.what + " at offset " + std::to_string(t.at);
      return nullptr;
    }
  }

  auto r = std::make_unique<SlotRecord>();
  get_ints(in, L::kState, r->state);
  const int32_t depth = r->state[kCallDepthElement];
  const int32_t log_count = r->state[kLogCount], log_length = r->state[kLogLength];
  // The file has nine caller names, and load_slot resizes the call stack to this depth.
  if (depth < 0 || depth > 9) {
    reason = "call depth " + std::to_string(depth) + " outside 0-9";
    return nullptr;
  }
  // log_count may equal kLogLines, because the running log has one line more than the file, which
  // load_slot clears. log_length must stay below the line size, which leaves a byte for the
  // terminator.
  if (log_count < 0 || log_count > kLogLines || log_length < 0 || log_length >= kLogLineSize) {
    reason = "text log position outside the log";
    return nullptr;
  }
  if (!state_in_range(r->state, depth, reason)) return nullptr;

  get_raw(in, L::kDescription, r->description);
  get_raw(in, L::kF, r->F);
  get_ints(in, L::kV, r->V);
  get_ints(in, L::kS, r->S);
  get_raw(in, L::kRead, r->read);
  get_raw(in, L::kT, r->T);
  for (size_t i = 0; i < kLogLines; ++i)
    r->log[i] = std::string(fixed_text(field(in, L::kLog + i * kLogLineSize, kLogLineSize)));
  r->line = std::string(fixed_text(field(in, L::kLine, L::kLineSize)));
  // This has to wait until the line is read, since its limit is the text's length and not the
  // buffer's. A 12-byte line permits 0 to 12, where 12 is its end.
  if (static_cast<size_t>(r->state[kLinePosition]) > r->line.size()) {
    reason = "line position " + std::to_string(r->state[kLinePosition]) + " past the " +
             std::to_string(r->line.size()) + "-byte line";
    return nullptr;
  }
  const size_t n = L::kNames;
  // Takes an offset relative to kNames, like the name table in serialize_slot.
  auto name = [&](size_t at, size_t size) { return std::string(fixed_text(field(in, n + at, size))); };
  for (size_t i = 0; i < 9; ++i) r->caller_names[i] = name(L::kCallerNames + i * L::kNameField, L::kNameField);
  r->current_name = name(L::kCurrentName, L::kNameField);
  r->last_loaded = name(L::kLastLoaded, L::kNameField);
  r->background = name(L::kBackground, L::kNameField);
  r->sprite_args = name(L::kSpriteArgs, L::kSpriteArgsSize);
  r->overlay = name(L::kOverlay, L::kNameField);
  r->scene_start = name(L::kSceneStart, L::kNameField);
  r->looping_effect = name(L::kLoopingEffect, L::kNameField);
  r->last_voice = name(L::kLastVoice, L::kNameField);
  r->speaker = name(L::kSpeaker, L::kSpeakerSize);
  for (size_t i = 0; i < 10; ++i)
    r->registers[i] = std::string(fixed_text(field(in, L::kRegisters + i * L::kRegisterSize, L::kRegisterSize)));
  get_raw(in, L::kGrid, r->grid);
  get_raw(in, L::kColours, r->colours);
  for (size_t i = 0; i < kBacklogPages; ++i) {
    BacklogPage& p = r->backlog[i];
    get_raw(in, L::kBacklogText + i * L::kGridSize, p.text);
    p.s023 = read_i32le(in, L::kBacklogS023 + 4 * i);
    get_ints(in, L::kBacklogX + 40 * i, p.sprite_x);
    get_ints(in, L::kBacklogY + 40 * i, p.sprite_y);
    p.scene = std::string(fixed_text(field(in, L::kBacklogScene + i * L::kSceneSize, L::kSceneSize)));
    p.voices = std::string(fixed_text(field(in, L::kBacklogVoices + i * L::kVoicesSize, L::kVoicesSize)));
    p.novel = read_i32le(in, L::kBacklogNovel + 4 * i);
  }
  get_raw(in, L::kThumbnail, r->thumbnail);
  return r;
}

namespace {

// Why the slot cannot go on in this game's scripts: its script or a caller it
// returns to is missing (a save from an older build of the game), or a
// position lies past the end of one. Empty when every one of them is there.
std::string unrunnable_scripts(const Archives& archives, const SlotRecord& r) {
  // Returns an empty string when the script exists and no offset passes its end; an offset equal
  // to the size is accepted. Negative offsets have already been refused by state_in_range.
  auto check = [&](const std::string& name, std::initializer_list<int32_t> offsets) -> std::string {
    const auto size = running_script_size(archives, name);
    if (!size) return "its script \"" + sjis::to_utf8(name) + "\" is not in the game";
    for (int32_t at : offsets)
      if (at > *size)
        return "offset " + std::to_string(at) + " lies past the end of the " + std::to_string(*size) +
               "-byte script \"" + sjis::to_utf8(name) + "\"";
    return {};
  };
  const auto& st = r.state;
  // last_loaded is checked because it is the script load_slot loads again before it sets the read
  // offset.
  std::string why = check(r.last_loaded, {st[kLineStart], st[kResumeOffset]});
  // Stops at the first reason found. Each caller's name goes with its own offset: at depth 2,
  // names 0 and 1 are checked with elements 1 and 2.
  for (int32_t i = 0; why.empty() && i < st[kCallDepthElement]; ++i)
    why = check(r.caller_names[static_cast<size_t>(i)], {st[static_cast<size_t>(1 + i)]});
  return why;
}

}  // namespace

// The complete check load_slot relies on. A file that fails parse_slot keeps that reason; one that
// parses gets the outcome of the script check instead, so `reason` is empty exactly when a record
// is returned.
std::unique_ptr<SlotRecord> parse_slot_of(const Archives& archives, std::span<const uint8_t> image,
                                          std::string& reason) {
  auto r = parse_slot(image, reason);
  if (r) {
    reason = unrunnable_scripts(archives, *r);
    if (!reason.empty()) r.reset();
  }
  return r;
}

std::string slot_comment(std::span<const uint8_t> description) {
  // The list may pass a description cut short by a truncated file. One that ends before the
  // comment gives an empty text, and one that ends 10 bytes into it gives those 10 at most.
  if (description.size() <= L::kComment) return {};
  return std::string(fixed_text(description.subspan(L::kComment, std::min(L::kCommentField, description.size() - L::kComment))));
}

// Keeps whole characters from the front up to kCommentMax bytes.
std::string cut_comment(std::string_view text) {
  // A two-byte character that would straddle the limit is dropped whole.
  size_t n = 0;
  while (n < text.size()) {
    const size_t step = sjis::is_lead(static_cast<uint8_t>(text[n])) ? 2 : 1;
    // Stops at the first character that does not fit, even when a later one-byte character would
    // still have room.
    if (n + step > L::kCommentMax) break;
    n += step;
  }
  // A lone lead byte at the end counts as two, so n can pass the end: "ab" plus such a byte gives
  // 4 for 3 bytes, and all 3 are kept.
  return std::string(text.substr(0, std::min(n, text.size())));
}

}  // namespace vestra
