#include "platform/accessibility/accessibility_backend_atspi.h"

#include <atspi/atspi.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/accessibility/atspi_mapping.h"
#include "base/log/log.h"

namespace platform {
namespace {

constexpr std::string_view kComponent = "Accessibility";
// The time-out of a call to an application when neither the element nor the system-wide element has one.
constexpr float kDefaultTimeoutSeconds = 6.0F;
// Bounds on what one answer of another application may make us read.
constexpr int kMaxChildren = 2000;
constexpr int kMaxTextCharacters = 1024;
constexpr int kMaxHitDepth = 64;
constexpr int kMaxFallbackChildren = 200;

// The bus events the observers can register, by notification name.
struct EventMapping {
  const char* event;
  const char* notification;
};
// Every application sends the events someone listens to, so only these few (no text changes, which come
// with every key) are listened to.
constexpr EventMapping kEvents[] = {
    {"window:activate", "AXMainWindowChanged"},
    {"window:create", "AXWindowCreated"},
    {"object:state-changed:focused", "AXFocusedUIElementChanged"},
    {"object:state-changed:checked", "AXValueChanged"},
};
// How long the accessibility space's origin is taken as known; displays change rarely, positions are read
// often.
constexpr std::chrono::seconds kOriginLifetime{1};
constexpr const char* kDeactivateEvent = "window:deactivate";

std::string takeText(gchar* text) {
  if (text == nullptr)
    return {};
  std::string result(text);
  g_free(text);
  return result;
}

// A GError the calls fill in, freed at the end of the scope.
class CallError final {
 public:
  CallError() = default;
  ~CallError() { clear(); }
  CallError(const CallError&) = delete;
  CallError& operator=(const CallError&) = delete;
  GError** out() {
    clear();
    return &error_;
  }
  bool failed() const { return error_ != nullptr; }
  // What the bus's failure means to the caller: the application took too long, it is gone, or else.
  AXError code() const {
    if (error_ == nullptr)
      return AXError::success;
    return axErrorForBusFailure(error_->message != nullptr ? error_->message : "");
  }

 private:
  void clear() {
    if (error_ != nullptr)
      g_error_free(error_);
    error_ = nullptr;
  }
  GError* error_ = nullptr;
};

class Core;

// An element of the accessibility bus (or the system-wide element, or an application that is not there).
class AtspiElement final : public AXElement {
 public:
  enum class Kind { systemWide, node, missingApplication };

  AtspiElement(std::shared_ptr<Core> core, Kind kind, AtspiAccessible* accessible, int32_t pid);
  ~AtspiElement() override;

  bool equals(const AXElement& other) const override {
    const auto* element = dynamic_cast<const AtspiElement*>(&other);
    return element != nullptr && element->kind == kind && element->key == key && element->pid == pid;
  }
  std::string debugDescription() const override {
    switch (kind) {
      case Kind::systemWide:
        return "<system-wide>";
      case Kind::missingApplication:
        return "<no application pid=" + std::to_string(pid) + ">";
      case Kind::node:
        break;
    }
    return "<" + key + ">";
  }

  const std::shared_ptr<Core> core;
  const Kind kind;
  AtspiAccessible* const accessible;  // one reference held; null unless a node
  const int32_t pid;
  const std::string key;  // bus name and object path
  mutable std::atomic<float> timeout{0};
};

std::string keyOf(AtspiAccessible* accessible) {
  if (accessible == nullptr)
    return {};
  auto* object = ATSPI_OBJECT(accessible);
  std::string bus = object->app != nullptr && object->app->bus_name != nullptr ? object->app->bus_name : "";
  return bus + (object->path != nullptr ? object->path : "");
}

class AtspiObserver final : public AXObserverHandle {
 public:
  AtspiObserver(int32_t pid, AXObserverCallback callback) : pid(pid), callback(std::move(callback)) {}

  const int32_t pid;
  const AXObserverCallback callback;
  std::mutex lock;
  // notification -> element keys; "" stands for the whole application.
  std::map<std::string, std::set<std::string>> registrations;
  bool attached = false;
};

class ActivationWatch final : public AXObserverHandle {
 public:
  explicit ActivationWatch(AccessibilityBackend::ActivationCallback callback)
      : callback(std::move(callback)) {}
  const AccessibilityBackend::ActivationCallback callback;
};

// The thread that owns every libatspi object and call, with its own main context.
class Core final : public std::enable_shared_from_this<Core> {
 public:
  explicit Core(AtspiBackendSettings settings) : settings_(std::move(settings)) {}

  ~Core() {
    {
      std::lock_guard guard(lock_);
      running_ = false;
    }
    if (thread_.joinable()) {
      if (std::this_thread::get_id() == thread_.get_id()) {
        thread_.detach();
      } else {
        attach([this] {
          if (listener_ != nullptr) {
            for (const auto& mapping : kEvents)
              atspi_event_listener_deregister(listener_, mapping.event, nullptr);
            atspi_event_listener_deregister(listener_, kDeactivateEvent, nullptr);
            g_object_unref(listener_);
            listener_ = nullptr;
          }
          g_main_loop_quit(loop_);
        });
        thread_.join();
      }
    }
    if (loop_ != nullptr)
      g_main_loop_unref(loop_);
    if (context_ != nullptr)
      g_main_context_unref(context_);
  }

