#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/update/update_item.h"

namespace platform::update {

// Reads an update feed: an RSS document whose items carry the versions and an enclosure with the archive.
// Element and attribute names are matched by their local part, whatever namespace prefix the feed uses:
//
//   <rss version="2.0" xmlns:ov="https://orvanta.invalid/update"><channel><title>Orvanta</title>
//     <item><title>5.2.2</title>
//       <ov:version>1235</ov:version><ov:shortVersionString>5.2.2</ov:shortVersionString>
//       <ov:channel>beta</ov:channel>                                      (optional)
//       <enclosure url="https://..." length="52311" ov:edSignature="<Base64>" ov:os="linux"/>
//     </item></channel></rss>
//
// "version" and "shortVersionString" may also be attributes of the enclosure. An item without an enclosure
// address is left out; a document that is not such a feed gives the reason.
orvanta::Expected<Appcast> parseAppcast(std::string_view xml);

}  // namespace platform::update
