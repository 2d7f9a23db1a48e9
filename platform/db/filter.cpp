/*
 * Compiles the text of a record filter into a tree and tells for one record at a time whether it
 * passes. The TFilter constructor cuts the text into tokens, and TParser turns them into
 * TFilterNode objects, resolving names to column numbers and checking types as it goes. Matches
 * then walks the finished tree with a TEval for the given slot. Malformed filters therefore raise
 * their errors at construction, while a null or a division by zero during a walk only makes the
 * result unknown. Since the tree holds column numbers, Matches needs a table with the column
 * layout that the filter was built against.
 */
#include "db/filter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rtl/text.h"
#include "db/db_values.h"
#include "rtl/exceptions.h"

namespace zdb {

namespace {

// Marked noreturn so that functions with a result, such as ParsePrimary, can end in it without a
// return statement.
[[noreturn]] void Fail(const std::string& message) { throw EDatabaseError(message); }

// ---- Tokens ----------------------------------------------------------------------

enum class TTok { End, Number, String, Name, Field, Op, Comma, LParen, RParen };

struct TToken {
  TTok Kind = TTok::End;
  std::string Text;  // the name, the string's content, the operator, the number's digits
};

std::string Describe(const TToken& t) {
  switch (t.Kind) {
    case TTok::End: return "end of expression";
    case TTok::String: return "'" + t.Text + "'";
    case TTok::Field: return "[" + t.Text + "]";
    default: return "'" + t.Text + "'";
  }
}

// Bytes from 0x80 up count as letters, so a UTF-8 name with accented letters stays one token
// without any decoding.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The whole text is cut up before parsing starts. The list always ends in an End token, so it is
// never empty: Peek relies on that, and the TFilter constructor recognises a blank filter by a
// list of one.
std::vector<TToken> Tokenize(std::string_view text) {
  std::vector<TToken> tokens;
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
      ++pos;
    if (pos >= text.size()) break;
    auto c = static_cast<unsigned char>(text[pos]);
    TToken token;
    if (c == '\'') {
      token.Kind = TTok::String;
      ++pos;
      while (true) {
        if (pos >= text.size()) Fail("Unterminated string constant");
        if (text[pos] == '\'') {
          // Two quotes in a row stand for one quote inside the string, so 'it''s' gives it's. A
          // single quote ends the string.
          if (pos + 1 < text.size() && text[pos + 1] == '\'') {
            token.Text += '\'';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        token.Text += text[pos++];
      }
    } else if (c == '[') {
      token.Kind = TTok::Field;
      // Everything up to the first closing bracket is the name, blanks included, so a name that
      // contains ']' cannot be written.
      size_t close = text.find(']', pos + 1);
      if (close == std::string_view::npos) Fail("Unterminated field name");
      token.Text = std::string(text.substr(pos + 1, close - pos - 1));
      pos = close + 1;
    } else if (IsDigit(c) || (c == '.' && pos + 1 < text.size() && IsDigit(static_cast<unsigned char>(text[pos + 1])))) {
      // A sign is not part of a number; ParseUnary deals with it. A leading point counts as a
      // number only when a digit follows, so .5 is accepted and a lone point is refused as an
      // invalid character.
      token.Kind = TTok::Number;
      size_t start = pos;
      while (pos < text.size() && IsDigit(static_cast<unsigned char>(text[pos]))) ++pos;
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && IsDigit(static_cast<unsigned char>(text[pos]))) ++pos;
      }
      // The letter is taken as an exponent only when a digit follows it, with or without a sign
      // between. Otherwise the number ends before it: 2e5 is one token, but 2e becomes the number
      // 2 and the name e.
      if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t e = pos + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && IsDigit(static_cast<unsigned char>(text[e]))) {
          pos = e;
          while (pos < text.size() && IsDigit(static_cast<unsigned char>(text[pos]))) ++pos;
        }
      }
      token.Text = std::string(text.substr(start, pos - start));
    } else if (IsNameStart(c)) {
      token.Kind = TTok::Name;
      size_t start = pos;
      while (pos < text.size() && IsNameChar(static_cast<unsigned char>(text[pos]))) ++pos;
      token.Text = std::string(text.substr(start, pos - start));
    } else if (c == '(') {
      token.Kind = TTok::LParen, token.Text = "(", ++pos;
    } else if (c == ')') {
      token.Kind = TTok::RParen, token.Text = ")", ++pos;
    } else if (c == ',') {
      token.Kind = TTok::Comma, token.Text = ",", ++pos;
    } else if (c == '<' || c == '>') {
      token.Kind = TTok::Op;
      token.Text = std::string(1, static_cast<char>(c));
      ++pos;
      // Takes the longer operator when there is one; otherwise <= would arrive at the parser as
      // two operators. The pair >< is not joined.
      if (pos < text.size() && (text[pos] == '=' || (c == '<' && text[pos] == '>'))) token.Text += text[pos++];
    } else if (c == '=' || c == '+' || c == '-' || c == '*' || c == '/') {
      token.Kind = TTok::Op;
      token.Text = std::string(1, static_cast<char>(c));
      ++pos;
    } else {
      Fail("Invalid filter expression character: '" + std::string(1, static_cast<char>(c)) + "'");
    }
    tokens.push_back(std::move(token));
  }
  tokens.push_back(TToken());
  return tokens;
}

}  // namespace

// ---- The tree ----------------------------------------------------------------------

enum class TType : unsigned char { Null, Boolean, Integer, Float, Text, Date };

// Truth evaluates Or, And, Not, Compare, Like, In and IsNull, and Value evaluates the rest. Each
// hands the operators it does not know to the other, so a new operator must get a case in one of
// them, or the two would call each other without end.
enum class TOp : unsigned char {
  Literal, Field, Or, And, Not, Compare, Like, In, IsNull, Add, Sub, Mul, Div, Neg, Func,
};

// The first six must stay in the order of the ops array in ParsePredicate, which casts an array
// index to this type. Prefix and NotPrefix have no operator of their own; MakeComparison sets them
// for a right side such as 'abc*'.
enum class TCmp : unsigned char { Eq, Ne, Lt, Gt, Le, Ge, Prefix, NotPrefix };

