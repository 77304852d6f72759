#pragma once

#include <QObject>

namespace orvanta {

// The Qt face of every view model: the change signals views bind to. The model-typed part is the template
// ViewModel<M> (view_model.h) on top of it, since a QObject class cannot be a template.
//
// Lives on the main thread; every signal is emitted there.
class ViewModelBase : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool processingUserEvent READ processingUserEvent WRITE setProcessingUserEvent NOTIFY
                 processingUserEventChanged)

 public:
  explicit ViewModelBase(QObject* parent = nullptr) : QObject(parent) {}
  ~ViewModelBase() override = default;

  // Whether a user event of this view model is being handled; false from construction until a view model that
  // sends events sets it.
  bool processingUserEvent() const { return processingUserEvent_; }
  void setProcessingUserEvent(bool processing);

 Q_SIGNALS:
  // Before any value of the view model changes (so a view can capture the old state), then after.
  void aboutToChange();
  void dataModelChanged();
  void processingUserEventChanged();

 private:
  bool processingUserEvent_ = false;
};

}  // namespace orvanta
