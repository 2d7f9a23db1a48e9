// Masked edits: an edit whose text follows an input mask ("!99/99/0000;1;_").
#pragma once

#include <string>

#include "vcl/stdctrls.h"

// An edit mask has up to three fields separated by ';': the mask itself, whether the
// literal characters are kept in Text ('0' drops them) and the character shown for an
// empty position ('_' unless given). In the mask, 'L' 'l' 'A' 'a' 'C' 'c' '0' '9' '#'
// are positions for input, '!' '>' '<' change how input is taken, '\' makes the next
// character a literal, and every other character is a literal.
//
// The text the mask gives value (typed characters in order): literals where the mask
// has them, blanks where input is missing; with saveLiterals off only the positions.
// FormatMaskText(mask, "") is the text of an empty masked edit.
std::string FormatMaskText(const std::string& editMask, const std::string& value);

class TCustomMaskEdit : public TCustomEdit {
  RTL_DECLARE_CLASS(TCustomMaskEdit, TCustomEdit)
public:
  explicit TCustomMaskEdit(TComponent* owner);

  std::string EditMask() const { return fEditMask; }
  void SetEditMask(const std::string& value);
  bool IsMasked() const;
  // The text as shown, with the mask's blank character in empty positions.
  std::string EditText() const;
  // With a mask, the value is fitted to it (characters beyond the positions dropped).
  void SetText(const std::string& value) override;
  // A form file may leave out the text of an empty masked edit: it gets the mask's.
  void Loaded() override;

protected:
  void Change() override;

private:
  std::string fEditMask;
  bool fFitting = false;
};

class TMaskEdit : public TCustomMaskEdit {
  RTL_DECLARE_CLASS(TMaskEdit, TCustomMaskEdit)
public:
  explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};
