#include "client/ui/statusbar/qt/status_bar_rules_object.h"

#include "client/ui/statusbar/home_view_rules.h"

namespace orvanta {

QVariantMap HomeRules::navigationItemRoles(bool selected, bool hovered) const {
  const auto roles = orvanta::navigationItemRoles(selected, hovered);
  return {{"background", QString::fromStdString(roles.background)},
          {"foreground", QString::fromStdString(roles.foreground)}};
}

bool HomeRules::showsChatPane(const QString& sessionState) const {
  using State = SessionModel::SessionState;
  // The states without payload, by the names the session view model gives them.
  for (const State& state :
       {State::notStarted(), State::initiating(), State::initiated(), State::joiningMeeting(),
        State::joinedMeeting(), State::pausing(), State::resuming(), State::started(), State::paused(),
        State::stopping(), State::leaving(), State::streamingStopped(), State::disconnected()}) {
    if (sessionState == QString::fromStdString(state.description()))
      return homeShowsChatPane(state.kind());
  }
  return false;
}

QString HomeRules::backgroundRole(bool collapsed) const {
  return QString::fromStdString(homeBackgroundRole(collapsed));
}

QString HomeRules::collapsedText(const QStringList& messages) const {
  return messages.isEmpty() ? QString() : messages.back();
}

bool HomeRules::follows(double contentBottom, double visibleBottom) const {
  return briefLogFollows(contentBottom, visibleBottom);
}

bool HomeRules::showsJumpButton(bool collapsed, bool autoScroll) const {
  return briefLogShowsJumpButton(collapsed, autoScroll);
}

}  // namespace orvanta