  orvanta::Expected<void> start() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::promise<std::string> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] { threadMain(ready); });
    auto error = started.get();
    if (!error.empty()) {
      thread_.join();
      return orvanta::Error{std::move(error)};
    }
    std::lock_guard guard(lock_);
    running_ = true;
    return {};
  }

  bool onThread() const { return std::this_thread::get_id() == threadId_; }

  // Runs `work` on the thread and waits for it; nothing when the thread has ended.
  template <typename Work>
  auto run(Work work) -> std::optional<decltype(work())> {
    if (onThread())
      return work();
    using Result = decltype(work());
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    auto future = task->get_future();
    if (!post([task] { (*task)(); }))
      return std::nullopt;
    return future.get();
  }

  // Queues `work` on the thread; false when the thread has ended.
  bool post(std::function<void()> work) {
    std::lock_guard guard(lock_);
    if (!running_)
      return false;
    attach(std::move(work));
    return true;
  }

  // Applies the time-out in force for calls on behalf of `element`. Thread only.
  void applyTimeout(const AtspiElement& element) {
    float seconds = element.timeout.load();
    if (!(seconds > 0))
      seconds = systemWideTimeout_.load();
    if (!(seconds > 0))
      seconds = kDefaultTimeoutSeconds;
    int milliseconds = std::max(1, static_cast<int>(std::ceil(std::min(seconds, 3600.0F) * 1000.0F)));
    if (milliseconds != appliedTimeout_) {
      atspi_set_timeout(milliseconds, milliseconds);
      appliedTimeout_ = milliseconds;
    }
  }

  std::atomic<float> systemWideTimeout_{0};
  const AtspiBackendSettings settings_;

  // The accessibility space's origin in root-window coordinates, asked of the settings at most once a second.
  AXPoint origin() {
    std::lock_guard guard(originLock_);
    auto now = std::chrono::steady_clock::now();
    if (!originKnown_ || now - originFetched_ >= kOriginLifetime) {
      origin_ = settings_.origin ? settings_.origin() : AXPoint{};
      originFetched_ = now;
      originKnown_ = true;
    }
    return origin_;
  }

  void addObserver(const std::shared_ptr<AtspiObserver>& observer) {
    std::lock_guard guard(lock_);
    observers_.push_back(observer);
  }
  void addActivationWatch(const std::shared_ptr<ActivationWatch>& watch) {
    std::lock_guard guard(lock_);
    activationWatches_.push_back(watch);
  }

  // Thread only: an element for an accessible whose reference the caller hands over.
  AXElementRef wrap(AtspiAccessible* owned) {
    if (owned == nullptr)
      return nullptr;
    return std::make_shared<AtspiElement>(shared_from_this(), AtspiElement::Kind::node, owned, 0);
  }

 private:
  static gboolean runQueued(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
  }
  static void dropQueued(gpointer data) { delete static_cast<std::function<void()>*>(data); }

  void attach(std::function<void()> work) {
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, &Core::runQueued, new std::function<void()>(std::move(work)),
                          &Core::dropQueued);
    g_source_attach(source, context_);
    g_source_unref(source);
  }

  void threadMain(std::promise<std::string>& ready) {
    threadId_ = std::this_thread::get_id();
    g_main_context_push_thread_default(context_);
    int initialised = atspi_init();
    if (initialised > 1) {
      g_main_context_pop_thread_default(context_);
      ready.set_value("the accessibility bus cannot be reached");
      return;
    }
    atspi_set_main_context(context_);
    listener_ = atspi_event_listener_new(&Core::onEvent, this, nullptr);
    for (const auto& mapping : kEvents) {
      CallError error;
      if (!atspi_event_listener_register(listener_, mapping.event, error.out()))
        log(LogLevel::warning, kComponent, std::string("Cannot listen to ") + mapping.event);
    }
    CallError error;
    atspi_event_listener_register(listener_, kDeactivateEvent, error.out());
    ready.set_value(std::string());
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  }

  static void onEvent(AtspiEvent* event, void* data) {
    static_cast<Core*>(data)->handleEvent(event);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
  }

  void handleEvent(AtspiEvent* event) {
    if (event == nullptr || event->type == nullptr || event->source == nullptr)
      return;
    std::string type = event->type;
    CallError error;
    int32_t pid = atspi_accessible_get_process_id(event->source, error.out());
    if (error.failed())
      return;
    if (type.rfind(kDeactivateEvent, 0) == 0) {
      if (pid == activePid_)
        activePid_ = 0;
      return;
    }
    if (type.rfind("window:activate", 0) == 0 && pid != activePid_) {
      activePid_ = pid;
      tellActivation(event->source, pid);
    }
    // Focus leaving an element is no notification.
    if (type.rfind("object:state-changed:focused", 0) == 0 && event->detail1 == 0)
      return;
    const char* notification = nullptr;
    for (const auto& mapping : kEvents) {
      if (type.rfind(mapping.event, 0) == 0) {
        notification = mapping.notification;
        break;
      }
    }
    if (notification == nullptr)
      return;
    std::vector<std::shared_ptr<AtspiObserver>> targets;
    {
      std::lock_guard guard(lock_);
      std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
      for (const auto& weak : observers_) {
        if (auto observer = weak.lock(); observer && observer->pid == pid)
          targets.push_back(std::move(observer));
      }
    }
    if (targets.empty())
      return;
    const std::string sourceKey = keyOf(event->source);
    AXElementRef element = wrap(ATSPI_ACCESSIBLE(g_object_ref(event->source)));
    for (const auto& observer : targets) {
      bool wanted = false;
      {
        std::lock_guard guard(observer->lock);
        auto found = observer->registrations.find(notification);
        wanted = observer->attached && found != observer->registrations.end() &&
                 (found->second.count("") != 0 || found->second.count(sourceKey) != 0);
      }
      if (wanted)
        observer->callback(element, notification, AXInfo{});
    }
  }

  void tellActivation(AtspiAccessible* source, int32_t pid) {
    std::vector<std::shared_ptr<ActivationWatch>> watches;
    {
      std::lock_guard guard(lock_);
      std::erase_if(activationWatches_, [](const auto& weak) { return weak.expired(); });
      for (const auto& weak : activationWatches_) {
        if (auto watch = weak.lock())
          watches.push_back(std::move(watch));
      }
    }
    if (watches.empty())
      return;
    RunningApplication application;
    application.pid = pid;
    CallError error;
    AtspiAccessible* owner = atspi_accessible_get_application(source, error.out());
    if (owner != nullptr) {
      CallError nameError;
      application.localizedName = takeText(atspi_accessible_get_name(owner, nameError.out()));
      g_object_unref(owner);
    }
    if (!application.localizedName.empty())
      application.bundleIdentifier = application.localizedName;
    for (const auto& watch : watches)
      watch->callback(application);
  }

  std::mutex originLock_;
  bool originKnown_ = false;
  AXPoint origin_;
  std::chrono::steady_clock::time_point originFetched_;

  std::mutex lock_;
  bool running_ = false;
  std::vector<std::weak_ptr<AtspiObserver>> observers_;
  std::vector<std::weak_ptr<ActivationWatch>> activationWatches_;

  // Thread only.
  int appliedTimeout_ = 0;
  int32_t activePid_ = 0;
  AtspiEventListener* listener_ = nullptr;

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::thread::id threadId_;
};

