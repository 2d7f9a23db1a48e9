/*
 * Parses an edit mask into a row of slots and fits text to them. No parsed mask is kept: each call
 * that needs one parses the string again. Assigned text goes through FormatMaskText and is stored
 * with spaces where input is missing, and EditText turns the stored text back into the shown form.
 * While the form loads, text is stored as given, and Loaded fits it afterwards.
 */
#include "vcl/mask.h"

#include <cctype>
#include <vector>

namespace {

struct ParsedMask {
  // One entry per shown character: a literal, or an input position.
  struct Slot {
    bool Input = false;
    char Literal = 0;
  };
  std::vector<Slot> Slots;
  bool SaveLiterals = true;
  char Blank = '_';
};

// For example, "!99/99;0;*" gives two inputs, the literal '/' and two more inputs, with
// SaveLiterals false and Blank '*'.
ParsedMask Parse(const std::string& editMask) {
  ParsedMask parsed;
  // The last two ';' fields, when present, are the options; an escaped ';' is part of the mask.
  std::string mask = editMask;
  std::vector<size_t> separators;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] == '\\') {
      ++i;
      continue;
    }
    if (mask[i] == ';') separators.push_back(i);
  }
  if (separators.size() >= 2) {
    size_t a = separators[separators.size() - 2], b = separators.back();
    std::string save = mask.substr(a + 1, b - a - 1);
    std::string blank = mask.substr(b + 1);
    parsed.SaveLiterals = save.empty() || save[0] != '0';
    if (!blank.empty()) parsed.Blank = blank[0];
    mask.resize(a);
  } else if (separators.size() == 1) {
    // A single separator introduces the save flag only, so Blank stays '_'. An empty flag keeps
    // the literals.
    size_t a = separators.back();
    std::string save = mask.substr(a + 1);
    parsed.SaveLiterals = save.empty() || save[0] != '0';
    mask.resize(a);
  }
  for (size_t i = 0; i < mask.size(); ++i) {
    char c = mask[i];
    switch (c) {
      case '!':
      case '>':
      case '<': break;
      case '\\':
        // A backslash at the very end has nothing to escape and adds no slot.
        if (i + 1 < mask.size()) parsed.Slots.push_back({false, mask[++i]});
        break;
      case 'L':
      case 'l':
      case 'A':
      case 'a':
      case 'C':
      case 'c':
      case '0':
      case '9':
      case '#': parsed.Slots.push_back({true, 0}); break;
      default: parsed.Slots.push_back({false, c}); break;
    }
  }
  return parsed;
}

// Fits the typed characters into the positions: literals of the mask typed at their
// place are taken as the literal.
std::string Fit(const ParsedMask& mask, const std::string& value, bool forText) {
  std::string out;
  size_t v = 0;
  for (const auto& slot : mask.Slots) {
    if (!slot.Input) {
      // A literal present in the value is consumed here, or it would fill the next position: with
      // "99/99", both "1231" and "12/31" become "12/31".
      if (v < value.size() && value[v] == slot.Literal) ++v;
      if (!forText || mask.SaveLiterals) out += slot.Literal;
      continue;
    }
    if (v < value.size()) out += value[v++];
    else out += forText ? ' ' : mask.Blank;
  }
  return out;
}

}  // namespace

std::string FormatMaskText(const std::string& editMask, const std::string& value) {
  if (editMask.empty()) return value;
  return Fit(Parse(editMask), value, true);
}

RTL_IMPLEMENT_CLASS(TCustomMaskEdit) {}

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

// A mask with options but no slots, such as ";1;_", counts as no mask.
bool TCustomMaskEdit::IsMasked() const { return !Parse(fEditMask).Slots.empty(); }

void TCustomMaskEdit::SetEditMask(const std::string& value) {
  if (value == fEditMask) return;
  fEditMask = value;
  Changed(TPeerChange::Style, "EditMask"_prop);
  if (!IsLoading() && IsMasked()) SetText(GetText());
}

std::string TCustomMaskEdit::EditText() const {
  if (!IsMasked()) return GetText();
  ParsedMask mask = Parse(fEditMask);
  // Rebuild the shown form from Text: the typed characters, literals at their place.
  std::string typed;
  std::string text = GetText();
  size_t t = 0;
  for (const auto& slot : mask.Slots) {
    if (!slot.Input) {
      // Text holds literals only when SaveLiterals is set. With "99/99;1;_", the Text "12/  "
      // gives typed "12  " and the shown form "12/__".
      if (mask.SaveLiterals && t < text.size()) ++t;
      continue;
    }
    typed += t < text.size() ? text[t++] : ' ';
  }
  std::string shown;
  size_t v = 0;
  for (const auto& slot : mask.Slots) {
    if (!slot.Input) {
      shown += slot.Literal;
      continue;
    }
    char c = v < typed.size() ? typed[v++] : ' ';
    // A space in Text means an empty position, so a typed space is shown as the blank too.
    shown += c == ' ' ? mask.Blank : c;
  }
  return shown;
}

void TCustomMaskEdit::SetText(const std::string& value) {
  if (IsLoading() || !IsMasked()) {
    TCustomEdit::SetText(value);
    return;
  }
  TCustomEdit::SetText(FormatMaskText(fEditMask, value));
}

void TCustomMaskEdit::Loaded() {
  TCustomEdit::Loaded();
  if (!IsMasked()) return;
  // The flag makes Change() swallow notifications during this fitting, so loading a form does not
  // look like an edit by the user.
  fFitting = true;
  SetText(GetText());
  fFitting = false;
}

void TCustomMaskEdit::Change() {
  if (!fFitting) TCustomEdit::Change();
}

RTL_IMPLEMENT_CLASS(TMaskEdit) {
  publish::EditPropertiesToColor(b);
  b.Property<std::string>("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask, Variant(""));
  publish::EditPropertiesFromConstraints(b);
}
