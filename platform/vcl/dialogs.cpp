/*
 * Settles caption, icon, buttons and default button in one TMessageBoxRequest before the widgetset
 * shows it, and for MessageDlg hands back the widgetset's answer.
 */
#include "vcl/dialogs.h"

#include "vcl/forms.h"

void ShowMessage(const std::string& text) {
  TMessageBoxRequest request;
  request.Kind = TMessageBoxKind::ShowMessage;
  request.Caption = Application->Title();
  request.Text = text;
  WidgetSet().MessageBox(request);
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  TMessageBoxRequest request;
  request.Kind = TMessageBoxKind::MessageDlg;
  // This table and icons are indexed by the enum's value, so both must keep the order of
  // TMsgDlgType.
  static const char* const captions[] = {"Warning", "Error", "Information", "Confirm", ""};
  request.Caption = type == mtCustom ? Application->Title() : captions[type];
  static const TMessageBoxIcon icons[] = {TMessageBoxIcon::Warning, TMessageBoxIcon::Error,
                                          TMessageBoxIcon::Information, TMessageBoxIcon::Question,
                                          TMessageBoxIcon::None};
  request.Icon = icons[type];
  request.Text = text;
  request.Buttons.clear();
  // The buttons in the order the platform lays them out, with their results.
  const std::pair<TMsgDlgBtnFlag, int> order[] = {
      {mbYes, mrYes},     {mbNo, mrNo},         {mbOK, mrOk},       {mbCancel, mrCancel},
      {mbAbort, mrAbort}, {mbRetry, mrRetry},   {mbIgnore, mrIgnore}, {mbAll, mrAll},
      {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}};
  for (const auto& [flag, result] : order)
    if (buttons & flag) request.Buttons.push_back(result);
  // mbHelp has no entry in order and adds no button. A set without a listed flag gets OK, so
  // front() below has an element to return.
  if (request.Buttons.empty()) request.Buttons.push_back(mrOk);
  // The default is OK or Yes when offered, else the first button.
  request.DefaultButton = request.Buttons.front();
  // OK wins over Yes when both are offered; mbAbort | mbRetry has neither and defaults to mrAbort.
  if (buttons & mbOK) request.DefaultButton = mrOk;
  else if (buttons & mbYes) request.DefaultButton = mrYes;
  return WidgetSet().MessageBox(request);
}
