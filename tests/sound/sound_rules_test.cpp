// The device-free rules of the sound commands, and the null output's advance,
// which must leave every slot where mixing would.
#include "sound/sound_rules.h"

#include <gtest/gtest.h>

#include "common/sjis.h"
#include "sound/mixer.h"

namespace vestra::sound {
namespace {

// Numbers below 100 are padded to two digits and longer ones are kept whole, so 120 gives M120 and
// is not cut.
TEST(SoundRules, MusicMemberNames) {
  EXPECT_EQ(music_member_name(3), "M03");
  EXPECT_EQ(music_member_name(12), "M12");
  EXPECT_EQ(music_member_name(120), "M120");
}

TEST(SoundRules, EffectCategoriesAndLevels) {
  // The digit after SEH picks the entry at digit minus one, and a nonzero entry mutes: SEH2A reads
  // se[1] = 1. SE2A lacks the H and stays audible, and SEH1 does too although se[0] is 1.
  const std::array<int32_t, 5> se{1, 1, 0, 1, 0};
  struct Case {
    const char* name;
    bool muted;
  };
  for (const Case& c : {Case{"SEH2A", true}, Case{"SE2A", false}, Case{"SEH1", false},
                        Case{"SEH4X", true}, Case{"SEH5", false}, Case{"SEH", false}})
    EXPECT_EQ(effect_category_muted(c.name, se), c.muted) << c.name;

  // The character at index 8 picks the level and its digit replaces the one at index 10: '5' reads
  // lv[4] = 5, so X0Z becomes X5Z and the tail is kept.
  const std::array<int32_t, 5> lv{2, 0, 0, 0, 5};
  struct Variant {
    const char* in;
    const char* out;
  };
  for (const Variant& c : {Variant{"SEH4ABCD1X0", "SEH4ABCD1X2"},  // k = '1' - '1' = 0
                           Variant{"SEH4ABCD5X0Z", "SEH4ABCD5X5Z"},
                           Variant{"SEH3ABCD1X0", "SEH3ABCD1X0"},  // only category 4
                           Variant{"SEH4ABCD1X", "SEH4ABCD1X"},    // too short
                           Variant{"SEH4ABCD6X0", "SEH4ABCD6X0"},  // no sixth level
                           Variant{"SEH4ABCD0X0", "SEH4ABCD0X0"}})
    EXPECT_EQ(looping_effect_variant(c.in, lv), c.out) << c.in;
}

TEST(SoundRules, SlotVolumesByRole) {
  const std::array<int32_t, 4> vol{-1, -2, -3, -4};
  // Slot 3 takes the separate music level, here -77, and not an entry of vol; the other slots
  // share the four entries.
  const int32_t want[8] = {-1, -2, -2, -77, -3, -3, -4, -4};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(slot_volume(i, vol, -77), want[i]) << i;
}

TEST(SoundRules, MovieFilesStayInTheGameFolder) {
  struct Case {
    std::string name;
    std::optional<std::string> path;
  };
  // Backslashes count as separators, and empty or "." parts are dropped. A ".." part or a leading
  // separator refuses the whole name.
  const Case cases[] = {
      {"op.mpg", "op.mpg"},
      {"movie\\op.mpg", "movie/op.mpg"},
      {".\\movie\\\\op.avi", "movie/op.avi"},
      {sjis::lit("動画\\表.avi"), "動画/表.avi"},  // 表 ends in the byte 0x5C
      {"..\\op.mpg", std::nullopt},
      {"movie/../../op.mpg", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"\\op.mpg", std::nullopt},
      {"C:\\op.mpg", std::nullopt},
      {"http://host/op.mpg", "http:/host/op.mpg"},  // a folder "http:", never an address
      {"op\r.mpg", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
  };
  for (const Case& c : cases) {
    auto p = movie_file(c.name);
    // This has to be an ASSERT, since the comparison below dereferences c.path whenever p holds a
    // value.
    ASSERT_EQ(p.has_value(), c.path.has_value()) << c.name;
    if (p) {
      EXPECT_EQ(p->string(), *c.path) << c.name;
    }
  }
}

std::shared_ptr<const Pcm> ramp(int channels, uint32_t rate, size_t frames) {
  auto p = std::make_shared<Pcm>();
  p->channels = channels;
  p->rate = rate;
  for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i)
    p->samples.push_back(static_cast<int16_t>(i));
  return p;
}

TEST(NullOutput, AdvancesSlotsAsMixingDoes) {
  Mixer mixed(44100), advanced(44100);
  struct Slot {
    int channels;
    uint32_t rate;
    size_t frames;
    bool loop;
  };
  // Rates other than 44100 step through the source by fractions, 0.5 frames per output frame at
  // 22050, so both mixers must carry the same remainder from block to block.
  const Slot slots[] = {{2, 44100, 30000, false}, {1, 22050, 9000, true}, {2, 48000, 50000, true},
                        {1, 11025, 5000, false},  {2, 32000, 7777, true}};
  for (int i = 0; i < 5; ++i)
    for (Mixer* m : {&mixed, &advanced}) {
      m->load(i, ramp(slots[i].channels, slots[i].rate, slots[i].frames));
      m->play(i, slots[i].loop);
    }
  std::vector<int16_t> out(2 * 4096);
  // The blocks add up to 33,154 frames: slot 0 ends inside the last one, and slot 1 wraps after
  // 18,000.
  for (size_t block : {441u, 1024u, 4096u, 17u, 3000u, 4096u, 4096u, 4096u, 4096u, 4096u, 4096u}) {
    mixed.mix(out.data(), block);
    // A null buffer moves the slots on without writing samples.
    advanced.mix(nullptr, block);
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(advanced.position(i), mixed.position(i)) << "slot " << i << " block " << block;
      ASSERT_EQ(advanced.playing(i), mixed.playing(i)) << "slot " << i << " block " << block;
    }
  }
  EXPECT_FALSE(advanced.playing(0)) << "a one-shot of 30,000 frames has ended";
  EXPECT_TRUE(advanced.playing(1));
}

}  // namespace
}  // namespace vestra::sound
