import QtQuick
import QtQuick.Window
import Orvanta.Foundation
import Orvanta.Dialogs
import Orvanta.Session
import Orvanta.StatusBar

// The main window's root view: one screen for the client loop's state, each in its window frame. A state that
// keeps the screen's branch keeps the screen (the session screen through the end-session confirmation, the
// disconnected screen into the countdown); any other change replaces the screen with everything it owned.
Rectangle {
    id: root

    objectName: "rootView"

    required property SessionViewModels viewModels
    // The session window's view model, shared by the in-session screens for as long as this view lives.
    readonly property SessionViewModel sessionViewModel: viewModels.sessionViewModel(root)

    readonly property ClientScreenModel client: viewModels.clientScreenModel(root)
    readonly property string screen: client.screen
    readonly property string branch: client.branch
    // The frame of the screen shown now (a ClientScreenView).
    readonly property var currentFrame: loader.item

    // The view of the sheet, made with `viewModel` (a NotificationsViewModel); without one no sheet is begun
    // and the questions wait in the notifications loop.
    property Component notificationsView: Component {
        NotificationsView {}
    }
    readonly property NotificationSheetState sheetState: viewModels.notificationSheetState(root)
    // The notification sheet shown now, if any.
    property var notificationSheetWindow: null

    color: OVTheme.colors.brand

    // A new frame with a new screen: everything the old screen owned goes with it.
    function showScreen() {
        loader.setSource("ClientScreenView.qml", {
            viewModels: root.viewModels,
            screen: root.screen,
            contentSource: root.contentOf(root.screen),
            contentProperties: root.propertiesOf(root.screen)
        })
    }

    // Each screen's file in this module ("": the plain window fill).
    function contentOf(screen) {
        switch (screen) {
        case "disconnected": return "DisconnectedView.qml"
        case "sessionEnded": return "SessionEndedView.qml"
        case "offline": return "OfflineView.qml"
        case "progress": return "ClientProgressView.qml"
        case "session": return "SessionView.qml"
        case "initial": return "InitialScreen.qml"
        case "prompt": return "PromptScreen.qml"
        case "consent": return "ConsentPromptScreen.qml"
        default: return ""
        }
    }

    function propertiesOf(screen) {
        switch (screen) {
        case "disconnected": return { viewModels: root.viewModels, sessionViewModel: root.sessionViewModel }
        case "sessionEnded": return { viewModels: root.viewModels }
        case "session": return { viewModels: root.viewModels, sessionViewModel: root.sessionViewModel }
        case "progress": return { message: root.client.progressMessage }
        default: return {}
        }
    }

    // Every update of the notifications: a modal question is shown afresh in a sheet of the main window, and
    // without one the sheet goes (non-modal questions have windows of their own).
    function updateNotificationSheet() {
        if (root.sheetState.modalPending && root.notificationsView !== null) {
            root.presentNotificationSheet(root.Window.window)
            return
        }
        root.closeNotificationSheet()
    }

    function closeNotificationSheet() {
        if (!root.notificationSheetWindow)
            return
        root.notificationSheetWindow.close()
        root.notificationSheetWindow.destroy()
        root.notificationSheetWindow = null
    }

    function presentNotificationSheet(parentWindow) {
        root.closeNotificationSheet()
        if (!parentWindow)
            return
        const sheet = sheetComponent.createObject(root, {
            transientParent: parentWindow,
            content: root.notificationsView,
            viewModel: root.sheetState.notificationsViewModel,
            viewModels: root.viewModels,
            menuBarHeight: Math.max(0, Math.round(root.mapToItem(null, 0, 0).y))
        })
        root.notificationSheetWindow = sheet
        // The question must not stay hidden behind other programs: the main window first, so the sheet
        // shows over it.
        root.viewModels.revealMainWindow()
        root.showSheet(sheet)
    }

    function showSheet(sheet) {
        sheet.place()
        sheet.show()
        sheet.requestActivate()
        root.viewModels.installSheetBorder(sheet)
    }

    Connections {
        target: root.sheetState
        function onRefreshed() { root.updateNotificationSheet() }
    }

    Component {
        id: sheetComponent

        Window {
            id: sheet

            property Component content
            property QtObject viewModel
            property SessionViewModels viewModels
            // How far the main window's menu bar reaches down from the window's top.
            property real menuBarHeight: 0

            objectName: "notificationSheet"
            flags: Qt.Dialog | Qt.FramelessWindowHint
            modality: Qt.WindowModal
            color: "transparent"

            // Over the middle of the main window below its menu bar, never over the menu: placed by the
            // program, whether or not a window manager would place it. It stays there while it shows: the
            // window may grow after the question came (the session screen sizes it when it appears), or move.
            function place() {
                const parentWindow = sheet.transientParent
                if (!parentWindow)
                    return
                const top = sheet.menuBarHeight
                sheet.x = parentWindow.x + Math.round((parentWindow.width - sheet.width) / 2)
                sheet.y = parentWindow.y + top
                        + Math.max(0, Math.round((parentWindow.height - top - sheet.height) / 2))
            }

            onWidthChanged: sheet.place()
            onHeightChanged: sheet.place()

            Connections {
                target: sheet.transientParent
                function onXChanged() { sheet.place() }
                function onYChanged() { sheet.place() }
                function onWidthChanged() { sheet.place() }
                function onHeightChanged() { sheet.place() }
            }

            ModalDialogSheet {
                id: sheetFrame

                Loader {
                    id: sheetContent

                    // The sheet's size follows its content's (a message that needs more lines makes it taller).
                    function fit() {
                        const content = sheetContent.item as Item
                        if (!content)
                            return
                        const size = sheet.viewModels.notificationSheetSize(
                                content.implicitWidth + 2 * sheetFrame.frame,
                                content.implicitHeight + 2 * sheetFrame.frame)
                        sheet.width = size.width
                        sheet.height = size.height
                    }

                    sourceComponent: sheet.content
                    onLoaded: {
                        sheetContent.item.viewModel = sheet.viewModel
                        sheetContent.fit()
                    }

                    Connections {
                        target: sheetContent.item
                        function onImplicitWidthChanged() { sheetContent.fit() }
                        function onImplicitHeightChanged() { sheetContent.fit() }
                    }
                }
            }
        }
    }

    onBranchChanged: root.showScreen()
    Component.onCompleted: root.showScreen()

    // The main window is found by its title: it follows the application's name (branding may change it).
    Binding {
        target: root.Window.window
        property: "title"
        value: OVTheme.appName
        when: root.Window.window !== null
    }

    // A progress screen's message follows the client (the code may come after the screen). The frame shown
    // may still hold the screen before it (a prompt, whose branch the progress screen keeps): only a frame
    // made with the progress view takes it.
    readonly property var progressContent: root.screen === "progress" && root.currentFrame
                                           && root.currentFrame.contentSource === root.contentOf("progress")
                                           ? root.currentFrame.contentItem : null
    Binding {
        target: root.progressContent
        property: "message"
        value: root.client.progressMessage
        when: root.progressContent !== null
    }

    Loader {
        id: loader
        anchors.fill: parent
    }
}