enum class TFunc : unsigned char {
  Upper, Lower, Substring, Trim, TrimLeft, TrimRight, Year, Month, Day, Hour, Minute, Second, GetDate, Date, Time,
};

// A value while evaluating. Text is either a view of stable storage (a literal, a cell)
// or owned.
struct TValue {
  // Int holds integers and booleans (0 or 1), Num holds floats and dates. When Null is set, only
  // Type has a meaning.
  TType Type = TType::Null;
  bool Null = true;
  int64_t Int = 0;
  double Num = 0;
  bool Owned = false;
  std::string_view View;
  std::string Own;

  // Chosen on each call and not kept as a view into Own: copying or moving the value can put the
  // string's characters elsewhere, and a stored view would still point at the old place.
  std::string_view Text() const { return Owned ? std::string_view(Own) : View; }
  double AsDouble() const { return Type == TType::Integer || Type == TType::Boolean ? static_cast<double>(Int) : Num; }
  static TValue MakeNull(TType type) {
    TValue v;
    v.Type = type;
    return v;
  }
  static TValue MakeInt(int64_t i) {
    TValue v;
    v.Type = TType::Integer, v.Null = false, v.Int = i;
    return v;
  }
  static TValue MakeFloat(double d, TType type = TType::Float) {
    TValue v;
    v.Type = type, v.Null = false, v.Num = d;
    return v;
  }
  static TValue MakeBool(bool b) {
    TValue v;
    v.Type = TType::Boolean, v.Null = false, v.Int = b ? 1 : 0;
    return v;
  }
  static TValue MakeText(std::string s) {
    TValue v;
    v.Type = TType::Text, v.Null = false, v.Owned = true, v.Own = std::move(s);
    return v;
  }
  // Copies nothing, so the text behind the view has to outlive the value.
  static TValue ViewText(std::string_view s) {
    TValue v;
    v.Type = TType::Text, v.Null = false, v.View = s;
    return v;
  }
};

// One operation of the parsed filter, owning its operands through Kids. Type is the result type
// fixed while parsing. For IN, the first kid is the tested value and the others are the list.
struct TFilterNode {
  TOp Op = TOp::Literal;
  TType Type = TType::Null;
  TCmp Cmp = TCmp::Eq;
  TFunc Func = TFunc::Upper;
  bool Negate = false;  // NOT LIKE, NOT IN, IS NOT NULL
  int Column = -1;
  TValue Literal;      // literals; a LIKE's or comparison's constant right side, prepared
  bool ConstRight = false;
  // Levels from here down to the deepest leaf. A leaf has 1, and Seal works it out for a node with
  // kids.
  int Depth = 1;
  std::vector<std::unique_ptr<TFilterNode>> Kids;
};

namespace {

using TNodePtr = std::unique_ptr<TFilterNode>;

bool IsNumeric(TType t) { return t == TType::Integer || t == TType::Float; }

TType TypeOfColumn(const TColumn& column) {
  switch (column.Kind) {
    case TCellKind::Integer: return TType::Integer;
    case TCellKind::Float: return TType::Float;
    case TCellKind::Boolean: return TType::Boolean;
    case TCellKind::DateTime: return TType::Date;
    case TCellKind::Text:
    // Blobs are filtered as text, like text columns.
    case TCellKind::Blob: break;
  }
  return TType::Text;
}

TNodePtr MakeNode(TOp op, TType type) {
  auto node = std::make_unique<TFilterNode>();
  node->Op = op;
  node->Type = type;
  return node;
}

// A text literal standing where a number or a date is expected becomes one, when it reads as one.
void Coerce(TFilterNode& node, TType wanted) {
  // Only text literals are ever changed, so a text column is not converted to match a number. A
  // literal that does not read as the wanted type stays text, and the caller's type check then
  // reports the mismatch.
  if (node.Op != TOp::Literal || node.Type != TType::Text || node.Literal.Null) return;
  std::string text(node.Literal.Text());
  if (wanted == TType::Date) {
    if (auto d = ParseDateTimeText(text)) {
      node.Literal = TValue::MakeFloat(*d, TType::Date);
      node.Type = TType::Date;
    }
  } else if (wanted == TType::Integer || wanted == TType::Float) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(0, 1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    // Tries integer first even when a float is wanted: '10' becomes an integer and '2.5' a float.
    // Either compares with both numeric types.
    if (auto i = ParseInt64(trimmed)) {
      node.Literal = TValue::MakeInt(*i);
      node.Type = TType::Integer;
    } else if (auto f = ParseFloat(trimmed)) {
      node.Literal = TValue::MakeFloat(*f);
      node.Type = TType::Float;
    }
  } else if (wanted == TType::Boolean) {
    if (SameText(text, "TRUE")) node.Literal = TValue::MakeBool(true), node.Type = TType::Boolean;
    else if (SameText(text, "FALSE")) node.Literal = TValue::MakeBool(false), node.Type = TType::Boolean;
  }
}

// Integers and floats mix freely; other types compare only with themselves. An untyped NULL is let
// through here and dealt with by the callers.
bool Comparable(TType a, TType b) {
  if (a == TType::Null || b == TType::Null) return true;
  if (IsNumeric(a) && IsNumeric(b)) return true;
  return a == b;
}

// A recursive-descent parser with one method per level of binding, loosest first: OR, AND, NOT,
// comparisons, + and -, * and /, signs, and single values. Each method leaves fPos on the first
// token that it did not use. It keeps only a reference to the table, which has to live until
// parsing is done.
class TParser {
public:
  TParser(std::vector<TToken> tokens, const TTableData& table, TFilterOptions options)
      : fTokens(std::move(tokens)), fTable(table), fOptions(options) {}

