#include "client/filetransfer/events/file_item.h"

#include <cmath>
#include <cstdio>
#include <random>

#include <fmt/format.h>

namespace orvanta {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian), valid for any 64-bit day count we can reach.
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthPrime = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * monthPrime + 2) / 5 + 1;
  month = monthPrime < 10 ? monthPrime + 3 : monthPrime - 9;
  year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

std::string describeStatus(const FileItemStatus& status) {
  switch (status.kind) {
    case FileItemStatus::Kind::progress:
      return fmt::format("progress({})", status.progress);
    case FileItemStatus::Kind::error:
      return fmt::format("error({})", static_cast<int>(status.error.kind));
    case FileItemStatus::Kind::ready:
      return "ready";
    case FileItemStatus::Kind::done:
      return "done";
    case FileItemStatus::Kind::requestDownload:
      return "requestDownload";
    case FileItemStatus::Kind::canceled:
      return "canceled";
  }
  return "?";
}

}  // namespace

bool FileItemStatus::operator==(const FileItemStatus& other) const {
  if (kind != other.kind)
    return false;
  if (kind == Kind::progress)
    return progress == other.progress;
  if (kind == Kind::error)
    return error == other.error;
  return true;
}

std::string standardDateText(double secondsSince1970) {
  // Beyond this a date has no meaning here; clamping keeps the conversion to an integer defined.
  constexpr double kLimit = 1e15;
  double whole = std::isfinite(secondsSince1970) ? std::floor(secondsSince1970) : 0;
  whole = std::fmax(-kLimit, std::fmin(kLimit, whole));
  const auto seconds = static_cast<std::int64_t>(whole);
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  civilFromDays(days, year, month, day);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} +0000", year, month, day, rest / 3600,
                     rest / 60 % 60, rest % 60);
}

std::string FileItem::matchKey() const {
  return name + standardDateText(date);
}

bool FileItem::sameRecord(const FileItem& other) const {
  return id == other.id && date == other.date && name == other.name && serverName == other.serverName &&
         size == other.size && type == other.type && status == other.status &&
         localFilePath == other.localFilePath && uploader == other.uploader;
}

std::string FileItem::description() const {
  return fmt::format("FileItem(name: {}, type: {}, status: {}, size: {})", name,
                     type == FileType::upload ? "upload" : "download", describeStatus(status),
                     size ? std::to_string(*size) : std::string("nil"));
}

std::string newFileItemId() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uint64_t high = generator();
  std::uint64_t low = generator();
  high = (high & ~0xF000ULL) | 0x4000ULL;                       // version 4
  low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // RFC 4122 variant
  return fmt::format("{:08X}-{:04X}-{:04X}-{:04X}-{:012X}", high >> 32, (high >> 16) & 0xFFFF, high & 0xFFFF,
                     low >> 48, low & 0xFFFFFFFFFFFFULL);
}

std::string_view rawValue(FileItem::Uploader::Type type) {
  return type == FileItem::Uploader::Type::user ? "user" : "agent";
}

std::optional<FileItem::Uploader::Type> uploaderTypeFromRaw(std::string_view raw) {
  if (raw == "agent")
    return FileItem::Uploader::Type::agent;
  if (raw == "user")
    return FileItem::Uploader::Type::user;
  return std::nullopt;
}

}  // namespace orvanta
