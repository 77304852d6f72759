#include "client/framework/qt/view_model_base.h"

namespace orvanta {

void ViewModelBase::setProcessingUserEvent(bool processing) {
  if (processing == processingUserEvent_)
    return;
  emit aboutToChange();
  processingUserEvent_ = processing;
  emit processingUserEventChanged();
}

}  // namespace orvanta
