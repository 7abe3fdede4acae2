// The engine as the lesson page drives it: started from the data files as the
// program starts, a frame drawn per step, the passes between them made by
// the program's own steps, keys handed to its keyboard handler. Every frame
// shown is kept as the state it was drawn from and the key bytes given
// while it was shown, so that the page can step back and forward again
// through exactly the frames it showed, and explain any of them.
#pragma once

#include <cstdint>
#include <string>

#include "tools/explain/frame_explanation.h"

namespace qvn::tool {

// How many frames the lesson keeps to step back through.
inline constexpr int LessonHistory = 4096;

// The engine started on the installed platform's data files, as the
// program's start-up leaves it, and frame 1 drawn. `floor` false: the flat
// floor and ceiling, as with -nofloor. A missing or short file throws the
// program's error.
void StartLesson(bool floor);

// Starts again from a pose instead of the start: the level as loaded, no
// door moving, the icy floor (and its motion) when `ice`; frame 1 drawn.
void StartLessonAt(int16_t x, int16_t y, int16_t angle, bool ice);

// A scan-code byte for the keyboard handler while the frame is shown. On a
// frame stepped back to, the frames after it are forgotten: play goes on
// from here with this key.
void LessonKey(uint8_t scanCode);

// The next frame: the one shown after this before, with the same keys, or
// once past the last frame shown a new pass of the world.
void LessonForward();
// The frame before; false when none is kept.
bool LessonBack();

int LessonFrame();        // the frame shown, from 1
int LessonLastFrame();    // the last frame drawn so far
int LessonFirstFrame();   // the oldest frame kept
bool LessonFloor();

// The frame shown, explained, with its number.
FrameExplanation ExplainLessonFrame(int first = 0, int last = ViewColumns - 1);

}  // namespace qvn::tool
