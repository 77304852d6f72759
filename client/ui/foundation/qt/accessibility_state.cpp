#include "client/ui/foundation/qt/accessibility_state.h"

#include <QJSEngine>

namespace orvanta {

AccessibilityState& AccessibilityState::shared() {
  static AccessibilityState* state = new AccessibilityState(nullptr);
  return *state;
}

AccessibilityState* AccessibilityState::create(QQmlEngine*, QJSEngine*) {
  AccessibilityState* state = &shared();
  QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
  return state;
}

AccessibilityState::AccessibilityState(QObject* parent)
    : QObject(parent), screenReaderEnabled_(qEnvironmentVariableIntValue("ORVANTA_SCREEN_READER") == 1) {}

void AccessibilityState::setScreenReaderEnabled(bool on) {
  if (screenReaderEnabled_ == on)
    return;
  screenReaderEnabled_ = on;
  Q_EMIT screenReaderEnabledChanged();
}

}  // namespace orvanta
