// Expressions, conditions and assignment lists over the variable banks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/expressions.h"

namespace vestra {
namespace {

// Evaluates short script texts against a small set of prepared variables and checks the values,
// the stored results and the side effects. The three helpers eval, cond and assign pass the same
// banks and random generator through ctx(), so an assignment is visible to the next evaluation in
// the same test. Each test gets a fresh fixture and may change the banks freely. Writes that
// concern the menus are counted through a callback.
class Expressions : public ::testing::Test {
 protected:
  Expressions() {
    banks.V(1) = 5;
    banks.S(5) = 7;
    banks.G(3) = -9;
    banks.V(10) = 2005;  // P010 reaches S005
    banks.V(11) = 5000;  // outside the variable array
    banks.V(12) = 1500;  // the unnamed block
    banks.F.set(10);
    banks.E.set(999);
    banks.T.set(9999);
  }
  // It is static so that it fits a plain function pointer; the counter arrives as the untyped
  // owner that ctx() passes along.
  static void count_refresh(void* owner) { ++*static_cast<int*>(owner); }
  ScriptContext ctx() { return {banks, random, &count_refresh, &refreshes}; }
  int32_t eval(std::string_view t) { return evaluate_expression(ctx(), t); }
  bool cond(std::string_view t) { return evaluate_condition(ctx(), t); }
  void assign(std::string_view t) { run_assignment_list(ctx(), t); }

