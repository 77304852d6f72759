#include "platform/secrets/secret_store_libsecret.h"

#include <libsecret/secret.h>

#include <utility>

#include "base/expected.h"
#include "base/log/log.h"

namespace platform::secrets {
namespace {

constexpr std::string_view kComponent = "SecretStore";

const SecretSchema* schema() {
  static const SecretSchema value = {"com.orvanta.Secret",
                                     SECRET_SCHEMA_NONE,
                                     {
                                         {"name", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     },
                                     0,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};
  return &value;
}

// Logs the failure (never the secret) and releases the error.
bool failed(GError* error, std::string_view what, std::string_view name) {
  if (error == nullptr)
    return false;
  platform::log(LogLevel::error, kComponent,
                std::string(what) + " '" + std::string(name) + "' in the keyring failed: " + error->message);
  g_error_free(error);
  return true;
}

// Whether the Secret Service's name has an owner on the session bus, starting it when the bus knows how; the
// error tells why not. Every call is bounded by `timeout`.
orvanta::Expected<void> secretServiceRuns(std::chrono::milliseconds timeout) {
  constexpr const char* kName = "org.freedesktop.secrets";
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    orvanta::Error failure{std::string("no session bus: ") + (error ? error->message : "unknown")};
    if (error)
      g_error_free(error);
    return failure;
  }
  const int milliseconds = static_cast<int>(timeout.count());
  const auto call = [&](const char* method, GVariant* arguments, const char* type) {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, arguments, G_VARIANT_TYPE(type),
                                       G_DBUS_CALL_FLAGS_NONE, milliseconds, nullptr, &error);
  };
  bool runs = false;
  if (GVariant* owned = call("NameHasOwner", g_variant_new("(s)", kName), "(b)")) {
    gboolean has = FALSE;
    g_variant_get(owned, "(b)", &has);
    g_variant_unref(owned);
    runs = has != FALSE;
    if (!runs) {
      if (GVariant* started = call("StartServiceByName", g_variant_new("(su)", kName, 0u), "(u)")) {
        g_variant_unref(started);
        runs = true;
      }
    }
  }
  orvanta::Expected<void> outcome;
  if (!runs)
    outcome = orvanta::Error{error ? std::string(error->message) : std::string("the service did not start")};
  if (error)
    g_error_free(error);
  g_object_unref(bus);
  return outcome;
}

}  // namespace

LibsecretSecretStore::LibsecretSecretStore(std::string label) : label_(std::move(label)) {}

std::unique_ptr<LibsecretSecretStore> LibsecretSecretStore::connect(std::string label,
                                                                    std::chrono::milliseconds timeout) {
  if (auto runs = secretServiceRuns(timeout); !runs) {
    platform::log(LogLevel::error, kComponent,
                  "No Secret Service on the session bus: " + runs.error().message);
    return nullptr;
  }
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (service == nullptr) {
    failed(error, "Reaching", "Secret Service");
    return nullptr;
  }
  g_object_unref(service);
  return std::make_unique<LibsecretSecretStore>(std::move(label));
}

bool LibsecretSecretStore::store(std::string_view name, std::string_view secret) {
  if (secret.find('\0') != std::string_view::npos) {
    platform::log(LogLevel::error, kComponent,
                  "Storing '" + std::string(name) + "' in the keyring failed: the secret holds a zero byte");
    return false;
  }
  const std::string key(name);
  const std::string value(secret);
  const std::string label = label_ + ": " + key;
  std::lock_guard lock(mutex_);
  GError* error = nullptr;
  const gboolean stored =
      secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                 &error, "name", key.c_str(), nullptr);
  if (failed(error, "Storing", name))
    return false;
  return stored != FALSE;
}

std::optional<std::string> LibsecretSecretStore::load(std::string_view name) {
  const std::string key(name);
  std::lock_guard lock(mutex_);
  GError* error = nullptr;
  gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "name", key.c_str(), nullptr);
  if (failed(error, "Reading", name) || value == nullptr)
    return std::nullopt;
  std::string result(value);
  secret_password_free(value);
  return result;
}

bool LibsecretSecretStore::remove(std::string_view name) {
  const std::string key(name);
  std::lock_guard lock(mutex_);
  GError* error = nullptr;
  // False without an error means there was nothing under the name.
  secret_password_clear_sync(schema(), nullptr, &error, "name", key.c_str(), nullptr);
  return !failed(error, "Removing", name);
}

}  // namespace platform::secrets