  TNodePtr ParseWhole() {
    TNodePtr root = ParseOr();
    // The grammar may stop before the text does, as in "A = 1)". Left-over tokens are an error and
    // are not ignored.
    if (Peek().Kind != TTok::End) {
      if (Peek().Kind == TTok::RParen) Fail("Filter expression incorrectly terminated");
      Fail("Filter expression incorrectly terminated");
    }
    // The whole must be a condition: a boolean column on its own will do, but 5 or A + 1 will not.
    if (root->Type != TType::Boolean) Fail("Incorrectly formed filter expression");
    return root;
  }

private:
  const TToken& Peek(size_t ahead = 0) const {
    // Looking beyond the end gives the End token again, so callers may look ahead without checking
    // the length.
    size_t i = std::min(fPos + ahead, fTokens.size() - 1);
    return fTokens[i];
  }
  // Returns a copy and never steps past the End token, so calling it at the end does no harm.
  TToken Take() {
    TToken t = Peek();
    if (fPos < fTokens.size() - 1) ++fPos;
    return t;
  }
  // Only bare names can be keywords. A quoted 'and' or a column written as [And] has another token
  // kind and never matches.
  bool IsKeyword(const TToken& t, std::string_view word) const {
    return t.Kind == TTok::Name && SameText(t.Text, word);
  }
  bool IsOp(const TToken& t, std::string_view op) const { return t.Kind == TTok::Op && t.Text == op; }
  void ExpectLParen() {
    if (Peek().Kind != TTok::LParen) Fail("'(' expected but " + Describe(Peek()) + " found");
    Take();
  }
  void ExpectRParen() {
    if (Peek().Kind != TTok::RParen) Fail("')' expected but " + Describe(Peek()) + " found");
    Take();
  }
  static void RequireBoolean(const TFilterNode& node) {
    if (node.Type != TType::Boolean) Fail("Type mismatch in expression");
  }
  static void NoNull(const TFilterNode& node) {
    if (node.Type == TType::Null) Fail("NULL only allowed with '=' and '<>'");
  }

  // AND is parsed one level below OR and so binds tighter: A OR B AND C means A OR (B AND C).
  TNodePtr ParseOr() { return ParseLogical("OR", TOp::Or, &TParser::ParseAnd); }
  TNodePtr ParseAnd() { return ParseLogical("AND", TOp::And, &TParser::ParseNot); }

  // operand (keyword operand)*, left to right; every operand must be a condition. A chain
  // of one operator is one node with an operand each, so a generated filter of thousands
  // of terms is no deeper than one of two.
  TNodePtr ParseLogical(std::string_view keyword, TOp op, TNodePtr (TParser::*operand)()) {
    TNodePtr first = (this->*operand)();
    if (!IsKeyword(Peek(), keyword)) return first;
    // The first operand is checked only once the keyword has been seen. Without one it may be a
    // plain value, because parentheses come through here too, as in (2 + 3) * 4.
    RequireBoolean(*first);
    TNodePtr node = MakeNode(op, TType::Boolean);
    node->Kids.push_back(std::move(first));
    while (IsKeyword(Peek(), keyword)) {
      Take();
      TNodePtr next = (this->*operand)();
      RequireBoolean(*next);
      node->Kids.push_back(std::move(next));
    }
    return Seal(std::move(node));
  }

  // NOT takes in the whole comparison after it, so NOT A = 1 means NOT (A = 1). The nesting is
  // counted on the way down, since a run of NOTs recurses before there is any node for Seal to
  // measure.
  TNodePtr ParseNot() {
    if (IsKeyword(Peek(), "NOT")) {
      Take();
      TNest nest(fNesting);
      TNodePtr operand = ParseNot();
      RequireBoolean(*operand);
      TNodePtr node = MakeNode(TOp::Not, TType::Boolean);
      node->Kids.push_back(std::move(operand));
      return Seal(std::move(node));
    }
    return ParsePredicate();
  }

  TNodePtr ParsePredicate() {
    TNodePtr left = ParseAdditive();
    // Refers to the token after the left side. The token list does not change while parsing, so
    // the reference stays good, but it does not move on with Take; the tests further down call
    // Peek again for that reason.
    const TToken& t = Peek();
    static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">="};
    for (int i = 0; i < 6; ++i) {
      if (!IsOp(t, ops[i])) continue;
      Take();
      TNodePtr right = ParseAdditive();
      return MakeComparison(static_cast<TCmp>(i), std::move(left), std::move(right));
    }
    bool negate = false;
    // Looks one token further before taking NOT. A NOT that does not lead to LIKE or IN is left
    // where it is, for the caller to refuse.
    if (IsKeyword(t, "NOT") && (IsKeyword(Peek(1), "LIKE") || IsKeyword(Peek(1), "IN"))) {
      Take();
      negate = true;
    }
    if (IsKeyword(Peek(), "LIKE")) {
      Take();
      TNodePtr right = ParseAdditive();
      NoNull(*left);
      NoNull(*right);
      if (left->Type != TType::Text || right->Type != TType::Text) Fail("Type mismatch in expression");
      TNodePtr node = MakeNode(TOp::Like, TType::Boolean);
      node->Negate = negate;
      // A constant pattern is case-folded once here and not for each record. Truth then has to
      // fold only the text, and it reads the pattern from the node's Literal and not from the
      // second kid.
      if (right->Op == TOp::Literal) {
        node->ConstRight = true;
        std::string pattern(right->Literal.Text());
        if (fOptions & foCaseInsensitive) pattern = FoldCase(pattern);
        node->Literal = TValue::MakeText(std::move(pattern));
      }
      node->Kids.push_back(std::move(left));
      node->Kids.push_back(std::move(right));
      return Seal(std::move(node));
    }
    if (IsKeyword(Peek(), "IN")) {
      Take();
      ExpectLParen();
      TNest nest(fNesting);
      NoNull(*left);
      TNodePtr node = MakeNode(TOp::In, TType::Boolean);
      node->Negate = negate;
      if (Peek().Kind == TTok::RParen) Fail("IN predicate list may not be empty");
      std::vector<TNodePtr> items;
      while (true) {
        TNodePtr item = ParseAdditive();
        NoNull(*item);
        // Text items are converted to the type of the tested value, so an integer column works
        // with IN ('10', '20'). The tested value itself is not converted.
        Coerce(*item, left->Type);
        if (!Comparable(left->Type, item->Type)) Fail("Type mismatch in expression");
        items.push_back(std::move(item));
        if (Peek().Kind == TTok::Comma) {
          Take();
          continue;
        }
        ExpectRParen();
        break;
      }
      node->Kids.push_back(std::move(left));
      for (auto& item : items) node->Kids.push_back(std::move(item));
      return Seal(std::move(node));
    }
    if (negate) Fail("Expression expected but " + Describe(Peek()) + " found");
    if (IsKeyword(Peek(), "IS")) {
      Take();
      bool isNot = false;
      if (IsKeyword(Peek(), "NOT")) {
        Take();
        isNot = true;
      }
      if (!IsKeyword(Peek(), "NULL")) Fail("Expression expected but " + Describe(Peek()) + " found");
      Take();
      if (left->Type == TType::Null) Fail("NULL only allowed with '=' and '<>'");
      TNodePtr node = MakeNode(TOp::IsNull, TType::Boolean);
      node->Negate = isNot;
      node->Kids.push_back(std::move(left));
      return Seal(std::move(node));
    }
    // Refuses a NULL that stands alone, also inside parentheses. Callers that use ParseAdditive
    // directly have to look out for NULL themselves.
    if (left->Type == TType::Null) Fail("NULL only allowed with '=' and '<>'");
    return left;
  }

