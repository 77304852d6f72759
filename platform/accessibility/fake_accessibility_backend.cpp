#include "platform/accessibility/fake_accessibility_backend.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace platform {

struct FakeAccessibilityBackend::Node {
  std::string id;
  int parent = -1;
  int32_t pid = 0;
  std::vector<int> children;
  std::map<std::string, AXValue, std::less<>> attributes;
  std::set<std::string, std::less<>> settable;
  std::map<std::string, std::string, std::less<>> actions;
  std::map<std::string, AXValue, std::less<>> parameterized;
  double responseSeconds = 0;
};

struct FakeAccessibilityBackend::Observer final : AXObserverHandle {
  int32_t pid = 0;
  AXObserverCallback callback;
  bool attached = false;
  std::set<std::pair<int, std::string>> registrations;
};

namespace {

constexpr int kSystemWide = -1;
constexpr int kMissingApplication = -2;
constexpr float kFakeDefaultTimeoutSeconds = 6.0f;

const std::map<std::string, AXError>& errorNames() {
  static const std::map<std::string, AXError> names = {
      {"Failure", AXError::failure},
      {"IllegalArgument", AXError::illegalArgument},
      {"InvalidUIElement", AXError::invalidUIElement},
      {"InvalidUIElementObserver", AXError::invalidUIElementObserver},
      {"CannotComplete", AXError::cannotComplete},
      {"AttributeUnsupported", AXError::attributeUnsupported},
      {"ActionUnsupported", AXError::actionUnsupported},
      {"NotificationUnsupported", AXError::notificationUnsupported},
      {"NotImplemented", AXError::notImplemented},
      {"APIDisabled", AXError::apiDisabled},
      {"NoValue", AXError::noValue},
      {"ParameterizedAttributeUnsupported", AXError::parameterizedAttributeUnsupported},
      {"NotEnoughPrecision", AXError::notEnoughPrecision},
  };
  return names;
}

void require(bool condition, const std::string& fault) {
  if (!condition)
    throw std::runtime_error("accessibility fixture: " + fault);
}

double number(const nlohmann::json& array, std::size_t index) {
  require(array.is_array() && index < array.size() && array[index].is_number(), "expected a list of numbers");
  return array[index].get<double>();
}

}  // namespace

class FakeAccessibilityBackend::Element final : public AXElement {
 public:
  Element(int node, int32_t pid, std::string id) : node_(node), pid_(pid), id_(std::move(id)) {}

  bool equals(const AXElement& other) const override {
    const auto* element = dynamic_cast<const Element*>(&other);
    return element != nullptr && element->node_ == node_ && element->pid_ == pid_;
  }
  std::string debugDescription() const override {
    if (node_ == kSystemWide)
      return "<system-wide>";
    if (node_ == kMissingApplication)
      return "<application pid " + std::to_string(pid_) + ">";
    return "<" + id_ + ">";
  }

  int node() const { return node_; }
  int32_t pid() const { return pid_; }

 private:
  int node_;
  int32_t pid_;
  std::string id_;
};

std::shared_ptr<FakeAccessibilityBackend> FakeAccessibilityBackend::fromJson(const nlohmann::json& fixture) {
  std::shared_ptr<FakeAccessibilityBackend> backend(new FakeAccessibilityBackend());
  backend->load(fixture);
  return backend;
}

std::shared_ptr<FakeAccessibilityBackend> FakeAccessibilityBackend::fromFile(const std::string& path) {
  std::ifstream file(path);
  require(file.good(), "cannot open " + path);
  return fromJson(nlohmann::json::parse(file));
}

void FakeAccessibilityBackend::load(const nlohmann::json& fixture) {
  require(fixture.is_object(), "the fixture is not an object");
  trusted_ = fixture.value("trusted", true);
  auto applications = fixture.value("applications", nlohmann::json::array());
  for (const auto& application : applications) {
    RunningApplication running;
    running.pid = application.at("pid").get<int32_t>();
    if (application.contains("bundleIdentifier"))
      running.bundleIdentifier = application.at("bundleIdentifier").get<std::string>();
    running.localizedName = application.value("name", "");
    auto policy = application.value("activationPolicy", "regular");
    running.activationPolicy = policy == "prohibited"  ? ActivationPolicy::prohibited
                               : policy == "accessory" ? ActivationPolicy::accessory
                                                       : ActivationPolicy::regular;
    running.terminated = application.value("terminated", false);
    applications_.push_back(running);
    auto element =
        application.value("element", nlohmann::json{{"attributes", {{"AXRole", "AXApplication"}}}});
    applicationNodes_[running.pid] = addNode(element, -1, running.pid);
  }
  resolveValues();
  scripted_ = fixture.value("notifications", nlohmann::json::array());
}

