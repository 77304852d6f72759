#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "agent/service/storage_key.h"
#include "agent/service/tarsel_client_model.h"

namespace tarsel {

// What the configure window's panes need of the agent: its configuration, the agent loop's user events and the
// toast loop. The program's is `RegistryPaneServices` over the service registry; tests use a recording fake.
class PaneServices {
 public:
  virtual ~PaneServices() = default;

  // The stored text; none when the key is missing or empty.
  virtual std::optional<std::string> get(StorageKey key) const = 0;
  virtual void set(std::string value, StorageKey key) = 0;
  // The protected value in clear; none when missing.
  virtual std::optional<std::string> getDecrypted(StorageKey key) = 0;
  virtual void setEncrypted(std::string_view clear, StorageKey key) = 0;
  // Posts a user event to the agent loop; returns at once.
  virtual void post(TarselClientUserEvent event) = 0;
  // A short self-dismissing toast.
  virtual void showToast(std::string message) = 0;
};

// The text without Unicode white space and line ends at either end. Bytes that are no valid UTF-8 are kept.
std::string trimmedText(std::string_view text);
// The number of characters a reader sees (a letter with its accents counts once).
int characterCount(std::string_view text);

// The character count of the stored group key after trimming; 0 when it is missing or blank.
int storedGroupKeyLength(const PaneServices& services);
// Posts `validateGroupKey` with the trimmed key; a blank key is never sent, since the agent loop would store it
// over the organisation's key.
void validateGroupKey(PaneServices& services, std::string_view key);
// Validates the stored key again; nothing when none is stored or it is blank.
void revalidateStoredGroupKey(PaneServices& services);

}  // namespace tarsel
