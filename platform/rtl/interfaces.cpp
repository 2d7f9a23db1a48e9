/*
 * Implements TInterfacedObject's class declaration; its reference counting is inline in the
 * header.
 */
#include "rtl/interfaces.h"

RTL_IMPLEMENT_CLASS(TInterfacedObject) {}