int FakeAccessibilityBackend::addNode(const nlohmann::json& json, int parent, int32_t pid) {
  require(json.is_object(), "a node is not an object");
  int index = static_cast<int>(nodes_.size());
  nodes_.push_back(std::make_unique<Node>());
  auto& node = *nodes_.back();
  node.id = json.value("id", "#" + std::to_string(index));
  require(nodeIds_.emplace(node.id, index).second, "the id " + node.id + " is used twice");
  node.parent = parent;
  node.pid = pid;
  node.responseSeconds = json.value("responseSeconds", 0.0);
  auto settable = json.value("settable", nlohmann::json::array());
  for (const auto& name : settable)
    node.settable.insert(name.get<std::string>());
  auto actions = json.value("actions", nlohmann::json::object());
  for (const auto& [name, description] : actions.items())
    node.actions[name] = description.get<std::string>();
  // Values may name nodes that come later in the file; they are converted once every node exists.
  pendingValues_.emplace_back(index, json);
  auto children = json.value("children", nlohmann::json::array());
  for (const auto& child : children) {
    int childIndex = addNode(child, index, pid);
    nodes_[index]->children.push_back(childIndex);
  }
  return index;
}

void FakeAccessibilityBackend::resolveValues() {
  for (const auto& [index, json] : pendingValues_) {
    auto& node = *nodes_[index];
    auto attributes = json.value("attributes", nlohmann::json::object());
    for (const auto& [name, value] : attributes.items())
      node.attributes[name] = valueFromJson(value);
    auto parameterized = json.value("parameterized", nlohmann::json::object());
    for (const auto& [name, value] : parameterized.items())
      node.parameterized[name] = valueFromJson(value);
  }
  pendingValues_.clear();
}

AXValue FakeAccessibilityBackend::valueFromJson(const nlohmann::json& value) {
  if (value.is_null())
    return AXNull{};
  if (value.is_boolean())
    return value.get<bool>();
  if (value.is_number_integer())
    return value.get<int64_t>();
  if (value.is_number())
    return value.get<double>();
  if (value.is_string())
    return value.get<std::string>();
  if (value.is_array()) {
    AXArray array;
    for (const auto& item : value)
      array.push_back(valueFromJson(item));
    return array;
  }
  require(value.is_object() && value.size() == 1, "a value object must have one key: " + value.dump());
  const std::string kind = value.begin().key();
  const nlohmann::json& content = value.begin().value();
  if (kind == "point")
    return AXPoint{number(content, 0), number(content, 1)};
  if (kind == "size")
    return AXSize{number(content, 0), number(content, 1)};
  if (kind == "rect")
    return AXRect{number(content, 0), number(content, 1), number(content, 2), number(content, 3)};
  if (kind == "range")
    return AXRange{static_cast<int64_t>(number(content, 0)), static_cast<int64_t>(number(content, 1))};
  if (kind == "url")
    return AXURL{content.get<std::string>()};
  if (kind == "element") {
    auto found = nodeIds_.find(content.get<std::string>());
    require(found != nodeIds_.end(), "no node has the id " + content.get<std::string>());
    return elementFor(found->second);
  }
  if (kind == "error") {
    auto found = errorNames().find(content.get<std::string>());
    require(found != errorNames().end(), "unknown error name " + content.dump());
    return AXErrorValue{found->second};
  }
  require(false, "unknown value kind " + kind);
  return {};
}

AXElementRef FakeAccessibilityBackend::elementFor(int nodeIndex) {
  return std::make_shared<Element>(nodeIndex, nodes_[nodeIndex]->pid, nodes_[nodeIndex]->id);
}

AXElementRef FakeAccessibilityBackend::element(const std::string& id) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = nodeIds_.find(id);
  return found == nodeIds_.end() ? nullptr : elementFor(found->second);
}

float FakeAccessibilityBackend::appliedMessagingTimeout(const AXElementRef& element) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto* fake = dynamic_cast<const Element*>(element.get());
  if (fake == nullptr)
    return 0;
  auto found = timeouts_.find(fake->node());
  return found == timeouts_.end() ? 0 : found->second;
}

