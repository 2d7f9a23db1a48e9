// Errors of the table store.
#pragma once

#include <string>

#include "rtl/exceptions.h"

class TComponent;

// Failures of the client dataset's own engine (data packets).
RTL_EXCEPTION(EDBClient, EDatabaseError)

// Raises EDatabaseError with the message, prefixed "Name: " when a named component is given,
// as the platform reports dataset and field failures.
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);
