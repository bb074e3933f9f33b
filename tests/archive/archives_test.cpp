// The archive families: file names, the order they are searched in and the
// media folder that stands in for missing volumes.
#include "archive/archives.h"

#include <gtest/gtest.h>

#include "archive/archive_writer.h"
#include "support/test_support.h"

namespace vestra::test {
namespace {

namespace fs = std::filesystem;

// A game folder and a media folder, each archive holding one member "X" whose
// bytes name the file it came from.
class Families : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(game());
    fs::create_directories(media());
  }
  fs::path game() const { return dir_ / "game"; }
  fs::path media() const { return dir_ / "media"; }

  // The member's bytes spell its origin, such as "media/vs_gra.vsa", so a test can tell which of
  // two files with the same name was opened.
  void put(const fs::path& folder, const std::string& file, ArchiveLayout layout,
           const std::string& member = "X") {
    std::string label = folder.filename().string() + "/" + file;
    Bytes data(label.begin(), label.end());
    // Members of the script archives are stored negated and load_script_member turns them back, so
    // the label must go in negated to come out readable.
    if (layout == ArchiveLayout::A) negate_bytes(data);
    std::string error;
    auto bytes = build_archive(layout, 32, std::vector<ArchiveMember>{{member, data}}, error);
    // This leaves only put() on failure, and the file is then not written.
    ASSERT_TRUE(bytes) << error;
    write_text(folder / file, std::string(bytes->begin(), bytes->end()));
  }

  // By default the media folder does not count as an optical disc; the voice volumes need
  // `optical` set before they may come from there.
  ArchiveLocation location(bool optical = false) const {
    return {game(), media().string(), optical};
  }

  // Which file the member "X" of `index` came from, or "" when it has none.
  static std::string source(const ArchiveIndex& index) {
    int32_t n = index.find_member("x");
    if (n < 0) return "";
    auto b = read_member(index, n);
    // The "?" keeps a member that is listed but cannot be read apart from one that is not there.
    return b ? std::string(b->begin(), b->end()) : "?";
  }

  TempDir dir_;
};

TEST_F(Families, ScriptsComeFromThePatchArchiveFirst) {
  put(game(), "vs_data.vsa", ArchiveLayout::A, "MAIN");
  put(game(), "vs_data2.vsa", ArchiveLayout::A, "Main");
  Archives a;
  open_script_archives(a, game(), FileLookup{});
  Bytes buffer(64);
  // The two archives spell the name "MAIN" and "Main" and the request is "main", so the patch wins
  // by its place in the search and not by a closer spelling.
  auto n = load_script_member(a, "main", buffer);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(*n)),
            "game/vs_data2.vsa");

  // Without the patch archive every lookup falls through to the script archive.
  fs::remove(game() / "vs_data2.vsa");
  // Opening again into the same Archives must clear the patch index left from before, or it would
  // still list a file that is gone.
  open_script_archives(a, game(), FileLookup{});
  EXPECT_FALSE(a.script_patch.present());
  n = load_script_member(a, "MAIN", buffer);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(*n)),
            "game/vs_data.vsa");

  // A name found in neither archive leaves the buffer as it was, so a caller keeps its old
  // contents after a miss.
  Bytes untouched(8, 0x55);
  EXPECT_FALSE(load_script_member(a, "nothing", untouched));
  EXPECT_EQ(untouched, Bytes(8, 0x55));
}

TEST_F(Families, ScriptArchivesAreNeverTakenFromTheMediaFolder) {
  put(media(), "vs_data.vsa", ArchiveLayout::A);
  put(media(), "vs_data2.vsa", ArchiveLayout::A);
  Archives a;
  // The call is given the game folder alone, so files in the media folder cannot stand in even
  // though they carry the right names.
  open_script_archives(a, game(), FileLookup{});
  EXPECT_FALSE(a.script.present());
  EXPECT_FALSE(a.script_patch.present());
}

TEST_F(Families, ImagesComeFromTheJpegArchiveThenTheHighestGraphicsVolume) {
  const auto B = ArchiveLayout::B;
  put(game(), "vs_gra.vsa", B);
  put(game(), "vs_gra3.vsa", B);
  Archives a;
  // The counts stay at their defaults: they only govern the media folder, and volumes in the game
  // folder are opened without them. Volume 2 is absent, and the gap does not keep volume 3 from
  // being searched first.
  open_remaining_archives(a, {}, location(), FileLookup{});
  auto found = find_image(a, "x");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->archive, &a.graphics[2]);

  put(game(), "vs_gjp.vsa", B);
  open_remaining_archives(a, {}, location(), FileLookup{});
  found = find_image(a, "X");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->archive, &a.jpeg);
  EXPECT_FALSE(find_image(a, "Y"));
}

