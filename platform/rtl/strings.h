// TStrings, the platform's abstract list of text lines (each with an attached object),
// and TStringList, the list that keeps them. Controls publish their item lists (Items,
// Lines, SQL) as TStrings sub-objects.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rtl/persistent.h"

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
  RTL_DECLARE_CLASS(TStrings, TPersistent)
public:
  TStrings() = default;

  // ---- The lines ----
  virtual int Count() const = 0;
  // The line at index; EStringListError "List index out of bounds (N)" outside 0..Count-1.
  virtual std::string Strings(int index) const = 0;
  virtual void SetStrings(int index, const std::string& s);
  // The object attached to a line (not owned by the list), or null.
  virtual TObject* Objects(int index) const;
  virtual void SetObjects(int index, TObject* object);

  // Adds a line at the end (a sorted list: at its place) and returns its index.
  virtual int Add(const std::string& s);
  virtual int AddObject(const std::string& s, TObject* object);
  void Append(const std::string& s) { Add(s); }
  virtual void AddStrings(const TStrings* strings);
  // Inserts before index (Count() appends).
  virtual void Insert(int index, const std::string& s) = 0;
  virtual void InsertObject(int index, const std::string& s, TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);

  // Index of the first line equal to s without regard to letter case (the user's locale),
  // or -1.
  virtual int IndexOf(const std::string& s) const;
  // Index of the first line whose name (the part before the separator) is name, or -1.
  int IndexOfName(const std::string& name) const;
  int IndexOfObject(const TObject* object) const;
  // Same lines in the same order (letter case counting).
  bool Equals(const TStrings* other) const;

  // ---- name=value lines ----
  // The part before the first separator; empty when the line has none.
  std::string Names(int index) const;
  // The value of the first line with that name; empty when there is none.
  std::string Values(const std::string& name) const;
  // Sets the value of the first line with that name, adding name=value when there is
  // none; an empty value deletes the line, as the platform does.
  void SetValues(const std::string& name, const std::string& value);
  // The part after the first separator; empty when the line has none.
  std::string ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const std::string& value);
  char NameValueSeparator() const { return fNameValueSeparator; }
  void SetNameValueSeparator(char separator) { fNameValueSeparator = separator; }

  // ---- Whole text ----
  // Every line followed by the line break (CR LF unless set otherwise).
  std::string Text() const;
  // Replaces the lines by those of text, split at CR LF, LF or CR; a final line break
  // does not make an empty last line.
  virtual void SetText(const std::string& text);
  const std::string& LineBreak() const { return fLineBreak; }
  void SetLineBreak(const std::string& lineBreak) { fLineBreak = lineBreak; }
  // Lines separated by the delimiter; a line holding blanks, the delimiter or the quote
  // is quoted (quotes inside doubled). Reading splits at the delimiter and at blanks
  // outside quotes, as the platform does.
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& text);
  char Delimiter() const { return fDelimiter; }
  void SetDelimiter(char delimiter) { fDelimiter = delimiter; }
  char QuoteChar() const { return fQuoteChar; }
  void SetQuoteChar(char quote) { fQuoteChar = quote; }
  // DelimitedText with ',' and '"'.
  std::string CommaText() const;
  void SetCommaText(const std::string& text);

  std::vector<std::string> ToVector() const;

  // ---- Updates ----
  // Between BeginUpdate and the matching EndUpdate a list reports one change, not many.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return fUpdateCount; }

  // Copies the lines and objects of another TStrings.
  void Assign(const TPersistent* source) override;

protected:
  // Called with true when the first BeginUpdate starts and false when the last EndUpdate ends.
  virtual void SetUpdateState(bool /*updating*/) {}
  // How lines compare for IndexOf, IndexOfName, Values and sorting.
  virtual int CompareStrings(const std::string& a, const std::string& b) const;
  [[noreturn]] void IndexError(int index) const;
  void CheckIndex(int index) const;

private:
  int fUpdateCount = 0;
  char fNameValueSeparator = '=';
  char fDelimiter = ',';
  char fQuoteChar = '"';
  std::string fLineBreak = "\r\n";
};

class TStringList : public TStrings {
  RTL_DECLARE_CLASS(TStringList, TStrings)
public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const override { return static_cast<int>(fItems.size()); }
  std::string Strings(int index) const override;
  void SetStrings(int index, const std::string& s) override;
  TObject* Objects(int index) const override;
  void SetObjects(int index, TObject* object) override;
  int Add(const std::string& s) override;
  int AddObject(const std::string& s, TObject* object) override;
  void Insert(int index, const std::string& s) override;
  void InsertObject(int index, const std::string& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const std::string& s) const override;
  // Inserts the lines at index in their order as one change, moving the lines after it once.
  void InsertStrings(int index, const std::vector<std::string>& lines);

  // Sorted lists: whether s is in the list, and the index where it is or would go.
  bool Find(const std::string& s, int& index) const;
  virtual void Sort();
  // Sorts with compare(list, index1, index2) < 0 meaning line index1 goes first.
  void CustomSort(const std::function<int(TStringList* list, int index1, int index2)>& compare);

  bool Sorted() const { return fSorted; }
  void SetSorted(bool sorted);
  // What Add does with a line already in a sorted list.
  TDuplicates Duplicates() const { return fDuplicates; }
  void SetDuplicates(TDuplicates duplicates) { fDuplicates = duplicates; }
  // Off by default: comparisons ignore letter case by the user's locale.
  bool CaseSensitive() const { return fCaseSensitive; }
  void SetCaseSensitive(bool caseSensitive);

  // Fired before and after each change (once around a BeginUpdate/EndUpdate block).
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;
  int CompareStrings(const std::string& a, const std::string& b) const override;

private:
  struct Item {
    std::string Text;
    TObject* Object = nullptr;
  };
  void InsertItem(int index, const std::string& s, TObject* object);
  void CheckUnsorted() const;

  std::vector<Item> fItems;
  bool fSorted = false;
  bool fCaseSensitive = false;
  TDuplicates fDuplicates = TDuplicates::dupIgnore;
};
