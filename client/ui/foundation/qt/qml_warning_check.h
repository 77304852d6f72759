#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <string>

namespace orvanta {

// Whether a message of the toolkit is a warning (or worse) that the QML engine gave about a view: a binding or
// property that does not resolve, a handler in an outdated form, a value of the wrong type, a script error or
// a console.warn/console.error of a view. These are faults of a view, whichever test or run meets them.
bool isQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& text);

// Installs a message handler on top of the present one, which still gets every message first: each QML
// warning is then handed to `onQmlWarning` as one line of text ("<file>:<line>: <message>"). The test
// programs make such a warning fail the test that caused it. Once per process; a later call replaces the
// function.
void installQmlWarningCheck(std::function<void(const std::string&)> onQmlWarning);

}  // namespace orvanta
