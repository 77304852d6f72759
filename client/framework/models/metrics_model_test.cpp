#include "client/framework/models/metrics_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orvanta {
namespace {

using Op = MetricsModel::UpdateOperator;
using Json = MetricsModel::Json;
using Note = MetricsModel::ReportNote;

MetricsType integer(MetricId id, std::int64_t value) {
  return MetricsType(id, value);
}

const char* groupKeyForTest(MetricReportGroup group) {
  switch (group) {
    case MetricReportGroup::metrics:
      return "metrics";
    case MetricReportGroup::timings:
      return "timings";
    case MetricReportGroup::values:
      return "values";
    default:
      return "never reported";
  }
}

MetricsModel apply(std::vector<std::pair<MetricsType, Op>> steps) {
  MetricsModel model;
  for (const auto& [metric, op] : steps)
    model = model.update(metric, op);
  return model;
}

TEST(MetricCatalogueTest, WireNamesKindsAndGroups) {
  // Byte for byte, including the names that do not follow their case.
  const std::vector<std::string_view> expected = {"model_state_changed",
                                                  "splash_screen_skipped",
                                                  "system_available_disk_space",
                                                  "system_startup_disk_usage",
                                                  "client_version_build",
                                                  "system_disk_type_string",
                                                  "system_app_memory_usage",
                                                  "webrtc_version",
                                                  "startup_stream_type",
                                                  "client_version_minor",
                                                  "consent_page_shown",
                                                  "deep_link_launch",
                                                  "webrtc_orvanta_version_lex",
                                                  "client_version_major",
                                                  "determined_system_disk_type",
                                                  "system_free_memory",
                                                  "system_app_cpu_usage",
                                                  "system_startup_cpu_usage",
                                                  "client_version_lex",
                                                  "no_ui",
                                                  "webrtc_orvanta_version",
                                                  "session_type",
                                                  "os_screen_capture_permissions_enabled",
                                                  "os_screen_capture_permissions_configuration_time",
                                                  "startup_splash_screen_launching_time",
                                                  "startup_double_start_check_time",
                                                  "startup_applying_cli_arguments_time",
                                                  "startup_module_initializer_time",
                                                  "app_startup_time",
                                                  "startup_main_module_initiation_time",
                                                  "startup_type_register_time",
                                                  "net_supportconnect_total",
                                                  "user_code_page_time",
                                                  "proxy_updates_combined_time",
                                                  "net_startsupport_total",
                                                  "startup_module_catalog_configuration_time",
                                                  "startup_system_performance_measurement_time",
                                                  "net_socket_successful_total",
                                                  "startup_disable_legacy_accessibility",
                                                  "startup_main_window_show_time",
                                                  "net_webrtc_total",
                                                  "startup_initiating_app_services_time",
                                                  "startup_total_time",
                                                  "net_api_total",
                                                  "startup_reading_installer_config_time",
                                                  "startup_crashreport_configuration_time",
                                                  "net_socket_total",
                                                  "startup_embedded_session_parsing_time",
                                                  "startup_static_app_constructor_time",
                                                  "user_confirmation_page_time",
                                                  "startup_webrtc_lib_load_time",
                                                  "startup_collecting_system_information_time",
                                                  "startup_theme_loading_time",
                                                  "startup_get_session_data_time",
                                                  "startup_clearing_application_state_time",
                                                  "startup_setting_application_settings_time",
                                                  "startup_loggers_configuration_time",
                                                  "app_execution_time",
                                                  "app_first_ui_delay",
                                                  "startup_registered_types",
                                                  "ui_splash_hide",
                                                  "startup_main_window_loaded",
                                                  "ui_splash_show",
                                                  "startup_application_services_initiated",
                                                  "startup_configured_module_catalog",
                                                  "startup_configured_loggers",
                                                  "app_started",
                                                  "startup_main_ui_module_initiated",
                                                  "net_supportconnect",
                                                  "net_startsupport",
                                                  "net_socket",
                                                  "startup_proxy_update_time",
                                                  "proxy_updates_count",
                                                  "user_select_screen_page_views_count",
                                                  "user_error_dialogs_views_count",
                                                  "user_code_page_views_count",
                                                  "user_consent_page_views_count",
                                                  "app_network_time",
                                                  "user_notifications_time",
                                                  "network_unavailable_time",
                                                  "app_cpu",
                                                  "app_mem",
                                                  "sys_cpu",
                                                  "sys_mem"};
  ASSERT_EQ(metricCount, expected.size());
  std::set<std::string_view> distinct;
  for (std::size_t i = 0; i < metricCount; ++i) {
    EXPECT_EQ(metricCatalogue[i].name, expected[i]) << i;
    distinct.insert(metricCatalogue[i].name);
    EXPECT_EQ(metricIdNamed(expected[i]), metricCatalogue[i].id);
  }
  EXPECT_EQ(distinct.size(), metricCount);
  EXPECT_EQ(metricIdNamed("app_cpu "), std::nullopt);

  struct Row {
    MetricId id;
    std::string_view name;
    MetricKind kind;
    MetricReportGroup group;
  };
  const std::vector<Row> rows = {
      {MetricId::isDeepLinkSession, "deep_link_launch", MetricKind::boolean, MetricReportGroup::values},
      {MetricId::consentPage, "user_confirmation_page_time", MetricKind::integer, MetricReportGroup::metrics},
      {MetricId::startupAppMem, "system_app_memory_usage", MetricKind::real, MetricReportGroup::values},
      {MetricId::systemMemoryAvailable, "sys_mem", MetricKind::integer, MetricReportGroup::clientMetrics},
      {MetricId::applicationStart, "app_started", MetricKind::integer, MetricReportGroup::timings},
      {MetricId::systemDiskType, "system_disk_type_string", MetricKind::text, MetricReportGroup::values},
      {MetricId::stateUpdated, "model_state_changed", MetricKind::stateChange, MetricReportGroup::data},
      {MetricId::networkUnavailableTime, "network_unavailable_time", MetricKind::integer,
       MetricReportGroup::data},
      {MetricId::userNotificationsTime, "user_notifications_time", MetricKind::integer,
       MetricReportGroup::data},
  };
  for (const auto& row : rows) {
    const auto& definition = metricDefinition(row.id);
    EXPECT_EQ(definition.name, row.name);
    EXPECT_EQ(definition.kind, row.kind) << row.name;
    EXPECT_EQ(definition.group, row.group) << row.name;
  }

  std::size_t counts[5] = {};
  std::size_t kinds[5] = {};
  for (const auto& definition : metricCatalogue) {
    ++counts[static_cast<int>(definition.group)];
    ++kinds[static_cast<int>(definition.kind)];
  }
  EXPECT_EQ(counts[static_cast<int>(MetricReportGroup::data)], 3u);
  EXPECT_EQ(counts[static_cast<int>(MetricReportGroup::metrics)], 41u);
  EXPECT_EQ(counts[static_cast<int>(MetricReportGroup::timings)], 9u);
  EXPECT_EQ(counts[static_cast<int>(MetricReportGroup::values)], 27u);
  EXPECT_EQ(counts[static_cast<int>(MetricReportGroup::clientMetrics)], 4u);
  EXPECT_EQ(kinds[static_cast<int>(MetricKind::boolean)], 6u);
  EXPECT_EQ(kinds[static_cast<int>(MetricKind::real)], 2u);
  EXPECT_EQ(kinds[static_cast<int>(MetricKind::text)], 7u);
  EXPECT_EQ(kinds[static_cast<int>(MetricKind::integer)], 68u);
}

TEST(MetricCatalogueTest, PlaceholdersAndKindChecks) {
  EXPECT_EQ(MetricsType::placeholder(MetricId::screenCaptureOSPermissions).value(), MetricValue(true));
  EXPECT_EQ(MetricsType::placeholder(MetricId::noUI).value(), MetricValue(false));
  EXPECT_EQ(MetricsType::placeholder(MetricId::availableDiskSpace).value(), MetricValue(0.0));
  EXPECT_EQ(MetricsType::placeholder(MetricId::sessionType).value(), MetricValue(std::string()));
  EXPECT_EQ(MetricsType::placeholder(MetricId::appCPUUsage).value(), MetricValue(std::int64_t{0}));
  EXPECT_THROW(MetricsType(MetricId::appCPUUsage, 1.5), std::invalid_argument);
  EXPECT_THROW(MetricsType(MetricId::noUI, std::int64_t{1}), std::invalid_argument);
}

TEST(MetricsModelTest, OperatorsAndReportedValues) {
  struct Case {
    const char* name;
    MetricsModel model;
    Json expectedMetrics;  // the app report's "metrics" group
  };
  const auto net = MetricId::socketConnection;  // "net_socket_total"
  const std::vector<Case> cases = {
      {"storeOnce twice keeps the first",
       apply({{integer(net, 5), Op::storeOnce}, {integer(net, 9), Op::storeOnce}}),
       {{"net_socket_total", 5}}},
      {"overwrite after sum replaces the container",
       apply({{integer(net, 300), Op::sum}, {integer(net, 250), Op::sum}, {integer(net, 7), Op::overwrite}}),
       {{"net_socket_total", 7}}},
      {"sum after overwrite appends but the overwritten value is reported",
       apply({{integer(net, 7), Op::overwrite}, {integer(net, 3), Op::sum}}),
       {{"net_socket_total", 7}}},
      {"sum after storeOnce keeps the first value",
       apply({{integer(net, 5), Op::storeOnce}, {integer(net, 9), Op::sum}}),
       {{"net_socket_total", 5}}},
      {"sum of Ints is an integer",
       apply({{integer(net, 300), Op::sum}, {integer(net, 250), Op::sum}}),
       {{"net_socket_total", 550}}},
      {"average of Ints is truncated",
       apply({{integer(net, 1), Op::average}, {integer(net, 2), Op::average}}),
       {{"net_socket_total", 1}}},
      {"storeOnce after sum: the sum container stays",
       apply({{integer(net, 2), Op::sum}, {integer(net, 9), Op::storeOnce}}),
       {{"net_socket_total", 2}}},
      {"collection of Ints reports the list",
       apply({{integer(net, 2), Op::collection}, {integer(net, 3), Op::collection}}),
       {{"net_socket_total", {2, 3}}}},
  };
  for (const auto& c : cases) {
    const auto report = c.model.appMetricsReport();
    EXPECT_EQ(report.json, Json({{"start", {{"metrics", c.expectedMetrics}}}}))
        << c.name << ": " << report.json;
    EXPECT_EQ(report.json.dump().find(".0"), std::string::npos) << c.name;
  }

  // Doubles stay doubles.
  const auto disk = MetricId::availableDiskSpace;
  const auto doubles = apply({{MetricsType(disk, 1.0), Op::average}, {MetricsType(disk, 2.0), Op::average}});
  EXPECT_EQ(doubles.appMetricsReport().json.dump(),
            R"({"start":{"values":{"system_available_disk_space":1.5}}})");
  const auto summed = apply({{MetricsType(disk, 1.25), Op::sum}, {MetricsType(disk, 2.0), Op::sum}});
  EXPECT_EQ(summed.appMetricsReport().json.dump(),
            R"({"start":{"values":{"system_available_disk_space":3.25}}})");
  // Texts and Bools travel as they were reported.
  const auto set = apply({{MetricsType(MetricId::systemDiskType, std::string("SSD")), Op::storeOnce},
                          {MetricsType(MetricId::consentPageShown, true), Op::storeOnce},
                          {integer(MetricId::applicationStart, 1714558830000), Op::storeOnce}});
  EXPECT_EQ(set.appMetricsReport().json.dump(),
            R"({"start":{"timings":{"app_started":1714558830000},)"
            R"("values":{"consent_page_shown":true,"system_disk_type_string":"SSD"}}})");
  // An average of Bools has no numeric sum: nothing to report, the entry is left out.
  const auto bools = apply({{MetricsType(MetricId::noUI, true), Op::average}});
  EXPECT_EQ(bools.appMetricsReport().json.dump(), R"({"start":{"values":{}}})");
}

TEST(MetricsModelTest, ReportsKeepGroupsApart) {
  MetricsModel model = apply({{integer(MetricId::appCPUUsage, 12), Op::overwrite},
                              {integer(MetricId::systemMemoryAvailable, 2048), Op::overwrite}});
  StateChangeMetric change;
  change.modelName = "ClientModel";
  model = model.update(MetricsType(MetricId::stateUpdated, StateChangeRecord::of(change)), Op::storeOnce);

  const auto app = model.appMetricsReport();
  EXPECT_EQ(app.json.dump(), R"({"start":{}})");
  EXPECT_EQ(app.notes, (std::vector<Note>{{Note::Level::debug, "Skipping clientMetrics metric values..."},
                                          {Note::Level::debug, "Skipping data metric values..."},
                                          {Note::Level::debug, "Skipping clientMetrics metric values..."}}));
  EXPECT_EQ(model.groupReport(MetricReportGroup::clientMetrics).json.dump(),
            R"({"app_cpu":12,"sys_mem":2048})");

  // Every group stored: the app report never carries the client or data metrics, the client report nothing else.
  MetricsModel all;
  for (const auto& definition : metricCatalogue)
    all = all.update(MetricsType::placeholder(definition.id), Op::sum);
  all = all.withCategory(MetricsModel::ReportCategory::restart);
  const auto full = all.appMetricsReport().json;
  ASSERT_TRUE(full.contains("restart"));
  EXPECT_EQ(full.size(), 1u);
  std::size_t reported = 0;
  for (const auto& [group, values] : full["restart"].items()) {
    for (const auto& [name, value] : values.items()) {
      ++reported;
      const auto id = metricIdNamed(name);
      ASSERT_TRUE(id);
      EXPECT_EQ(std::string(groupKeyForTest(metricDefinition(*id).group)), group) << name;
    }
  }
  // Every metrics, timings and values metric with a numeric placeholder; the six Bools and seven texts have no sum.
  EXPECT_EQ(reported, 41u + 9u + 27u - 6u - 7u);
  const auto client = all.groupReport(MetricReportGroup::clientMetrics).json;
  EXPECT_EQ(client.dump(), R"({"app_cpu":0,"app_mem":0,"sys_cpu":0,"sys_mem":0})");
  EXPECT_EQ(all.appMetricsReport("custom").json.begin().key(), "custom");
}

TEST(MetricsModelTest, StateChangesAreCollectedAndBounded) {
  MetricsModel model;
  for (std::size_t i = 0; i < MetricsModel::stateChangeLimit + 10; ++i) {
    StateChangeMetric change;
    change.modelName = "M" + std::to_string(i);
    model = model.update(MetricsType(MetricId::stateUpdated, StateChangeRecord::of(change)), Op::overwrite);
  }
  const auto& container = model.metricsDictionary.at("model_state_changed");
  EXPECT_EQ(container.operatorType, Op::collection);
  ASSERT_EQ(container.values.size(), MetricsModel::stateChangeLimit);
  EXPECT_EQ(container.valueTypes.size(), MetricsModel::stateChangeLimit);
  EXPECT_EQ(std::get<StateChangeRecord>(container.values.front().value()).modelName, "M10");
  EXPECT_EQ(model.appMetricsReport().json.dump(), R"({"start":{}})");
}

TEST(MetricsModelTest, EmptyContainerIsReportedAsAnError) {
  MetricsModel model;
  model.metricsDictionary["net_socket"] = MetricsModel::MetricContainer{};
  const auto app = model.appMetricsReport();
  EXPECT_EQ(app.json.dump(), R"({"start":{}})");
  EXPECT_EQ(app.notes,
            (std::vector<Note>{
                {Note::Level::error, "Metric net_socket missing category and will not be send to server."}}));
  EXPECT_EQ(model.groupReport(MetricReportGroup::metrics).notes.size(), 1u);
}

TEST(MetricsModelTest, CategoryText) {
  EXPECT_EQ(categoryFromText("restart"), MetricsModel::ReportCategory::restart);
  EXPECT_EQ(categoryFromText("start"), MetricsModel::ReportCategory::start);
  EXPECT_EQ(categoryFromText("Restart"), std::nullopt);
  EXPECT_EQ(categoryText(MetricsModel::ReportCategory::restart), "restart");
}

}  // namespace
}  // namespace orvanta
