#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/framework/models/state_change_metric.h"

namespace orvanta {

// Every measurement the client knows, in the order the server's catalogue lists them.
enum class MetricId : std::uint8_t {
  stateUpdated,
  splashScreenSkipped,
  availableDiskSpace,
  startupDiskUsage,
  clientVersionBuild,
  systemDiskType,
  startupAppMem,
  webrtcVersion,
  streamType,
  clientVersionMinor,
  consentPageShown,
  isDeepLinkSession,
  webRtcOrvantaLexVersion,
  clientVersionMajor,
  successfullyDeterminedSystemDiskType,
  startupFreeMemory,
  startupAppCpu,
  startupCpuUsage,
  clientLexicographicalVersion,
  noUI,
  webRtcOrvantaVersion,
  sessionType,
  screenCaptureOSPermissions,
  configureScreenCapturingOSPermissionsTime,
  splashScreenLaunch,
  doubleStartCheck,
  applyingStartupArguments,
  moduleInitializerTime,
  applicationStartup,
  mainUIModuleInitiation,
  typeRegister,
  supportConnectApiCalls,
  codePage,
  proxyUpdate,
  startSupportApiCalls,
  moduleCatalogConfiguration,
  systemPerformanceMeasurement,
  socketConnectionSuccessful,
  disableLegacyAccessibilityFeatures,
  mainWindowShow,
  webRtcConnections,
  initiatingApplicationServices,
  totalStartupTime,
  apiCalls,
  readingInstallerConfig,
  crashreportConfiguration,
  socketConnection,
  embeddedSessionParsing,
  staticAppConstructorTime,
  consentPage,
  webRtcLibraryLoading,
  collectingSystemInformation,
  themeLoading,
  sessionDataRestore,
  clearingApplicationState,
  settingApplicationSettings,
  loggersConfiguration,
  startupAppExecutionTime,
  startToFirstUI,
  registeredTypes,
  splashScreenHidden,
  mainWindowLoaded,
  splashScreenShown,
  applicationServicesInitiated,
  configuredModuleCatalog,
  configuredLoggers,
  applicationStart,
  mainUIModuleInitiated,
  supportConnectApiCall,
  startSupportApiCall,
  socketConnectionFirst,
  proxyUpdateFirst,
  proxyUpdateCount,
  selectScreenPageViewsCount,
  errorDialogsViewsCount,
  codePageViewsCount,
  consentPageViewsCount,
  appNetworkTime,
  userNotificationsTime,
  networkUnavailableTime,
  appCPUUsage,
  appMemoryUsage,
  systemCPUUsage,
  systemMemoryAvailable
};

// The kind of value a metric carries.
enum class MetricKind : std::uint8_t { boolean, integer, real, text, stateChange };

// Where a stored value goes in a report; `data` values are never reported, `clientMetrics` only in the client
// report.
enum class MetricReportGroup : std::uint8_t { data, metrics, timings, values, clientMetrics };

struct MetricDefinition {
  MetricId id;
  std::string_view name;  // the wire name, byte for byte
  MetricKind kind;
  MetricReportGroup group;
};

inline constexpr std::array metricCatalogue = {
    MetricDefinition{MetricId::stateUpdated, "model_state_changed", MetricKind::stateChange,
                     MetricReportGroup::data},
    MetricDefinition{MetricId::splashScreenSkipped, "splash_screen_skipped", MetricKind::boolean,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::availableDiskSpace, "system_available_disk_space", MetricKind::real,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::startupDiskUsage, "system_startup_disk_usage", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::clientVersionBuild, "client_version_build", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::systemDiskType, "system_disk_type_string", MetricKind::text,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::startupAppMem, "system_app_memory_usage", MetricKind::real,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::webrtcVersion, "webrtc_version", MetricKind::text, MetricReportGroup::values},
    MetricDefinition{MetricId::streamType, "startup_stream_type", MetricKind::text,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::clientVersionMinor, "client_version_minor", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::consentPageShown, "consent_page_shown", MetricKind::boolean,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::isDeepLinkSession, "deep_link_launch", MetricKind::boolean,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::webRtcOrvantaLexVersion, "webrtc_orvanta_version_lex", MetricKind::text,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::clientVersionMajor, "client_version_major", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::successfullyDeterminedSystemDiskType, "determined_system_disk_type",
                     MetricKind::boolean, MetricReportGroup::values},
    MetricDefinition{MetricId::startupFreeMemory, "system_free_memory", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::startupAppCpu, "system_app_cpu_usage", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::startupCpuUsage, "system_startup_cpu_usage", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::clientLexicographicalVersion, "client_version_lex", MetricKind::text,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::noUI, "no_ui", MetricKind::boolean, MetricReportGroup::values},
    MetricDefinition{MetricId::webRtcOrvantaVersion, "webrtc_orvanta_version", MetricKind::text,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::sessionType, "session_type", MetricKind::text, MetricReportGroup::values},
    MetricDefinition{MetricId::screenCaptureOSPermissions, "os_screen_capture_permissions_enabled",
                     MetricKind::boolean, MetricReportGroup::values},
    MetricDefinition{MetricId::configureScreenCapturingOSPermissionsTime,
                     "os_screen_capture_permissions_configuration_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::splashScreenLaunch, "startup_splash_screen_launching_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::doubleStartCheck, "startup_double_start_check_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::applyingStartupArguments, "startup_applying_cli_arguments_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::moduleInitializerTime, "startup_module_initializer_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::applicationStartup, "app_startup_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::mainUIModuleInitiation, "startup_main_module_initiation_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::typeRegister, "startup_type_register_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::supportConnectApiCalls, "net_supportconnect_total", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::codePage, "user_code_page_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::proxyUpdate, "proxy_updates_combined_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::startSupportApiCalls, "net_startsupport_total", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::moduleCatalogConfiguration, "startup_module_catalog_configuration_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::systemPerformanceMeasurement, "startup_system_performance_measurement_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::socketConnectionSuccessful, "net_socket_successful_total", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::disableLegacyAccessibilityFeatures, "startup_disable_legacy_accessibility",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::mainWindowShow, "startup_main_window_show_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::webRtcConnections, "net_webrtc_total", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::initiatingApplicationServices, "startup_initiating_app_services_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::totalStartupTime, "startup_total_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::apiCalls, "net_api_total", MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::readingInstallerConfig, "startup_reading_installer_config_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::crashreportConfiguration, "startup_crashreport_configuration_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::socketConnection, "net_socket_total", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::embeddedSessionParsing, "startup_embedded_session_parsing_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::staticAppConstructorTime, "startup_static_app_constructor_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::consentPage, "user_confirmation_page_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::webRtcLibraryLoading, "startup_webrtc_lib_load_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::collectingSystemInformation, "startup_collecting_system_information_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::themeLoading, "startup_theme_loading_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::sessionDataRestore, "startup_get_session_data_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::clearingApplicationState, "startup_clearing_application_state_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::settingApplicationSettings, "startup_setting_application_settings_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::loggersConfiguration, "startup_loggers_configuration_time",
                     MetricKind::integer, MetricReportGroup::metrics},
    MetricDefinition{MetricId::startupAppExecutionTime, "app_execution_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::startToFirstUI, "app_first_ui_delay", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::registeredTypes, "startup_registered_types", MetricKind::integer,
                     MetricReportGroup::timings},
    MetricDefinition{MetricId::splashScreenHidden, "ui_splash_hide", MetricKind::integer,
                     MetricReportGroup::timings},
    MetricDefinition{MetricId::mainWindowLoaded, "startup_main_window_loaded", MetricKind::integer,
                     MetricReportGroup::timings},
    MetricDefinition{MetricId::splashScreenShown, "ui_splash_show", MetricKind::integer,
                     MetricReportGroup::timings},
    MetricDefinition{MetricId::applicationServicesInitiated, "startup_application_services_initiated",
                     MetricKind::integer, MetricReportGroup::timings},
    MetricDefinition{MetricId::configuredModuleCatalog, "startup_configured_module_catalog",
                     MetricKind::integer, MetricReportGroup::timings},
    MetricDefinition{MetricId::configuredLoggers, "startup_configured_loggers", MetricKind::integer,
                     MetricReportGroup::timings},
    MetricDefinition{MetricId::applicationStart, "app_started", MetricKind::integer,
                     MetricReportGroup::timings},
    MetricDefinition{MetricId::mainUIModuleInitiated, "startup_main_ui_module_initiated", MetricKind::integer,
                     MetricReportGroup::timings},
    MetricDefinition{MetricId::supportConnectApiCall, "net_supportconnect", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::startSupportApiCall, "net_startsupport", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::socketConnectionFirst, "net_socket", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::proxyUpdateFirst, "startup_proxy_update_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::proxyUpdateCount, "proxy_updates_count", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::selectScreenPageViewsCount, "user_select_screen_page_views_count",
                     MetricKind::integer, MetricReportGroup::values},
    MetricDefinition{MetricId::errorDialogsViewsCount, "user_error_dialogs_views_count", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::codePageViewsCount, "user_code_page_views_count", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::consentPageViewsCount, "user_consent_page_views_count", MetricKind::integer,
                     MetricReportGroup::values},
    MetricDefinition{MetricId::appNetworkTime, "app_network_time", MetricKind::integer,
                     MetricReportGroup::metrics},
    MetricDefinition{MetricId::userNotificationsTime, "user_notifications_time", MetricKind::integer,
                     MetricReportGroup::data},
    MetricDefinition{MetricId::networkUnavailableTime, "network_unavailable_time", MetricKind::integer,
                     MetricReportGroup::data},
    MetricDefinition{MetricId::appCPUUsage, "app_cpu", MetricKind::integer, MetricReportGroup::clientMetrics},
    MetricDefinition{MetricId::appMemoryUsage, "app_mem", MetricKind::integer,
                     MetricReportGroup::clientMetrics},
    MetricDefinition{MetricId::systemCPUUsage, "sys_cpu", MetricKind::integer,
                     MetricReportGroup::clientMetrics},
    MetricDefinition{MetricId::systemMemoryAvailable, "sys_mem", MetricKind::integer,
                     MetricReportGroup::clientMetrics},
};

inline constexpr std::size_t metricCount = metricCatalogue.size();

namespace detail {
constexpr bool catalogueInOrder() {
  for (std::size_t i = 0; i < metricCatalogue.size(); ++i) {
    if (static_cast<std::size_t>(metricCatalogue[i].id) != i)
      return false;
  }
  return true;
}
}  // namespace detail

static_assert(metricCount == 84);
static_assert(detail::catalogueInOrder(), "each row sits at its id's position");

constexpr const MetricDefinition& metricDefinition(MetricId id) {
  return metricCatalogue[static_cast<std::size_t>(id)];
}

// The metric whose wire name is `name`, if any.
std::optional<MetricId> metricIdNamed(std::string_view name);

// What a stored state change keeps: names, texts and times, not the models themselves.
struct StateChangeRecord {
  std::string modelName;
  std::string oldState;
  std::string newState;
  StateChangeMetric::Date previous{};
  StateChangeMetric::Date current{};
  double duration = 0;

  static StateChangeRecord of(const StateChangeMetric& metric);
  bool operator==(const StateChangeRecord&) const = default;
};

using MetricValue = std::variant<bool, std::int64_t, double, std::string, StateChangeRecord>;

// One measurement: which metric and its value, whose kind always matches the catalogue.
class MetricsType {
 public:
  // Throws std::invalid_argument when the value's kind is not the metric's.
  MetricsType(MetricId id, MetricValue value);

  MetricId id() const { return id_; }
  std::string_view name() const { return metricDefinition(id_).name; }
  MetricKind kind() const { return metricDefinition(id_).kind; }
  MetricReportGroup reportGroup() const { return metricDefinition(id_).group; }
  const MetricValue& value() const { return value_; }

  // The metric carrying its placeholder value (0, 0.0, "", false; true for the screen-capture permission).
  static MetricsType placeholder(MetricId id);

  bool operator==(const MetricsType&) const = default;

 private:
  MetricId id_;
  MetricValue value_;
};

MetricKind kindOf(const MetricValue& value);

}  // namespace orvanta
