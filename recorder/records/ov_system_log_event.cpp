#include "recorder/records/ov_system_log_event.h"

#include "recorder/records/file_form.h"

namespace kestrix {

nlohmann::json OVSystemLogEvent::toFileForm() const {
  return {{"id", id}, {"timestamp", timestamp}, {"type", type}, {"description", description}};
}

std::optional<OVSystemLogEvent> OVSystemLogEvent::fromFileForm(const nlohmann::json& object,
                                                               std::string& error) {
  FileFormReader reader(object);
  OVSystemLogEvent event;
  event.id = reader.integer("id");
  event.timestamp = reader.integer("timestamp");
  event.type = reader.text("type");
  event.description = reader.text("description");
  if (reader.failed()) {
    error = reader.error();
    return std::nullopt;
  }
  return event;
}

nlohmann::json OVSystemLogEvent::toDictionary() const {
  return {{"id", id}, {"ts", timestamp}, {"eventInfo", {{"name", "System"}}}};
}

}  // namespace kestrix
