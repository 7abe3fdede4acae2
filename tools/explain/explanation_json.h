// The explanation of a frame as JSON, the same text from qvntool explain
// --json and from the lesson page's engine in the browser. Its schema is
// written down in docs/explain.md.
#pragma once

#include <string>

#include "tools/explain/frame_explanation.h"

namespace qvn::tool {

std::string ExplanationJson(const FrameExplanation& e);
std::string FloorPixelJson(const FloorPixelStory& p);

// A double as the shortest decimal that reads back as the same double
// ("1e+300" style exponents, "-0" kept); JSON has no infinities or NaNs,
// which no record holds.
std::string JsonNumber(double v);

}  // namespace qvn::tool