AtspiElement::AtspiElement(std::shared_ptr<Core> core, Kind kind, AtspiAccessible* accessible, int32_t pid)
    : core(std::move(core)), kind(kind), accessible(accessible), pid(pid), key(keyOf(accessible)) {}

AtspiElement::~AtspiElement() {
  if (accessible == nullptr)
    return;
  AtspiAccessible* owned = accessible;
  if (core->onThread())
    g_object_unref(owned);
  else
    core->post([owned] { g_object_unref(owned); });
}

// ---- reading the tree (all on the core's thread) ----

struct Node {
  AtspiAccessible* accessible = nullptr;
  int role = ATSPI_ROLE_INVALID;
  bool topLevel = false;  // a window: a child of an application
};

AXError describe(AtspiAccessible* accessible, Node& node) {
  CallError error;
  node.accessible = accessible;
  node.role = atspi_accessible_get_role(accessible, error.out());
  if (error.failed())
    return error.code();
  if (node.role == ATSPI_ROLE_APPLICATION)
    return AXError::success;
  AtspiAccessible* parent = atspi_accessible_get_parent(accessible, error.out());
  if (parent != nullptr) {
    CallError roleError;
    node.topLevel = atspi_accessible_get_role(parent, roleError.out()) == ATSPI_ROLE_APPLICATION;
    g_object_unref(parent);
  }
  return AXError::success;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
  AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
  if (states == nullptr)
    return false;
  bool result = atspi_state_set_contains(states, state);
  g_object_unref(states);
  return result;
}

// The extents in root-window coordinates.
std::optional<AXRect> rootExtents(AtspiAccessible* accessible, AXError* failure = nullptr) {
  AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
  if (component == nullptr) {
    if (failure != nullptr)
      *failure = AXError::attributeUnsupported;
    return std::nullopt;
  }
  CallError error;
  AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, error.out());
  g_object_unref(component);
  if (rect == nullptr || error.failed()) {
    if (failure != nullptr)
      *failure = error.failed() ? error.code() : AXError::failure;
    if (rect != nullptr)
      g_free(rect);
    return std::nullopt;
  }
  AXRect result{static_cast<double>(rect->x), static_cast<double>(rect->y), static_cast<double>(rect->width),
                static_cast<double>(rect->height)};
  g_free(rect);
  return result;
}

std::vector<AtspiAccessible*> childrenOf(AtspiAccessible* accessible,
                                         AXError& failure,
                                         int limit = kMaxChildren) {
  std::vector<AtspiAccessible*> children;
  CallError error;
  int count = atspi_accessible_get_child_count(accessible, error.out());
  if (error.failed()) {
    failure = error.code();
    return children;
  }
  for (int index = 0; index < std::min(count, limit); ++index) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, index, error.out());
    if (child != nullptr)
      children.push_back(child);
  }
  failure = AXError::success;
  return children;
}

std::string textOf(AtspiAccessible* accessible) {
  AtspiText* text = atspi_accessible_get_text_iface(accessible);
  if (text == nullptr)
    return {};
  CallError error;
  int count = atspi_text_get_character_count(text, error.out());
  std::string result;
  if (!error.failed() && count > 0)
    result = takeText(atspi_text_get_text(text, 0, std::min(count, kMaxTextCharacters), error.out()));
  g_object_unref(text);
  return result;
}

std::string actionName(std::string name) {
  if (name == "press" || name == "click" || name == "activate" || name == "Press" || name == "Click")
    return "AXPress";
  if (name == "showMenu" || name == "ShowMenu")
    return "AXShowMenu";
  if (name == "increment" || name == "Increment")
    return "AXIncrement";
  if (name == "decrement" || name == "Decrement")
    return "AXDecrement";
  return name;
}

