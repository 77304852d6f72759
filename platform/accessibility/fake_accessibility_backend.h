#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/accessibility/accessibility_backend.h"

namespace platform {

// A desktop made of a JSON tree, for tests. The fixture:
//
//   {"trusted": true,
//    "applications": [{"pid": 100, "bundleIdentifier": "org.example.Editor", "name": "Editor",
//                      "activationPolicy": "regular" | "accessory" | "prohibited", "terminated": false,
//                      "element": <node>}],
//    "notifications": [{"element": "<id>", "name": "AXMainWindowChanged", "info": {"key": <value>}}]}
//
//   <node> = {"id": "<id>", "attributes": {"AXRole": "AXButton", ...}, "children": [<node>...],
//             "settable": ["AXValue"], "actions": {"AXPress": "press"},
//             "parameterized": {"AXStringForRange": <value>}, "responseSeconds": 0.5}
//
//   <value> = text | true/false | integer | number | null (a placeholder) | [<value>...] |
//             {"point": [x, y]} | {"size": [w, h]} | {"rect": [x, y, w, h]} | {"range": [location, length]} |
//             {"url": "<address>"} | {"element": "<id>"} | {"error": "NoValue" | "CannotComplete" | ...}
//
// AXChildren and AXParent follow the tree unless the node gives them; an application's AXWindows are its
// children with the role AXWindow. An attribute given as {"error": ...} answers that code; one not given is
// unsupported. The hit test finds, in application and window order, the first window whose AXPosition and
// AXSize contain the point and descends into the first child that contains it. A node whose "responseSeconds"
// exceeds the messaging time-out in force (its own, else the system-wide element's, else 6 s) answers
// cannotComplete, as a slow application does.
class FakeAccessibilityBackend final : public AccessibilityBackend,
                                       public std::enable_shared_from_this<FakeAccessibilityBackend> {
 public:
  // Throws std::runtime_error naming the fault when the fixture is malformed (tests only).
  static std::shared_ptr<FakeAccessibilityBackend> fromJson(const nlohmann::json& fixture);
  static std::shared_ptr<FakeAccessibilityBackend> fromFile(const std::string& path);

  // The element of a node by its id; empty when there is none.
  AXElementRef element(const std::string& id);
  // The messaging time-out last applied to an element (0 when none).
  float appliedMessagingTimeout(const AXElementRef& element);
  void setTrusted(bool trusted);
  int trustPrompts();
  std::vector<std::string> performedActions();
  // How many observers are attached now.
  int attachedObservers();

  // Sends a notification about a node to every attached observer of its process that registered the name on
  // that node or on its application.
  void postNotification(const std::string& elementId, const std::string& name, const AXInfo& info = {});
  // Sends the fixture's scripted notifications, in order.
  void deliverScriptedNotifications();

  bool isProcessTrusted(bool prompt) override;
  AXElementRef systemWideElement() override;
  AXElementRef applicationElement(int32_t pid) override;
  AXError copyAttributeNames(const AXElementRef& element, std::vector<std::string>& names) override;
  AXError copyAttributeValue(const AXElementRef& element,
                             std::string_view attribute,
                             AXValue& value) override;
  AXError copyAttributeValues(const AXElementRef& element,
                              std::string_view attribute,
                              int64_t index,
                              int64_t maxValues,
                              AXArray& values) override;
  AXError getAttributeValueCount(const AXElementRef& element,
                                 std::string_view attribute,
                                 int64_t& count) override;
  AXError isAttributeSettable(const AXElementRef& element,
                              std::string_view attribute,
                              bool& settable) override;
  AXError setAttributeValue(const AXElementRef& element,
                            std::string_view attribute,
                            const AXValue& value) override;
  AXError copyMultipleAttributeValues(const AXElementRef& element,
                                      const std::vector<std::string>& attributes,
                                      AXArray& values) override;
  AXError copyParameterizedAttributeNames(const AXElementRef& element,
                                          std::vector<std::string>& names) override;
  AXError copyParameterizedAttributeValue(const AXElementRef& element,
                                          std::string_view attribute,
                                          const AXValue& parameter,
                                          AXValue& value) override;
  AXError copyActionNames(const AXElementRef& element, std::vector<std::string>& names) override;
  AXError copyActionDescription(const AXElementRef& element,
                                std::string_view action,
                                std::string& description) override;
  AXError performAction(const AXElementRef& element, std::string_view action) override;
  AXError getPid(const AXElementRef& element, int32_t& pid) override;
  AXError setMessagingTimeout(const AXElementRef& element, float seconds) override;
  AXError copyElementAtPosition(const AXElementRef& element, float x, float y, AXElementRef& found) override;
  AXError createObserver(int32_t pid,
                         AXObserverCallback callback,
                         std::shared_ptr<AXObserverHandle>& observer) override;
  AXError addNotification(AXObserverHandle& observer,
                          const AXElementRef& element,
                          std::string_view notification) override;
  AXError removeNotification(AXObserverHandle& observer,
                             const AXElementRef& element,
                             std::string_view notification) override;
  void attachObserver(AXObserverHandle& observer) override;
  void detachObserver(AXObserverHandle& observer) override;
  std::vector<RunningApplication> runningApplications() override;

 private:
  struct Node;
  struct Observer;
  class Element;

  FakeAccessibilityBackend() = default;
  void load(const nlohmann::json& fixture);
  int addNode(const nlohmann::json& node, int parent, int32_t pid);
  void resolveValues();
  AXValue valueFromJson(const nlohmann::json& value);
  // The node of an element and whether the call may go on; fails for gone or slow elements.
  AXError reach(const AXElementRef& element, Node*& node);
  float timeoutFor(int nodeIndex);
  bool frameOf(const Node& node, AXRect& frame);
  int hitTest(int nodeIndex, double x, double y);
  AXElementRef elementFor(int nodeIndex);

  std::mutex lock_;
  bool trusted_ = true;
  int trustPrompts_ = 0;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::map<std::string, int> nodeIds_;
  std::vector<RunningApplication> applications_;
  std::map<int32_t, int> applicationNodes_;
  std::map<int, float> timeouts_;  // node index (-1: the system-wide element) -> seconds
  std::vector<std::pair<std::string, std::string>> performed_;
  std::vector<std::shared_ptr<Observer>> observers_;
  nlohmann::json scripted_;
  std::vector<std::pair<int, nlohmann::json>> pendingValues_;
};

}  // namespace platform
