#pragma once
// The 23 numbered transitions from the previous frame to the frame surface.
#include <cstdint>

namespace vestra {

class TForm1;

struct TransitionSpeed {
  int32_t step, period, c;
};
// The row of S016; values outside 1-16 use row 0.
TransitionSpeed transition_speed(int32_t s016);

// Sets S019, S016 and the running flags around transition t.
void run_transition(TForm1& engine, int32_t t);
// The level fade of transitions 1-3: new x a + old x (256 - a), a += step per period.
void crossfade(TForm1& engine, int32_t step, int32_t period);
// The fixed fades other screens ask for: 1, 3, 4, anything else.
void crossfade_preset(TForm1& engine, int32_t preset);

// One step of transition t at progress `step` (its own unit), drawn from
// previous and frame into the screen without waiting: for measuring.
void transition_step(TForm1& engine, int32_t t, int32_t step);

}  // namespace vestra
