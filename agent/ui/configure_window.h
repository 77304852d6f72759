#pragma once

#include <QObject>
#include <QQuickView>

#include <functional>
#include <memory>

class QQmlEngine;
class QScreen;

namespace tarsel {

class TarselViewModel;

// The agent's one configure window ("Configure Orvanta Tarsel"): 670 x 380, titled and closable only, above other windows, 200 in from
// its screen's right edge and 20 below the top. Opening it while it is open does nothing; each window gets a
// view model of its own. Closing it runs `closed` (the updater's background check). Main thread.
class ConfigureWindow final : public QObject {
  Q_OBJECT

 public:
  ConfigureWindow(QQmlEngine& engine,
                  std::function<std::unique_ptr<TarselViewModel>()> makeViewModel,
                  std::function<void()> closed,
                  QObject* parent = nullptr);
  ~ConfigureWindow() override;

  void open();
  // The window while it is open.
  QQuickView* window() const { return view_; }

 private:
  QQmlEngine& engine_;
  std::function<std::unique_ptr<TarselViewModel>()> makeViewModel_;
  std::function<void()> closed_;
  // Ours alone: made by `open`, deleted once it is closed or with this object.
  QQuickView* view_ = nullptr;
};

}  // namespace tarsel
