import QtQuick
import Orvanta.Foundation
import Orvanta.Dialogs

// The main window's screen for typing the session code a technician gave: the code goes to the client loop
// when its trimmed length is accepted (6, 9 or 12 characters); otherwise the hint line shows while typing and
// a submit shakes the field. The loop's next model puts its code back into the field and enables it again.
Rectangle {
    id: root

    // A SessionCodePromptViewModel; made here when the creator gives none.
    property var viewModel: null
    // The field's text; starts as the client loop's code.
    property string code: viewModel ? viewModel.sessionPin : ""
    property bool shouldShakeCode: false
    property real shakeValue: shouldShakeCode ? 2 : 0

    // How the client window shows this screen.
    readonly property string windowSizeOption: "default"
    readonly property bool resizable: false
    readonly property bool showsAppNameInTitleBar: false

    readonly property bool codeSent: viewModel ? viewModel.codeSent : false
    readonly property alias codeField: field

    function submitCode() {
        if (!root.viewModel)
            return
        if (!root.viewModel.submitCode(root.code))
            root.shouldShakeCode = !root.shouldShakeCode
    }

    color: OVTheme.colors.brand
    implicitWidth: 400
    implicitHeight: 360

    Component.onCompleted: {
        if (!root.viewModel)
            root.viewModel = DialogViewModels.sessionCodePrompt(root)
        ControlRules.post(function() { field.forceActiveFocus() })
    }

    // Only a view model with the signals: a fixture's plain values have none.
    Connections {
        target: root.viewModel && root.viewModel.modelApplied ? root.viewModel : null
        function onModelApplied() {
            root.code = root.viewModel.sessionPin
        }
    }

    Behavior on shakeValue {
        NumberAnimation { duration: 330 }
    }

    DraggableArea {
        anchors.fill: parent
        overlay: true
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 10

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 160)
            height: 60
            fillMode: Image.PreserveAspectFit
            source: OVTheme.logo
            Accessible.ignored: true
        }

        Text {
            width: parent.width
            text: qsTrId("LoginSessionExpired")
            color: OVTheme.colors.onBrand
            font.pixelSize: 17
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 32
            enabled: !root.codeSent

            // Begins where the empty field's caret stands.
            Text {
                id: placeholder
                objectName: "codePlaceholder"
                x: field.x + (root.code === "" ? field.leftPadding : (field.width - implicitWidth) / 2)
                anchors.verticalCenter: parent.verticalCenter
                text: qsTrId("LoginEnterCodeHint")
                color: OVTheme.colors.onBrand
                opacity: root.code === "" ? 0.3 : 0
                font.pixelSize: 22
            }

            TextInput {
                id: field
                objectName: "codeInput"
                anchors.centerIn: parent
                width: 175
                text: root.code
                onTextEdited: root.code = text
                // Return and the keypad's Enter in the field send the code. The Go button's Return shortcut does
                // not take the keypad's Enter, and it misses a Return typed while the window's activation is still
                // on its way (a code typed quickly after the click into the field): the key then reaches the
                // field alone.
                onAccepted: root.submitCode()
                color: OVTheme.colors.onBrand
                font.pixelSize: 22
                // An empty field puts its caret where the placeholder begins, not into its middle; a code
                // stands centred.
                horizontalAlignment: root.code === "" ? TextInput.AlignLeft : TextInput.AlignHCenter
                leftPadding: root.code === "" ? Math.max(0, (width - placeholder.implicitWidth) / 2) : 0
                clip: true
                selectByMouse: true
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTrId("LoginSessionExpired")
                transform: Translate {
                    x: DialogRules.shakeOffset(root.shakeValue)
                }
            }
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 1
            color: OVTheme.colors.onBrand
            Accessible.ignored: true
        }

        Text {
            objectName: "wrongLengthHint"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTrId("WrongRoomCode")
            color: OVTheme.colors.onBrand
            font.pixelSize: 11
            opacity: DialogRules.showsWrongLengthHint(root.code) ? 1 : 0
        }

        StandardButton {
            objectName: "goButton"
            anchors.horizontalCenter: parent.horizontalCenter
            style: ControlRules.Secondary
            label: qsTrId("ButtonGo")
            keyboardShortcut: "Return"
            offeredWidth: 90
            enabled: !root.codeSent
            Accessible.description: qsTrId("GoButtonHint")
            onClicked: root.submitCode()
        }
    }
}
