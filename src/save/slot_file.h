#pragma once
// The save slot file: a fixed 220738-byte image of the running game, its
// writer and its reader. The reader takes the file apart into a record first,
// so that a damaged file is refused before anything of the game changes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/surface.h"
#include "text/text_page.h"

namespace vestra {

struct Archives;

namespace slot_layout {
inline constexpr size_t kDescription = 0, kDescriptionSize = 128;
inline constexpr size_t kF = 128, kFSize = 128;
inline constexpr size_t kReserved = 256, kReservedSize = 1024;
inline constexpr size_t kV = 1280, kVCount = 1000;
inline constexpr size_t kS = 5280, kSCount = 200;
inline constexpr size_t kRead = 6080, kReadSize = 10240;
inline constexpr size_t kT = 16320, kTSize = 1250;
inline constexpr size_t kState = 17570, kStateCount = 64;
inline constexpr size_t kLog = 17826;
inline constexpr size_t kLine = 31826, kLineSize = 2048;
inline constexpr size_t kNames = 33874, kNamesSize = 1024;
inline constexpr size_t kRegisters = 34898, kRegisterSize = 64;
inline constexpr size_t kGrid = 35538, kColours = 37538, kGridSize = 2000;
inline constexpr size_t kBacklogText = 39538;
inline constexpr size_t kBacklogS023 = 139538;
inline constexpr size_t kBacklogX = 139738, kBacklogY = 141738;
inline constexpr size_t kBacklogScene = 143738, kSceneSize = 128;
inline constexpr size_t kBacklogVoices = 150138, kVoicesSize = 256;
inline constexpr size_t kBacklogNovel = 162938;
inline constexpr size_t kThumbnail = 163138;
inline constexpr int kThumbWidth = 160, kThumbHeight = 120;
inline constexpr size_t kThumbnailSize = kThumbWidth * kThumbHeight * 3;
inline constexpr size_t kFileSize = 220738;

// Within the name block.
inline constexpr size_t kCallerNames = 0, kCurrentName = 270, kLastLoaded = 300,
                        kBackground = 330, kSpriteArgs = 360, kSpriteArgsSize = 60,
                        kOverlay = 420, kSceneStart = 450, kLoopingEffect = 480,
                        kLastVoice = 510, kSpeaker = 540, kSpeakerSize = 20, kNameField = 30;

// Within the description.
inline constexpr size_t kComment = 96, kCommentField = 32, kCommentMax = 30;
}  // namespace slot_layout

// Elements of the engine state block.
enum SlotState : size_t {
  kCallDepthElement = 0,
  kTextShown = 10,
  kTextWait = 11,
  kCharacterDelay = 12,
  kWaitState = 13,
  kScreenTypeElement = 14,
  kGrbFlag = 15,
  kSecondGraphicsFlag = 16,
  kTextColumn = 17,
  kTextLine = 18,
  kWideSpacing = 19,
  kColourNumber = 20,
  kLogCount = 21,
  kLogLength = 22,
  kScriptRunning = 23,
  kNeedLine = 24,
  kLineStart = 25,
  kResumeOffset = 26,
  kScriptSize = 27,
  kLinePosition = 28,
  kNovelMode = 29,
  kBacklogCount = 30,
  kMessageEmpty = 32,
};

struct SlotRecord {
  std::array<uint8_t, slot_layout::kDescriptionSize> description{};
  std::array<uint8_t, slot_layout::kFSize> F{};
  std::array<int32_t, slot_layout::kVCount> V{};
  std::array<int32_t, slot_layout::kSCount> S{};
  std::array<uint8_t, slot_layout::kReadSize> read{};
  std::array<uint8_t, slot_layout::kTSize> T{};
  std::array<int32_t, slot_layout::kStateCount> state{};
  std::array<std::string, kLogLines> log;
  std::string line;
  std::array<std::string, 9> caller_names;
  std::string current_name, last_loaded, background, sprite_args, overlay, scene_start,
      looping_effect, last_voice, speaker;
  std::array<std::string, 10> registers;
  std::array<uint8_t, slot_layout::kGridSize> grid{}, colours{};
  std::array<BacklogPage, kBacklogPages> backlog{};
  std::array<uint8_t, slot_layout::kThumbnailSize> thumbnail{};
};

// The description's date, title and "(Map)" mark; the comment is left empty.
std::array<uint8_t, slot_layout::kDescriptionSize> make_slot_description(const std::tm& when,
                                                                         std::string_view title,
                                                                         bool map);

// The scene reduced to the thumbnail by a plain stretch (nearest pixel); a
// smaller scene leaves black where it has no pixels.
void make_slot_thumbnail(const Surface& scene,
                         std::array<uint8_t, slot_layout::kThumbnailSize>& out);

// The thumbnail that a slot file's bytes carry, as a picture; empty when the
// bytes end before it.
Surface slot_thumbnail(std::span<const uint8_t> file);

Bytes serialize_slot(const SlotRecord& record);

// Nothing, with the reason, when the image is not a whole slot file or one of
// its texts or counts would lead a reader outside its field.
std::unique_ptr<SlotRecord> parse_slot(std::span<const uint8_t> image, std::string& reason);
// parse_slot for the game of `archives`: a slot whose script the game does not
// have (one of another game) is refused too.
std::unique_ptr<SlotRecord> parse_slot_of(const Archives& archives, std::span<const uint8_t> image,
                                          std::string& reason);

// The comment field of a description, and a description with a new comment
// (cut to 30 bytes, NUL and zero filler after it).
std::string slot_comment(std::span<const uint8_t> description);
std::string cut_comment(std::string_view text);

}  // namespace vestra