// Each family's file names and the volume counts that let a missing volume come
// from the media folder.
TEST_F(Families, EachMissingVolumeComesFromTheMediaFolderOnlyWhenItsCountAllows) {
  struct Case {
    const char* file;
    const ArchiveIndex& (*index)(const Archives&);
    void (*count)(GameDefinition&);  // the smallest counts that allow the fallback
    bool needs_optical;
  };
  // A volume needs a count that reaches its place in the family, not the number in its name. The
  // effect files are numbered from 0, so vs_se2 is the third and needs 3, while vs_wav5 needs 5.
  // The first graphics and animation files carry no number, and the second ones are called 2. For
  // the jpeg archive the value only says yes or no.
  const Case cases[] = {
      {"vs_gra.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.graphics[0]; },
       [](GameDefinition& d) { d.VSD_GRA = 1; }, false},
      {"vs_gra2.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.graphics[1]; },
       [](GameDefinition& d) { d.VSD_GRA = 2; }, false},
      {"vs_gra3.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.graphics[2]; },
       [](GameDefinition& d) { d.VSD_GRA = 3; }, false},
      {"vs_gjp.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.jpeg; },
       [](GameDefinition& d) { d.VSD_GJP = -1; }, false},
      {"vs_wav1.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.wave[0]; },
       [](GameDefinition& d) { d.VSD_WAV = 1; }, false},
      {"vs_wav5.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.wave[4]; },
       [](GameDefinition& d) { d.VSD_WAV = 5; }, false},
      {"vs_se0.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.effect[0]; },
       [](GameDefinition& d) { d.VSD_SE = 1; }, false},
      {"vs_se2.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.effect[2]; },
       [](GameDefinition& d) { d.VSD_SE = 3; }, false},
      {"vs_ogg1.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.voice[0]; },
       [](GameDefinition& d) { d.VSD_OGG = 1; }, true},
      {"vs_ogg3.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.voice[2]; },
       [](GameDefinition& d) { d.VSD_OGG = 3; }, true},
      {"vs_anim.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.animation[0]; },
       [](GameDefinition& d) { d.VSD_ANIM = 1; }, false},
      {"vs_anim2.vsa", [](const Archives& a) -> const ArchiveIndex& { return a.animation[1]; },
       [](GameDefinition& d) { d.VSD_ANIM = 2; }, false},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    // The media folder is emptied for each case, so that a file left from an earlier case cannot
    // answer for this one.
    fs::remove_all(media(), ec);
    fs::create_directories(media());
    put(media(), c.file, ArchiveLayout::B);
    const std::string from_media = "media/" + std::string(c.file);
    Archives a;
    GameDefinition counts;
    c.count(counts);
    // Every case runs as if on a disc, which the voice volumes need and the others do not mind.
    open_remaining_archives(a, counts, location(true), FileLookup{});
    EXPECT_EQ(source(c.index(a)), from_media) << c.file;
    EXPECT_EQ(c.index(a).path, (media() / c.file).string()) << c.file;

    // One less (or no optical disc) and the volume is not looked for there.
    GameDefinition fewer = counts;
    // All the counts drop together, so that one body serves each family; only the one this case
    // raised matters to its index.
    fewer.VSD_GRA -= 1, fewer.VSD_WAV -= 1, fewer.VSD_SE -= 1, fewer.VSD_OGG -= 1,
        fewer.VSD_ANIM -= 1;
    // Taking one from -1 would give -2, which is still not zero, so the jpeg value is cleared
    // instead.
    if (counts.VSD_GJP) fewer.VSD_GJP = 0;
    open_remaining_archives(a, fewer, location(true), FileLookup{});
    EXPECT_EQ(source(c.index(a)), "") << c.file;
    if (c.needs_optical) {
      // The counts are the ones that worked a moment ago; only the disc flag differs, so the flag
      // alone must keep the volume out.
      open_remaining_archives(a, counts, location(false), FileLookup{});
      EXPECT_EQ(source(c.index(a)), "") << c.file << " off a disc";
    }
    // The game folder's own file always comes first.
    put(game(), c.file, ArchiveLayout::B);
    // Both folders hold the file now and the counts allow the fallback, so this shows the order of
    // search.
    open_remaining_archives(a, counts, location(true), FileLookup{});
    EXPECT_EQ(source(c.index(a)), "game/" + std::string(c.file)) << c.file;
    fs::remove(game() / c.file);
  }
}

TEST_F(Families, GraphicsVolumeTwoFromTheMediaFolderButNeverVolumeThree) {
  put(game(), "vs_gra.vsa", ArchiveLayout::B);
  put(media(), "vs_gra2.vsa", ArchiveLayout::B);
  put(media(), "vs_gra3.vsa", ArchiveLayout::B);
  GameDefinition d;
  // Two volumes are declared, so the third is not looked for in the media folder although a file
  // of that name lies there.
  d.VSD_GRA = 2;
  Archives a;
  open_remaining_archives(a, d, location(), FileLookup{});
  EXPECT_EQ(source(a.graphics[0]), "game/vs_gra.vsa");
  EXPECT_EQ(source(a.graphics[1]), "media/vs_gra2.vsa");
  EXPECT_FALSE(a.graphics[2].present());
  // The search goes by volume number and not by folder: volume 2 from the media folder comes
  // before volume 1 of the game folder.
  EXPECT_EQ(find_image(a, "x")->archive, &a.graphics[1]);
}

TEST_F(Families, TheMusicArchiveAlwaysFallsBackAndNoMediaFolderMeansNone) {
  put(media(), "vs_bgm.vsa", ArchiveLayout::B);
  Archives a;
  // No count is set here, unlike for the other families, and the music archive is still taken from
  // the media folder.
  open_remaining_archives(a, {}, location(), FileLookup{});
  EXPECT_EQ(source(a.music), "media/vs_bgm.vsa");
  // The settings' default "NULL" names no folder, even when one of that name exists.
  fs::create_directories(game() / "NULL");
  put(game() / "NULL", "vs_bgm.vsa", ArchiveLayout::B);
  // An empty path is the answer when no file is found. The file put in the "NULL" folder would be
  // found if the word were taken for a relative path.
  EXPECT_EQ(archive_path({game(), "NULL", false}, "vs_bgm.vsa", true, FileLookup{}), "");
  EXPECT_EQ(archive_path({game(), "", false}, "vs_bgm.vsa", true, FileLookup{}), "");
}

}  // namespace
}  // namespace vestra::test
