#pragma once

#include <vector>

#include "client/update/update_window.h"

namespace orvanta {

// Records what the driver does with its window.
class FakeUpdateWindow final : public UpdateWindow {
 public:
  struct Log {
    std::string title;
    std::vector<AppUpdaterScreen> screens;
    bool visible = false;
    int fronts = 0;
    int hides = 0;
    bool contentView = true;
    std::shared_ptr<UpdateWindowDelegate> delegate;
  };

  explicit FakeUpdateWindow(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  void setTitle(const std::string& title) override { log_->title = title; }
  bool hasContentView() const override { return log_->contentView; }
  void setContent(AppUpdaterScreen screen) override { log_->screens.push_back(std::move(screen)); }
  void orderFrontRegardless() override {
    log_->visible = true;
    ++log_->fronts;
  }
  void orderOut() override {
    log_->visible = false;
    ++log_->hides;
  }
  void setDelegate(std::shared_ptr<UpdateWindowDelegate> delegate) override {
    log_->delegate = std::move(delegate);
  }

 private:
  std::shared_ptr<Log> log_;
};

}  // namespace orvanta
