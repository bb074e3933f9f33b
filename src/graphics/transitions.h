#pragma once
// The 23 numbered transitions from the previous frame to the frame surface.
#include <cstdint>
#include <memory>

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

// The window was closed while a picture command's transition ran: asks whether
// to quit (OK sets the close request) with the script held, keeping the screen
// in the previous frame over the box and showing it again afterwards.
void ask_quit_after_transition(TForm1& engine);

// Single steps of the transitions, drawn from the previous frame and the frame
// surface onto the screen without waiting: for measuring. The tile order, the
// line pieces and the level mix are kept between steps, and after the first
// step the partial transitions show only what a step changes, as a running
// transition does.
class TransitionSteps {
 public:
  explicit TransitionSteps(TForm1& engine);
  ~TransitionSteps();
  TransitionSteps(const TransitionSteps&) = delete;
  TransitionSteps& operator=(const TransitionSteps&) = delete;
  // Step `step` of transition t, in that transition's own unit (level, step
  // number, radius step, offset).
  void step(int32_t t, int32_t step);

 private:
  struct State;
  TForm1& engine_;
  std::unique_ptr<State> state_;
};

}  // namespace vestra
