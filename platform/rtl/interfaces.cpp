#include "interfaces.h"

RTL_IMPLEMENT_CLASS(TInterfacedObject) {}
