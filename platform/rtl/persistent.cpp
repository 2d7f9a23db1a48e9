/*
 * Copying is double dispatch: Assign calls the source's AssignTo, whose base version raises
 * EConvertError, so unsupported class pairs fail.
 */
#include "rtl/persistent.h"

#include "rtl/exceptions.h"

RTL_IMPLEMENT_CLASS(TPersistent) {}

void TPersistent::Assign(const TPersistent* source) {
  if (source != nullptr) source->AssignTo(this);
  else throw EConvertError("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* dest) const {
  throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest->ClassName());
}
