#include "recorder/app/user_defaults_session_id_store.h"

namespace kestrix {

UserDefaultsSessionIdStore::UserDefaultsSessionIdStore()
    : defaults_(orvanta::UserDefaults::standardFile().parent_path().parent_path() / "com.kelvane.Kestrix" /
                "defaults.json") {}

}  // namespace kestrix