  TNodePtr MakeComparison(TCmp cmp, TNodePtr left, TNodePtr right) {
    bool leftNull = left->Type == TType::Null, rightNull = right->Type == TType::Null;
    if (leftNull || rightNull) {
      // x = NULL and x <> NULL test for NULL.
      if (cmp != TCmp::Eq && cmp != TCmp::Ne) Fail("NULL only allowed with '=' and '<>'");
      if (leftNull && rightNull) Fail("NULL only allowed with '=' and '<>'");
      TNodePtr node = MakeNode(TOp::IsNull, TType::Boolean);
      node->Negate = cmp == TCmp::Ne;
      // Keeps the side that is not NULL, so NULL = A and A = NULL build the same node.
      node->Kids.push_back(leftNull ? std::move(right) : std::move(left));
      return Seal(std::move(node));
    }
    // Done in both directions because the text literal may stand on either side, as in '10' < A.
    // The first call can change the right side's type, but the left is then no text literal, or
    // both are text and nothing changes.
    Coerce(*right, left->Type);
    Coerce(*left, right->Type);
    if (!Comparable(left->Type, right->Type)) Fail("Type mismatch in expression");
    TNodePtr node = MakeNode(TOp::Compare, TType::Boolean);
    node->Cmp = cmp;
    if (right->Op == TOp::Literal && right->Type == TType::Text) {
      std::string text(right->Literal.Text());
      // 'abc*' compared with = is a prefix match unless partial compares are off.
      if (!(fOptions & foNoPartialCompare) && (cmp == TCmp::Eq || cmp == TCmp::Ne) && !text.empty() &&
          text.back() == '*') {
        // With case folding, A = 'Ab*' is stored as a Prefix node holding the folded form of "Ab".
        // A lone '*' leaves an empty prefix, which any text that is not null begins with.
        text.pop_back();
        node->Cmp = cmp == TCmp::Eq ? TCmp::Prefix : TCmp::NotPrefix;
      }
      if (fOptions & foCaseInsensitive) text = FoldCase(text);
      // Only a text literal on the right is prepared like this. The left side is then text too,
      // since the type check above passed, and Truth counts on both facts.
      node->ConstRight = true;
      node->Literal = TValue::MakeText(std::move(text));
    }
    node->Kids.push_back(std::move(left));
    node->Kids.push_back(std::move(right));
    return Seal(std::move(node));
  }

  // Builds from left to right, so 10 - 3 - 2 is 5. Besides numbers, + joins two texts; a date plus
  // or minus a number is a date, and a date minus a date is a float, the days between them. A
  // number minus a date is refused.
  TNodePtr ParseAdditive() {
    TNodePtr left = ParseTerm();
    while (IsOp(Peek(), "+") || IsOp(Peek(), "-")) {
      bool plus = Take().Text == "+";
      TNodePtr right = ParseTerm();
      NoNull(*left);
      NoNull(*right);
      TType type;
      if (plus && left->Type == TType::Text && right->Type == TType::Text) type = TType::Text;
      else if (IsNumeric(left->Type) && IsNumeric(right->Type))
        type = left->Type == TType::Integer && right->Type == TType::Integer ? TType::Integer : TType::Float;
      else if (left->Type == TType::Date && IsNumeric(right->Type)) type = TType::Date;
      else if (plus && IsNumeric(left->Type) && right->Type == TType::Date) type = TType::Date;
      else if (!plus && left->Type == TType::Date && right->Type == TType::Date) type = TType::Float;
      else Fail("Type mismatch in expression");
      TNodePtr node = MakeNode(plus ? TOp::Add : TOp::Sub, type);
      node->Kids.push_back(std::move(left));
      node->Kids.push_back(std::move(right));
      // Every further operator puts the tree so far one level deeper. A sum of 200 plain values
      // just fits kMaxDepth, and one more is refused. AND and OR chains do not grow this way.
      left = Seal(std::move(node));
    }
    return left;
  }

  TNodePtr ParseTerm() {
    TNodePtr left = ParseUnary();
    while (IsOp(Peek(), "*") || IsOp(Peek(), "/")) {
      bool times = Take().Text == "*";
      TNodePtr right = ParseUnary();
      NoNull(*left);
      NoNull(*right);
      if (!IsNumeric(left->Type) || !IsNumeric(right->Type)) Fail("Type mismatch in expression");
      // Division gives a float even for two integers, so 7 / 2 is 3.5. Only a product of integers
      // stays an integer.
      TType type = times && left->Type == TType::Integer && right->Type == TType::Integer ? TType::Integer : TType::Float;
      TNodePtr node = MakeNode(times ? TOp::Mul : TOp::Div, type);
      node->Kids.push_back(std::move(left));
      node->Kids.push_back(std::move(right));
      left = Seal(std::move(node));
    }
    return left;
  }

