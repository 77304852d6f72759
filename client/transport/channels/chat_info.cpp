#include "client/transport/channels/chat_info.h"

#include <cmath>
#include <cstdint>

#include "client/transport/channels/json_record_reader.h"

namespace orvanta {
namespace {

int64_t wholeSecondsInMilliseconds(double seconds) {
  const double whole = std::trunc(seconds);
  // Beyond this the product no longer fits; such a date cannot come from a decoded record.
  if (!(std::fabs(whole) < 9.2e15))
    return 0;
  return static_cast<int64_t>(whole) * 1000;
}

}  // namespace

DecodeResult<ChatInfo> ChatInfo::fromJSON(const nlohmann::json& json) {
  JsonRecordReader reader(json);
  ChatInfo info;
  info.senderId = reader.string("sender_id");
  info.type = reader.string("type");
  info.name = reader.string("name");
  info.guest = reader.boolean("guest");
  info.status = reader.string("status");
  info.date = static_cast<double>(reader.integer("ts")) / 1000.0;
  info.activityStartDate = static_cast<double>(reader.integer("activityStartTs")) / 1000.0;
  if (!reader.ok())
    return {std::nullopt, *reader.error()};
  return {info, {}};
}

nlohmann::json ChatInfo::toJSON() const {
  return nlohmann::json{{"sender_id", senderId},
                        {"type", type},
                        {"name", name},
                        {"guest", guest},
                        {"status", status},
                        {"ts", wholeSecondsInMilliseconds(date)},
                        {"activityStartTs", wholeSecondsInMilliseconds(activityStartDate)}};
}

}  // namespace orvanta
