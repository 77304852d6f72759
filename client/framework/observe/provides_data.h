#pragma once

#include "client/framework/observe/data_model_value_type.h"
#include "client/framework/observe/publisher.h"

// A model provider: the current value of one model type and the publisher of its changes. Loop controllers
// provide their model this way; AnyDataProvider erases the model type for the controller service.
//
//   template <DataModelValueType M> void show(const ProvidesData<M>& p) {
//     M now = p.data();
//     auto c = p.dataPublisher().sink([](const M& m) { ... });  // current value first, then every change
//   }
namespace orvanta {

template <DataModelValueType M>
class ProvidesData {
 public:
  using DataModelType = M;

  virtual ~ProvidesData() = default;

  // A copy of the model as last stored; safe from any thread.
  virtual M data() const = 0;

  // Delivers the current value on subscription, then every new value, on the providing loop's thread.
  virtual Publisher<M> dataPublisher() const = 0;
};

}  // namespace orvanta
