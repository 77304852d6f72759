#pragma once

// File transfers straight over one socket of the network thread: the request's file is read in large pieces
// as the socket takes them, and the answer is written to its file as it arrives, without the hand-offs
// between threads (and the small pieces) of Qt's HTTP stack. Never included above the platform layer.

#include <memory>

#include "platform/net/http_client.h"

namespace platform::net {

// Whether `request` goes this way: a file body or a response file, over a direct connection (a proxy's
// challenges and tunnels stay with Qt's HTTP stack).
bool isStreamTransfer(const HttpRequest& request);

// As sendHttpRequest; `request` must be one that isStreamTransfer accepts.
std::shared_ptr<HttpCall> sendStreamTransfer(HttpRequest request, HttpCompletion completion);

}  // namespace platform::net
