/*
 * Hands the time span to the current widgetset, which runs it.
 */
#include "host/ide/message_loop.h"

#include "vcl/widgetset.h"

namespace zorv {

void RunMessageLoopFor(int64_t milliseconds) { WidgetSet().RunFor(milliseconds); }

}  // namespace zorv
