import QtQuick
import QtTest
import Orvanta.CommandAgent

TestCase {
    id: testCase
    name: "AIAgentBanners"
    width: 500
    height: 200
    visible: true
    when: windowShown

    Component {
        id: modelComponent
        QtObject {
            property string visibleBanner: "none"
            property var calls: []
            function openTerminal() { calls.push("terminal") }
            function openAutomationSettings() { calls.push("settings") }
        }
    }

    Component {
        id: bannersComponent
        AIAgentBanners { width: 500 }
    }

    function test_showsAtMostTheOneBannerAndItsButtonActs() {
        const model = createTemporaryObject(modelComponent, testCase)
        const banners = createTemporaryObject(bannersComponent, testCase, { viewModel: model })
        verify(!banners.visible)
        compare(findChild(banners, "elevatedPasswordBanner"), null)

        model.visibleBanner = "elevatedPassword"
        waitForRendering(banners)
        const password = findChild(banners, "elevatedPasswordBanner")
        verify(password !== null)
        compare(findChild(password, "bannerText").text, "T:AIAgentElevatedPasswordPrompt")
        mouseClick(findChild(password, "bannerButton"))
        compare(model.calls, ["terminal"])

        model.visibleBanner = "terminalAutomation"
        waitForRendering(banners)
        compare(findChild(banners, "elevatedPasswordBanner"), null)
        const automation = findChild(banners, "terminalAutomationBanner")
        mouseClick(findChild(automation, "bannerButton"))
        compare(model.calls, ["terminal", "settings"])

        model.visibleBanner = "none"
        verify(!banners.visible)
        compare(banners.implicitHeight, 0)
    }
}
