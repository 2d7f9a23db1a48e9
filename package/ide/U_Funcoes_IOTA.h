// The package's way into the IDE's form designer: the form editor of the active module
// or of a given module, the live component behind a designer component, selecting a
// component by name, and the designer of the active form. Each routine works through
// the tools interfaces only and keeps no state; the unit's start and end steps do
// nothing.
//
// Results are counted interface references (empty: no reference) or plain pointers to
// live components, which the routines neither own nor free.
#pragma once

#include <string>

#include "toolsapi/toolsapi.h"
#include "vcl/classes.h"

// The form editor of the active module: its first file editor that is a form editor;
// empty when no module is active or it has no form.
IPtr<IOTAFormEditor> GetActiveFormEditor();
// The same for the given module; empty for an empty module.
IPtr<IOTAFormEditor> GetFormEditorFromModule(const IPtr<IOTAModule>& Module);
// The live component behind a designer component; null for an empty one.
TComponent* GetTComponent(const IPtr<IOTAComponent>& Component);
// Makes the component of that name on the active form the designer's only selection
// and returns it; null (and the selection unchanged) when there is none.
TComponent* FN_Seleciona_Componente(const std::string& Nome);
// The designer of the active form, or empty.
IPtr<IDesigner> GetActiveFormDesigner();
