// TPersistent: objects whose published properties are read from and written to form files.
#pragma once

#include "rtl/object.h"

class TPersistent : public TObject {
  RTL_DECLARE_CLASS(TPersistent, TObject)
public:
  TPersistent() = default;
  // Copies the state of another object; raises EConvertError when the classes do not fit.
  virtual void Assign(const TPersistent* source);
  // The name a form file or a message uses for the object.
  virtual std::string GetNamePath() const { return ClassName(); }
  // The object that owns this one for streaming (a sub-object's component), or null.
  virtual TPersistent* GetOwner() const { return nullptr; }

protected:
  virtual void AssignTo(TPersistent* dest) const;
};
