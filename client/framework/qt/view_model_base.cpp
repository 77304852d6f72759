#include "client/framework/qt/view_model_base.h"

namespace orvanta {

void ViewModelBase::setProcessingUserEvent(bool processing) {
  if (processing == processingUserEvent_)
    return;
  Q_EMIT aboutToChange();
  processingUserEvent_ = processing;
  Q_EMIT processingUserEventChanged();
}

}  // namespace orvanta
