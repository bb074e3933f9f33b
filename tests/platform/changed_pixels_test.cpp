// Presenting copies only what changed: the pixels copied and the rectangle
// reported, on widths the vector steps divide and on widths they do not.
#include <gtest/gtest.h>

#include <vector>

#include "platform/changed_pixels.h"

namespace vestra::platform {
namespace {

struct Frame {
  Surface picture;
  std::vector<uint32_t> window;  // what the window shows, 4 bytes a pixel
  Frame(int w, int h) : picture(w, h), window(static_cast<size_t>(w) * h, 0) {}
  PixelRect present() {
    return copy_changed_pixels(picture, reinterpret_cast<uint8_t*>(window.data()), picture.width() * 4);
  }
  void set(int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* p = picture.row(y) + 3 * x;
    p[0] = b, p[1] = g, p[2] = r;
  }
  // The window's colour at (x, y), red in the high byte as X11 holds it.
  uint32_t shown(int x, int y) const { return window[static_cast<size_t>(y) * picture.width() + x] & 0xFFFFFF; }
};

TEST(ChangedPixels, AFirstPresentCopiesEveryPixelAndASecondNone) {
  for (int width : {800, 37}) {
    SCOPED_TRACE(width);
    Frame f(width, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < width; ++x) f.set(x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0x80);
    const PixelRect all = f.present();
    EXPECT_EQ(all.x, 0);
    EXPECT_EQ(all.y, 0);
    EXPECT_EQ(all.width, width);
    EXPECT_EQ(all.height, 6);
    EXPECT_EQ(f.shown(width - 1, 5), 0x800000u | 5u << 8 | static_cast<uint8_t>(width - 1));
    EXPECT_EQ(f.shown(17, 2), 0x800000u | 2u << 8 | 17u);
    EXPECT_TRUE(f.present().empty());
  }
}

// One pixel changed: exactly that pixel is reported, wherever it falls in the
// sixteen-pixel steps or the tail after them.
TEST(ChangedPixels, OnePixelChangedIsReportedAlone) {
  struct Case {
    int width, x, y;
  };
  const Case cases[] = {{800, 0, 0},  {800, 799, 599}, {800, 15, 10}, {800, 16, 10},
                        {800, 400, 300}, {37, 33, 3},  {37, 36, 0},   {37, 15, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " " << c.x << "," << c.y);
    const int height = c.width == 800 ? 600 : 4;
    Frame f(c.width, height);
    f.present();  // all black, as the window starts
    f.set(c.x, c.y, 0, 0, 1);
    const PixelRect r = f.present();
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.width, 1);
    EXPECT_EQ(r.height, 1);
    EXPECT_EQ(f.shown(c.x, c.y), 0x010000u);
  }
}

// Two changes far apart: the rectangle spans both.
TEST(ChangedPixels, TheRectangleHoldsEveryChange) {
  Frame f(800, 600);
  f.present();
  f.set(760, 560, 9, 9, 9);
  f.set(783, 583, 9, 9, 9);
  f.set(770, 570, 9, 9, 9);
  const PixelRect r = f.present();
  EXPECT_EQ(r.x, 760);
  EXPECT_EQ(r.y, 560);
  EXPECT_EQ(r.width, 24);
  EXPECT_EQ(r.height, 24);
}

// Something else drew over the window (a menu): what differs from the picture is
// put back; a pixel whose unused byte alone differs is left alone.
TEST(ChangedPixels, WhatWasDrawnOverThePictureIsPutBack) {
  Frame f(64, 4);
  f.present();
  f.window[2 * 64 + 40] = 0xFF123456;
  f.window[1 * 64 + 3] = 0x00000000;  // black, only the fourth byte differs
  const PixelRect r = f.present();
  EXPECT_EQ(r.x, 40);
  EXPECT_EQ(r.y, 2);
  EXPECT_EQ(r.width, 1);
  EXPECT_EQ(r.height, 1);
  EXPECT_EQ(f.shown(40, 2), 0u);
}

// Within an area only the area is looked at: a change outside it waits for a
// present that covers it.
TEST(ChangedPixels, AnAreaLooksAtItselfAlone) {
  Frame f(800, 600);
  f.present();
  f.set(770, 570, 1, 2, 3);
  f.set(10, 10, 1, 2, 3);
  auto* window = reinterpret_cast<uint8_t*>(f.window.data());
  const PixelRect mark = copy_changed_pixels(f.picture, {760, 560, 24, 24}, window, 800 * 4);
  EXPECT_EQ(mark.x, 770);
  EXPECT_EQ(mark.y, 570);
  EXPECT_EQ(mark.width, 1);
  EXPECT_EQ(f.shown(10, 10), 0u);
  // Cut to the picture: an area reaching past its corner.
  f.set(799, 599, 5, 5, 5);
  const PixelRect corner = copy_changed_pixels(f.picture, {790, 590, 40, 40}, window, 800 * 4);
  EXPECT_EQ(corner.x, 799);
  EXPECT_EQ(corner.y, 599);
  EXPECT_TRUE(copy_changed_pixels(f.picture, {-50, -50, 40, 40}, window, 800 * 4).empty());
  const PixelRect rest = f.present();
  EXPECT_EQ(rest.x, 10);
  EXPECT_EQ(rest.y, 10);
  EXPECT_EQ(rest.width, 1);
}

}  // namespace
}  // namespace vestra::platform
