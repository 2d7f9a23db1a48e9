// Gives a variable a value for the length of a scope and puts the old value back when
// the scope ends, by return or by exception.
#pragma once

#ifndef ZORV_INSIDE_DB
#error "db/internal headers are the db layer's own: use its public headers"
#endif

#include <utility>

namespace zdb {

template <class T>
class TScopedValue {
public:
  TScopedValue(T& variable, T value) : fVariable(variable), fSaved(std::exchange(variable, std::move(value))) {}
  ~TScopedValue() { fVariable = std::move(fSaved); }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

private:
  T& fVariable;
  T fSaved;
};

}  // namespace zdb
