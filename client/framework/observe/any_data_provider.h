#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "client/framework/observe/data_model_value_type.h"
#include "client/framework/observe/provides_data.h"
#include "client/framework/observe/publisher.h"

// The model type of one ProvidesData provider, erased, so that providers of different models fit in one list.
// The controller service selects a provider by exact `dataType()` and then reads it with that type:
//
//   AnyDataProvider provider(controller);                 // any std::shared_ptr<ProvidesData<M>>
//   if (provider.dataType() == typeid(StateModel)) {
//     std::optional<StateModel> now = provider.getData<StateModel>();
//     std::optional<Publisher<StateModel>> changes = provider.getPublisher<StateModel>();
//   }
//
// The provider is held strongly. Nothing is cached: each read asks the provider again. Reading with a type
// other than dataType() yields an empty optional.
namespace orvanta {

class AnyDataProvider final {
 public:
  template <DataModelValueType M>
  explicit AnyDataProvider(std::shared_ptr<ProvidesData<M>> provider)
      : dataGetter_([provider] { return std::any(provider->data()); }),
        publisherGetter_([provider] { return std::any(provider->dataPublisher()); }),
        dataType_(typeid(M)),
        typeName_(modelTypeName<M>()) {}

  std::type_index dataType() const { return dataType_; }
  // The model type's name without namespace ("StateModel").
  std::string_view typeName() const { return typeName_; }

  template <DataModelValueType M>
  std::optional<M> getData() const {
    std::any value = dataGetter_();
    if (M* typed = std::any_cast<M>(&value))
      return std::move(*typed);
    return std::nullopt;
  }

  template <DataModelValueType M>
  std::optional<Publisher<M>> getPublisher() const {
    std::any value = publisherGetter_();
    if (auto* typed = std::any_cast<Publisher<M>>(&value))
      return std::move(*typed);
    return std::nullopt;
  }

 private:
  std::function<std::any()> dataGetter_;
  std::function<std::any()> publisherGetter_;
  std::type_index dataType_;
  std::string_view typeName_;
};

}  // namespace orvanta
