// The service reference and the notifier base class.
#include "toolsapi/toolsapi.h"

IPtr<IInterface> BorlandIDEServices;

RTL_IMPLEMENT_CLASS(TNotifierObject) {}