class AtspiBackend final : public AccessibilityBackend {
 public:
  explicit AtspiBackend(std::shared_ptr<Core> core) : core_(std::move(core)) {
    systemWide_ = std::make_shared<AtspiElement>(core_, AtspiElement::Kind::systemWide, nullptr, 0);
  }

  bool isProcessTrusted(bool) override {
    auto reachable = core_->run([] {
      AtspiAccessible* desktop = atspi_get_desktop(0);
      if (desktop == nullptr)
        return false;
      CallError error;
      atspi_accessible_get_child_count(desktop, error.out());
      g_object_unref(desktop);
      return !error.failed();
    });
    return reachable.value_or(false);
  }

  AXElementRef systemWideElement() override { return systemWide_; }

  AXElementRef applicationElement(int32_t pid) override {
    auto found = core_->run([this, pid]() -> AXElementRef {
      AtspiAccessible* desktop = atspi_get_desktop(0);
      if (desktop == nullptr)
        return nullptr;
      AXError failure = AXError::success;
      AXElementRef result;
      for (AtspiAccessible* application : childrenOf(desktop, failure)) {
        CallError error;
        if (!result &&
            static_cast<int32_t>(atspi_accessible_get_process_id(application, error.out())) == pid &&
            !error.failed())
          result = core_->wrap(application);
        else
          g_object_unref(application);
      }
      g_object_unref(desktop);
      return result;
    });
    if (found && *found)
      return *found;
    return std::make_shared<AtspiElement>(core_, AtspiElement::Kind::missingApplication, nullptr, pid);
  }

  AXError copyAttributeNames(const AXElementRef& element, std::vector<std::string>& names) override {
    return onNode(element, [&](const AtspiElement&, const Node& node) {
      names = {"AXRole",   "AXRoleDescription", "AXTitle",   "AXDescription",
               "AXParent", "AXChildren",        "AXEnabled", "AXFocused"};
      if (!axRoleNamesFor(node.role, node.topLevel).subrole.empty())
        names.push_back("AXSubrole");
      AXValue value;
      if (readValue(node, value) == AXError::success)
        names.push_back("AXValue");
      AtspiComponent* component = atspi_accessible_get_component_iface(node.accessible);
      if (component != nullptr) {
        g_object_unref(component);
        names.insert(names.end(), {"AXPosition", "AXSize", "AXFrame"});
      }
      if (node.role == ATSPI_ROLE_APPLICATION)
        names.insert(names.end(),
                     {"AXWindows", "AXMainWindow", "AXFocusedWindow", "AXFrontmost", "AXIdentifier"});
      if (node.topLevel)
        names.insert(names.end(), {"AXMain", "AXMinimized"});
      return AXError::success;
    });
  }

  AXError copyAttributeValue(const AXElementRef& element,
                             std::string_view attribute,
                             AXValue& value) override {
    std::string name(attribute);
    return onNode(element, [&](const AtspiElement& target, const Node& node) {
      return readAttribute(target, node, name, value);
    });
  }

  AXError copyAttributeValues(const AXElementRef& element,
                              std::string_view attribute,
                              int64_t index,
                              int64_t maxValues,
                              AXArray& values) override {
    AXValue value;
    AXError status = copyAttributeValue(element, attribute, value);
    if (status != AXError::success)
      return status;
    const auto* array = value.get<AXArray>();
    if (array == nullptr || index < 0 || maxValues < 0)
      return AXError::illegalArgument;
    values.clear();
    for (int64_t at = index; at < static_cast<int64_t>(array->size()) && at - index < maxValues; ++at)
      values.push_back((*array)[static_cast<std::size_t>(at)]);
    return AXError::success;
  }

  AXError getAttributeValueCount(const AXElementRef& element,
                                 std::string_view attribute,
                                 int64_t& count) override {
    AXValue value;
    AXError status = copyAttributeValue(element, attribute, value);
    if (status != AXError::success)
      return status;
    const auto* array = value.get<AXArray>();
    if (array == nullptr)
      return AXError::illegalArgument;
    count = static_cast<int64_t>(array->size());
    return AXError::success;
  }

  AXError isAttributeSettable(const AXElementRef& element,
                              std::string_view attribute,
                              bool& settable) override {
    std::string name(attribute);
    return onNode(element, [&](const AtspiElement& target, const Node& node) {
      AXValue value;
      AXError status = readAttribute(target, node, name, value);
      if (status != AXError::success && status != AXError::noValue)
        return status;
      settable = name == "AXFocused" && hasState(node.accessible, ATSPI_STATE_FOCUSABLE);
      return AXError::success;
    });
  }

  AXError setAttributeValue(const AXElementRef& element,
                            std::string_view attribute,
                            const AXValue& value) override {
    std::string name(attribute);
    return onNode(element, [&](const AtspiElement&, const Node& node) {
      const auto* flag = value.get<bool>();
      if (name != "AXFocused")
        return AXError::attributeUnsupported;
      if (flag == nullptr)
        return AXError::illegalArgument;
      if (!*flag)
        return AXError::success;
      AtspiComponent* component = atspi_accessible_get_component_iface(node.accessible);
      if (component == nullptr)
        return AXError::attributeUnsupported;
      CallError error;
      bool done = atspi_component_grab_focus(component, error.out());
      g_object_unref(component);
      return error.failed() ? error.code() : done ? AXError::success : AXError::cannotComplete;
    });
  }

