#include "client/control/application/application_reducer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/reducer_table.h"

namespace orvanta {
namespace {

using U = ApplicationUserEvent;
using F = ApplicationEffectsFeedbackEvent;
using X = ApplicationExternalEvent;
using E = ApplicationEffect;
using UI = ApplicationModel::UIState;
using Case = test::ReducerCase<ApplicationModel, ApplicationEvent, ApplicationEffect>;

ApplicationModel with(ApplicationModel model, auto change) {
  change(model);
  return model;
}

// Every event on a fresh model and on one where every field differs from the start: the reducer changes only
// the field the event names and asks for exactly its effect.
TEST(ApplicationReducerTest, EveryEventOnEveryModel) {
  const ApplicationModel fresh;
  const ApplicationModel busy = with(ApplicationModel{}, [](auto& m) {
    m.uiState = UI::visibile;
    m.ableToShareScreen = true;
    m.unattendedMode = true;
    m.rebootWaitsResolution = true;
    m.appStartTime = ApplicationModel::Date(std::chrono::duration<double>(1.7e9));
  });
  const ApplicationModel::Date launch(std::chrono::duration<double>(1.8e9 + 0.25));
  const std::vector<std::string> paths{"/opt/orvanta/bin/OrvantaSupport", "/var/lib/orvanta/Orvanta"};

  std::vector<Case> cases;
  for (const auto& [label, model] : {std::pair{"fresh", fresh}, std::pair{"busy", busy}}) {
    const std::string name = label;
    cases.push_back({name + " remove copies",
                     model,
                     U{U::RemoveExisitingInstallations{paths}},
                     model,
                     {E{E::RemoveExisitingInstallations{paths}}}});
    cases.push_back({name + " close", model, U{U::Close{}}, model, {E{E::Close{}}}});
    cases.push_back({name + " open settings",
                     model,
                     U{U::OpenScreenRecordingInSettings{}},
                     model,
                     {E{E::OpenScreenRecordingInSettings{}}}});
    cases.push_back({name + " capability granted",
                     model,
                     F{F::DidReadScreenRecordingCapability{true}},
                     with(model, [](auto& m) { m.ableToShareScreen = true; }),
                     {}});
    cases.push_back({name + " capability refused",
                     model,
                     F{F::DidReadScreenRecordingCapability{false}},
                     with(model, [](auto& m) { m.ableToShareScreen = false; }),
                     {}});
    cases.push_back({name + " removal failed",
                     model,
                     F{F::DidFailToRemoveExisitingInstallations{"denied"}},
                     model,
                     {E{E::ShowMessage{"denied"}}}});
    cases.push_back({name + " unattended on",
                     model,
                     X{X::SetUnattendedMode{true}},
                     with(model, [](auto& m) { m.unattendedMode = true; }),
                     {E{E::SetUnattendedMode{}}}});
    // Switching unattended mode off tells no other loop anything.
    cases.push_back({name + " unattended off",
                     model,
                     X{X::SetUnattendedMode{false}},
                     with(model, [](auto& m) { m.unattendedMode = false; }),
                     {}});
    cases.push_back({name + " detect copies, open settings",
                     model,
                     X{X::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{true}},
                     model,
                     {E{E::DetectPreviousInstallations{true}}}});
    cases.push_back({name + " detect copies quietly",
                     model,
                     X{X::DetectOtherCopiesOfAppBlockingScreenRecordingPermission{false}},
                     model,
                     {E{E::DetectPreviousInstallations{false}}}});
    cases.push_back({name + " start time",
                     model,
                     X{X::SetAppStartTime{launch}},
                     with(model, [&](auto& m) { m.appStartTime = launch; }),
                     {}});
    cases.push_back({name + " reboot",
                     model,
                     X{X::RequestReboot{}},
                     with(model, [](auto& m) { m.rebootWaitsResolution = true; }),
                     {E{E::RequestReboot{}}}});
    cases.push_back(
        {name + " show", model, X{X::ShowUI{}}, with(model, [](auto& m) { m.uiState = UI::visibile; }), {}});
    cases.push_back(
        {name + " hide", model, X{X::HideUI{}}, with(model, [](auto& m) { m.uiState = UI::hidden; }), {}});
  }
  test::expectReducerTable(&reduceApplication, cases);
}

}  // namespace
}  // namespace orvanta
