/*
 * Reads and writes the window preferences through the registry, and works out window and picture
 * sizes from them. Scale names and numbers pass through one pair of converters, so what is written
 * reads back the same for valid scales. The geometry functions keep no state; canvas_rect centres
 * what fit_size returns.
 */
#include "platform/display_prefs.h"

#include <algorithm>
#include <string>

namespace vestra::platform {

namespace {

std::string scale_text(int scale) {
  if (scale == kScaleFit) return "fit";
  if (scale == kScaleFree) return "free";
  return std::to_string(scale);
}

// Anything else outside 1 to kMaxScale, or not a number, becomes 1.
int scale_value(std::string_view text) {
  if (text == "fit") return kScaleFit;
  if (text == "free") return kScaleFree;
  const auto n = parse_int(text);
  return n && *n >= 1 && *n <= kMaxScale ? *n : 1;
}

}  // namespace

DisplayPrefs read_display_prefs(Registry& r) {
  auto text = [&](std::string_view name) { return r.read_string(kDisplayKey, kDisplaySection, name); };
  auto number = [&](std::string_view name) { return r.read_int(kDisplayKey, kDisplaySection, name); };
  DisplayPrefs p;
  if (auto s = text("Scale")) p.scale = scale_value(*s);
  p.integer_only = number("IntegerScaling").value_or(0) != 0;
  p.sharp = text("Filter").value_or("") == "sharp";
  const auto left = number("Left"), top = number("Top"), width = number("Width"), height = number("Height");
  // The place counts only as a whole: one missing value or a size of zero or less leaves `window`
  // empty. Left and top may be zero or negative.
  if (left && top && width && height && *width > 0 && *height > 0) p.window = Rect{*left, *top, *width, *height};
  return p;
}

void write_display_prefs(Registry& r, const DisplayPrefs& p) {
  auto text = [&](std::string_view name, std::string_view value) {
    r.write_string(kDisplayKey, kDisplaySection, name, value);
  };
  auto number = [&](std::string_view name, int value) { r.write_int(kDisplayKey, kDisplaySection, name, value); };
  text("Scale", scale_text(p.scale));
  number("IntegerScaling", p.integer_only ? 1 : 0);
  text("Filter", p.sharp ? "sharp" : "smooth");
  // Without a window nothing is written here, so a place stored earlier stays and is read back
  // next time.
  if (p.window) {
    number("Left", p.window->x);
    number("Top", p.window->y);
    number("Width", p.window->width);
    number("Height", p.window->height);
  }
}

Size scaled_size(Size canvas, int scale) {
  // kScaleFit and kScaleFree are below 1, so both give the canvas's own size.
  const int s = std::clamp(scale, 1, kMaxScale);
  return {canvas.width * s, canvas.height * s};
}

Size fit_size(Size canvas, Size area, bool integer_only) {
  if (canvas.width <= 0 || canvas.height <= 0 || area.width <= 0 || area.height <= 0) return {0, 0};
  if (integer_only) {
    // k is 0 when the canvas is larger than the area; the picture is then shrunk by the fractional
    // path below.
    const int k = std::min(area.width / canvas.width, area.height / canvas.height);
    if (k >= 1) return {canvas.width * k, canvas.height * k};
  }
  // In 64 bits: a desktop many times the canvas must not overflow.
  const long long w = area.width, h = area.height, cw = canvas.width, ch = canvas.height;
  // Compares the shapes without dividing. For 800x600 in 1920x1080, 1152000 exceeds 864000, so
  // height limits and the result is 1440x1080.
  if (w * ch <= h * cw) return {area.width, static_cast<int>(w * ch / cw)};
  return {static_cast<int>(h * cw / ch), area.height};
}

Rect canvas_rect(Size canvas, Size output, bool integer_only) {
  const Size s = fit_size(canvas, output, integer_only);
  return {(output.width - s.width) / 2, (output.height - s.height) / 2, s.width, s.height};
}

bool on_some_display(const Rect& w, const std::vector<Rect>& displays) {
  constexpr int kCaption = 24;
  for (const Rect& d : displays) {
    const int left = std::max(w.x, d.x), right = std::min(w.x + w.width, d.x + d.width);
    const int top = std::max(w.y, d.y), bottom = std::min(w.y + kCaption, d.y + d.height);
    // One display alone must show a quarter of the width and 12 of the top 24 rows: 200 columns
    // for a window 800 wide.
    if (right - left >= w.width / 4 && bottom - top >= kCaption / 2) return true;
  }
  return false;
}

}  // namespace vestra::platform