  AXError copyMultipleAttributeValues(const AXElementRef& element,
                                      const std::vector<std::string>& attributes,
                                      AXArray& values) override {
    return onNode(element, [&](const AtspiElement& target, const Node& node) {
      values.clear();
      for (const auto& name : attributes) {
        AXValue value;
        AXError status = readAttribute(target, node, name, value);
        if (status == AXError::success)
          values.push_back(std::move(value));
        else if (status == AXError::noValue)
          values.push_back(AXNull{});
        else
          values.push_back(AXErrorValue{status});
      }
      return AXError::success;
    });
  }

  AXError copyParameterizedAttributeNames(const AXElementRef& element,
                                          std::vector<std::string>& names) override {
    return onNode(element, [&](const AtspiElement&, const Node&) {
      names.clear();
      return AXError::success;
    });
  }

  AXError copyParameterizedAttributeValue(const AXElementRef& element,
                                          std::string_view,
                                          const AXValue&,
                                          AXValue&) override {
    return onNode(
        element, [](const AtspiElement&, const Node&) { return AXError::parameterizedAttributeUnsupported; });
  }

  AXError copyActionNames(const AXElementRef& element, std::vector<std::string>& names) override {
    return onNode(element, [&](const AtspiElement&, const Node& node) {
      names.clear();
      AtspiAction* action = atspi_accessible_get_action_iface(node.accessible);
      if (action == nullptr)
        return AXError::success;
      CallError error;
      int count = atspi_action_get_n_actions(action, error.out());
      for (int index = 0; index < std::min(count, 64); ++index)
        names.push_back(actionName(takeText(atspi_action_get_action_name(action, index, error.out()))));
      g_object_unref(action);
      return AXError::success;
    });
  }

  AXError copyActionDescription(const AXElementRef& element,
                                std::string_view wanted,
                                std::string& description) override {
    std::string name(wanted);
    return withAction(element, name, [&](AtspiAction* action, int index) {
      CallError error;
      description = takeText(atspi_action_get_action_description(action, index, error.out()));
      return error.failed() ? error.code() : AXError::success;
    });
  }

  AXError performAction(const AXElementRef& element, std::string_view wanted) override {
    std::string name(wanted);
    return withAction(element, name, [&](AtspiAction* action, int index) {
      CallError error;
      atspi_action_do_action(action, index, error.out());
      return error.failed() ? error.code() : AXError::success;
    });
  }

  AXError getPid(const AXElementRef& element, int32_t& pid) override {
    const auto* target = dynamic_cast<const AtspiElement*>(element.get());
    if (target == nullptr || target->kind == AtspiElement::Kind::systemWide)
      return AXError::illegalArgument;
    if (target->kind == AtspiElement::Kind::missingApplication)
      return AXError::invalidUIElement;
    auto status = core_->run([&] {
      core_->applyTimeout(*target);
      CallError error;
      pid = atspi_accessible_get_process_id(target->accessible, error.out());
      return error.failed() ? error.code() : AXError::success;
    });
    return status.value_or(AXError::cannotComplete);
  }

  AXError setMessagingTimeout(const AXElementRef& element, float seconds) override {
    const auto* target = dynamic_cast<const AtspiElement*>(element.get());
    if (target == nullptr)
      return AXError::illegalArgument;
    if (target->kind == AtspiElement::Kind::missingApplication)
      return AXError::invalidUIElement;
    target->timeout = seconds;
    if (target->kind == AtspiElement::Kind::systemWide)
      core_->systemWideTimeout_ = seconds;
    return AXError::success;
  }

  AXError copyElementAtPosition(const AXElementRef& element, float x, float y, AXElementRef& found) override {
    const auto* target = dynamic_cast<const AtspiElement*>(element.get());
    if (target == nullptr)
      return AXError::illegalArgument;
    if (target->kind == AtspiElement::Kind::missingApplication)
      return AXError::invalidUIElement;
    AXPoint origin = core_->origin();
    const double rootX = x + origin.x;
    const double rootY = y + origin.y;
    // The stacking order is asked off the bus thread: it is the window system's, not the bus's.
    std::vector<StackedWindow> stacking;
    if (target->kind == AtspiElement::Kind::systemWide || isApplication(*target))
      stacking = core_->settings_.stacking ? core_->settings_.stacking() : std::vector<StackedWindow>{};
    auto status = core_->run([&]() -> AXError {
      core_->applyTimeout(*target);
      std::vector<AtspiAccessible*> windows;
      if (target->kind == AtspiElement::Kind::systemWide) {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (desktop == nullptr)
          return AXError::cannotComplete;
        AXError failure = AXError::success;
        for (AtspiAccessible* application : childrenOf(desktop, failure)) {
          AXError ignored = AXError::success;
          for (AtspiAccessible* window : childrenOf(application, ignored))
            windows.push_back(window);
          g_object_unref(application);
        }
        g_object_unref(desktop);
      } else {
        Node node;
        if (AXError status = describe(target->accessible, node); status != AXError::success)
          return status;
        if (node.role != ATSPI_ROLE_APPLICATION) {
          AtspiAccessible* deepest =
              descend(ATSPI_ACCESSIBLE(g_object_ref(target->accessible)), rootX, rootY);
          found = core_->wrap(deepest);
          return AXError::success;
        }
        AXError failure = AXError::success;
        windows = childrenOf(target->accessible, failure);
        if (failure != AXError::success)
          return failure;
      }
      std::vector<WindowCandidate> candidates;
      for (AtspiAccessible* window : windows) {
        WindowCandidate candidate;
        CallError error;
        candidate.pid = atspi_accessible_get_process_id(window, error.out());
        auto extents = hasState(window, ATSPI_STATE_SHOWING) ? rootExtents(window) : std::nullopt;
        if (extents)
          candidate.frame = *extents;
        candidate.active = hasState(window, ATSPI_STATE_ACTIVE);
        candidates.push_back(candidate);
      }
      auto order = hitTestOrder(candidates, stacking, rootX, rootY);
      AXError result = AXError::noValue;
      if (!order.empty()) {
        AtspiAccessible* window = windows[order.front()];
        found = core_->wrap(descend(ATSPI_ACCESSIBLE(g_object_ref(window)), rootX, rootY));
        result = AXError::success;
      }
      for (AtspiAccessible* window : windows)
        g_object_unref(window);
      return result;
    });
    return status.value_or(AXError::cannotComplete);
  }

