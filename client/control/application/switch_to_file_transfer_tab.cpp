#include "client/control/application/switch_to_file_transfer_tab.h"

#include "client/framework/observe/passthrough_subject.h"

namespace orvanta {

namespace {

PassthroughSubject<SwitchToFileTransferTab>& subject() {
  // Never destroyed: subscribers may outlive static destruction order.
  static auto* instance = new PassthroughSubject<SwitchToFileTransferTab>();
  return *instance;
}

}  // namespace

void SwitchToFileTransferTab::post() {
  subject().send(SwitchToFileTransferTab{});
}

Publisher<SwitchToFileTransferTab> SwitchToFileTransferTab::publisher() {
  return subject().publisher();
}

}  // namespace orvanta
