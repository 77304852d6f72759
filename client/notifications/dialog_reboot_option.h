#pragma once

namespace orvanta {

// A reboot choice; travels in the notifications loop's events, though no dialog produces it yet.
enum class DialogRebootOption { PreloginAndCrossUser, OnlyThisUser, CloseSessionAndReboot };

constexpr const char* caseName(DialogRebootOption option) {
  switch (option) {
    case DialogRebootOption::PreloginAndCrossUser:
      return "PreloginAndCrossUser";
    case DialogRebootOption::OnlyThisUser:
      return "OnlyThisUser";
    case DialogRebootOption::CloseSessionAndReboot:
      return "CloseSessionAndReboot";
  }
  return "unknown";
}

}  // namespace orvanta