  AXError createObserver(int32_t pid,
                         AXObserverCallback callback,
                         std::shared_ptr<AXObserverHandle>& observer) override {
    if (pid <= 0 || !callback)
      return AXError::illegalArgument;
    auto created = std::make_shared<AtspiObserver>(pid, std::move(callback));
    core_->addObserver(created);
    observer = created;
    return AXError::success;
  }

  AXError addNotification(AXObserverHandle& handle,
                          const AXElementRef& element,
                          std::string_view notification) override {
    auto* observer = dynamic_cast<AtspiObserver*>(&handle);
    if (observer == nullptr)
      return AXError::invalidUIElementObserver;
    if (!isKnownNotification(notification))
      return AXError::notificationUnsupported;
    auto key = registrationKey(element);
    if (!key)
      return AXError::invalidUIElement;
    std::lock_guard guard(observer->lock);
    bool added = observer->registrations[std::string(notification)].insert(*key).second;
    return added ? AXError::success : AXError::notificationAlreadyRegistered;
  }

  AXError removeNotification(AXObserverHandle& handle,
                             const AXElementRef& element,
                             std::string_view notification) override {
    auto* observer = dynamic_cast<AtspiObserver*>(&handle);
    if (observer == nullptr)
      return AXError::invalidUIElementObserver;
    auto key = registrationKey(element);
    if (!key)
      return AXError::invalidUIElement;
    std::lock_guard guard(observer->lock);
    auto found = observer->registrations.find(std::string(notification));
    if (found == observer->registrations.end() || found->second.erase(*key) == 0)
      return AXError::notificationNotRegistered;
    return AXError::success;
  }

  void attachObserver(AXObserverHandle& handle) override {
    if (auto* observer = dynamic_cast<AtspiObserver*>(&handle)) {
      std::lock_guard guard(observer->lock);
      observer->attached = true;
    }
  }

  void detachObserver(AXObserverHandle& handle) override {
    if (auto* observer = dynamic_cast<AtspiObserver*>(&handle)) {
      std::lock_guard guard(observer->lock);
      observer->attached = false;
    }
  }

  std::vector<RunningApplication> runningApplications() override {
    auto listed = core_->run([] {
      std::vector<RunningApplication> applications;
      AtspiAccessible* desktop = atspi_get_desktop(0);
      if (desktop == nullptr)
        return applications;
      AXError failure = AXError::success;
      for (AtspiAccessible* accessible : childrenOf(desktop, failure)) {
        RunningApplication application;
        CallError error;
        application.pid = atspi_accessible_get_process_id(accessible, error.out());
        if (!error.failed()) {
          application.localizedName = takeText(atspi_accessible_get_name(accessible, error.out()));
          if (!application.localizedName.empty())
            application.bundleIdentifier = application.localizedName;
          int windows = atspi_accessible_get_child_count(accessible, error.out());
          application.activationPolicy =
              windows > 0 ? ActivationPolicy::regular : ActivationPolicy::accessory;
          applications.push_back(std::move(application));
        }
        g_object_unref(accessible);
      }
      g_object_unref(desktop);
      return applications;
    });
    return listed.value_or(std::vector<RunningApplication>{});
  }

  std::shared_ptr<AXObserverHandle> observeActivations(ActivationCallback callback) override {
    if (!callback)
      return nullptr;
    auto watch = std::make_shared<ActivationWatch>(std::move(callback));
    core_->addActivationWatch(watch);
    return watch;
  }

 private:
  static bool isKnownNotification(std::string_view notification) {
    for (const auto& mapping : kEvents) {
      if (notification == mapping.notification)
        return true;
    }
    return false;
  }

  bool isApplication(const AtspiElement& element) {
    if (element.kind != AtspiElement::Kind::node)
      return false;
    auto role = core_->run([&] {
      CallError error;
      return atspi_accessible_get_role(element.accessible, error.out());
    });
    return role && *role == ATSPI_ROLE_APPLICATION;
  }

  // "" for an application (its whole tree), else the element's own key.
  std::optional<std::string> registrationKey(const AXElementRef& element) {
    const auto* target = dynamic_cast<const AtspiElement*>(element.get());
    if (target == nullptr || target->kind != AtspiElement::Kind::node)
      return std::nullopt;
    return isApplication(*target) ? std::string() : target->key;
  }

