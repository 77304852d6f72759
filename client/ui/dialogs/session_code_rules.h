#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

// The session-code prompt's rules. The prompt checks only the length of a code: the back end decides whether
// it names a session.

// The code without whitespace at either end: spaces (every space separator) and horizontal tabs; line breaks
// and characters inside the code stay.
std::string trimSessionCode(std::string_view code);

// Characters as the user sees them (a letter with its combining marks, an emoji with its modifiers and joined
// parts, a flag's pair of regional indicators each count once), not bytes or code points. Bytes that are not
// UTF-8 count one each.
std::size_t userPerceivedLength(std::string_view utf8);

// Whether the trimmed code has one of the lengths codes are issued in: 6, 9 or 12 characters.
bool sessionCodeLengthAccepted(std::string_view code);

// The "wrong length" hint under the field: shown while something is typed and its trimmed length is refused.
bool showsWrongLengthHint(std::string_view code);

// The field's horizontal displacement while it shakes after a refused code: `amount` × sin(value × π ×
// `shakesPerUnit`); 0 at every whole multiple of 1 / `shakesPerUnit`, so the field comes to rest in place.
double shakeOffset(double animatableData, double amount = 10, double shakesPerUnit = 3);

}  // namespace orvanta