void FakeAccessibilityBackend::setTrusted(bool trusted) {
  std::lock_guard<std::mutex> guard(lock_);
  trusted_ = trusted;
}

int FakeAccessibilityBackend::trustPrompts() {
  std::lock_guard<std::mutex> guard(lock_);
  return trustPrompts_;
}

std::vector<std::string> FakeAccessibilityBackend::performedActions() {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::string> lines;
  for (const auto& [id, action] : performed_)
    lines.push_back(id + " " + action);
  return lines;
}

int FakeAccessibilityBackend::attachedObservers() {
  std::lock_guard<std::mutex> guard(lock_);
  int count = 0;
  for (const auto& observer : observers_) {
    auto* handle = dynamic_cast<Observer*>(observer.get());
    if (handle != nullptr && handle->attached && observer.use_count() > 1)
      ++count;
  }
  return count;
}

float FakeAccessibilityBackend::timeoutFor(int nodeIndex) {
  auto own = timeouts_.find(nodeIndex);
  if (own != timeouts_.end() && own->second > 0)
    return own->second;
  auto global = timeouts_.find(kSystemWide);
  if (global != timeouts_.end() && global->second > 0)
    return global->second;
  return kFakeDefaultTimeoutSeconds;
}

AXError FakeAccessibilityBackend::reach(const AXElementRef& element, Node*& node) {
  node = nullptr;
  const auto* fake = dynamic_cast<const Element*>(element.get());
  if (fake == nullptr || fake->node() == kMissingApplication)
    return AXError::invalidUIElement;
  if (fake->node() == kSystemWide)
    return AXError::success;
  node = nodes_[fake->node()].get();
  for (const auto& application : applications_) {
    if (application.pid == node->pid && application.terminated)
      return AXError::invalidUIElement;
  }
  if (node->responseSeconds > timeoutFor(fake->node()))
    return AXError::cannotComplete;
  return AXError::success;
}

bool FakeAccessibilityBackend::isProcessTrusted(bool prompt) {
  std::lock_guard<std::mutex> guard(lock_);
  if (prompt && !trusted_)
    ++trustPrompts_;
  return trusted_;
}

AXElementRef FakeAccessibilityBackend::systemWideElement() {
  return std::make_shared<Element>(kSystemWide, 0, "system-wide");
}

AXElementRef FakeAccessibilityBackend::applicationElement(int32_t pid) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = applicationNodes_.find(pid);
  if (found == applicationNodes_.end())
    return std::make_shared<Element>(kMissingApplication, pid, "");
  return elementFor(found->second);
}

AXError FakeAccessibilityBackend::copyAttributeNames(const AXElementRef& element,
                                                     std::vector<std::string>& names) {
  std::lock_guard<std::mutex> guard(lock_);
  Node* node = nullptr;
  if (auto error = reach(element, node); error != AXError::success)
    return error;
  names.clear();
  if (node == nullptr) {
    names = {"AXRole", "AXFocusedApplication"};
    return AXError::success;
  }
  for (const auto& [name, value] : node->attributes)
    names.push_back(name);
  auto addDerived = [&](const std::string& name) {
    if (!node->attributes.count(name))
      names.push_back(name);
  };
  addDerived("AXChildren");
  if (node->parent >= 0)
    addDerived("AXParent");
  if (node->parent < 0)
    addDerived("AXWindows");
  return AXError::success;
}

AXError FakeAccessibilityBackend::copyAttributeValue(const AXElementRef& element,
                                                     std::string_view attribute,
                                                     AXValue& value) {
  std::lock_guard<std::mutex> guard(lock_);
  Node* node = nullptr;
  if (auto error = reach(element, node); error != AXError::success)
    return error;
  if (node == nullptr) {
    if (attribute == "AXRole") {
      value = std::string("AXSystemWide");
      return AXError::success;
    }
    return AXError::attributeUnsupported;
  }
  auto found = node->attributes.find(attribute);
  if (found != node->attributes.end()) {
    if (const auto* error = found->second.get<AXErrorValue>())
      return error->code;
    value = found->second;
    return AXError::success;
  }
  if (attribute == "AXChildren") {
    AXArray children;
    for (int child : node->children)
      children.push_back(elementFor(child));
    value = children;
    return AXError::success;
  }
  if (attribute == "AXParent") {
    if (node->parent < 0)
      return AXError::noValue;
    value = elementFor(node->parent);
    return AXError::success;
  }
  if (attribute == "AXWindows" && node->parent < 0) {
    AXArray windows;
    for (int child : node->children) {
      auto role = nodes_[child]->attributes.find("AXRole");
      if (role != nodes_[child]->attributes.end() && role->second.get<std::string>() != nullptr &&
          *role->second.get<std::string>() == "AXWindow")
        windows.push_back(elementFor(child));
    }
    value = windows;
    return AXError::success;
  }
  return AXError::attributeUnsupported;
}