  template <typename Work>
  AXError onNode(const AXElementRef& element, Work work) {
    const auto* target = dynamic_cast<const AtspiElement*>(element.get());
    if (target == nullptr)
      return AXError::illegalArgument;
    if (target->kind == AtspiElement::Kind::missingApplication)
      return AXError::invalidUIElement;
    auto status = core_->run([&]() -> AXError {
      core_->applyTimeout(*target);
      Node node;
      if (target->kind == AtspiElement::Kind::systemWide) {
        node.role = ATSPI_ROLE_INVALID;
        return work(*target, node);
      }
      if (AXError status = describe(target->accessible, node); status != AXError::success)
        return status;
      return work(*target, node);
    });
    return status.value_or(AXError::cannotComplete);
  }

  template <typename Work>
  AXError withAction(const AXElementRef& element, const std::string& wanted, Work work) {
    return onNode(element, [&](const AtspiElement&, const Node& node) {
      if (node.accessible == nullptr)
        return AXError::actionUnsupported;
      AtspiAction* action = atspi_accessible_get_action_iface(node.accessible);
      if (action == nullptr)
        return AXError::actionUnsupported;
      CallError error;
      int count = atspi_action_get_n_actions(action, error.out());
      AXError result = AXError::actionUnsupported;
      for (int index = 0; index < std::min(count, 64); ++index) {
        if (actionName(takeText(atspi_action_get_action_name(action, index, error.out()))) == wanted) {
          result = work(action, index);
          break;
        }
      }
      g_object_unref(action);
      return result;
    });
  }

  // The deepest showing element at a root-window point inside `start` (whose reference it takes).
  AtspiAccessible* descend(AtspiAccessible* start, double rootX, double rootY) {
    AtspiAccessible* current = start;
    for (int depth = 0; depth < kMaxHitDepth; ++depth) {
      AtspiAccessible* child = nullptr;
      if (AtspiComponent* component = atspi_accessible_get_component_iface(current)) {
        CallError error;
        child = atspi_component_get_accessible_at_point(component, static_cast<gint>(rootX),
                                                        static_cast<gint>(rootY), ATSPI_COORD_TYPE_SCREEN,
                                                        error.out());
        g_object_unref(component);
      }
      if (child == nullptr)
        child = childAtByExtents(current, rootX, rootY);
      if (child == nullptr || keyOf(child) == keyOf(current)) {
        if (child != nullptr)
          g_object_unref(child);
        break;
      }
      g_object_unref(current);
      current = child;
    }
    return current;
  }

  // For toolkits that do not answer the point query: the last showing child whose extents hold the point.
  AtspiAccessible* childAtByExtents(AtspiAccessible* parent, double rootX, double rootY) {
    AXError failure = AXError::success;
    AtspiAccessible* result = nullptr;
    for (AtspiAccessible* child : childrenOf(parent, failure, kMaxFallbackChildren)) {
      auto extents = hasState(child, ATSPI_STATE_SHOWING) ? rootExtents(child) : std::nullopt;
      if (extents && rectContains(*extents, rootX, rootY)) {
        if (result != nullptr)
          g_object_unref(result);
        result = child;
      } else {
        g_object_unref(child);
      }
    }
    return result;
  }

  AXArray elementArray(std::vector<AtspiAccessible*> accessibles) {
    AXArray array;
    for (AtspiAccessible* accessible : accessibles)
      array.push_back(core_->wrap(accessible));
    return array;
  }

  AXError readValue(const Node& node, AXValue& value) {
    // A password's text never leaves the application through us, whatever the toolkit would answer.
    if (isPasswordRole(node.role)) {
      value = std::string();
      return AXError::success;
    }
    if (isCheckableRole(node.role)) {
      bool on =
          hasState(node.accessible, ATSPI_STATE_CHECKED) || hasState(node.accessible, ATSPI_STATE_PRESSED);
      value = static_cast<int64_t>(on ? 1 : 0);
      return AXError::success;
    }
    if (AtspiText* text = atspi_accessible_get_text_iface(node.accessible)) {
      g_object_unref(text);
      value = textOf(node.accessible);
      return AXError::success;
    }
    if (AtspiValue* number = atspi_accessible_get_value_iface(node.accessible)) {
      CallError error;
      double current = atspi_value_get_current_value(number, error.out());
      g_object_unref(number);
      if (error.failed())
        return error.code();
      value = current;
      return AXError::success;
    }
    return AXError::attributeUnsupported;
  }

