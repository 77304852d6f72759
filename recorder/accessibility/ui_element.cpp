#include "recorder/accessibility/ui_element.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/synchronized.h"
#include "recorder/accessibility/system_wide_element.h"
#include "recorder/diagnostics/ov_developer_logger.h"

namespace kestrix {
namespace {

orvanta::Synchronized<std::shared_ptr<platform::AccessibilityBackend>>& installed() {
  static auto* holder = new orvanta::Synchronized<std::shared_ptr<platform::AccessibilityBackend>>;
  return *holder;
}

bool meansNoValue(AXError error) {
  return error == AXError::noValue || error == AXError::attributeUnsupported;
}

template <typename T>
AXResult<T> failureOrNone(AXError error) {
  return meansNoValue(error) ? AXResult<T>::none() : AXResult<T>::failure(error);
}

std::string numberText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

UIElement::UIElement(std::shared_ptr<platform::AccessibilityBackend> backend, platform::AXElementRef element)
    : backend_(std::move(backend)), element_(std::move(element)) {}

void UIElement::installBackend(std::shared_ptr<platform::AccessibilityBackend> backend) {
  installed().set(std::move(backend));
}

std::shared_ptr<platform::AccessibilityBackend> UIElement::installedBackend() {
  return installed().get();
}

bool UIElement::isProcessTrusted(bool withPrompt) {
  auto backend = installedBackend();
  return backend && backend->isProcessTrusted(withPrompt);
}

float UIElement::globalMessagingTimeout() {
  auto systemWide = sharedSystemWideElement();
  return systemWide ? systemWide->messagingTimeout() : 0;
}

void UIElement::setGlobalMessagingTimeout(float seconds) {
  if (auto systemWide = sharedSystemWideElement())
    systemWide->setMessagingTimeout(seconds);
}

AXResult<std::vector<Attribute>> UIElement::attributes() {
  auto names = attributesAsStrings();
  if (names.failed())
    return AXResult<std::vector<Attribute>>::failure(names.error());
  std::vector<Attribute> known;
  for (const auto& name : names.valueOr({})) {
    if (auto attribute = attributeFromRaw(name))
      known.push_back(*attribute);
    else
      std::printf("Unrecognized attribute: %s\n", name.c_str());
  }
  return known;
}

AXResult<std::vector<std::string>> UIElement::attributesAsStrings() {
  std::vector<std::string> names;
  auto error = backend_->copyAttributeNames(element_, names);
  if (meansNoValue(error))
    return std::vector<std::string>{};
  if (error != AXError::success)
    return AXResult<std::vector<std::string>>::failure(error);
  return names;
}

AXResult<bool> UIElement::attributeIsSupported(const std::string& attribute) {
  platform::AXArray values;
  auto error = backend_->copyAttributeValues(element_, attribute, 0, 0, values);
  if (error == AXError::success || error == AXError::noValue)
    return true;
  if (error == AXError::attributeUnsupported)
    return false;
  return AXResult<bool>::failure(error);
}

AXResult<bool> UIElement::attributeIsSettable(const std::string& attribute) {
  bool settable = false;
  auto error = backend_->isAttributeSettable(element_, attribute, settable);
  if (meansNoValue(error))
    return false;
  if (error != AXError::success)
    return AXResult<bool>::failure(error);
  return settable;
}

AXResult<platform::AXValue> UIElement::attributeValue(const std::string& attribute) {
  platform::AXValue value;
  auto error = backend_->copyAttributeValue(element_, attribute, value);
  if (error != AXError::success)
    return failureOrNone<platform::AXValue>(error);
  return value;
}

AXStatus UIElement::setAttribute(const std::string& attribute, const platform::AXValue& value) {
  return backend_->setAttributeValue(element_, attribute, value);
}

AXResult<std::map<std::string, platform::AXValue>> UIElement::getMultipleAttributes(
    const std::vector<std::string>& attributes) {
  platform::AXArray values;
  auto error = backend_->copyMultipleAttributeValues(element_, attributes, values);
  if (error != AXError::success)
    return AXResult<std::map<std::string, platform::AXValue>>::failure(error);
  std::map<std::string, platform::AXValue> result;
  for (std::size_t i = 0; i < attributes.size() && i < values.size(); ++i) {
    const auto& value = values[i];
    if (value.is<platform::AXNull>())
      continue;
    if (const auto* failure = value.get<platform::AXErrorValue>()) {
      if (meansNoValue(failure->code))
        continue;
      return AXResult<std::map<std::string, platform::AXValue>>::failure(failure->code);
    }
    result[attributes[i]] = value;
  }
  return result;
}

AXResult<std::map<Attribute, platform::AXValue>> UIElement::getMultipleAttributes(
    const std::vector<Attribute>& attributes) {
  std::vector<std::string> names;
  for (auto attribute : attributes)
    names.push_back(rawName(attribute));
  auto byName = getMultipleAttributes(names);
  if (byName.failed())
    return AXResult<std::map<Attribute, platform::AXValue>>::failure(byName.error());
  std::map<Attribute, platform::AXValue> result;
  for (const auto& [name, value] : *byName)
    result[*attributeFromRaw(name)] = value;
  return result;
}

AXResult<platform::AXArray> UIElement::rawValuesForAttribute(const std::string& attribute,
                                                             int64_t startAtIndex,
                                                             int64_t maxValues) {
  platform::AXArray values;
  auto error = backend_->copyAttributeValues(element_, attribute, startAtIndex, maxValues, values);
  if (error != AXError::success)
    return failureOrNone<platform::AXArray>(error);
  return values;
}

AXResult<int64_t> UIElement::valueCountForAttribute(const std::string& attribute) {
  int64_t count = 0;
  auto error = backend_->getAttributeValueCount(element_, attribute, count);
  if (error == AXError::attributeUnsupported || error == AXError::illegalArgument)
    return AXResult<int64_t>::none();
  if (error != AXError::success)
    return AXResult<int64_t>::failure(error);
  return count;
}

AXResult<std::vector<Attribute>> UIElement::parameterizedAttributes() {
  auto names = parameterizedAttributesAsStrings();
  if (names.failed())
    return AXResult<std::vector<Attribute>>::failure(names.error());
  std::vector<Attribute> known;
  for (const auto& name : names.valueOr({})) {
    if (auto attribute = attributeFromRaw(name))
      known.push_back(*attribute);
  }
  return known;
}

AXResult<std::vector<std::string>> UIElement::parameterizedAttributesAsStrings() {
  std::vector<std::string> names;
  auto error = backend_->copyParameterizedAttributeNames(element_, names);
  if (meansNoValue(error))
    return std::vector<std::string>{};
  if (error != AXError::success)
    return AXResult<std::vector<std::string>>::failure(error);
  return names;
}

AXResult<platform::AXValue> UIElement::parameterizedAttribute(const std::string& attribute,
                                                              const platform::AXValue& parameter) {
  platform::AXValue value;
  auto error = backend_->copyParameterizedAttributeValue(element_, attribute, parameter, value);
  if (error != AXError::success)
    return failureOrNone<platform::AXValue>(error);
  return value;
}

AXResult<std::vector<Action>> UIElement::actions() {
  auto names = actionsAsStrings();
  if (names.failed())
    return AXResult<std::vector<Action>>::failure(names.error());
  std::vector<Action> known;
  for (const auto& name : names.valueOr({})) {
    if (auto action = actionFromRaw(name))
      known.push_back(*action);
  }
  return known;
}

AXResult<std::vector<std::string>> UIElement::actionsAsStrings() {
  std::vector<std::string> names;
  auto error = backend_->copyActionNames(element_, names);
  if (meansNoValue(error))
    return std::vector<std::string>{};
  if (error != AXError::success)
    return AXResult<std::vector<std::string>>::failure(error);
  return names;
}

AXResult<std::string> UIElement::actionDescription(const std::string& action) {
  std::string description;
  auto error = backend_->copyActionDescription(element_, action, description);
  if (error == AXError::noValue || error == AXError::actionUnsupported)
    return AXResult<std::string>::none();
  if (error != AXError::success)
    return AXResult<std::string>::failure(error);
  return description;
}

AXStatus UIElement::performAction(const std::string& action) {
  return backend_->performAction(element_, action);
}

AXResult<int32_t> UIElement::pid() {
  int32_t pid = 0;
  auto error = backend_->getPid(element_, pid);
  if (error != AXError::success)
    return AXResult<int32_t>::failure(error);
  return pid;
}

float UIElement::messagingTimeout() const {
  std::lock_guard<std::mutex> guard(lock_);
  return messagingTimeout_;
}

void UIElement::setMessagingTimeout(float seconds) {
  AXError error = AXError::success;
  {
    // Stored and applied under one lock, so the field and the backend agree when threads race.
    std::lock_guard<std::mutex> guard(lock_);
    messagingTimeout_ = seconds <= 0 ? 0 : seconds;
    error = backend_->setMessagingTimeout(element_, messagingTimeout_);
  }
  if (error != AXError::success && error != AXError::invalidUIElement) {
    OVDeveloperLogger::log().log(OVDeveloperLogTier::enhancedlogging,
                                 "messagingTimeout not applied: " + axErrorText(error));
  }
}

AXResult<std::shared_ptr<UIElement>> UIElement::elementAtPosition(float x, float y) {
  setMessagingTimeout(0.1f);
  platform::AXElementRef found;
  auto error = backend_->copyElementAtPosition(element_, x, y, found);
  if (error == AXError::success && found)
    return std::make_shared<UIElement>(backend_, found);
  if (error == AXError::noValue || error == AXError::success) {
    OVDeveloperLogger::log().log(OVDeveloperLogTier::enhancedlogging, "elementAtPosition .noValue");
    return AXResult<std::shared_ptr<UIElement>>::none();
  }
  OVDeveloperLogger::log().log(OVDeveloperLogTier::enhancedlogging, "elementAtPosition throw error");
  return AXResult<std::shared_ptr<UIElement>>::failure(error);
}

AXResult<Role> UIElement::role() {
  auto text = attribute<std::string>(Attribute::role);
  if (text.failed())
    return AXResult<Role>::failure(text.error());
  if (!text.hasValue())
    return AXResult<Role>::none();
  auto role = roleFromRaw(*text);
  return role ? AXResult<Role>(*role) : AXResult<Role>::none();
}

AXResult<Subrole> UIElement::subrole() {
  auto text = attribute<std::string>(Attribute::subrole);
  if (text.failed())
    return AXResult<Subrole>::failure(text.error());
  if (!text.hasValue())
    return AXResult<Subrole>::none();
  auto subrole = subroleFromRaw(*text);
  return subrole ? AXResult<Subrole>(*subrole) : AXResult<Subrole>::none();
}

bool UIElement::operator==(const UIElement& other) const {
  if (!element_ || !other.element_)
    return element_ == other.element_;
  return element_->equals(*other.element_);
}

std::string UIElement::description() {
  auto processId = pid();
  std::string pidText = processId.failed() ? "??" : std::to_string(*processId);

  auto currentRole = role();
  std::string roleText;
  if (currentRole.failed())
    roleText = currentRole.error() == AXError::invalidUIElement ? "InvalidUIElement" : "UnknownUIElement";
  else if (!currentRole.hasValue())
    roleText = "UIElementNoRole";
  else
    roleText = std::string(rawValue(*currentRole));

  std::string titleText;
  if (currentRole.hasValue() && *currentRole == Role::window) {
    titleText = attribute<std::string>(Attribute::title).valueOr("");
  } else if (currentRole.hasValue() && *currentRole == Role::application) {
    if (!processId.failed()) {
      for (const auto& application : backend_->runningApplications()) {
        if (application.pid == *processId && application.bundleIdentifier)
          titleText = *application.bundleIdentifier;
      }
    }
  } else {
    titleText = element_ ? element_->debugDescription() : "";
  }
  return "<" + roleText + " \"" + titleText + "\" (pid=" + pidText + ")>";
}

std::string UIElement::inspect() {
  auto names = attributes();
  if (names.failed())
    return "InvalidUIElement";
  auto values = getMultipleAttributes(names.valueOr({}));
  if (values.failed())
    return "InvalidUIElement";
  std::string text;
  for (const auto& [attribute, value] : *values)
    text += std::string(rawValue(attribute)) + ": " + describeValue(value) + "\n";
  return text;
}

std::string describeValue(const platform::AXValue& value) {
  struct Describe {
    std::string operator()(const platform::AXNull&) const { return "null"; }
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return numberText(v); }
    std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
    std::string operator()(const platform::AXURL& v) const { return v.address; }
    std::string operator()(const platform::AXElementRef& v) const {
      return v ? v->debugDescription() : "null";
    }
    std::string operator()(const platform::AXPoint& v) const {
      return "(x " + numberText(v.x) + ", y " + numberText(v.y) + ")";
    }
    std::string operator()(const platform::AXSize& v) const {
      return "(w " + numberText(v.width) + ", h " + numberText(v.height) + ")";
    }
    std::string operator()(const platform::AXRect& v) const {
      return "(x " + numberText(v.x) + ", y " + numberText(v.y) + ", w " + numberText(v.width) + ", h " +
             numberText(v.height) + ")";
    }
    std::string operator()(const platform::AXRange& v) const {
      return "(location " + std::to_string(v.location) + ", length " + std::to_string(v.length) + ")";
    }
    std::string operator()(const platform::AXErrorValue& v) const { return axErrorText(v.code); }
    std::string operator()(const platform::AXArray& v) const {
      std::string text = "[";
      for (std::size_t i = 0; i < v.size(); ++i)
        text += (i ? ", " : "") + describeValue(v[i]);
      return text + "]";
    }
  };
  return std::visit(Describe{}, value.value);
}

}  // namespace kestrix