  TNodePtr ParseUnary() {
    if (IsOp(Peek(), "-")) {
      Take();
      TNest nest(fNesting);
      TNodePtr operand = ParseUnary();
      NoNull(*operand);
      if (!IsNumeric(operand->Type)) Fail("Type mismatch in expression");
      if (operand->Op == TOp::Literal) {  // fold -5 into a literal
        if (operand->Type == TType::Integer) operand->Literal.Int = -operand->Literal.Int;
        else operand->Literal.Num = -operand->Literal.Num;
        return operand;
      }
      TNodePtr node = MakeNode(TOp::Neg, operand->Type);
      node->Kids.push_back(std::move(operand));
      return Seal(std::move(node));
    }
    // A plus sign leaves no node behind, but it still counts as nesting, because a long run of
    // signs recurses once for each.
    if (IsOp(Peek(), "+")) {
      Take();
      TNest nest(fNesting);
      TNodePtr operand = ParseUnary();
      if (!IsNumeric(operand->Type)) Fail("Type mismatch in expression");
      return operand;
    }
    return ParsePrimary();
  }

  TNodePtr ParsePrimary() {
    TToken t = Peek();
    switch (t.Kind) {
      case TTok::Number: {
        Take();
        TNodePtr node;
        // What does not read as a 64-bit integer, such as 2.5, is tried as a float.
        if (auto i = ParseInt64(t.Text)) {
          node = MakeNode(TOp::Literal, TType::Integer);
          node->Literal = TValue::MakeInt(*i);
        } else if (auto f = ParseFloat(t.Text)) {
          node = MakeNode(TOp::Literal, TType::Float);
          node->Literal = TValue::MakeFloat(*f);
        } else {
          Fail("Incorrectly formed filter expression");
        }
        return node;
      }
      case TTok::String: {
        Take();
        TNodePtr node = MakeNode(TOp::Literal, TType::Text);
        node->Literal = TValue::MakeText(t.Text);
        return node;
      }
      case TTok::Field: Take(); return FieldNode(t.Text);
      case TTok::LParen: {
        Take();
        TNest nest(fNesting);
        TNodePtr inner = ParseOr();
        ExpectRParen();
        return inner;
      }
      case TTok::Name: {
        Take();
        // A name followed by a parenthesis is taken as a function before anything else is
        // considered, so a column called Year can still be used by its bare name.
        if (Peek().Kind == TTok::LParen) return ParseFunction(t.Text);
        if (SameText(t.Text, "NULL")) return MakeNode(TOp::Literal, TType::Null);
        if (IsReserved(t.Text)) Fail("Expression expected but " + Describe(t) + " found");
        // A column called True or False wins over the constant. NULL is tested before the columns,
        // so a column of that name has to be written as [NULL].
        if (fTable.FindColumn(t.Text) < 0) {
          if (SameText(t.Text, "TRUE") || SameText(t.Text, "FALSE")) {
            TNodePtr node = MakeNode(TOp::Literal, TType::Boolean);
            node->Literal = TValue::MakeBool(SameText(t.Text, "TRUE"));
            return node;
          }
        }
        return FieldNode(t.Text);
      }
      default: Fail("Expression expected but " + Describe(t) + " found");
    }
  }

  // Nesting (parentheses, NOT, unary minus) and long chains of operators both make the
  // tree deeper; a tree deeper than this is refused before it can exhaust the stack.
  static constexpr int kMaxDepth = 200;
  // Counts one level of recursion for as long as it lives, also when an error unwinds the parser.
  struct TNest {
    explicit TNest(int& depth) : Depth(depth) {
      if (++Depth > kMaxDepth) {
        // Undone by hand, because the destructor does not run for an object whose constructor
        // throws.
        --Depth;
        Fail("Filter expression too complex");
      }
    }
    ~TNest() { --Depth; }
    int& Depth;
  };
  static TNodePtr Seal(TNodePtr node) {
    // Reads the kids' depths, so a node must have all its kids, each of them finished, before it
    // is sealed. The limit also bounds the recursion of TEval and of the tree's destructor, both
    // of which go as deep as the tree.
    for (const auto& kid : node->Kids) node->Depth = std::max(node->Depth, kid->Depth + 1);
    if (node->Depth > kMaxDepth) Fail("Filter expression too complex");
    return node;
  }

  // These words cannot be used as bare column names; a column called In has to be written as [In].
  static bool IsReserved(std::string_view word) {
    for (const char* k : {"AND", "OR", "NOT", "LIKE", "IN", "IS"})
      if (SameText(word, k)) return true;
    return false;
  }

  TNodePtr FieldNode(const std::string& name) {
    int col = fTable.FindColumn(name);
    if (col < 0) Fail("Field '" + name + "' not found");
    TNodePtr node = MakeNode(TOp::Field, TypeOfColumn(fTable.Column(col)));
    node->Column = col;
    return node;
  }

