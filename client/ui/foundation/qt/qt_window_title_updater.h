#pragma once

#include <QObject>

#include "client/ui/foundation/window_title_updater.h"

namespace orvanta {

class OVTheme;

// The main window's root view carries this: from its construction (the view's appearance) the window titled
// with the theme's application name follows every new name. Main thread.
class QtWindowTitleUpdater final : public QObject {
  Q_OBJECT

 public:
  QtWindowTitleUpdater(WindowSystem& windows, OVTheme& theme, QObject* parent = nullptr);

  const WindowTitleUpdater& rule() const { return rule_; }

 private:
  WindowTitleUpdater rule_;
};

}  // namespace orvanta
