#include "package/ide/U_ZORV_Notifier.h"

#include "package/ide/U_ZORV_Reg.h"

RTL_IMPLEMENT_CLASS(TZORVIDEEvents) {}

// The close-datasets command runs to its end before the compile goes on; the compile is
// never cancelled from here, and a failure of the command goes on to the IDE.
void TZORVIDEEvents::BeforeCompile(const IPtr<IOTAProject>&, bool IsCodeInsight, bool&) {
  if (IsCodeInsight) return;
  if (v_Inst_ZORVIDEx != nullptr) v_Inst_ZORVIDEx->PR_OnClick_Close_DataSets(nullptr);
}