  // Called with the name already taken and the parenthesis next. Arguments are parsed as values
  // and not as conditions, so a comparison can be an argument only inside its own parentheses. The
  // argument count and types are checked here, and the evaluator does not check them again.
  TNodePtr ParseFunction(const std::string& name) {
    struct TFuncInfo {
      const char* Name;
      TFunc Func;
      int MinArgs, MaxArgs;
    };
    static const TFuncInfo funcs[] = {
        {"Upper", TFunc::Upper, 1, 1},       {"Lower", TFunc::Lower, 1, 1},
        {"Substring", TFunc::Substring, 2, 3}, {"Trim", TFunc::Trim, 1, 2},
        {"TrimLeft", TFunc::TrimLeft, 1, 2}, {"TrimRight", TFunc::TrimRight, 1, 2},
        {"Year", TFunc::Year, 1, 1},         {"Month", TFunc::Month, 1, 1},
        {"Day", TFunc::Day, 1, 1},           {"Hour", TFunc::Hour, 1, 1},
        {"Minute", TFunc::Minute, 1, 1},     {"Second", TFunc::Second, 1, 1},
        {"GetDate", TFunc::GetDate, 0, 0},   {"Date", TFunc::Date, 1, 1},
        {"Time", TFunc::Time, 1, 1}};
    const TFuncInfo* info = nullptr;
    for (const TFuncInfo& f : funcs)
      if (SameText(name, f.Name)) info = &f;
    if (info == nullptr) Fail("Incorrectly formed filter expression");  // name( of no function
    ExpectLParen();
    TNest nest(fNesting);
    TNodePtr node = MakeNode(TOp::Func, TType::Text);
    node->Func = info->Func;
    if (Peek().Kind != TTok::RParen) {
      while (true) {
        node->Kids.push_back(ParseAdditive());
        if (Peek().Kind != TTok::Comma) break;
        Take();
      }
    }
    ExpectRParen();
    int count = static_cast<int>(node->Kids.size());
    if (count < info->MinArgs || count > info->MaxArgs) Fail("Incorrectly formed filter expression");
    for (auto& kid : node->Kids) NoNull(*kid);
    // An optional argument that was left out passes. Float stands for either numeric type, and a
    // text literal is converted first, so a date function accepts a date written as a string.
    auto need = [&](size_t index, TType type) {
      if (index >= node->Kids.size()) return;
      Coerce(*node->Kids[index], type);
      TType actual = node->Kids[index]->Type;
      bool ok = type == TType::Float ? IsNumeric(actual) : actual == type;
      if (!ok) Fail("Type mismatch in expression");
    };
    switch (info->Func) {
      case TFunc::Upper:
      case TFunc::Lower: need(0, TType::Text); node->Type = TType::Text; break;
      case TFunc::Substring:
        need(0, TType::Text), need(1, TType::Float), need(2, TType::Float);
        node->Type = TType::Text;
        break;
      case TFunc::Trim:
      case TFunc::TrimLeft:
      case TFunc::TrimRight: need(0, TType::Text), need(1, TType::Text); node->Type = TType::Text; break;
      case TFunc::Year:
      case TFunc::Month:
      case TFunc::Day:
      case TFunc::Hour:
      case TFunc::Minute:
      case TFunc::Second: need(0, TType::Date); node->Type = TType::Integer; break;
      case TFunc::GetDate: node->Type = TType::Date; break;
      case TFunc::Date:
      case TFunc::Time: need(0, TType::Date); node->Type = TType::Date; break;
    }
    return Seal(std::move(node));
  }

  std::vector<TToken> fTokens;
  size_t fPos = 0;
  const TTableData& fTable;
  TFilterOptions fOptions;
  int fNesting = 0;
};

// ---- Evaluating ----------------------------------------------------------------------

// Three-valued logic: 1 true, 0 false, -1 unknown.
using TTruth = int;

// Evaluates the tree for one record. It changes neither the tree nor the table, so the same tree
// serves record after record. Fold must match the option the filter was parsed with, because the
// constant texts in the tree are already folded or not.
struct TEval {
  const TTableData& Table;
  uint32_t Slot;
  bool Fold;

  TValue Value(const TFilterNode& node) const {
    switch (node.Op) {
      case TOp::Literal: {
        // Builds a value that views the literal's text instead of copying the node's value, which
        // would copy the string for each record. The tree outlives the evaluation, so the view
        // stays good.
        TValue v;
        v.Type = node.Literal.Type;
        v.Null = node.Literal.Null;
        v.Int = node.Literal.Int;
        v.Num = node.Literal.Num;
        v.View = node.Literal.Text();
        return v;
      }
      case TOp::Field: {
        // The null keeps the column's type, though most callers look only at the flag.
        if (Table.IsNull(Slot, node.Column)) return TValue::MakeNull(node.Type);
        switch (node.Type) {
          case TType::Integer: return TValue::MakeInt(Table.Integer(Slot, node.Column));
          case TType::Boolean: return TValue::MakeBool(Table.Boolean(Slot, node.Column));
          case TType::Float:
          case TType::Date: return TValue::MakeFloat(Table.Float(Slot, node.Column), node.Type);
          default: return TValue::ViewText(Table.Text(Slot, node.Column));
        }
      }
      case TOp::Add:
      case TOp::Sub:
      case TOp::Mul:
      case TOp::Div: return Arithmetic(node);
      case TOp::Neg: {
        TValue v = Value(*node.Kids[0]);
        if (v.Null) return v;
        if (v.Type == TType::Integer) v.Int = -v.Int;
        else v.Num = -v.Num;
        return v;
      }
      case TOp::Func: return Function(node);
      default: {
        TTruth t = Truth(node);
        // An unknown condition becomes a null boolean, and the default branch of Truth turns a
        // null back into unknown, so nothing is lost between the two.
        return t < 0 ? TValue::MakeNull(TType::Boolean) : TValue::MakeBool(t == 1);
      }
    }
  }

  TValue Arithmetic(const TFilterNode& node) const {
    TValue a = Value(*node.Kids[0]);
    TValue b = Value(*node.Kids[1]);
    if (a.Null || b.Null) return TValue::MakeNull(node.Type);
    if (node.Type == TType::Text) return TValue::MakeText(std::string(a.Text()) + std::string(b.Text()));
    if (node.Type == TType::Integer) {
      int64_t r;
      bool overflow = node.Op == TOp::Add   ? __builtin_add_overflow(a.Int, b.Int, &r)
                      : node.Op == TOp::Sub ? __builtin_sub_overflow(a.Int, b.Int, &r)
                                            : __builtin_mul_overflow(a.Int, b.Int, &r);
      // An integer result that does not fit 64 bits goes on to the floating-point code:
      // 9223372036854775807 + 1 gives a float of about 9.22e18. A node typed Integer can thus
      // yield a float, which is why Compare looks at the values' types and not at the nodes'.
      if (!overflow) return TValue::MakeInt(r);
    }
    double x = a.AsDouble(), y = b.AsDouble(), r = 0;
    switch (node.Op) {
      case TOp::Add: r = x + y; break;
      case TOp::Sub: r = x - y; break;
      case TOp::Mul: r = x * y; break;
      default:
        if (y == 0) return TValue::MakeNull(node.Type);  // no value: the record does not pass
        r = x / y;
        break;
    }
    // A result too large for a double counts as no value, like a division by zero.
    if (!std::isfinite(r)) return TValue::MakeNull(node.Type);
    return TValue::MakeFloat(r, node.Type == TType::Date ? TType::Date : TType::Float);
  }

