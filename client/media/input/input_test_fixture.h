#pragma once

#include <memory>

#include "client/media/input/ovio.h"
#include "platform/input/fake_input_injector.h"
#include "platform/x11/fake_display_list.h"

namespace orvanta::test {

// An OVIO on a fake injector with two displays: 1 at the origin (1440x1080), 2 at (1440, 0).
struct OVIOFixture {
  OVIOFixture() {
    injector = std::make_shared<platform::FakeInputInjector>();
    displays = std::make_shared<platform::FakeDisplayList>(std::vector<platform::DisplayInfo>{
        platform::FakeDisplayList::display(1, platform::Rect{0, 0, 1440, 1080}, true),
        platform::FakeDisplayList::display(2, platform::Rect{1440, 0, 480, 1080})});
    OVIO::Dependencies dependencies;
    dependencies.injector = injector;
    dependencies.displays = displays;
    dependencies.typesInsteadOfPasting = [this] { return typesInstead; };
    dependencies.setClipboardText = [this](const std::string& text) {
      clipboard = text;
      injector->key(0, true, platform::InputInjector::KeyMode::key);  // marks the moment in the call list
    };
    ovio = std::make_shared<OVIO>(std::move(dependencies));
  }

  std::shared_ptr<platform::FakeInputInjector> injector;
  std::shared_ptr<platform::FakeDisplayList> displays;
  std::shared_ptr<OVIO> ovio;
  bool typesInstead = false;
  std::string clipboard;
};

}  // namespace orvanta::test