AXError FakeAccessibilityBackend::copyAttributeValues(const AXElementRef& element,
                                                      std::string_view attribute,
                                                      int64_t index,
                                                      int64_t maxValues,
                                                      AXArray& values) {
  AXValue value;
  if (auto error = copyAttributeValue(element, attribute, value); error != AXError::success)
    return error;
  const auto* array = value.get<AXArray>();
  if (array == nullptr || index < 0 || maxValues < 0)
    return AXError::illegalArgument;
  values.clear();
  for (int64_t i = index; i < static_cast<int64_t>(array->size()) && i < index + maxValues; ++i)
    values.push_back((*array)[static_cast<std::size_t>(i)]);
  return AXError::success;
}

AXError FakeAccessibilityBackend::getAttributeValueCount(const AXElementRef& element,
                                                         std::string_view attribute,
                                                         int64_t& count) {
  AXValue value;
  if (auto error = copyAttributeValue(element, attribute, value); error != AXError::success)
    return error;
  const auto* array = value.get<AXArray>();
  if (array == nullptr)
    return AXError::illegalArgument;
  count = static_cast<int64_t>(array->size());
  return AXError::success;
}

AXError FakeAccessibilityBackend::isAttributeSettable(const AXElementRef& element,
                                                      std::string_view attribute,
                                                      bool& settable) {
  AXValue value;
  if (auto error = copyAttributeValue(element, attribute, value); error != AXError::success)
    return error;
  std::lock_guard<std::mutex> guard(lock_);
  Node* node = nullptr;
  reach(element, node);
  settable = node != nullptr && node->settable.count(attribute) > 0;
  return AXError::success;
}

AXError FakeAccessibilityBackend::setAttributeValue(const AXElementRef& element,
                                                    std::string_view attribute,
                                                    const AXValue& value) {
  std::lock_guard<std::mutex> guard(lock_);
  Node* node = nullptr;
  if (auto error = reach(element, node); error != AXError::success)
    return error;
  if (node == nullptr || !node->settable.count(attribute))
    return AXError::illegalArgument;
  node->attributes[std::string(attribute)] = value;
  return AXError::success;
}

AXError FakeAccessibilityBackend::copyMultipleAttributeValues(const AXElementRef& element,
                                                              const std::vector<std::string>& attributes,
                                                              AXArray& values) {
  values.clear();
  for (const auto& attribute : attributes) {
    AXValue value;
    auto error = copyAttributeValue(element, attribute, value);
    if (error == AXError::invalidUIElement || error == AXError::cannotComplete)
      return error;
    if (error != AXError::success)
      values.push_back(AXErrorValue{error});
    else
      values.push_back(value);
  }
  return AXError::success;
}

AXError FakeAccessibilityBackend::copyParameterizedAttributeNames(const AXElementRef& element,
                                                                  std::vector<std::string>& names) {
  std::lock_guard<std::mutex> guard(lock_);
  Node* node = nullptr;
  if (auto error = reach(element, node); error != AXError::success)
    return error;
  names.clear();
  if (node != nullptr) {
    for (const auto& [name, value] : node->parameterized)
      names.push_back(name);
  }
  return AXError::success;
}

AXError FakeAccessibilityBackend::copyParameterizedAttributeValue(const AXElementRef& element,
                                                                  std::string_view attribute,
                                                                  const AXValue&,
                                                                  AXValue& value) {
  std::lock_guard<std::mutex> guard(lock_);
  Node* node = nullptr;
  if (auto error = reach(element, node); error != AXError::success)
    return error;
  if (node == nullptr)
    return AXError::attributeUnsupported;
  auto found = node->parameterized.find(attribute);
  if (found == node->parameterized.end())
    return AXError::attributeUnsupported;
  if (const auto* error = found->second.get<AXErrorValue>())
    return error->code;
  value = found->second;
  return AXError::success;
}

