#include "recorder/accessibility/application.h"

#include "recorder/diagnostics/ov_developer_logger.h"

namespace kestrix {

std::shared_ptr<Application> Application::fromRunningApplication(
    std::shared_ptr<platform::AccessibilityBackend> backend,
    const platform::RunningApplication& application) {
  if (!backend || application.terminated || application.pid < 0)
    return nullptr;
  auto element = backend->applicationElement(application.pid);
  return std::make_shared<Application>(std::move(backend), std::move(element));
}

std::shared_ptr<Application> Application::forProcessID(int32_t pid) {
  auto backend = installedBackend();
  if (!backend)
    return nullptr;
  for (const auto& application : backend->runningApplications()) {
    if (application.pid == pid)
      return fromRunningApplication(backend, application);
  }
  return nullptr;
}

std::vector<std::shared_ptr<Application>> Application::all() {
  std::vector<std::shared_ptr<Application>> applications;
  auto backend = installedBackend();
  if (!backend)
    return applications;
  for (const auto& application : backend->runningApplications()) {
    if (application.activationPolicy == platform::ActivationPolicy::prohibited)
      continue;
    if (auto converted = fromRunningApplication(backend, application))
      applications.push_back(std::move(converted));
  }
  return applications;
}

std::vector<std::shared_ptr<Application>> Application::allForBundleID(const std::string& bundleIdentifier) {
  std::vector<std::shared_ptr<Application>> applications;
  auto backend = installedBackend();
  if (!backend)
    return applications;
  for (const auto& application : backend->runningApplications()) {
    if (application.activationPolicy == platform::ActivationPolicy::prohibited ||
        !application.bundleIdentifier || *application.bundleIdentifier != bundleIdentifier)
      continue;
    if (auto converted = fromRunningApplication(backend, application))
      applications.push_back(std::move(converted));
  }
  return applications;
}

AXResult<std::vector<std::shared_ptr<UIElement>>> Application::windows() {
  return arrayAttribute<std::shared_ptr<UIElement>>(Attribute::windows);
}

template <typename Callback>
std::shared_ptr<Observer> Application::makeObserver(Callback callback) {
  auto processId = pid();
  AXError error = processId.error();
  if (!processId.failed()) {
    auto observer = Observer::create(backend_, *processId, std::move(callback));
    if (!observer.failed())
      return *observer;
    error = observer.error();
  }
  // An application that has quit is no failure; anything else is reported and answered the same way, since
  // the caller can only check for an observer.
  if (error != AXError::invalidUIElement) {
    OVDeveloperLogger::log().log(OVDeveloperLogTier::enhancedlogging,
                                 "createObserver failed: " + axErrorText(error));
  }
  return nullptr;
}

std::shared_ptr<Observer> Application::createObserver(Observer::Callback callback) {
  return makeObserver(std::move(callback));
}

std::shared_ptr<Observer> Application::createObserver(Observer::CallbackWithInfo callback) {
  return makeObserver(std::move(callback));
}

}  // namespace kestrix