  TValue Function(const TFilterNode& node) const {
    // The clock is read anew for each evaluation and not fixed when the filter is parsed.
    if (node.Func == TFunc::GetDate) return TValue::MakeFloat(Now(), TType::Date);
    std::vector<TValue> args;
    args.reserve(node.Kids.size());
    for (const auto& kid : node.Kids) {
      args.push_back(Value(*kid));
      // One null argument makes the whole result null, and the arguments after it are not
      // evaluated. The cases below can therefore rely on real values.
      if (args.back().Null) return TValue::MakeNull(node.Type);
    }
    switch (node.Func) {
      case TFunc::Upper: return TValue::MakeText(UnicodeUpperCase(args[0].Text()));
      case TFunc::Lower: return TValue::MakeText(UnicodeLowerCase(args[0].Text()));
      case TFunc::Substring: {
        std::string_view text = args[0].Text();
        double from = args[1].AsDouble();
        // Without a count, 1e18 stands for "up to the end" and is recognised again below.
        double count = args.size() > 2 ? args[2].AsDouble() : 1e18;
        // Positions start at 1. Those before the text use up part of the count: from -1 with a
        // count of 4 covers positions -1 to 2, so count becomes 2 and the first two characters are
        // returned.
        if (from < 1) {
          count += from - 1;
          from = 1;
        }
        if (count <= 0) return TValue::MakeText("");
        // Converts a number of characters into a number of bytes, so a multi-byte character is not
        // split.
        size_t start = Utf8PrefixBytes(text, static_cast<size_t>(from - 1));
        std::string_view rest = text.substr(start);
        size_t length = count >= 1e18 ? rest.size() : Utf8PrefixBytes(rest, static_cast<size_t>(count));
        return TValue::MakeText(std::string(rest.substr(0, length)));
      }
      case TFunc::Trim:
      case TFunc::TrimLeft:
      case TFunc::TrimRight: {
        std::string_view text = args[0].Text();
        // The second argument is removed as a whole string, again and again, and not as a set of
        // characters: trimming 'xy' from 'xyxya' leaves 'a', but 'yxa' stays as it is.
        std::string_view chars = args.size() > 1 ? args[1].Text() : std::string_view(" ");
        // An empty string matches at both ends without removing anything, so the loops below would
        // never finish.
        if (chars.empty()) return TValue::MakeText(std::string(text));
        if (node.Func != TFunc::TrimRight)
          while (text.substr(0, chars.size()) == chars && !text.empty()) text.remove_prefix(chars.size());
        if (node.Func != TFunc::TrimLeft)
          while (text.size() >= chars.size() && !text.empty() && text.substr(text.size() - chars.size()) == chars)
            text.remove_suffix(chars.size());
        return TValue::MakeText(std::string(text));
      }
      // The whole part of a date value is the day and the fraction is the time: 45000.75 splits
      // into 45000 and 0.75. Time drops the sign, so -1.25 gives 0.25.
      case TFunc::Date: return TValue::MakeFloat(std::trunc(args[0].Num), TType::Date);
      case TFunc::Time: return TValue::MakeFloat(std::fabs(args[0].Num - std::trunc(args[0].Num)), TType::Date);
      default: {
        TDateParts p = DecodeDateTime(args[0].Num);
        switch (node.Func) {
          case TFunc::Year: return TValue::MakeInt(p.Year);
          case TFunc::Month: return TValue::MakeInt(p.Month);
          case TFunc::Day: return TValue::MakeInt(p.Day);
          case TFunc::Hour: return TValue::MakeInt(p.Hour);
          case TFunc::Minute: return TValue::MakeInt(p.Minute);
          default: return TValue::MakeInt(p.Second);
        }
      }
    }
  }

  // <0, 0, >0; both values known and of comparable types.
  int Compare(const TValue& a, const TValue& b, std::string_view foldedRight) const {
    if (a.Type == TType::Text) {
      if (Fold) {
        std::string left = FoldCase(a.Text());
        // A view with no data pointer means that the caller has no folded text, so the right side
        // is folded here. A folded but empty text still has a pointer and is not mistaken for
        // that. The temporary string lives until the comparison is done.
        return std::string_view(left).compare(foldedRight.data() ? foldedRight : std::string_view(FoldCase(b.Text())));
      }
      return a.Text().compare(b.Text());
    }
    // Two integers are compared as integers, because large ones can become equal when turned into
    // doubles.
    if (a.Type == TType::Integer && b.Type == TType::Integer) return a.Int < b.Int ? -1 : a.Int > b.Int ? 1 : 0;
    if (a.Type == TType::Boolean) return static_cast<int>(a.Int - b.Int);
    double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : x > y ? 1 : 0;
  }