AXError FakeAccessibilityBackend::copyActionNames(const AXElementRef& element,
                                                  std::vector<std::string>& names) {
  std::lock_guard<std::mutex> guard(lock_);
  Node* node = nullptr;
  if (auto error = reach(element, node); error != AXError::success)
    return error;
  names.clear();
  if (node != nullptr) {
    for (const auto& [name, description] : node->actions)
      names.push_back(name);
  }
  return AXError::success;
}

AXError FakeAccessibilityBackend::copyActionDescription(const AXElementRef& element,
                                                        std::string_view action,
                                                        std::string& description) {
  std::lock_guard<std::mutex> guard(lock_);
  Node* node = nullptr;
  if (auto error = reach(element, node); error != AXError::success)
    return error;
  if (node == nullptr || !node->actions.count(action))
    return AXError::actionUnsupported;
  description = node->actions.find(action)->second;
  return AXError::success;
}

AXError FakeAccessibilityBackend::performAction(const AXElementRef& element, std::string_view action) {
  std::lock_guard<std::mutex> guard(lock_);
  Node* node = nullptr;
  if (auto error = reach(element, node); error != AXError::success)
    return error;
  if (node == nullptr || !node->actions.count(action))
    return AXError::actionUnsupported;
  performed_.emplace_back(node->id, std::string(action));
  return AXError::success;
}

AXError FakeAccessibilityBackend::getPid(const AXElementRef& element, int32_t& pid) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto* fake = dynamic_cast<const Element*>(element.get());
  if (fake == nullptr || fake->node() == kMissingApplication)
    return AXError::invalidUIElement;
  if (fake->node() == kSystemWide)
    return AXError::illegalArgument;
  pid = fake->pid();
  return AXError::success;
}

AXError FakeAccessibilityBackend::setMessagingTimeout(const AXElementRef& element, float seconds) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto* fake = dynamic_cast<const Element*>(element.get());
  if (fake == nullptr || fake->node() == kMissingApplication)
    return AXError::invalidUIElement;
  if (seconds < 0)
    return AXError::illegalArgument;
  timeouts_[fake->node()] = seconds;
  return AXError::success;
}

bool FakeAccessibilityBackend::frameOf(const Node& node, AXRect& frame) {
  auto position = node.attributes.find("AXPosition");
  auto size = node.attributes.find("AXSize");
  if (position == node.attributes.end() || size == node.attributes.end() || !position->second.is<AXPoint>() ||
      !size->second.is<AXSize>())
    return false;
  const auto& p = *position->second.get<AXPoint>();
  const auto& s = *size->second.get<AXSize>();
  frame = {p.x, p.y, s.width, s.height};
  return true;
}

int FakeAccessibilityBackend::hitTest(int nodeIndex, double x, double y) {
  const auto& node = *nodes_[nodeIndex];
  for (int child : node.children) {
    AXRect frame;
    if (frameOf(*nodes_[child], frame) && x >= frame.x && x < frame.x + frame.width && y >= frame.y &&
        y < frame.y + frame.height)
      return hitTest(child, x, y);
  }
  return nodeIndex;
}

AXError FakeAccessibilityBackend::copyElementAtPosition(const AXElementRef& element,
                                                        float x,
                                                        float y,
                                                        AXElementRef& found) {
  std::lock_guard<std::mutex> guard(lock_);
  Node* node = nullptr;
  if (auto error = reach(element, node); error != AXError::success)
    return error;
  const auto* fake = dynamic_cast<const Element*>(element.get());
  std::vector<int> roots;
  if (fake->node() == kSystemWide) {
    for (const auto& application : applications_) {
      if (!application.terminated)
        roots.push_back(applicationNodes_[application.pid]);
    }
  } else {
    roots.push_back(fake->node());
  }
  for (int root : roots) {
    int hit = nodes_[root]->parent < 0 ? hitTest(root, x, y) : root;
    if (nodes_[root]->parent >= 0) {
      AXRect frame;
      if (!frameOf(*nodes_[root], frame) ||
          !(x >= frame.x && x < frame.x + frame.width && y >= frame.y && y < frame.y + frame.height))
        continue;
      hit = hitTest(root, x, y);
    }
    if (hit == root && nodes_[root]->parent < 0)
      continue;  // the application itself covers no point
    // The answer comes from the application that owns the point, at its pace.
    if (nodes_[hit]->responseSeconds > timeoutFor(fake->node()))
      return AXError::cannotComplete;
    found = elementFor(hit);
    return AXError::success;
  }
  return AXError::noValue;
}

