#include "recorder/records/ov_system_log_event.h"

#include "recorder/records/file_form.h"

namespace kestrix {

namespace {

// The fields of the file form, in the order they are read.
constexpr auto kSystemFields = std::make_tuple(fileFormField("id", &OVSystemLogEvent::id),
                                               fileFormField("timestamp", &OVSystemLogEvent::timestamp),
                                               fileFormField("type", &OVSystemLogEvent::type),
                                               fileFormField("description", &OVSystemLogEvent::description));

}  // namespace

nlohmann::json OVSystemLogEvent::toFileForm() const {
  return writeFileForm(*this, kSystemFields);
}

std::optional<OVSystemLogEvent> OVSystemLogEvent::fromFileForm(const nlohmann::json& object,
                                                               std::string& error) {
  return readFileForm<OVSystemLogEvent>(object, kSystemFields, error);
}

nlohmann::json OVSystemLogEvent::toDictionary() const {
  return {{"id", id}, {"ts", timestamp}, {"eventInfo", {{"name", "System"}}}};
}

}  // namespace kestrix
