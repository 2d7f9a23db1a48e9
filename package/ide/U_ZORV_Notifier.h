// The compile notifier: before every compile that is not a code-insight compile, runs
// the close-datasets command in its automatic mode.
#pragma once

#include "toolsapi/toolsapi.h"

class TZORVIDEEvents : public TNotifierObject {
  RTL_DECLARE_CLASS(TZORVIDEEvents, TNotifierObject)
public:
  TZORVIDEEvents() = default;
  using TNotifierObject::BeforeCompile;
  void BeforeCompile(const IPtr<IOTAProject>& Project, bool IsCodeInsight, bool& Cancel) override;
};