  AXError readAttribute(const AtspiElement& target,
                        const Node& node,
                        const std::string& name,
                        AXValue& value) {
    if (target.kind == AtspiElement::Kind::systemWide) {
      if (name == "AXRole") {
        value = std::string("AXSystemWide");
        return AXError::success;
      }
      return AXError::attributeUnsupported;
    }
    AtspiAccessible* accessible = node.accessible;
    const bool application = node.role == ATSPI_ROLE_APPLICATION;
    CallError error;
    auto text = [&](gchar* raw) {
      std::string result = takeText(raw);
      if (error.failed())
        return error.code();
      value = std::move(result);
      return AXError::success;
    };
    auto flag = [&](bool on) {
      value = on;
      return AXError::success;
    };
    if (name == "AXRole") {
      value = axRoleNamesFor(node.role, node.topLevel).role;
      return AXError::success;
    }
    if (name == "AXSubrole") {
      auto subrole = axRoleNamesFor(node.role, node.topLevel).subrole;
      if (subrole.empty())
        return AXError::attributeUnsupported;
      value = subrole;
      return AXError::success;
    }
    if (name == "AXRoleDescription")
      return text(atspi_accessible_get_localized_role_name(accessible, error.out()));
    if (name == "AXTitle")
      return text(atspi_accessible_get_name(accessible, error.out()));
    if (name == "AXDescription") {
      AXError status = text(atspi_accessible_get_description(accessible, error.out()));
      const auto* description = value.get<std::string>();
      if (status == AXError::success && description != nullptr && description->empty())
        return AXError::noValue;
      return status;
    }
    if (name == "AXValue")
      return readValue(node, value);
    if (name == "AXPosition" || name == "AXSize" || name == "AXFrame") {
      AXError failure = AXError::success;
      auto extents = rootExtents(accessible, &failure);
      if (!extents)
        return failure;
      AXPoint origin = core_->origin();
      if (name == "AXPosition")
        value = AXPoint{extents->x - origin.x, extents->y - origin.y};
      else if (name == "AXSize")
        value = AXSize{extents->width, extents->height};
      else
        value = AXRect{extents->x - origin.x, extents->y - origin.y, extents->width, extents->height};
      return AXError::success;
    }
    if (name == "AXParent") {
      if (application)
        return AXError::noValue;
      AtspiAccessible* parent = atspi_accessible_get_parent(accessible, error.out());
      if (error.failed())
        return error.code();
      if (parent == nullptr)
        return AXError::noValue;
      CallError roleError;
      if (atspi_accessible_get_role(parent, roleError.out()) == ATSPI_ROLE_DESKTOP_FRAME) {
        g_object_unref(parent);
        return AXError::noValue;
      }
      value = core_->wrap(parent);
      return AXError::success;
    }
    if (name == "AXChildren" || (application && name == "AXWindows")) {
      AXError failure = AXError::success;
      auto children = childrenOf(accessible, failure);
      if (failure != AXError::success)
        return failure;
      value = elementArray(std::move(children));
      return AXError::success;
    }
    if (application && (name == "AXMainWindow" || name == "AXFocusedWindow" || name == "AXFrontmost")) {
      AXError failure = AXError::success;
      AtspiAccessible* active = nullptr;
      for (AtspiAccessible* window : childrenOf(accessible, failure)) {
        if (active == nullptr && hasState(window, ATSPI_STATE_ACTIVE))
          active = window;
        else
          g_object_unref(window);
      }
      if (name == "AXFrontmost") {
        if (active != nullptr)
          g_object_unref(active);
        return flag(active != nullptr);
      }
      if (active == nullptr)
        return AXError::noValue;
      value = core_->wrap(active);
      return AXError::success;
    }
    if (node.topLevel && name == "AXMain")
      return flag(hasState(accessible, ATSPI_STATE_ACTIVE));
    if (node.topLevel && name == "AXMinimized")
      return flag(hasState(accessible, ATSPI_STATE_ICONIFIED));
    if (name == "AXFocused")
      return flag(hasState(accessible, ATSPI_STATE_FOCUSED));
    if (name == "AXEnabled")
      return flag(hasState(accessible, ATSPI_STATE_ENABLED) || hasState(accessible, ATSPI_STATE_SENSITIVE));
    if (name == "AXSelected")
      return flag(hasState(accessible, ATSPI_STATE_SELECTED));
    if (name == "AXIdentifier") {
      std::string identifier = application
                                   ? takeText(atspi_accessible_get_name(accessible, error.out()))
                                   : takeText(atspi_accessible_get_accessible_id(accessible, error.out()));
      if (error.failed())
        return error.code();
      if (identifier.empty())
        return AXError::noValue;
      value = identifier;
      return AXError::success;
    }
    if (name == "AXTitleUIElement")
      return labelOf(accessible, value);
    if (name == "AXURL" && axRoleNamesFor(node.role, node.topLevel).role == "AXWebArea")
      return documentAddress(accessible, value);
    return AXError::attributeUnsupported;
  }

  AXError labelOf(AtspiAccessible* accessible, AXValue& value) {
    CallError error;
    GArray* relations = atspi_accessible_get_relation_set(accessible, error.out());
    if (error.failed())
      return error.code();
    AXError result = AXError::noValue;
    if (relations != nullptr) {
      for (guint index = 0; index < relations->len; ++index) {
        AtspiRelation* relation = g_array_index(relations, AtspiRelation*, index);
        if (result == AXError::noValue &&
            atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY &&
            atspi_relation_get_n_targets(relation) > 0) {
          if (AtspiAccessible* label = atspi_relation_get_target(relation, 0)) {
            value = core_->wrap(label);
            result = AXError::success;
          }
        }
        g_object_unref(relation);
      }
      g_array_free(relations, TRUE);
    }
    return result;
  }

  AXError documentAddress(AtspiAccessible* accessible, AXValue& value) {
    AtspiDocument* document = atspi_accessible_get_document_iface(accessible);
    if (document == nullptr)
      return AXError::attributeUnsupported;
    std::string address;
    for (const char* key : {"DocURL", "URI"}) {
      CallError error;
      address = takeText(
          atspi_document_get_document_attribute_value(document, const_cast<gchar*>(key), error.out()));
      if (!address.empty())
        break;
    }
    g_object_unref(document);
    if (address.empty())
      return AXError::noValue;
    value = AXURL{address};
    return AXError::success;
  }

  std::shared_ptr<Core> core_;
  AXElementRef systemWide_;
};

}  // namespace

orvanta::Expected<std::shared_ptr<AccessibilityBackend>> makeAtspiAccessibilityBackend(
    AtspiBackendSettings settings) {
  auto core = std::make_shared<Core>(std::move(settings));
  if (auto started = core->start(); !started)
    return started.error();
  return std::make_shared<AtspiBackend>(std::move(core));
}

}  // namespace platform
