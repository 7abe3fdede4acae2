/*
 * Copies the engine's state after a drawn frame into one FrameRecord; the grid, doors, column
 * records, page and palette are all taken together, so they describe the same moment.
 */
#include "tools/explain/frame_record.h"

#include <algorithm>

#include "tables/angles.h"
#include "world/framebuffer.h"
#include "world/texture_slots.h"

namespace qvn::tool {

FrameRecord RecordFrame(const Pose& pose, bool floor) {
  FrameRecord r;
  r.pose = pose;
  r.floor = floor;
  r.floorTexture = FloorTexture;
  int first = pose.angle - Angle30;
  if (first < 0) first += Angle360;
  r.firstRayAngle = static_cast<int16_t>(first);
  r.anglesPerTurn = AnglesPerTurn;
  std::copy(std::begin(ColumnHits), std::end(ColumnHits), r.hits);
  r.cast = LastViewCast();
  r.doors = DoorTable;
  r.level = LevelMap;
  r.page.assign(FrameBuffer, FrameBuffer + PageSize);
  r.dac = Sys().DacTable();
  // Slot 0 keeps its default entry, as slots count from 1.
  for (int slot = 1; slot <= TextureSlotCount; ++slot) {
    SlotColour& s = r.slots[slot];
    s.file = SlotFileName(LevelMap, slot);
    if (Textures[slot]) {
      // Averages through the palette copied above, so r.dac has to be filled before this loop.
      s.colour = MeanTextureColour(Textures[slot], r.dac);
    } else {
      s.colour = FallbackColour;
      s.problem = "not loaded";
    }
  }
  return r;
}

}  // namespace qvn::tool