AXError FakeAccessibilityBackend::createObserver(int32_t pid,
                                                 AXObserverCallback callback,
                                                 std::shared_ptr<AXObserverHandle>& observer) {
  std::lock_guard<std::mutex> guard(lock_);
  if (pid <= 0 || !callback)
    return AXError::illegalArgument;
  auto created = std::make_shared<Observer>();
  created->pid = pid;
  created->callback = std::move(callback);
  observers_.push_back(created);
  observer = created;
  return AXError::success;
}

AXError FakeAccessibilityBackend::addNotification(AXObserverHandle& handle,
                                                  const AXElementRef& element,
                                                  std::string_view notification) {
  std::lock_guard<std::mutex> guard(lock_);
  auto* observer = dynamic_cast<Observer*>(&handle);
  if (observer == nullptr)
    return AXError::invalidUIElementObserver;
  Node* node = nullptr;
  if (auto error = reach(element, node); error != AXError::success)
    return error;
  if (node == nullptr)
    return AXError::illegalArgument;
  const auto* fake = dynamic_cast<const Element*>(element.get());
  if (!observer->registrations.emplace(fake->node(), std::string(notification)).second)
    return AXError::notificationAlreadyRegistered;
  return AXError::success;
}

AXError FakeAccessibilityBackend::removeNotification(AXObserverHandle& handle,
                                                     const AXElementRef& element,
                                                     std::string_view notification) {
  std::lock_guard<std::mutex> guard(lock_);
  auto* observer = dynamic_cast<Observer*>(&handle);
  if (observer == nullptr)
    return AXError::invalidUIElementObserver;
  const auto* fake = dynamic_cast<const Element*>(element.get());
  if (fake == nullptr || fake->node() < 0)
    return AXError::invalidUIElement;
  if (observer->registrations.erase({fake->node(), std::string(notification)}) == 0)
    return AXError::notificationNotRegistered;
  return AXError::success;
}

void FakeAccessibilityBackend::attachObserver(AXObserverHandle& handle) {
  std::lock_guard<std::mutex> guard(lock_);
  if (auto* observer = dynamic_cast<Observer*>(&handle))
    observer->attached = true;
}

void FakeAccessibilityBackend::detachObserver(AXObserverHandle& handle) {
  std::lock_guard<std::mutex> guard(lock_);
  if (auto* observer = dynamic_cast<Observer*>(&handle))
    observer->attached = false;
}

std::vector<RunningApplication> FakeAccessibilityBackend::runningApplications() {
  std::lock_guard<std::mutex> guard(lock_);
  return applications_;
}

void FakeAccessibilityBackend::postNotification(const std::string& elementId,
                                                const std::string& name,
                                                const AXInfo& info) {
  std::vector<AXObserverCallback> callbacks;
  AXElementRef target;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = nodeIds_.find(elementId);
    if (found == nodeIds_.end())
      return;
    int index = found->second;
    int32_t pid = nodes_[index]->pid;
    int root = applicationNodes_[pid];
    target = elementFor(index);
    // Observers whose owner let go are forgotten here.
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const std::shared_ptr<Observer>& o) { return o.use_count() == 1; }),
                     observers_.end());
    for (const auto& observer : observers_) {
      if (observer->pid != pid || !observer->attached)
        continue;
      if (observer->registrations.count({index, name}) || observer->registrations.count({root, name}))
        callbacks.push_back(observer->callback);
    }
  }
  for (const auto& callback : callbacks)
    callback(target, name, info);
}

void FakeAccessibilityBackend::deliverScriptedNotifications() {
  nlohmann::json script;
  {
    std::lock_guard<std::mutex> guard(lock_);
    script = scripted_;
  }
  for (const auto& notification : script) {
    AXInfo info;
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto entries = notification.value("info", nlohmann::json::object());
      for (const auto& [key, value] : entries.items())
        info[key] = valueFromJson(value);
    }
    postNotification(notification.at("element").get<std::string>(),
                     notification.at("name").get<std::string>(), info);
  }
}

}  // namespace platform
