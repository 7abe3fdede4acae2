/*
 * Turns the view's command line options into a ViewOptions, with ParsePose also serving other
 * commands' options under the name they pass in.
 */
#include "tools/commands/view_options.h"

#include "world/level.h"

namespace qvn::tool {

Pose ParsePose(const std::string& text, const char* option) {
  // With no first comma the second search starts at npos and finds nothing either. For
  // "100,200,300" a is 3 and b is 7.
  const size_t a = text.find(','), b = text.find(',', a == std::string::npos ? a : a + 1);
  if (a == std::string::npos || b == std::string::npos)
    throw UsageError{std::string(option) + " needs X,Y,ANGLE, not " + Quoted(text)};
  // A viewpoint inside the map, world units; an angle of the turn, 0..1302.
  return Pose{static_cast<int16_t>(ParseNumber(text.substr(0, a), 0, MapUnits - 1, "X")),
              static_cast<int16_t>(ParseNumber(text.substr(a + 1, b - a - 1), 0, MapUnits - 1, "Y")),
              static_cast<int16_t>(ParseNumber(text.substr(b + 1), 0, 1302, "ANGLE"))};
}

bool TakeViewOption(const Args& args, size_t& i, ViewOptions& view) {
  const std::string& a = args[i];
  if (a == "--at") view.pose = ParsePose(OptionValue(args, i));
  else if (a == "--nofloor") view.floor = false;
  else if (a == "--ice") view.ice = true;
  else return false;
  return true;
}

}  // namespace qvn::tool
