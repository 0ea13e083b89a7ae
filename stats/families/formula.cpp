/*
 * Compiles a text formula over the variables n1..n5, p1..p5 and t1..t5 into a postfix program of
 * steps and evaluates it on a fixed stack of long doubles. Compile rewrites variable names as
 * pieces, drops blanks, checks parentheses, then runs a recursive descent (expression, term,
 * factor) that appends steps to program_ and number pieces to pieces_. A number may mix digits and
 * variables, whose decimal digits are spliced in, so NumberValue rebuilds it at each evaluation
 * unless it is constant or one variable alone. Evaluate gives nothing on an invalid formula, a
 * domain error, division by zero or a non-finite result; Value keeps leading digits of the
 * fractional part.
 */
#include "stats/families/formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace px {

namespace {

// Compile rejects any program whose stack would grow deeper than this, so Evaluate's fixed array
// cannot overflow.
constexpr size_t kMaxDepth = 64;
// The position of a name here is the Function value handed to Apply, so this order must match the
// enum below.
constexpr const char* kFunctions[] = {"ARCTAN", "COS",  "SIN",   "TAN",   "ABS",    "EXP",    "LN",   "LOG", "SQRT",
                                      "SQR",    "INT",  "FRAC",  "TRUNC", "ROUND",  "ARCSIN", "ARCCOS", "SIGN", "NOT"};
enum Function : uint8_t {
  kArctan, kCos, kSin, kTan, kAbs, kExp, kLn, kLog, kSqrt, kSqr, kInt, kFrac, kTrunc, kRound, kArcsin, kArccos,
  kSign, kNot
};

// Yields nothing for LN and LOG of x <= 0, SQRT of x < 0, ARCSIN and ARCCOS outside [-1, 1], and
// an unknown index. INT and TRUNC both cut toward zero: INT(-2.5) is -2.
std::optional<long double> Apply(uint8_t f, long double x) {
  switch (f) {
    case kArctan: return atanl(x);
    case kCos: return cosl(x);
    case kSin: return sinl(x);
    case kTan: return tanl(x);
    case kAbs: return fabsl(x);
    case kExp: return expl(x);
    case kLn: return x > 0 ? std::optional<long double>(logl(x)) : std::nullopt;
    case kLog: return x > 0 ? std::optional<long double>(log10l(x)) : std::nullopt;
    case kSqrt: return x >= 0 ? std::optional<long double>(sqrtl(x)) : std::nullopt;
    case kSqr: return x * x;
    case kInt:
    case kTrunc: return truncl(x);
    case kFrac: return x - truncl(x);
    case kRound: return nearbyintl(x);  // halves to even in the default rounding mode
    case kArcsin: return fabsl(x) <= 1 ? std::optional<long double>(asinl(x)) : std::nullopt;
    case kArccos: return fabsl(x) <= 1 ? std::optional<long double>(acosl(x)) : std::nullopt;
    case kSign: return x > 0 ? 1.0L : (x < 0 ? -1.0L : 0.0L);
    case kNot: return x == 0 ? 1.0L : 0.0L;
  }
  return std::nullopt;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Capitals only; Compile has already raised every letter.
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

Formula::Formula(const std::string& text) { valid_ = Compile(text); }

bool Formula::UsesEarlierDraws() const {
  // Indices 0..4 are n1..n5, so 5 and up are p or t.
  return std::any_of(text_.begin(), text_.end(), [](const Piece& p) { return p.variable >= 5; });
}

bool Formula::Compile(const std::string& text) {
  text_.clear();
  for (char c : text) text_.push_back(Piece{-1, c});
  // n1..n5, then p1..p5, then t1..t5, each pass left to right; a number put
  // in is not read again by a later pass.
  const char letters[] = {'n', 'p', 't'};
  // The letter test ignores case, so "N1" is read as n1. "n12" becomes variable n1 followed by the
  // digit 2.
  for (int l = 0; l < 3; ++l) {
    std::vector<Piece> out;
    for (size_t i = 0; i < text_.size(); ++i) {
      const Piece& a = text_[i];
      if (a.variable < 0 && std::tolower(static_cast<unsigned char>(a.character)) == letters[l] &&
          i + 1 < text_.size() && text_[i + 1].variable < 0 && text_[i + 1].character >= '1' &&
          text_[i + 1].character <= '5') {
        // Index l*5 + digit - 1: "p3" gives 7, "t5" gives 14.
        out.push_back(Piece{int8_t(l * 5 + (text_[i + 1].character - '1')), 0});
        ++i;
        continue;
      }
      out.push_back(a);
    }
    text_ = std::move(out);
  }
  // Blanks and control characters go; letters are read in capitals.
  std::vector<Piece> clean;
  for (const Piece& p : text_) {
    if (p.variable < 0 && static_cast<unsigned char>(p.character) <= 32) continue;
    Piece q = p;
    if (q.variable < 0 && q.character >= 'a' && q.character <= 'z') q.character = char(q.character - 32);
    clean.push_back(q);
  }
  text_ = std::move(clean);
  int nesting = 0;
  for (const Piece& p : text_) {
    if (p.variable >= 0) continue;
    if (p.character == '(') ++nesting;
    // A ")" before its "(" fails at once.
    if (p.character == ')' && --nesting < 0) return false;
  }
  if (nesting != 0 || text_.empty()) return false;
  // Only a leading sign is allowed: "-n1" becomes "0-n1". A sign after an operator, as in "2*-3",
  // fails in ParseFactor.
  if (text_[0].variable < 0 && (text_[0].character == '+' || text_[0].character == '-'))
    text_.insert(text_.begin(), Piece{-1, '0'});

  size_t at = 0;
  if (!ParseExpression(at, true)) return false;
  // The stack the program needs.
  size_t depth = 0, deepest = 0;
  // Operands push one; a function pops one and pushes one; each binary operator takes two and
  // leaves one. A well-formed program ends with exactly one value.
  for (const Step& s : program_) {
    if (s.op == Op::Number || s.op == Op::Constant || s.op == Op::Variable)
      deepest = std::max(deepest, ++depth);
    else if (s.op != Op::Function)
      --depth;
  }
  depth_ = deepest;
  return depth == 1 && deepest <= kMaxDepth;
}

bool Formula::ParseExpression(size_t& at, bool topLevel) {
  if (!ParseTerm(at)) return false;
  while (at < text_.size() && text_[at].variable < 0 && (text_[at].character == '+' || text_[at].character == '-')) {
    const Op op = text_[at].character == '+' ? Op::Add : Op::Sub;
    ++at;
    if (!ParseTerm(at)) return false;
    program_.push_back(Step{op});
  }
  // Running out of text inside parentheses means no ")" closed them.
  if (at == text_.size()) return topLevel;
  const char c = text_[at].variable < 0 ? text_[at].character : 'x';
  // At the top what follows is ignored; inside parentheses only ")" may close.
  if (topLevel) return c == ')' || c == ',' || c == '<' || c == '=' || c == '>';
  return c == ')';
}

bool Formula::ParseTerm(size_t& at) {
  if (!ParseFactor(at)) return false;
  while (at < text_.size() && text_[at].variable < 0 &&
         (text_[at].character == '*' || text_[at].character == '/' || text_[at].character == '^')) {
    const char c = text_[at].character;
    ++at;
    if (!ParseFactor(at)) return false;
    // "^" has the same rank as "*" and "/" and binds left to right: "2*3^2" gives 36.
    program_.push_back(Step{c == '*' ? Op::Mul : (c == '/' ? Op::Div : Op::Pow)});
  }
  return true;
}

bool Formula::ParseFactor(size_t& at) {
  if (at >= text_.size()) return false;
  // A variable counts as a digit, so with n1 = 3 and n2 = 14 the text "n1n2" is the number 314,
  // and "1n1" with n1 = 7 is 17.
  auto numeric = [&](size_t i) { return i < text_.size() && (text_[i].variable >= 0 || IsDigit(text_[i].character)); };
  const Piece& p = text_[at];
  if (numeric(at)) {
    Step s{Op::Number};
    s.first = uint16_t(pieces_.size());
    while (numeric(at)) pieces_.push_back(text_[at++]);
    if (at < text_.size() && text_[at].variable < 0 && text_[at].character == '.') {
      if (!numeric(at + 1)) return false;  // "1." is no number
      pieces_.push_back(text_[at++]);
      while (numeric(at)) pieces_.push_back(text_[at++]);
    }
    s.count = uint16_t(pieces_.size() - s.first);
    // Most numbers are digits alone or one variable alone: no work per evaluation.
    bool variables = false;
    for (size_t i = s.first; i < pieces_.size(); ++i) variables = variables || pieces_[i].variable >= 0;
    // Folded once at compile time; the empty Numbers are never read since no piece is a variable.
    if (!variables) {
      const Numbers none{};
      const Numbers* vars[3] = {&none, &none, &none};
      s.constant = NumberValue(s, vars);
      s.op = Op::Constant;
    } else if (s.count == 1) {
      s.op = Op::Variable;
      s.function = uint8_t(pieces_[s.first].variable);
    }
    program_.push_back(s);
    // Piece offsets and counts are uint16_t, so compilation fails once pieces_ reaches 0xFFFF.
    return pieces_.size() < 0xFFFF;
  }
  if (p.character == '(') {
    ++at;
    if (!ParseExpression(at, false)) return false;
    // ParseExpression with topLevel false returns true only on ")", so this skip lands past it.
    ++at;  // the ")" ParseExpression stopped at
    return true;
  }
  if (IsLetter(p.character)) {
    std::string name;
    while (at < text_.size() && text_[at].variable < 0 && IsLetter(text_[at].character)) name += text_[at++].character;
    // A name must be followed directly by "(".
    if (at >= text_.size() || text_[at].variable >= 0 || text_[at].character != '(') return false;
    uint8_t f = 0;
    while (f < std::size(kFunctions) && name != kFunctions[f]) ++f;
    if (f == std::size(kFunctions)) return false;
    ++at;
    if (!ParseExpression(at, false)) return false;
    ++at;
    Step s{Op::Function};
    s.function = f;
    program_.push_back(s);
    return true;
  }
  return false;  // a sign, a point or anything else where a factor must stand
}

// Digits go both into an exact uint64_t mantissa and into a long double running value; the exact
// form wins unless the mantissa would overflow. Example: pieces "1", ".", n1 with n1 = 25 give
// digits 1, 2, 5, mantissa 125, decimals 2, so 1.25.
long double Formula::NumberValue(const Step& s, const Numbers* vars[3]) const {
  // All digits as one integer over a power of ten: exact where it can be.
  uint64_t mantissa = 0;
  int decimals = 0;
  bool point = false, exact = true;
  long double rough = 0, scale = 1;
  auto digit = [&](int d) {
    if (point) ++decimals;
    // The next multiply-and-add could pass UINT64_MAX; from then on only the rough value is used.
    if (mantissa <= (UINT64_MAX - 9) / 10) {
      mantissa = mantissa * 10 + uint64_t(d);
    } else {
      exact = false;
    }
    if (point) {
      scale /= 10;
      rough += d * scale;
    } else {
      rough = rough * 10 + d;
    }
  };
  for (size_t i = s.first; i < size_t(s.first) + s.count; ++i) {
    const Piece& p = pieces_[i];
    if (p.variable >= 0) {
      // Its decimal digits, most significant first.
      unsigned v = unsigned(std::abs((*vars[p.variable / 5])[size_t(p.variable % 5)]));
      int digits[12], len = 0;
      do {
        digits[len++] = int(v % 10);
        v /= 10;
      } while (v > 0);
      while (len > 0) digit(digits[--len]);
    } else if (p.character == '.') {
      point = true;
    } else {
      digit(p.character - '0');
    }
  }
  // Powers of ten beyond 27 decimals fall back to the rough sum.
  if (exact && decimals <= 27) return static_cast<long double>(mantissa) / powl(10.0L, decimals);
  return rough;
}

std::optional<long double> Formula::Evaluate(const Numbers& n, const Numbers& p, const Numbers& t) const {
  if (!valid_) return std::nullopt;
  const Numbers* vars[3] = {&n, &p, &t};
  std::array<long double, kMaxDepth> stack;
  size_t top = 0;
  for (const Step& s : program_) {
    long double r = 0;
    switch (s.op) {
      case Op::Constant: stack[top++] = s.constant; continue;
      // Variables enter as absolute values, matching how NumberValue reads them.
      case Op::Variable: stack[top++] = std::abs((*vars[s.function / 5])[s.function % 5]); continue;
      case Op::Number: stack[top++] = NumberValue(s, vars); continue;
      default: break;
    }
    if (s.op == Op::Function) {
      const auto v = Apply(s.function, stack[top - 1]);
      if (!v) return std::nullopt;
      r = *v;
      --top;
    } else {
      // The right operand was pushed last, so it comes off first: "7-2" pops b = 2, then a = 7.
      const long double b = stack[--top], a = stack[--top];
      switch (s.op) {
        case Op::Add: r = a + b; break;
        case Op::Sub: r = a - b; break;
        case Op::Mul: r = a * b; break;
        case Op::Div:
          if (b == 0) return std::nullopt;
          r = a / b;
          break;
        case Op::Pow: r = powl(a, b); break;
        default: return std::nullopt;
      }
    }
    // Catches overflow such as EXP(100000) and NaN such as (0-8)^0.5.
    if (!std::isfinite(r)) return std::nullopt;
    stack[top++] = r;
  }
  // Compile guaranteed one value remains, at the bottom.
  return stack[0];
}

// Returns the first digits (clamped to 1..5) of the fractional part of the absolute result, or 0
// when evaluation fails. Example: -12.58 with digits 2 gives limit 100, fraction 0.58, so 58.
int32_t Formula::Value(const Numbers& n, const Numbers& p, const Numbers& t, int digits) const {
  const auto x = Evaluate(n, p, t);
  if (!x) return 0;
  static constexpr long double kPowers[] = {1, 10, 100, 1000, 10000, 100000};
  const long double limit = kPowers[std::clamp(digits, 1, 5)];
  const long double a = fabsl(*x);
  // The small lift keeps exact decimals whole: 0.58 is 58, not 57.
  const long double v = floorl((a - floorl(a)) * limit + 1e-9L);
  // A value outside 0..limit-1 gives 0.
  return v >= limit || v < 0 ? 0 : int32_t(v);
}

int32_t ShreddingValue(const Formula::Numbers& n, const Formula::Numbers& p, const Formula::Numbers& t, int digits,
                       const std::string& formula) {
  // The formula is compiled afresh on every call.
  return Formula(formula).Value(n, p, t, digits);
}

}  // namespace px