  TTruth Truth(const TFilterNode& node) const {
    switch (node.Op) {
      case TOp::Or:
      case TOp::And: {
        // Three-valued, left to right: the deciding value (true for OR, false for AND)
        // ends it; otherwise an unknown operand makes the whole unknown.
        const TTruth decides = node.Op == TOp::Or ? 1 : 0;
        bool unknown = false;
        for (const auto& kid : node.Kids) {
          TTruth t = Truth(*kid);
          if (t == decides) return decides;
          if (t < 0) unknown = true;
        }
        return unknown ? -1 : 1 - decides;
      }
      case TOp::Not: {
        TTruth a = Truth(*node.Kids[0]);
        // Unknown stays unknown. A record whose A is null passes neither A = 1 nor NOT A = 1.
        return a < 0 ? -1 : 1 - a;
      }
      case TOp::IsNull: {
        // The one test that is never unknown. It also holds for a null that comes from a
        // calculation, such as A / 0.
        bool isNull = Value(*node.Kids[0]).Null;
        return isNull != node.Negate ? 1 : 0;
      }
      case TOp::Compare: {
        TValue a = Value(*node.Kids[0]);
        if (a.Null) return -1;
        TValue b;
        // A constant right side was prepared by MakeComparison and is read from the node's
        // Literal, so the second kid is not evaluated again for each record.
        if (!node.ConstRight) {
          b = Value(*node.Kids[1]);
          if (b.Null) return -1;
        }
        if (node.Cmp == TCmp::Prefix || node.Cmp == TCmp::NotPrefix) {
          std::string folded;
          std::string_view text = a.Text();
          // The folded text is kept in a local variable because the view points into it; a view of
          // the temporary would dangle on the next line.
          if (Fold) text = folded = FoldCase(text);
          // A text shorter than the prefix gives a shorter piece and so does not match.
          bool prefix = text.substr(0, node.Literal.Own.size()) == node.Literal.Own;
          return prefix == (node.Cmp == TCmp::Prefix) ? 1 : 0;
        }
        // For a constant, the left side is known to be text, so without folding the two strings
        // are compared byte by byte, directly. A pair without a constant goes to Compare, which
        // looks at the types.
        int c = node.ConstRight ? (Fold ? Compare(a, node.Literal, node.Literal.Own)
                                        : a.Text().compare(node.Literal.Own))
                                : Compare(a, b, std::string_view());
        switch (node.Cmp) {
          case TCmp::Eq: return c == 0;
          case TCmp::Ne: return c != 0;
          case TCmp::Lt: return c < 0;
          case TCmp::Gt: return c > 0;
          case TCmp::Le: return c <= 0;
          default: return c >= 0;
        }
      }
      case TOp::Like: {
        TValue a = Value(*node.Kids[0]);
        if (a.Null) return -1;
        // Declared out here so that the strings outlive the views that are set inside the
        // branches.
        std::string foldedText, foldedPattern;
        std::string_view text = a.Text(), pattern;
        if (Fold) text = foldedText = FoldCase(text);
        TValue b;
        if (node.ConstRight) {
          pattern = node.Literal.Own;
        } else {
          b = Value(*node.Kids[1]);
          if (b.Null) return -1;
          pattern = b.Text();
          if (Fold) pattern = foldedPattern = FoldCase(pattern);
        }
        return LikeMatch(text, pattern) != node.Negate ? 1 : 0;
      }
      case TOp::In: {
        TValue a = Value(*node.Kids[0]);
        if (a.Null) return -1;
        bool unknown = false;
        for (size_t i = 1; i < node.Kids.size(); ++i) {
          TValue b = Value(*node.Kids[i]);
          if (b.Null) {
            unknown = true;
            continue;
          }
          // The list is searched up to the first match. Without one, a null item makes the answer
          // unknown: 2 IN (1, B) with a null B does not pass, and neither does 2 NOT IN (1, B).
          if (Compare(a, b, std::string_view()) == 0) return node.Negate ? 0 : 1;
        }
        if (unknown) return -1;
        return node.Negate ? 1 : 0;
      }
      default: {
        // Plain boolean operands, such as a boolean column or TRUE, end up here.
        TValue v = Value(node);
        if (v.Null) return -1;
        return v.Int != 0 ? 1 : 0;
      }
    }
  }
};

}  // namespace

// Matches the whole text, with '%' standing for any run of characters and '_' for exactly one.
// There is no escape sign, and case counts: folding both sides is up to the caller.
bool LikeMatch(std::string_view text, std::string_view pattern) {
  // Fast paths for the common '%word%', 'word%' and '%word' forms.
  if (pattern.find('_') == std::string_view::npos) {
    // Finds the next '%' after the first character. When that is the last character, nothing
    // between the two is a wildcard, and a plain search will do. In '%word%' it is found at 5, the
    // last index.
    size_t inner = pattern.find('%', 1);
    if (pattern.size() >= 2 && pattern.front() == '%' && pattern.back() == '%' && inner == pattern.size() - 1)
      return text.find(pattern.substr(1, pattern.size() - 2)) != std::string_view::npos;
    size_t first = pattern.find('%');
    // Without wildcards the pattern has to equal the text, so an empty pattern matches only an
    // empty text.
    if (first == std::string_view::npos) return text == pattern;
    if (first == pattern.size() - 1) return text.substr(0, first) == pattern.substr(0, first);
    if (first == 0 && pattern.find('%', 1) == std::string_view::npos) {
      std::string_view tail = pattern.substr(1);
      return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
    }
  }
  // General case: greedy with backtracking to the last '%'.
  size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
  // Each '%' first takes nothing and then one character more after each failure. With text "abcbd"
  // and pattern "a%b_", the first b and c use up the pattern while text is left, so the match
  // restarts further on and succeeds with the second b and d. Only the last '%' is remembered,
  // since a longer run for an earlier one cannot help.
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      starP = ++p;
      starT = t;
      continue;
    }
    if (p < pattern.size() && pattern[p] == '_') {
      ++p;
      // Steps over a whole character, so '_' matches a letter of several bytes once and not once
      // for each byte.
      NextUtf8Char(text, t);
      continue;
    }
    if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
      continue;
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    // The run taken by '%' also grows by whole characters, which keeps '_' from starting in the
    // middle of one.
    NextUtf8Char(text, starT);
    t = starT;
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  // The text is used up here, so it matches only if nothing but '%' signs was left of the pattern.
  return p == pattern.size();
}

// Raises EDatabaseError for a filter that cannot be used. The options are kept because Matches has
// to fold case exactly as the parser did with the constants.
TFilter::TFilter(std::string_view text, const TTableData& table, TFilterOptions options) : fOptions(options) {
  std::vector<TToken> tokens = Tokenize(text);
  if (tokens.size() == 1) return;  // empty: every record passes
  TParser parser(std::move(tokens), table, options);
  fRoot = parser.ParseWhole();
}

// Defined here, where TFilterNode is complete: deleting the tree through its unique_ptr needs the
// full type.
TFilter::~TFilter() = default;
TFilter::TFilter(TFilter&&) noexcept = default;
TFilter& TFilter::operator=(TFilter&&) noexcept = default;

bool TFilter::Matches(const TTableData& table, uint32_t slot) const {
  if (fRoot == nullptr) return true;
  TEval eval{table, slot, (fOptions & foCaseInsensitive) != 0};
  // Only a definite true passes, so an unknown result rejects the record just as false does.
  return eval.Truth(*fRoot) == 1;
}

}  // namespace zdb
