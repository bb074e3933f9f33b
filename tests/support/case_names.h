#pragma once
// Names for the cases of parameterised suites, so a failing line says which case
// failed ("Sound/ClickOnVoice.StopsTheVoiceUnlessTold/CV_THROUGH") instead of
// printing the case's bytes.
#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace vestra::test {

// "W, then a click" -> "W_then_a_click": GoogleTest takes letters, digits and
// underscores only; every other run of characters becomes one underscore.
inline std::string case_name(std::string_view what) {
  std::string name;
  for (const char c : what) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "unnamed" : name;
}

// The name generator for suites whose cases carry a `what` text.
struct NamedByWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return case_name(info.param.what);
  }
};

}  // namespace vestra::test