  Banks banks;
  Random random;
  int refreshes = 0;
};

struct Case {
  const char* text;
  int32_t value;
};

TEST_F(Expressions, LeftToRightArithmeticWithoutPrecedence) {
  // Operators apply strictly in the order written: 2+3*4 is 5*4 = 20. Dividing by zero gives 0 and
  // the expression goes on, so 5/0+3 is 3. Results wrap at 32 bits, which makes 4294967296 equal
  // 0.
  const Case cases[] = {
      {"2+3*4", 20},  {"-5", -5},      {"10-2-3", 5},  {"10/3", 3},     {"-7/2", -3},
      {"-7%3", -1},   {"7%-3", -3},     {"5/0", 0},     {"5%0", 0},      {"5/0+3", 3},
      {"6_&3", 2},    {"6_|3", 7},     {"6_X3", 5},    {"1_X1*5", 0},   {"", 0},
      {"2147483647+1", INT32_MIN},     {"4294967296", 0},  {"65536*65536", 0},
      {"0-2147483647-2", INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.value) << c.text;
}

TEST_F(Expressions, OperandsReadTheirBanksWithFixedIndexWidths) {
  // An index has a fixed number of digits, and further digits extend the value read: V0012 is V001
  // followed by 2, so 5 * 10 + 2 = 52. A second operand without an operator replaces the first, as
  // 12V001 shows.
  const Case cases[] = {
      {"V001*2+1", 11}, {"S005", 7},  {"G3", -9},   {"G3+1", -8}, {"P010", 7},
      {"P011", 0},      {"F010", 1},  {"F011", 0},  {"E999", 1},  {"T9999", 1},
      {"T999", 0},      {"12V001", 5}, {"V0012", 52}, {"V001V001", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.text), c.value) << c.text;
}

TEST_F(Expressions, InvalidCharactersAndBrokenIndexesGiveZero) {
  // Lower-case letters, blanks, unknown letters and index fields that are not
  // all digits invalidate the whole expression.
  for (const char* t : {"v001", "3 +4", "V01", "V0A1", "5+V", "Q1", "2_Y3", "T12", "(1)"})
    EXPECT_EQ(eval(t), 0) << t;
}

TEST_F(Expressions, TerminatorsEndTheExpressionAndReportWhere) {
  struct Stop {
    const char* text;
    int32_t value;
    size_t end;
  };
  const Stop stops[] = {{"3]x", 3, 1},  {"3;4", 3, 1},   {"12+3=4", 15, 4}, {"1!2", 1, 1},
                        {"1&2", 1, 1},  {"1|2", 1, 1},   {"1,2", 1, 1},     {"1<2", 1, 1},
                        {"1>2", 1, 1},  {"V001", 5, 4},  {"7", 7, 1}};
  for (const Stop& s : stops) {
    // Starts with a position that no row expects, so an evaluation that does not report its end is
    // caught.
    size_t end = 99;
    EXPECT_EQ(evaluate_expression(ctx(), s.text, &end), s.value) << s.text;
    EXPECT_EQ(end, s.end) << s.text;
  }
  // An embedded NUL is the end of the text.
  EXPECT_EQ(eval(std::string_view("4\0+5", 4)), 4);
}

TEST_F(Expressions, DivisionTruncatesAndOverflowWraps) {
  banks.V(8) = 7;
  banks.V(9) = -3;
  EXPECT_EQ(eval("V008/V009"), -2);
  EXPECT_EQ(eval("V008%V009"), 1);  // the sign of the left operand
  // The smallest integer divided by -1 does not fit 32 bits and is undefined in C++, so the
  // evaluator needs a path of its own for it. The quotient wraps back to the same number and the
  // remainder is 0.
  banks.V(2) = -1;
  banks.V(3) = INT32_MIN;
  EXPECT_EQ(eval("V003/V002"), INT32_MIN);
  EXPECT_EQ(eval("V003%V002"), 0);
  EXPECT_EQ(eval("V003*V002"), INT32_MIN);
}

TEST_F(Expressions, RandomDrawsBelowItsLimit) {
  std::set<int32_t> seen;
  for (int i = 0; i < 300; ++i) {
    const int32_t r = eval("R6");
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 6);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 6u);
  // Six digits at most: a seventh is an ordinary digit that follows the draw.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(eval("R1000000") % 10, 0);
  // No range: worth 0 and the sequence is not advanced.
  Random copy = random;
  EXPECT_EQ(eval("R0"), 0);
  EXPECT_EQ(eval("R+3"), 3);
  // Both generators must give the same next number, which shows that R0 and R without digits drew
  // nothing.
  EXPECT_EQ(random.next(), copy.next());
}

TEST_F(Expressions, ConditionsCompareAndCombineLeftToRight) {
  struct C {
    const char* text;
    bool value;
  };
  // The first deciding term ends the evaluation: a true term before "|" makes the whole true, and
  // a false one before "&" makes it false. That is why (V001=1&V001=5|V001=5) is false. After a
  // comma the evaluation starts afresh, so the last term counts.
  const C cases[] = {
      {"(V001=5)", true},        {"V001==5", true},          {"(V001!5)", false},
      {"(V001!=4)", true},       {"(V001<6)", true},         {"(V001<5)", false},
      {"(V001<=5)", true},       {"(V001>5)", false},        {"(V001>=5)", true},
      {"( v001 = 5 )", true},    {"(-1<0)", true},           {"(V001=1|V001=5)", true},
      {"(V001=1|V001=2)", false}, {"(V001=5|V001=1&V001=2)", true},
      {"(V001=1&V001=5|V001=5)", false}, {"(V001=5&F010=1)", true},
      {"(V001=4,V001=5)", true}, {"(V001=5,V001=4)", false},
      {"(V001=5) ignored", true}, {"(V001=5)|V001=4", true},
      // Without a comparison a term is true when nonzero.
      {"(F010)", true},          {"(F011)", false},          {"(F011&V001=5)", false},
      {"(F010&V001=5)", true},   {"()", false},
  };
  for (const C& c : cases) EXPECT_EQ(cond(c.text), c.value) << c.text;
  banks.V(1) = 2;
  banks.F.set(10, false);
  EXPECT_FALSE(cond("(V001>=3&F010=1)"));
  banks.F.set(10);
  EXPECT_FALSE(cond("(V001>=3&F010=1)"));
}

TEST_F(Expressions, ConditionTextIsCutAt400Bytes) {
  std::string c = "(";
  // Each term has 7 bytes, so the true term begins at byte 421 and is lost in the cut.
  for (int i = 0; i < 60; ++i) c += "V001=4|";  // 420 bytes of false terms
  c += "V001=5)";
  EXPECT_FALSE(cond(c));
  EXPECT_TRUE(cond("(V001=4|V001=5)"));
}

TEST_F(Expressions, AssignmentListsSetBanksInOrder) {
  // The second assignment already sees the first: 5 * 2 + 1 = 11.
  assign("V001=5;V002=V001*2+1");
  EXPECT_EQ(banks.V(1), 5);
  EXPECT_EQ(banks.V(2), 11);
  assign("v003 = 6 ;\tg4=2;s010=V003+1");
  EXPECT_EQ(banks.V(3), 6);
  EXPECT_EQ(banks.G(4), 2);
  EXPECT_EQ(banks.S(10), 7);
  // The literal is split because the digit 8 would otherwise be read as part of the hexadecimal
  // escape.
  assign("V004=\x81\x40" "8");  // the full-width space is dropped too
  EXPECT_EQ(banks.V(4), 8);
  banks.V(100) = 9;
  banks.V(0) = 3;
  assign("V1000=1");  // index 100, value text "0=1"
  EXPECT_EQ(banks.V(100), 0);
  EXPECT_EQ(banks.V(0), 3);
  assign("P012=42");
  EXPECT_EQ(banks.vars[1500], 42);
  assign("P011=42");  // element 5000 does not exist: nothing is written
  EXPECT_EQ(banks.V(11), 5000);
}

TEST_F(Expressions, FlagAssignmentsTakeOnlyZeroAndOne) {
  banks.F.set(1);
  // The value 2 is neither 0 nor 1, so F001 stays set. The later E005=3 leaves its flag alone in
  // the same way.
  assign("F001=2;E005=1;T1234=1;F002=1");
  EXPECT_TRUE(banks.F.test(1));
  EXPECT_TRUE(banks.E.test(5));
  EXPECT_TRUE(banks.T.test(1234));
  EXPECT_TRUE(banks.F.test(2));
  assign("F001=0;E005=3;T1234=0");
  EXPECT_FALSE(banks.F.test(1));
  EXPECT_TRUE(banks.E.test(5));
  EXPECT_FALSE(banks.T.test(1234));
}

TEST_F(Expressions, ErrorsSkipOneAssignmentAndTheListStopsWithoutSemicolon) {
  // An unknown bank and a broken index each cost one assignment; the reading resumes after the
  // next semicolon.
  assign("X001=5;V0A1=6;V002=1");
  EXPECT_EQ(banks.V(2), 1);
  assign("V005=5V006=6;V007=1");  // "5V006" is V006; no ";" after the expression
  EXPECT_EQ(banks.V(5), 0);
  EXPECT_EQ(banks.V(7), 0);
  // Fragments that break off early must simply do nothing. T12345=1 is read as T1234 with the
  // value 5, which a flag does not take.
  for (const char* t : {"V", "V00", "V001", "V001=", ";;", "F9", "T12345=1"}) assign(t);
  EXPECT_FALSE(banks.T.test(1234));
}

TEST_F(Expressions, MenuVariablesRefreshTheMenus) {
  assign("S000=1");
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(banks.S(0), 1);
  // S280 has the same digits as S028, so a careless comparison of the index would count it.
  assign("S001=1;S280=0");
  EXPECT_EQ(refreshes, 1);
  assign("S028=0;S000=2");
  EXPECT_EQ(refreshes, 3);
}

}  // namespace
}  // namespace vestra
