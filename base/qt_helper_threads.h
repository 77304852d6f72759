#pragma once

namespace orvanta {

// Qt's threads are detached: one that Qt stopped as the program ended (the QML loader's as its engine went, the
// pool's and the platform's with the application object, the D-Bus connection's with Qt's globals) still
// releases its thread record after Qt saw it finish, and the leak check of a sanitizer build, run at exit in that
// moment, reports the record as lost. Installs, once, a step at exit that waits, at most two seconds, for those
// threads to be gone when the process's Qt application object is gone (so they were told to end); while the
// application object lives, only for Qt's HTTP thread, which the network thread's stop at the end of `main` ends
// with its manager; without Qt it waits for nothing. Exit steps run in the reverse order of their installing:
// call it early, so that it runs after Qt's own.
void awaitQtHelperThreadsAtExit();

}  // namespace orvanta
