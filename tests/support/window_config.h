#pragma once
// The text window most game tests use, as definition lines: over the lower
// third, black at opacity 128, the grid 12 px a byte and 36 px a line, the
// name plate at (10, 400) and the click-wait mark at (760, 560).
#include <string>

namespace vestra::test {

inline const std::string kTestWindowDefinition =
    "TXW_OFS_X:0\nTXW_OFS_Y:400\nTXW_SIZE_X:800\nTXW_SIZE_Y:200\n"
    "TXW_COLOR_R:0\nTXW_COLOR_G:0\nTXW_COLOR_B:0\nTXW_ALPHA:128\nTXW_ALPHA2:128\n"
    "TX_OFS_X:20\nTX_OFS_Y:10\nTX_PITCH_X:12\nTX_PITCH_Y:36\nMOJI_MAX_X:40\nMOJI_MAX_Y:5\n"
    "TX2_OFS_X:30\nTX2_OFS_Y:30\nTX2_PITCH_X:12\nTX2_PITCH_Y:36\nMOJI_MAX2_X:50\nMOJI_MAX2_Y:15\n"
    "NP_OFS_X:10\nNP_OFS_Y:400\nNP_SZ_X:200\nNP_SZ_Y:40\n"
    "CLICK_WAIT_OFS_X:760\nCLICK_WAIT_OFS_Y:560\nCLICK_WAIT_SIZE_X:24\nCLICK_WAIT_SIZE_Y:24\n"
    "CLICK_WAIT_PAT:4\nCLICK_WAIT_TIMING:1\n";

}  // namespace vestra::test
