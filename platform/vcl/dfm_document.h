// An edit model over a form file's own text, for files the user owns: each edit changes
// only the bytes it must (a value, a line, a name) and keeps every other byte, so a
// file read and saved with no change is byte-identical, whatever its encoding (ANSI
// bytes, #nnn codes, UTF-8 with or without a byte order mark) and line breaks.
//
// New text is written in the file's own style: its line breaks, two blanks a level,
// its encoding for characters beyond ASCII (raw Windows-1252 bytes in an ANSI file, raw
// UTF-8 in a UTF-8 file, #nnn codes in an ASCII file).
//
// A binary form is edited the same way, in its own bytes: a value's bytes replaced
// (keeping its binary type where that still holds the value), a property's or object's
// bytes added or removed, a name's length byte and name; the resource header's size
// follows each edit. What binary cannot hold is refused (EWriteError) before anything
// changes.
//
// Objects are named by component name (letter case ignored); the root by its name or
// ""; a component inside a frame instance as "Frame1.Button1".
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vcl/dfm_format.h"
#include "vcl/dfm_parser.h"

struct TDfmRenameResult {
  int References = 0;  // reference values changed
  // Default-named handlers renamed (old, new): Button1Click -> btn_OkClick. The unit's
  // method declarations and bodies are the caller's to change.
  std::vector<std::pair<std::string, std::string>> Handlers;
};

class TDfmDocument {
public:
  // Parses the bytes (raises EReadError naming the file and line, or byte of a binary form).
  TDfmDocument(std::string bytes, std::string fileName);
  // Reads a file; raises EFOpenError when it cannot be read.
  static TDfmDocument LoadFromFile(const std::string& path);

  const std::string& FileName() const { return fFileName; }
  const std::string& Text() const { return fText; }
  const TDfmSyntax& Syntax() const { return fSyntax; }
  const TDfmObject& Root() const { return *fSyntax.Root; }
  bool Binary() const { return fSyntax.Binary; }
  bool Modified() const { return fModified; }
  TDfmEncoding Encoding() const { return fSyntax.Encoding; }
  int CodePage() const { return fSyntax.CodePage; }
  const std::string& LineBreak() const { return fFormat.LineBreak; }

  // The object of that name, or null.
  const TDfmObject* FindObject(const std::string& name) const;
  // Components that are frame instances although the file writes them `inherited` (a
  // frame the ancestor form placed, a frame inside a frame), named as above ("Frame1",
  // "Frame1.Inner"): the objects nested in them are the frame's, found through the
  // frame's name only, as those of an `inline` object are, never as the form's own
  // (the form's ppMain is not the frame's ppMain).
  void SetFrameInstances(const std::vector<std::string>& names);

  // Changes the value of a property line, or adds the line after the object's last
  // property when it has none. Raises EComponentError for an unknown object.
  void SetProperty(const std::string& object, const std::string& property, const TDfmValue& value);
  // Removes a property line (a value set back to its default); false when there is none.
  bool RemoveProperty(const std::string& object, const std::string& property);
  // Changes the name on the object's line only. Refused (EComponentError) for an
  // invalid name, a name another component of the form has (letter case ignored), and
  // a component that comes from the ancestor form (`inherited`).
  void RenameObject(const std::string& oldName, const std::string& newName);
  // Changes every reference value equal to oldReference ("Edit1", "DM.Table1"; letter
  // case ignored) to newReference. Events are not references. Returns how many.
  int RenameReferences(const std::string& oldReference, const std::string& newReference);
  // Changes every event value naming the handler oldName. Returns how many.
  int RenameHandler(const std::string& oldName, const std::string& newName);
  // What the designer does when a component is renamed: the object line, references to
  // it on this form, and its handlers that still carry their default name.
  TDfmRenameResult RenameComponent(const std::string& oldName, const std::string& newName);

  // The bytes that remove the object (its whole lines in a text form): what a designer
  // takes out for a deleted component.
  TDfmRange ObjectSpan(const TDfmObject& object) const;
  // A component name as the object's name bytes hold it.
  std::string NameBytes(const std::string& name) const;

  // Writes the text to the file it came from (or path) atomically, and clears Modified.
  void Save();
  void SaveAs(const std::string& path);

private:
  struct TEdit {
    TDfmRange Range;
    std::string Text;
  };
  TDfmObject* Find(const std::string& name) const;
  TDfmObject& Require(const std::string& name) const;
  // The bytes of a value that replaces like (or is new).
  std::string ValueBytes(const TDfmValue& value, int indent, const TDfmValue* like) const;
  // The edit that replaces a property's value.
  TEdit ValueEdit(const TDfmProperty& p, const TDfmValue& value) const;
  // Two collections of the same items, item properties of the same names: the edits of
  // only the values that differ (false, none, when their shapes differ).
  bool ItemEdits(const TDfmValue& was, const TDfmValue& value, std::vector<TEdit>& edits) const;
  // Applies non-overlapping edits to the text and parses it again.
  void Apply(std::vector<TEdit> edits);
  size_t LineStart(size_t pos) const;
  int Column(size_t pos) const { return static_cast<int>(pos - LineStart(pos)); }

  std::string fFileName;
  std::string fText;
  TDfmSyntax fSyntax;
  TDfmFormat fFormat;
  bool fModified = false;
  std::set<std::string> fFrames;  // SetFrameInstances, in upper case
};
