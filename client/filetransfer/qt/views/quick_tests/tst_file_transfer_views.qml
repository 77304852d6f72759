import QtQuick
import QtTest
import Orvanta.FileTransfer

TestCase {
    id: testCase
    name: "FileTransferViews"
    width: 600
    height: 500
    visible: true
    when: windowShown

    Component {
        id: modelComponent
        QtObject {
            property var files: []
            property bool sessionPaused: false
            property bool uploadEnabled: true
            property var calls: []
            property string homeFolder: ""
            signal fileDialogRequested()
            function downloadFile(row) { calls.push("download:" + row) }
            function retryUpload(row) { calls.push("upload:" + row) }
            function cancelFileTransfer(row) { calls.push("cancel:" + row) }
            function reveal(row) { calls.push("reveal:" + row) }
            function open(row) { calls.push("open:" + row) }
            function revealUnchecked(row) { calls.push("revealUnchecked:" + row) }
            function openUnchecked(row) { calls.push("openUnchecked:" + row) }
            function chooseFiles() { calls.push("choose") }
            function uploadFilesFromURL(urls) { calls.push("urls:" + urls.length) }
        }
    }

    Component {
        id: panelComponent
        FileTransferPanel { width: 600; height: 500 }
    }

    Component {
        id: downloadComponent
        FileDownloadView { width: 480 }
    }

    Component {
        id: blockedComponent
        BlockedFilesDialog { width: 480 }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function button(kind) {
        return { kind: kind, symbol: "xmark", tooltip: kind, label: kind, hint: kind }
    }

    function row(name, isDownload, buttons, extra) {
        const entry = { name: name, sizeKnown: true, sizeText: "1 KB", sizeAccessible: "1 KB",
                        sender: "From: Anna", statusText: "", statusDanger: false, progress: -1,
                        isDownload: isDownload, hasLocalFile: false, buttons: buttons }
        for (const key in (extra || {}))
            entry[key] = extra[key]
        return entry
    }

    function makePanel(files, properties) {
        const props = properties || {}
        props.files = files
        const model = createTemporaryObject(modelComponent, testCase, props)
        const panel = createTemporaryObject(panelComponent, testCase, { viewModel: model })
        waitForRendering(panel)
        return { model: model, panel: panel }
    }

    function test_rowButtonsSendTheirRowsEvents() {
        const made = makePanel([
            row("offered.zip", true, [button("startDownload"), button("cancel")]),
            row("mine.txt", false, [button("startUpload"), button("cancel")]),
            row("done.pdf", true, [button("reveal"), button("open")], { hasLocalFile: true }),
        ])
        const rows = findChild(made.panel, "fileList").contentItem.children
        let starts = []
        let cancels = []
        function collect(item) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "fileButton_startDownload" || child.objectName === "fileButton_startUpload")
                    starts.push(child)
                else if (child.objectName === "fileButton_cancel")
                    cancels.push(child)
                collect(child)
            }
        }
        collect(findChild(made.panel, "fileList"))
        compare(starts.length, 2)
        compare(cancels.length, 2)
        for (const b of starts.concat(cancels))
            mouseClick(b)
        made.model.calls.sort()
        compare(made.model.calls, ["cancel:0", "cancel:1", "download:0", "upload:1"])
        made.model.calls = []
        mouseClick(findChild(made.panel, "fileButton_reveal"))
        mouseClick(findChild(made.panel, "fileButton_open"))
        compare(made.model.calls, ["reveal:2", "open:2"])
    }

    function test_spaceOnAFocusedButtonActsLikeAClick() {
        const made = makePanel([row("offered.zip", true, [button("startDownload")])])
        const start = findChild(made.panel, "fileButton_startDownload")
        start.forceActiveFocus()
        compare(made.panel.focusedChild, 0)
        keyClick(Qt.Key_Space)
        tryCompare(made.model, "calls", ["download:0"])
    }

    function test_uploadButtonFollowsPolicyAndPause() {
        const made = makePanel([], { uploadEnabled: false })
        const upload = findChild(made.panel, "uploadButton")
        verify(!upload.enabled)
        mouseClick(upload)
        compare(made.model.calls, [])
        made.model.uploadEnabled = true
        mouseClick(upload)
        compare(made.model.calls, ["choose"])
        verify(findChild(made.panel, "dragAndDropHint").visible)
        made.model.sessionPaused = true
        verify(!findChild(made.panel, "dragAndDropHint").visible)
        verify(!findChild(made.panel, "dropArea").enabled)
    }

    function test_statusAndProgressShowByState() {
        const made = makePanel([row("a", true, [], { progress: 0.5, sizeText: "5.0 MB T:OfText 10.0 MB" }),
                                row("b", false, [], { statusText: "T:uploadFailed", statusDanger: true,
                                                      sizeKnown: false })])
        const bars = []
        const sizes = []
        function collect(item) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "progressBar")
                    bars.push(child)
                if (child.objectName === "fileSize")
                    sizes.push(child)
                collect(child)
            }
        }
        collect(findChild(made.panel, "fileList"))
        compare(bars.length, 2)
        verify(bars[0].visible)
        verify(!bars[1].visible)
        compare(sizes[0].text, "5.0 MB T:OfText 10.0 MB")
        verify(!sizes[1].visible)
    }

    // A status longer than the room beside the sender (a narrow panel) takes the sender's room, and is itself
    // shortened at its start when that is not enough: the two never overlap.
    function test_aLongStatusShortensTheSenderInsteadOfCoveringIt() {
        const made = makePanel([row("report.pdf", true, [], { sender: "From: Ada Technician of the Service Desk",
                                                              statusText: "Larger than offered, not kept",
                                                              statusDanger: true })])
        made.panel.width = 420
        waitForRendering(made.panel)
        const sender = findChild(made.panel, "fileSender")
        const status = findChild(made.panel, "fileStatus")
        verify(sender.width >= 0, "sender width " + sender.width)
        verify(sender.x + sender.width <= status.x + status.width - status.contentWidth + 1,
               "sender ends at " + (sender.x + sender.width) + ", status text starts at "
               + (status.x + status.width - status.contentWidth))
    }

    // The bar stands clear of the name with its fill drawn at once (a render right after showing has it),
    // and a status too long for the line gives way to the sender's name, not the other way round.
    function test_aRowsBarStandsClearOfTheNameAndALongStatusLeavesTheSenderWhole() {
        const made = makePanel([row("a", true, [], { progress: 0.5, sender: "From: Ada Thompson",
                                                     statusText: "T:aStatusTextLongEnoughToFillTheWholeLineOfDetailsAndMore" })])
        const list = findChild(made.panel, "fileList")
        // The rows are the list's visual children, not its object children.
        function named(item, objectName) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === objectName)
                    return child
                const inside = named(child, objectName)
                if (inside)
                    return inside
            }
            return null
        }
        const bar = named(list, "progressBar")
        const fill = named(list, "progressFill")
        const name = named(list, "fileName")
        const sender = named(list, "fileSender")
        const status = named(list, "fileStatus")
        verify(bar.width > 100)
        compare(fill.width, bar.width / 2)
        const nameBottom = name.mapToItem(list, 0, name.height).y
        const barTop = bar.mapToItem(list, 0, 0).y
        verify(barTop - nameBottom >= 2, "the bar starts " + (barTop - nameBottom) + " below the name")
        compare(sender.width, sender.implicitWidth)
        verify(status.width < status.implicitWidth)
        verify(status.truncated)
    }

    function test_downloadQuestionAnswersWithTheCheckbox() {
        const view = createTemporaryObject(downloadComponent, testCase,
                                           { description: "Anna offers files", files: [{ name: "a", sizeText: "1 KB" }] })
        const spy = createTemporaryObject(spyComponent, testCase, { target: view, signalName: "answered" })
        waitForRendering(view)
        verify(findChild(view, "downloadTable").visible)
        verify(findChild(view, "downloadTable").height >= 65)
        mouseClick(findChild(view, "alwaysAllowToggle"))
        mouseClick(findChild(view, "downloadCancelButton"))
        compare(spy.count, 1)
        compare(Array.from(spy.signalArguments[0]), [false, true])
        mouseClick(findChild(view, "alwaysAllowToggle"))
        mouseClick(findChild(view, "downloadAcceptButton"))
        compare(Array.from(spy.signalArguments[1]), [true, false])
    }

    function test_downloadQuestionWithoutFilesHasNoTable() {
        const view = createTemporaryObject(downloadComponent, testCase, { description: "x" })
        verify(!findChild(view, "downloadTable").visible)
    }

    function test_blockedNoticeListsItemsAndAcknowledges() {
        const view = createTemporaryObject(blockedComponent, testCase, {
            description: "Some files were not sent",
            items: [{ id: "1", name: "big.iso", reason: "too big" }, { id: "2", name: "x.exe", reason: "type" }] })
        const spy = createTemporaryObject(spyComponent, testCase, { target: view, signalName: "acknowledged" })
        waitForRendering(view)
        compare(findChild(view, "blockedTable").count, 2)
        verify(view.height >= 360)
        mouseClick(findChild(view, "blockedOkButton"))
        compare(spy.count, 1)
    }
}
