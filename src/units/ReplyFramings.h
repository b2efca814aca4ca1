#pragma once
#include "engine/ReplyFraming.h"

#include <memory>

namespace engine {

// The CC-Schnitte-2's replies: 13-byte CAN frames, shown in hexadecimal; a
// frame that stays incomplete is dropped.
std::unique_ptr<ReplyFraming> MakeFrameReplies();

// The Intellibox's (and the 6050/6051's) replies: text up to CR "]", shown one
// character per byte; a text without its end mark is shown once the line is
// quiet.
std::unique_ptr<ReplyFraming> MakeTextReplies();

} // namespace engine
